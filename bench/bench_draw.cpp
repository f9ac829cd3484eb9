// Sprite drawing throughput, headless: N sprites of 32×32 from four textures per frame, with
// and without rotation, through the engine's drawing path and through a minimal instanced
// OpenGL blitter written here as the limit. Prints frames per second and the ratio.
#include <SDL.h>
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Video.h"

namespace {

using namespace bk;

constexpr int kWidth = 640, kHeight = 480, kTextures = 4, kSize = 32;

struct RSprite {
  float x, y, angle;
  int texture;  // 0..3, grouped: the sprites of one texture come one after another
};

std::vector<RSprite> make_sprites(int n, bool rotate) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), pa(0, 360);
  std::vector<RSprite> sprites(n);
  for (int i = 0; i < n; ++i) sprites[i] = {px(rng), py(rng), rotate ? pa(rng) : 0.0f, i * kTextures / n};
  return sprites;
}

TBitmap32 sprite_image(int k) {
  TBitmap32 b(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 225;
      b.At(x, y) = inside ? MakeBGRA(uint8_t(60 * k + 40), uint8_t(x * 8), uint8_t(y * 8), 255) : 0;
    }
  return b;
}

std::map<std::string, double>& results() {
  static std::map<std::string, double> r;
  return r;
}

std::unique_ptr<CVideoPlatform> open_video(benchmark::State& state) {
  RPlatformOptions options;
  options.headless = true;
  std::string error;
  auto video = open_video_platform(options, error);
  if (!video) state.SkipWithError(("no OpenGL: " + error).c_str());
  return video;
}

void record(benchmark::State& state, const std::string& key, std::chrono::steady_clock::duration spent) {
  const double seconds = std::chrono::duration<double>(spent).count();
  const double fps = seconds > 0 ? double(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  results()[key] = fps;
}

std::string key_of(const char* kind, int n, bool rotate) {
  return std::string(kind) + (rotate ? " rotated " : " plain ") + std::to_string(n);
}

// The engine's path: texture table, image drawing, batching device.
void BM_EngineSprites(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool rotate = state.range(1) != 0;
  auto video = open_video(state);
  if (!video) return;
  CGraphicsDevice device;
  device.init_device(video->device.get(), nullptr, kWidth, kHeight, false);
  CTextureTable textures(device);
  std::array<int, kTextures> ids{};
  for (int k = 0; k < kTextures; ++k) ids[k] = textures.texture_from_bitmap(sprite_image(k));
  const auto sprites = make_sprites(n, rotate);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    device.clear(0x303030);
    for (const RSprite& s : sprites) {
      const RImageStrip strip{std::span<const int>(&ids[s.texture], 1), kSize, kSize, 16, 16};
      if (rotate) draw_image_ext(textures, strip, 0, s.x, s.y, 1, 1, s.angle, 0xFFFFFF, 1);
      else draw_image(textures, strip, 0, s.x, s.y);
    }
    benchmark::DoNotOptimize(device.get_pixel(0, 0));  // waits for the frame
  }
  record(state, key_of("engine", n, rotate), std::chrono::steady_clock::now() - start);
}

// The limit: one instanced draw per texture, positions and angles in one buffer uploaded each
// frame, the quad built in the vertex shader.
#define BLIT_GL(X)                                                                                  \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)        \
  X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
  X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                    \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                            \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced) X(PFNGLCREATESHADERPROC, CreateShader)     \
  X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                 \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                 \
  X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM2FPROC, Uniform2f)             \
  X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)                       \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)       \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                            \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) X(PFNGLVIEWPORTPROC, Viewport)     \
  X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARPROC, Clear) X(PFNGLENABLEPROC, Enable)          \
  X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLREADPIXELSPROC, ReadPixels) \
  X(PFNGLBINDSAMPLERPROC, BindSampler) X(PFNGLCOLORMASKPROC, ColorMask)

struct RBlitGL {
#define DECLARE(type, name) type name = nullptr;
  BLIT_GL(DECLARE)
#undef DECLARE
  bool load() {
#define LOAD(type, name) \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) return false;
    BLIT_GL(LOAD)
#undef LOAD
    return true;
  }
};

const char* kBlitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_sprite;  // x, y, angle in degrees
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : 0.0,
                     gl_VertexID >= 2 && gl_VertexID <= 4 ? 1.0 : 0.0);
  vec2 rel = (corner - 0.5) * 32.0;
  float r = radians(a_sprite.z);
  vec2 p = a_sprite.xy + vec2(rel.x * cos(r) + rel.y * sin(r), -rel.x * sin(r) + rel.y * cos(r));
  gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
  v_uv = corner;
}
)";
const char* kBlitFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); }
)";

void BM_InstancedBlitter(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool rotate = state.range(1) != 0;
  auto video = open_video(state);
  if (!video) return;
  RBlitGL gl;
  if (!gl.load()) {
    state.SkipWithError("OpenGL entry points missing");
    return;
  }
  auto compile = [&](GLenum type, const char* src) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    return s;
  };
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, compile(GL_VERTEX_SHADER, kBlitVertex));
  gl.AttachShader(program, compile(GL_FRAGMENT_SHADER, kBlitFragment));
  gl.LinkProgram(program);
  gl.UseProgram(program);
  gl.Uniform2f(gl.GetUniformLocation(program, "u_screen"), kWidth, kHeight);

  GLuint fbo, rb;
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.GenRenderbuffers(1, &rb);
  gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kWidth, kHeight);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Viewport(0, 0, kWidth, kHeight);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.BindSampler(0, 0);

  GLuint textures[kTextures];
  gl.GenTextures(kTextures, textures);
  for (int k = 0; k < kTextures; ++k) {
    const TBitmap32 image = sprite_image(k);
    gl.BindTexture(GL_TEXTURE_2D, textures[k]);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels.data());
  }
  GLuint vao, vbo;
  gl.GenVertexArrays(1, &vao);
  gl.BindVertexArray(vao);
  gl.GenBuffers(1, &vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribDivisor(0, 1);

  const auto sprites = make_sprites(n, rotate);
  std::vector<float> data(size_t(n) * 3);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    gl.ClearColor(0.19f, 0.19f, 0.19f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < n; ++i) {
      data[size_t(i) * 3] = sprites[i].x;
      data[size_t(i) * 3 + 1] = sprites[i].y;
      data[size_t(i) * 3 + 2] = sprites[i].angle;
    }
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    int first = 0;
    for (int k = 0; k < kTextures; ++k) {
      int count = 0;
      while (first + count < n && sprites[first + count].texture == k) ++count;
      gl.BindTexture(GL_TEXTURE_2D, textures[k]);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                             reinterpret_cast<void*>(size_t(first) * 3 * sizeof(float)));
      gl.DrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
      first += count;
    }
    uint32_t pixel;
    gl.ReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
  }
  record(state, key_of("blitter", n, rotate), std::chrono::steady_clock::now() - start);
}

void arguments(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 50000})
    for (int rotate : {0, 1}) b->Args({n, rotate});
  b->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_EngineSprites)->Apply(arguments);
BENCHMARK(BM_InstancedBlitter)->Apply(arguments);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nframes per second, engine / instanced blitter:\n");
  for (int n : {1000, 10000, 50000})
    for (bool rotate : {false, true}) {
      const double e = results()[key_of("engine", n, rotate)], b = results()[key_of("blitter", n, rotate)];
      std::printf("  %6d sprites %-8s engine %8.1f  blitter %8.1f  ratio %.2f\n", n, rotate ? "rotated" : "plain", e,
                  b, b > 0 ? e / b : 0.0);
    }
  return 0;
}
