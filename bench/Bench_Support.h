// Small measuring helpers shared by the benchmark programs, and the instanced sprite
// blitter that drawing benchmarks measure themselves against.
#pragma once

#include <GL/glcorearb.h>
#include <SDL.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds of wall time since from.
inline double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor seconds of a clock: CLOCK_THREAD_CPUTIME_ID counts the calling thread only,
// which is fairer than wall time on a shared machine.
inline double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
inline double ThreadSeconds() {
  return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The process's peak resident memory in KiB, or -1 where it cannot be read.
inline long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The limit for sprite drawing: square sprites centred on (x, y) and turned by an angle,
// one instanced draw per texture, the positions in one buffer uploaded each frame and the
// quad built in the vertex shader. Needs the OpenGL 3.3 context of the headless platform.
// clang-format off
#define BENCH_BLIT_GL(X)                                                                            \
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
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                \
  X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)                       \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)       \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                            \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) X(PFNGLVIEWPORTPROC, Viewport)     \
  X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARPROC, Clear) X(PFNGLENABLEPROC, Enable)          \
  X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLREADPIXELSPROC, ReadPixels) \
  X(PFNGLBINDSAMPLERPROC, BindSampler) X(PFNGLCOLORMASKPROC, ColorMask)
// clang-format on

class CInstancedBlitter {
 public:
  // Sets up a width × height target and one texture per image (size × size pixels,
  // 0xAARRGGBB). False when the context lacks an entry point.
  bool Open(int width, int height, int size, const std::vector<const uint32_t*>& images) {
#define BENCH_LOAD(type, name)                                           \
  gl_##name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!gl_##name) return false;
    BENCH_BLIT_GL(BENCH_LOAD)
#undef BENCH_LOAD
    auto compile = [&](GLenum type, const char* src) {
      GLuint s = gl_CreateShader(type);
      gl_ShaderSource(s, 1, &src, nullptr);
      gl_CompileShader(s);
      return s;
    };
    GLuint program = gl_CreateProgram();
    gl_AttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    gl_AttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    gl_LinkProgram(program);
    gl_UseProgram(program);
    gl_Uniform2f(gl_GetUniformLocation(program, "u_screen"), float(width), float(height));
    gl_Uniform1f(gl_GetUniformLocation(program, "u_size"), float(size));
    GLuint fbo, rb;
    gl_GenFramebuffers(1, &fbo);
    gl_BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl_GenRenderbuffers(1, &rb);
    gl_BindRenderbuffer(GL_RENDERBUFFER, rb);
    gl_RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    gl_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    gl_ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_Viewport(0, 0, width, height);
    gl_Enable(GL_BLEND);
    gl_BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_Disable(GL_DEPTH_TEST);
    gl_Disable(GL_CULL_FACE);
    gl_BindSampler(0, 0);
    textures_.resize(images.size());
    gl_GenTextures(GLsizei(images.size()), textures_.data());
    for (size_t k = 0; k < images.size(); ++k) {
      gl_BindTexture(GL_TEXTURE_2D, textures_[k]);
      gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    images[k]);
    }
    GLuint vao, vbo;
    gl_GenVertexArrays(1, &vao);
    gl_BindVertexArray(vao);
    gl_GenBuffers(1, &vbo);
    gl_BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl_EnableVertexAttribArray(0);
    gl_VertexAttribDivisor(0, 1);
    return true;
  }

  // One frame: cleared, then the sprites (x, y, angle each in `xya`), counts[k] of them in a
  // row with texture k; one pixel read back so that the frame is finished.
  uint32_t Frame(const std::vector<float>& xya, const std::vector<int>& counts) {
    gl_ClearColor(0.19f, 0.19f, 0.19f, 1);
    gl_Clear(GL_COLOR_BUFFER_BIT);
    gl_BufferData(GL_ARRAY_BUFFER, GLsizeiptr(xya.size() * sizeof(float)), xya.data(),
                  GL_STREAM_DRAW);
    size_t first = 0;
    for (size_t k = 0; k < counts.size() && k < textures_.size(); ++k) {
      gl_BindTexture(GL_TEXTURE_2D, textures_[k]);
      gl_VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                             reinterpret_cast<void*>(first * 3 * sizeof(float)));
      gl_DrawArraysInstanced(GL_TRIANGLES, 0, 6, counts[k]);
      first += size_t(counts[k]);
    }
    uint32_t pixel = 0;
    gl_ReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
  }

 private:
  static constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_sprite;  // x, y, angle in degrees
uniform vec2 u_screen;
uniform float u_size;
out vec2 v_uv;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : 0.0,
                     gl_VertexID >= 2 && gl_VertexID <= 4 ? 1.0 : 0.0);
  vec2 rel = (corner - 0.5) * u_size;
  float r = radians(a_sprite.z);
  vec2 p = a_sprite.xy + vec2(rel.x * cos(r) + rel.y * sin(r), -rel.x * sin(r) + rel.y * cos(r));
  gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
  v_uv = corner;
}
)";
  static constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); }
)";
#define BENCH_DECLARE(type, name) type gl_##name = nullptr;
  BENCH_BLIT_GL(BENCH_DECLARE)
#undef BENCH_DECLARE
  std::vector<GLuint> textures_;
};

}  // namespace bench
