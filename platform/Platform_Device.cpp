/*
 * Implements IDevice on OpenGL 3.3 core, using entry points looked up through SDL. CGLDevice
 * gathers immediate draws into one batch keyed by GL mode, texture, address mode and vertex type.
 * A change of key, states, transforms, viewport or target, an upload to the batched texture, a
 * mesh draw, a read or a present first flushes that batch into streamed buffers with a single
 * DrawElements. Shader programs are built lazily, one per combination of switch bits, and each
 * remembers the serial numbers of the transforms, viewport and fog/light states it last received,
 * so its uniforms are sent again only when stale. All drawing goes to an off-screen back buffer
 * the size of the desktop, which present scales and flips onto the window.
 */
#include "platform/Platform_Device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/Platform_GL.h"
#include "platform/Platform_Window.h"
#include "support/Support_Id_Table.h"

namespace bk {

// BK_GL_FUNCTIONS expands the macro once per entry point, and each is looked up under its
// "gl"-prefixed name. Loading stops at the first missing function, and its name is returned so
// that open can report it.
bool RGLFunctions::load(std::string& missing) {
#define BK_GL_LOAD(type, name)                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                      \
    missing = "gl" #name;                                           \
    return false;                                                   \
  }
  BK_GL_FUNCTIONS(BK_GL_LOAD)
#undef BK_GL_LOAD
  return true;
}

namespace {

// Positions follow the Direct3D conventions of the graphics code: row-vector matrices,
// depth 0..1 after projection, y of the target growing downwards and pixel centres on whole
// coordinates. The vertex shader converts that into OpenGL's clip space for targets whose
// row 0 is the top row.
//
// Pixel centres on whole coordinates make texture coordinates land exactly on texel edges,
// where the original device's exact arithmetic picks the texel to the right or below. With
// point sampling a bias of 1/256 texel (u_texel_bias) gives that texel despite interpolation
// error.
const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_world_view;
#ifdef LIT
layout(location = 3) in vec3 a_normal;
uniform mat4 u_world;
uniform mat3 u_normal_matrix;
uniform int u_light_count;
uniform vec4 u_light_position[8];  // w 0: a direction; 1: a point
uniform vec4 u_light_color[8];     // rgb and the range
uniform vec2 u_light_attenuation[8];
uniform vec3 u_ambient;
#endif
uniform mat4 u_projection;
uniform vec2 u_half_pixel;
uniform vec2 u_texel_bias;
SHADE out vec4 v_color;
out vec2 v_uv;
out float v_eye_z;
void main() {
  vec4 eye = u_world_view * vec4(a_position, 1.0);
  vec4 clip = u_projection * eye;
  v_eye_z = eye.z;
  clip.y = -clip.y;
  clip.xy += u_half_pixel * clip.w;
  clip.z = clip.z * 2.0 - clip.w;
  gl_Position = clip;
#ifdef LIT
  // Lighting as the fixed-function pipeline does it, per vertex in world space; the vertex
  // colour is the diffuse material. Normals are used as transformed, not renormalised.
  vec3 p = (u_world * vec4(a_position, 1.0)).xyz;
  vec3 n = u_normal_matrix * a_normal;
  vec3 sum = u_ambient;
  for (int i = 0; i < u_light_count; ++i) {
    vec3 l;
    float attenuation = 1.0;
    if (u_light_position[i].w == 0.0) {
      float len = length(u_light_position[i].xyz);
      if (len == 0.0) continue;
      l = -u_light_position[i].xyz / len;
    } else {
      vec3 d = u_light_position[i].xyz - p;
      float dist = length(d);
      if (dist > u_light_color[i].w) continue;
      l = dist > 0.0 ? d / dist : vec3(0.0);
      attenuation = 1.0 / max(u_light_attenuation[i].x + u_light_attenuation[i].y * dist, 1e-6);
    }
    sum += u_light_color[i].rgb * (max(dot(n, l), 0.0) * attenuation);
  }
  v_color = vec4(clamp(a_color.rgb * sum, 0.0, 1.0), a_color.a);
#else
  v_color = a_color;
#endif
  v_uv = a_uv + u_texel_bias;
}
)";

// One program per combination of the switches below, so that no fragment pays for a feature
// that is off. FLAT gives each triangle the colour of its first vertex; LIT lights the vertex
// colours (3-D drawing).
const char* kFragmentShader = R"(
SHADE in vec4 v_color;
in vec2 v_uv;
in float v_eye_z;
uniform sampler2D u_texture;
uniform vec4 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
#if defined(TEXTURED) && defined(MODULATE)
  vec4 c = texture(u_texture, v_uv) * v_color;
#elif defined(TEXTURED)
  vec4 c = texture(u_texture, v_uv);
#else
  vec4 c = v_color;
#endif
#ifdef ALPHA_TEST
  if (c.a < 0.5 / 255.0) discard;
#endif
#ifdef FOG
  float span = max(u_fog_range.y - u_fog_range.x, 1e-6);
  float f = clamp((u_fog_range.y - v_eye_z) / span, 0.0, 1.0);
  c.rgb = mix(u_fog_color.rgb, c.rgb, f);
#endif
  o_color = c;
}
)";

// The cap applied to GL_MAX_TEXTURE_SIZE in open. The back buffer is also clamped to it.
constexpr GLint kMaxTextureSize = 8192;

// Bits of a program index. Any OR of the six flags is below 64, so programs_ has exactly one slot
// for every combination.
enum ProgramSwitch {
  kTextured = 1,
  kModulate = 2,
  kAlphaTest = 4,
  kFog = 8,
  kFlat = 16,
  kLit = 32,
  kProgramCount = 64
};

// Maps a device blend factor to its GL factor. The source flag only matters for 12, 13 and unknown
// values, where the GL factor depends on which side it is for.
GLenum gl_blend_factor(int factor, bool source) {
  switch (factor) {
    case kBlendZero:
      return GL_ZERO;
    case kBlendOne:
      return GL_ONE;
    case kBlendSrcColor:
      return GL_SRC_COLOR;
    case kBlendInvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
      return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
      return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
      return GL_DST_COLOR;
    case kBlendInvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
      return GL_SRC_ALPHA_SATURATE;
    // The two combined factors of the original device: both source and destination follow
    // from the source factor.
    case 12:
      return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case 13:
      return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    // An unknown number keeps the normal blending for that side.
    default:
      return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
  }
}

// A built program with its uniform locations, and which state its uniforms last received.
struct RProgram {
  // A location of -1 means the program has no such uniform; GL silently ignores uniform calls at
  // location -1.
  GLuint id = 0;
  GLint world_view = -1, projection = -1, half_pixel = -1, texel_bias = -1, fog_color = -1,
        fog_range = -1;
  GLint world = -1, normal_matrix = -1, light_count = -1, light_position = -1, light_color = -1,
        light_attenuation = -1, ambient = -1;
  // Starting at all ones, these never match the device's counters, which start at 0, so a
  // program's first use uploads every uniform.
  uint64_t transforms_serial = ~0ull, viewport_serial = ~0ull, fog_serial = ~0ull;
};

// A mesh on the GPU: its buffers and the runs of indices to draw, each with its GL mode.
struct RMeshRecord {
  // Each part's first is an offset into ibo counted in indices, not bytes.
  GLuint vao = 0, vbo = 0, ibo = 0;
  struct RPart {
    GLenum mode;
    uint32_t first, count;
  };
  std::vector<RPart> parts;
};

// Strips map to lists because append_indices expands them. Triangle strips and fans fall to the
// default and become GL_TRIANGLES.
GLenum gl_mode_of(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::PointList:
      return GL_POINTS;
    case PrimitiveKind::LineList:
    case PrimitiveKind::LineStrip:
      return GL_LINES;
    default:
      return GL_TRIANGLES;
  }
}

// Appends the indices that draw n vertices starting at `base` as `kind` with the GL mode of
// gl_mode_of: strips and fans become lists. Returns how many of the vertices are used (the
// rest of an incomplete list is dropped).
size_t append_indices(PrimitiveKind kind, uint32_t base, size_t n, std::vector<uint32_t>& out) {
  // Example traces: a TriangleList of 7 vertices uses 6. A LineStrip of 4 gives 6 indices (0,1,
  // 1,2, 2,3). A TriangleStrip of 5 gives (0,1,2), (1,3,2), (2,3,4). A TriangleFan of 5 gives
  // (1,2,0), (2,3,0), (3,4,0).
  size_t used = n;
  switch (kind) {
    case PrimitiveKind::PointList:
      for (size_t i = 0; i < n; ++i) out.push_back(base + uint32_t(i));
      break;
    case PrimitiveKind::TriangleList:
      used = n - n % 3;
      for (size_t i = 0; i < used; ++i) out.push_back(base + uint32_t(i));
      break;
    case PrimitiveKind::LineList:
      used = n - n % 2;
      for (size_t i = 0; i < used; ++i) out.push_back(base + uint32_t(i));
      break;
    case PrimitiveKind::LineStrip:
      for (size_t i = 1; i < n; ++i) {
        out.push_back(base + uint32_t(i - 1));
        out.push_back(base + uint32_t(i));
      }
      break;
    case PrimitiveKind::TriangleStrip:
      for (size_t i = 2; i < n; ++i) {
        // Every other triangle of a strip turns the other way; it is stored reordered to
        // keep its winding, still starting at its first vertex (whose colour flat shading uses).
        const uint32_t first = base + uint32_t(i - 2), second = base + uint32_t(i - 1),
                       third = base + uint32_t(i);
        if (i % 2 == 0)
          out.insert(out.end(), {first, second, third});
        else
          out.insert(out.end(), {first, third, second});
      }
      break;
    case PrimitiveKind::TriangleFan: {
      if (n < 3) break;
      const size_t at = out.size();
      out.resize(at + (n - 2) * 3);
      uint32_t* o = out.data() + at;
      // Each triangle starts at its rim vertex, which flat shading takes the colour of.
      for (size_t i = 2; i < n; ++i) {
        *o++ = base + uint32_t(i - 1);
        *o++ = base + uint32_t(i);
        *o++ = base;
      }
      break;
    }
  }
  return used;
}

// Only render targets get a framebuffer. A handle whose framebuffer is 0 falls back to the back
// buffer in framebuffer_of.
struct RTextureRecord {
  GLuint name = 0;
  GLuint framebuffer = 0;
  int width = 0, height = 0;
  bool render_target = false;
};

// A draw joins the open batch only when all four fields equal batch_key_.
struct RBatchKey {
  GLenum mode = GL_TRIANGLES;
  int texture = 0;
  TextureAddress address = TextureAddress::Clamp;
  bool normals = false;  // the batch holds RVertexNormal
  bool operator==(const RBatchKey&) const = default;
};

class CGLDevice final : public IDevice {
 public:
  // Only a reference to the window is kept, so the window must outlive the device.
  explicit CGLDevice(IWindow& window) : window_(window) {}

  // Skips all cleanup when DeleteTextures was never loaded, because no GL call can be made then.
  ~CGLDevice() override {
    if (!gl_.DeleteTextures) return;
    textures_.ForEach([this](int, RTextureRecord& t) { release_texture(t); });
    release_backbuffer();
    // The four samplers are generated together in open, so a non-zero first name stands for all of
    // them.
    if (samplers_[0]) gl_.DeleteSamplers(4, samplers_);
    meshes_.ForEach([this](int, RMeshRecord& m) { release_mesh(m); });
    if (vbo_) gl_.DeleteBuffers(1, &vbo_);
    if (vbo_normal_) gl_.DeleteBuffers(1, &vbo_normal_);
    if (ibo_) gl_.DeleteBuffers(1, &ibo_);
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
    if (vao_normal_) gl_.DeleteVertexArrays(1, &vao_normal_);
    for (auto& p : programs_)
      if (p.id) gl_.DeleteProgram(p.id);
  }

  // Order matters here: entry points must load before any GL call. The programs are built before
  // the buffers, and the back buffer must exist before set_render_target(0) can bind it.
  bool open(std::string& error) {
    std::string missing;
    if (!gl_.load(missing)) {
      error = "OpenGL entry point missing: " + missing;
      return false;
    }
    const char* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
    renderer_ = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size_);
    // Games were made for devices of at most this size; larger textures only cost memory.
    max_texture_size_ = std::min<GLint>(max_texture_size_, kMaxTextureSize);
    // The two programs nearly every frame uses are built at once, so that a driver without
    // them fails here rather than while drawing.
    if (!use_program(0, error) || !use_program(kTextured | kModulate, error)) return false;

    gl_.GenBuffers(1, &ibo_);
    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vbo_);
    // Both vertex arrays capture the same ibo_, so flush can upload indices without caring which
    // one is bound.
    make_vertex_array(vao_, vbo_, ibo_, false);
    gl_.GenVertexArrays(1, &vao_normal_);
    gl_.GenBuffers(1, &vbo_normal_);
    make_vertex_array(vao_normal_, vbo_normal_, ibo_, true);

    // Sampler index bits: bit 0 selects linear filtering, bit 1 selects repeat wrapping.
    // prepare_program picks with the same bits, so index 3 is linear and repeating.
    gl_.GenSamplers(4, samplers_);
    for (int i = 0; i < 4; ++i) {
      const GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
      const GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
      gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
      gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
      gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }
    // Pixels are 32 bits, so rows are always multiples of 4 bytes and never padded.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.FrontFace(GL_CCW);
    // Flat shading takes the first vertex's colour, which is the vertex append_indices puts first
    // in each triangle.
    gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.CullFace(GL_BACK);

    if (!create_backbuffer(error)) return false;
    apply_gl_states();
    // Binds the back buffer and sets the viewport to its full size. This also gives the viewport
    // its first glViewport call.
    set_render_target(0);
    gl_.GetError();  // start with a clean error flag
    return true;
  }

  int backbuffer_width() const override { return bb_width_; }
  int backbuffer_height() const override { return bb_height_; }
  int max_texture_size() const override { return max_texture_size_; }
  std::string renderer_name() const override { return renderer_; }

  // Returns 0 for a size below 1 or above the texture limit, and 0 when GL reports an error or the
  // framebuffer is incomplete. Otherwise it returns a table handle, never 0.
  int create_texture(int w, int h, bool render_target) override {
    if (w < 1 || h < 1 || w > max_texture_size_ || h > max_texture_size_) return 0;
    RTextureRecord rec;
    rec.width = w;
    rec.height = h;
    rec.render_target = render_target;
    gl_.GenTextures(1, &rec.name);
    gl_.BindTexture(GL_TEXTURE_2D, rec.name);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Cleared in bands of rows, so that a large texture needs no image-sized buffer.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Rows per band are capped at about 1M pixels: w = 4096 gives 256 rows (a 4 MB zero buffer),
    // while w = 2, h = 10 clears all 10 rows at once.
    const int band = std::max(1, std::min(h, (1 << 20) / w));
    const std::vector<uint32_t> zero(size_t(w) * band, 0);
    for (int y = 0; y < h; y += band)
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, std::min(band, h - y), GL_BGRA, GL_UNSIGNED_BYTE,
                        zero.data());
    // The texture unit's binding changed here, so prepare_program's cached bound_texture_ can no
    // longer be trusted.
    bound_texture_dirty_ = true;
    if (gl_.GetError() != GL_NO_ERROR) {
      gl_.DeleteTextures(1, &rec.name);
      return 0;
    }
    if (render_target) {
      gl_.GenFramebuffers(1, &rec.framebuffer);
      gl_.BindFramebuffer(GL_FRAMEBUFFER, rec.framebuffer);
      gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rec.name, 0);
      const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      // Rebinds the framebuffer of the current target so later drawing continues where it was
      // going.
      gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_of(target_));
      if (!complete) {
        release_texture(rec);
        return 0;
      }
    }
    return textures_.Add(rec);
  }

  bool upload_texture(int handle, int x, int y, int w, int h, const uint32_t* pixels,
                      int stride) override {
    const RTextureRecord* rec = find(handle);
    // stride is in pixels and becomes GL_UNPACK_ROW_LENGTH. It must be at least w, and pixels must
    // hold h rows of stride pixels.
    if (!rec || w < 1 || h < 1 || x < 0 || y < 0 || x + w > rec->width || y + h > rec->height ||
        stride < w)
      return false;
    // Batched primitives that sample this texture are drawn with its old content before it
    // changes.
    if (batch_key_.texture == handle) flush();
    gl_.BindTexture(GL_TEXTURE_2D, rec->name);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Resetting the row length to 0 makes later uploads, such as the zero bands in create_texture,
    // read tightly packed rows.
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    bound_texture_dirty_ = true;
    return gl_.GetError() == GL_NO_ERROR;
  }

  void destroy_texture(int handle) override {
    RTextureRecord* rec = find(handle);
    if (!rec) return;
    if (batch_key_.texture == handle) flush();
    // Destroying the current target first moves drawing back to the back buffer, so no framebuffer
    // is left bound after deletion.
    if (target_ == handle) set_render_target(0);
    release_texture(*rec);
    textures_.Remove(handle);
    bound_texture_dirty_ = true;
  }

  // Handle 0 is the back buffer. Anything else must be a live render-target texture. The flush
  // sends queued primitives to the old target before the switch.
  bool set_render_target(int handle) override {
    if (handle != 0) {
      const RTextureRecord* rec = find(handle);
      if (!rec || !rec->render_target) return false;
    }
    flush();
    target_ = handle;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_of(handle));
    // The back buffer has no alpha channel to write; keeping its alpha at 1 lets the
    // destination-alpha blend factors read 1 there.
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, handle == 0 && !bb_has_rgb_only_ ? GL_FALSE : GL_TRUE);
    int w = bb_width_, h = bb_height_;
    if (const RTextureRecord* rec = textures_.Get(handle)) {
      w = rec->width;
      h = rec->height;
    }
    // The viewport is reset to the whole new target each time it is selected.
    set_viewport({0, 0, w, h});
    return true;
  }
  int render_target() const override { return target_; }

  void set_viewport(const RScreenRect& viewport) override {
    // viewport_applied_ is false after the back buffer is created and after present sets
    // glViewport directly, which forces the next call to issue glViewport even for the same
    // rectangle.
    if (viewport == viewport_ && viewport_applied_) return;
    flush();
    viewport_ = viewport;
    viewport_applied_ = true;
    gl_.Viewport(viewport.x, viewport.y, std::max(0, viewport.w), std::max(0, viewport.h));
    // Bumping the serial makes each program send u_half_pixel again for the new size on its next
    // use.
    ++viewport_serial_;
  }

  void set_transforms(const RMatrix& world, const RMatrix& view,
                      const RMatrix& projection) override {
    // The comparison is bytewise: an unchanged set of matrices costs no flush, but any bit change
    // counts, even 0.0 becoming -0.0.
    RMatrix world_view = multiply(world, view);
    if (std::memcmp(&world_view, &world_view_, sizeof world_view) == 0 &&
        std::memcmp(&projection, &projection_, sizeof projection) == 0 &&
        std::memcmp(&world, &world_, sizeof world) == 0)
      return;
    flush();
    world_view_ = world_view;
    projection_ = projection;
    world_ = world;
    // The normal matrix is computed once per change here, not per program.
    normal_matrix_ = normal_matrix(world);
    ++transforms_serial_;
  }

  void set_states(const RDeviceStates& states) override {
    // apply_gl_states also bumps fog_serial_, so fog and light uniforms are uploaded again after
    // any state change.
    if (states == states_) return;
    flush();
    states_ = states;
    apply_gl_states();
  }

  // argb holds alpha in bits 24–31 and red in 16–23. glClear ignores the viewport, so the scissor
  // limits the clear to it.
  void clear(uint32_t argb, bool target, bool depth) override {
    if (!target && !depth) return;
    flush();
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(viewport_.x, viewport_.y, std::max(0, viewport_.w), std::max(0, viewport_.h));
    GLbitfield bits = 0;
    if (target) {
      gl_.ClearColor(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f,
                     float(argb & 255) / 255.0f, float(argb >> 24) / 255.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      // Depth writes must be enabled or Clear would leave depth untouched. The mask is left on
      // afterwards.
      gl_.DepthMask(GL_TRUE);
      gl_.ClearDepth(1.0);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    gl_.Clear(bits);
    gl_.Disable(GL_SCISSOR_TEST);
  }

  void draw(PrimitiveKind kind, int texture, TextureAddress address,
            std::span<const RVertex> v) override {
    // begin_batch may change texture to 0 through its reference when the handle is stale.
    begin_batch(kind, texture, address, false);
    // Indices are based on the current vertex count, so they address the vertices appended next.
    // Only the used vertices are copied, which keeps the vertices and indices in step.
    const size_t used = append_indices(kind, uint32_t(batch_.size()), v.size(), batch_index_);
    batch_.insert(batch_.end(), v.begin(), v.begin() + used);
  }

  void draw(PrimitiveKind kind, int texture, TextureAddress address,
            std::span<const RVertexNormal> v) override {
    begin_batch(kind, texture, address, true);
    const size_t used =
        append_indices(kind, uint32_t(batch_normal_.size()), v.size(), batch_index_);
    batch_normal_.insert(batch_normal_.end(), v.begin(), v.begin() + used);
  }

  // Ranges that reach past the vertices are skipped, but every vertex is uploaded even if no range
  // refers to it. Returns 0 when nothing drawable is left or GL reports an error.
  int create_mesh(std::span<const RVertexNormal> vertices,
                  std::span<const RMeshRange> ranges) override {
    RMeshRecord mesh;
    std::vector<uint32_t> indices;
    for (const RMeshRange& r : ranges) {
      // The check is written as count > size - first, so first + count is never formed and cannot
      // overflow.
      if (r.first > vertices.size() || r.count > vertices.size() - r.first) continue;
      const GLenum mode = gl_mode_of(r.kind);
      const uint32_t at = uint32_t(indices.size());
      // Indices here are absolute, based at r.first, because all ranges share one vertex buffer. A
      // TriangleList range followed by a TriangleStrip range both yield GL_TRIANGLES and so merge
      // into one part.
      append_indices(r.kind, r.first, r.count, indices);
      const uint32_t added = uint32_t(indices.size()) - at;
      if (added == 0) continue;
      // Runs of the same mode are drawn in one call.
      if (!mesh.parts.empty() && mesh.parts.back().mode == mode)
        mesh.parts.back().count += added;
      else
        mesh.parts.push_back({mode, at, added});
    }
    if (indices.empty()) return 0;
    flush();
    gl_.GenVertexArrays(1, &mesh.vao);
    gl_.GenBuffers(1, &mesh.vbo);
    gl_.GenBuffers(1, &mesh.ibo);
    make_vertex_array(mesh.vao, mesh.vbo, mesh.ibo, true);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RVertexNormal)),
                   vertices.data(), GL_STATIC_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    // The element-buffer binding is part of a vertex array's state. Leaving vao_ bound keeps later
    // element-buffer binds from changing the mesh's vertex array.
    gl_.BindVertexArray(vao_);
    if (gl_.GetError() != GL_NO_ERROR) {
      release_mesh(mesh);
      return 0;
    }
    return meshes_.Add(std::move(mesh));
  }

  // Meshes are drawn at once, not batched. The flush keeps earlier immediate primitives in front
  // of the mesh in draw order.
  void draw_mesh(int handle, int texture, TextureAddress address) override {
    const RMeshRecord* mesh = meshes_.Get(handle);
    if (!mesh) return;
    flush();
    // A stale texture handle is drawn as untextured rather than skipped.
    if (texture != 0 && !find(texture)) texture = 0;
    if (!prepare_program(texture, address)) return;
    gl_.BindVertexArray(mesh->vao);
    for (const RMeshRecord::RPart& part : mesh->parts) {
      gl_.DrawElements(part.mode, GLsizei(part.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(part.first) * sizeof(uint32_t)));
      ++draw_calls_;
    }
    gl_.BindVertexArray(vao_);
  }

  void destroy_mesh(int handle) override {
    RMeshRecord* mesh = meshes_.Get(handle);
    if (!mesh) return;
    release_mesh(*mesh);
    meshes_.Remove(handle);
  }

 private:
  // Starts a new batch when the next primitive cannot join the collected ones.
  void begin_batch(PrimitiveKind kind, int& texture, TextureAddress address, bool normals) {
    // The rewrite goes back through the reference, so the caller's draw and the batch key agree on
    // 0 for a stale handle.
    if (texture != 0 && !find(texture)) texture = 0;
    RBatchKey key{gl_mode_of(kind), texture, address, normals};
    // Primitives that sample nothing batch together whatever address they ask for.
    if (texture == 0) key.address = TextureAddress::Clamp;
    if (!(key == batch_key_)) {
      flush();
      batch_key_ = key;
    }
  }

  // Attribute layout of a vertex array over `vbo` (RVertex, or RVertexNormal with normals).
  void make_vertex_array(GLuint vao, GLuint vbo, GLuint ibo, bool normals) {
    // The element buffer bound while this vertex array is bound becomes part of its state.
    gl_.BindVertexArray(vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);  // part of the vertex array's state
    const GLsizei stride = normals ? sizeof(RVertexNormal) : sizeof(RVertex);
    // Attribute locations 0–3 match the layout(location) numbers in kVertexShader.
    const size_t pos = normals ? offsetof(RVertexNormal, x) : offsetof(RVertex, x);
    const size_t color = normals ? offsetof(RVertexNormal, color) : offsetof(RVertex, color);
    const size_t uv = normals ? offsetof(RVertexNormal, u) : offsetof(RVertex, u);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(pos));
    gl_.EnableVertexAttribArray(1);
    // The colour's bytes are B, G, R, A in memory; BGRA ordering reads them as RGBA.
    gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(color));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uv));
    if (normals) {
      gl_.EnableVertexAttribArray(3);
      gl_.VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(RVertexNormal, nx)));
    }
  }

  void release_mesh(RMeshRecord& m) {
    if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
    if (m.vbo) gl_.DeleteBuffers(1, &m.vbo);
    if (m.ibo) gl_.DeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
  }

  // Makes current the program for the states and the texture (0: none), with the texture
  // bound and its sampler chosen. False when the program cannot be built.
  bool prepare_program(int texture, TextureAddress address) {
    const RTextureRecord* rec = texture ? find(texture) : nullptr;
    int program = 0;
    // Modulate is set only together with a texture, so untextured draws never build the modulate
    // variant. For example, textured with modulation, fog on and gouraud off gives 1|2|8|16 = 27.
    if (rec) program |= kTextured | (states_.color_modulate ? kModulate : 0);
    if (states_.alpha_test) program |= kAlphaTest;
    if (states_.fog) program |= kFog;
    if (!states_.gouraud) program |= kFlat;
    if (states_.lighting) program |= kLit;
    std::string error;
    if (!use_program(program, error)) return false;
    float bias_u = 0, bias_v = 0;
    if (rec) {
      // Redundant binds are skipped. The dirty flag covers the cases where other methods bound a
      // different texture behind this cache.
      if (bound_texture_dirty_ || bound_texture_ != rec->name) {
        gl_.BindTexture(GL_TEXTURE_2D, rec->name);
        bound_texture_ = rec->name;
        bound_texture_dirty_ = false;
      }
      // Only FromStates honours the repeat state; Clamp stays clamped whatever the states say.
      const bool wrap = address == TextureAddress::FromStates && states_.texture_repeat;
      gl_.BindSampler(0, samplers_[(states_.linear_filter ? 1 : 0) | (wrap ? 2 : 0)]);
      if (!states_.linear_filter) {
        // For a 256-texel-wide texture, the bias is 1/65536 in texture coordinates, a 256th of a
        // texel.
        bias_u = 1.0f / 256.0f / float(rec->width);
        bias_v = 1.0f / 256.0f / float(rec->height);
      }
    }
    // This uniform has no serial, so it is written on every call. Untextured and linearly filtered
    // draws get 0.
    gl_.Uniform2f(programs_[program].texel_bias, bias_u, bias_v);
    return true;
  }

 public:
  // When the program cannot be built, the batch is discarded, so later draws do not pile up behind
  // it.
  void flush() override {
    if (batch_index_.empty() || !prepare_program(batch_key_.texture, batch_key_.address)) {
      batch_.clear();
      batch_normal_.clear();
      batch_index_.clear();
      return;
    }
    // A fresh buffer each time lets the driver keep drawing from the previous one.
    if (batch_key_.normals) {
      gl_.BindVertexArray(vao_normal_);
      gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_normal_);
      gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_normal_.size() * sizeof(RVertexNormal)),
                     batch_normal_.data(), GL_STREAM_DRAW);
    } else {
      gl_.BindVertexArray(vao_);
      gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
      gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(RVertex)), batch_.data(),
                     GL_STREAM_DRAW);
    }
    // The element buffer goes through the bound vertex array, and both vertex arrays capture ibo_.
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch_index_.size() * sizeof(uint32_t)),
                   batch_index_.data(), GL_STREAM_DRAW);
    // The whole batch is one draw call, whatever number of primitives it holds.
    gl_.DrawElements(batch_key_.mode, GLsizei(batch_index_.size()), GL_UNSIGNED_INT, nullptr);
    ++draw_calls_;
    batch_.clear();
    batch_normal_.clear();
    batch_index_.clear();
  }

  // out must hold r.w × r.h pixels in BGRA byte order. The rectangle must lie wholly inside the
  // chosen target.
  bool read_pixels(int target, const RScreenRect& r, uint32_t* out) override {
    int w = bb_width_, h = bb_height_;
    if (target) {
      const RTextureRecord* rec = find(target);
      if (!rec || !rec->render_target) return false;
      w = rec->width;
      h = rec->height;
    }
    if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > w || r.y + r.h > h) return false;
    flush();
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_of(target));
    gl_.ReadPixels(r.x, r.y, r.w, r.h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    // Binding GL_FRAMEBUFFER resets both the read and draw bindings to the current target.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_of(target_));
    if (target == 0)
      for (size_t i = 0, n = size_t(r.w) * r.h; i < n; ++i) out[i] |= 0xFF000000u;
    return gl_.GetError() == GL_NO_ERROR;
  }

  // Window rectangles are scaled from client units to drawable pixels. With an 800-wide client and
  // a 1600-wide drawable, sx is 2 and a destination from x = 10 to x = 410 lands on 20 to 820.
  bool present(const RScreenRect& source, const RScreenRect& dest, uint32_t border_color,
               bool vsync) override {
    flush();
    int cx, cy, cw, ch, dw, dh;
    window_.client_rect(cx, cy, cw, ch);
    window_.drawable_size(dw, dh);
    const double sx = cw > 0 ? double(dw) / cw : 1.0, sy = ch > 0 ? double(dh) / ch : 1.0;
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backbuffer_fbo_);
    gl_.Viewport(0, 0, dw, dh);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // border_color holds red in its low byte, the opposite order to the argb taken by clear.
    gl_.ClearColor(float(border_color & 255) / 255.0f, float((border_color >> 8) & 255) / 255.0f,
                   float((border_color >> 16) & 255) / 255.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    const int dx0 = int(dest.x * sx), dx1 = int((dest.x + dest.w) * sx);
    const int dy0 = int(dest.y * sy), dy1 = int((dest.y + dest.h) * sy);
    // The source is clamped to the back buffer, and an empty source or destination skips the blit
    // but still clears and swaps.
    const RScreenRect src{std::clamp(source.x, 0, bb_width_), std::clamp(source.y, 0, bb_height_),
                          0, 0};
    const int sx1 = std::clamp(source.x + source.w, 0, bb_width_),
              sy1 = std::clamp(source.y + source.h, 0, bb_height_);
    if (sx1 > src.x && sy1 > src.y && dx1 > dx0 && dy1 > dy0) {
      // A 1:1 copy uses nearest sampling so pixels stay exact; any scaling is filtered linearly.
      const bool same_size = (sx1 - src.x) == (dx1 - dx0) && (sy1 - src.y) == (dy1 - dy0);
      // Back-buffer rows run from the top, window rows from the bottom: the blit flips.
      gl_.BlitFramebuffer(src.x, src.y, sx1, sy1, dx0, dh - dy0, dx1, dh - dy1, GL_COLOR_BUFFER_BIT,
                          same_size ? GL_NEAREST : GL_LINEAR);
    }
    window_.swap_buffers(vsync);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_of(target_));
    // Present changed the framebuffer, viewport and colour mask. With viewport_applied_ false,
    // set_viewport issues glViewport again and bumps the serial even for the same rectangle.
    const int saved_target = target_;
    viewport_applied_ = false;
    const RScreenRect saved_viewport = viewport_;
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE,
                  saved_target == 0 && !bb_has_rgb_only_ ? GL_FALSE : GL_TRUE);
    set_viewport(saved_viewport);
    return true;
  }

  // Recreates the back buffer at the current desktop size. Textures and meshes are kept, and
  // drawing goes back to the back buffer.
  bool reset() override {
    flush();
    std::string error;
    if (target_ != 0) set_render_target(0);
    release_backbuffer();
    if (!create_backbuffer(error)) return false;
    set_render_target(0);
    return true;
  }

  uint64_t draw_calls() const override { return draw_calls_; }

 private:
  // The matrix that carries normals through `world`: the inverse transpose of its 3 × 3 part
  // (row-major, for row vectors). A singular matrix flattens everything; its normals stay.
  static std::array<float, 9> normal_matrix(const RMatrix& w) {
    // Example: a world scaled by 2 has det 8 and cofactors 4 on the diagonal, giving 0.5. Normals
    // come out half as long, and since the shader does not renormalise them, diffuse light is
    // halved.
    const double a = w.m[0][0], b = w.m[0][1], c = w.m[0][2], d = w.m[1][0], e = w.m[1][1],
                 f = w.m[1][2], g = w.m[2][0], h = w.m[2][1], i = w.m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0)
      return {float(a), float(b), float(c), float(d), float(e),
              float(f), float(g), float(h), float(i)};
    // The cofactor matrix over the determinant is the inverse transpose.
    const double k = 1 / det;
    return {float((e * i - f * h) * k), float((f * g - d * i) * k), float((d * h - e * g) * k),
            float((c * h - b * i) * k), float((a * i - c * g) * k), float((b * g - a * h) * k),
            float((b * f - c * e) * k), float((c * d - a * f) * k), float((a * e - b * d) * k)};
  }

  // This is a plain 4 × 4 product for row vectors, so world then view means a vertex is multiplied
  // by world first.
  static RMatrix multiply(const RMatrix& a, const RMatrix& b) {
    RMatrix r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
        r.m[i][j] = s;
      }
    return r;
  }

  RTextureRecord* find(int handle) { return textures_.Get(handle); }

  // Handle 0, a stale handle and a plain texture all resolve to the back buffer's framebuffer.
  GLuint framebuffer_of(int handle) const {
    const RTextureRecord* rec = textures_.Get(handle);
    return rec && rec->framebuffer ? rec->framebuffer : backbuffer_fbo_;
  }

  void release_texture(RTextureRecord& rec) {
    if (rec.framebuffer) gl_.DeleteFramebuffers(1, &rec.framebuffer);
    if (rec.name) gl_.DeleteTextures(1, &rec.name);
    rec.framebuffer = rec.name = 0;
  }

  // Makes program `index` current (building it the first time) with up-to-date uniforms.
  bool use_program(int index, std::string& error) {
    RProgram& p = programs_[index];
    // When a build fails, id stays 0, so the next use of the same index tries to build it again.
    if (!p.id && !build_program(index, p, error)) return false;
    if (current_program_ != index) {
      gl_.UseProgram(p.id);
      current_program_ = index;
    }
    if (p.transforms_serial != transforms_serial_) {
      gl_.UniformMatrix4fv(p.world_view, 1, GL_FALSE, &world_view_.m[0][0]);
      gl_.UniformMatrix4fv(p.projection, 1, GL_FALSE, &projection_.m[0][0]);
      if (index & kLit) {
        gl_.UniformMatrix4fv(p.world, 1, GL_FALSE, &world_.m[0][0]);
        gl_.UniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, normal_matrix_.data());
      }
      p.transforms_serial = transforms_serial_;
    }
    if (p.viewport_serial != viewport_serial_) {
      // One pixel spans 2/w in normalised device coordinates, so 1/w is half a pixel; a width of
      // 640 gives 1/640.
      gl_.Uniform2f(p.half_pixel, viewport_.w > 0 ? 1.0f / float(viewport_.w) : 0.0f,
                    viewport_.h > 0 ? 1.0f / float(viewport_.h) : 0.0f);
      p.viewport_serial = viewport_serial_;
    }
    if (p.fog_serial != fog_serial_) {
      const uint32_t c = states_.fog_color;
      gl_.Uniform4f(p.fog_color, float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f,
                    float(c & 255) / 255.0f, 1.0f);
      gl_.Uniform2f(p.fog_range, states_.fog_start, states_.fog_end);
      // Lights ride on the fog serial because both come from states_, and apply_gl_states bumps
      // that serial on every state change.
      if (index & kLit) upload_lights(p);
      p.fog_serial = fog_serial_;
    }
    return true;
  }

  void upload_lights(const RProgram& p) {
    // The arrays are zero-filled, so slots past count upload zeros. count is clamped to the array
    // size.
    float position[kMaxDeviceLights][4] = {}, color[kMaxDeviceLights][4] = {},
          attenuation[kMaxDeviceLights][2] = {};
    const int count = std::clamp(states_.light_count, 0, kMaxDeviceLights);
    for (int i = 0; i < count; ++i) {
      const RDeviceLight& l = states_.lights[i];
      position[i][0] = l.x;
      position[i][1] = l.y;
      position[i][2] = l.z;
      position[i][3] = l.point ? 1.0f : 0.0f;
      color[i][0] = l.r;
      color[i][1] = l.g;
      color[i][2] = l.b;
      color[i][3] = l.range;
      attenuation[i][0] = l.attenuation0;
      attenuation[i][1] = l.attenuation1;
    }
    gl_.Uniform1i(p.light_count, count);
    gl_.Uniform4fv(p.light_position, kMaxDeviceLights, &position[0][0]);
    gl_.Uniform4fv(p.light_color, kMaxDeviceLights, &color[0][0]);
    gl_.Uniform2fv(p.light_attenuation, kMaxDeviceLights, &attenuation[0][0]);
    const uint32_t a = states_.ambient;
    gl_.Uniform3f(p.ambient, float((a >> 16) & 255) / 255.0f, float((a >> 8) & 255) / 255.0f,
                  float(a & 255) / 255.0f);
  }

  bool build_program(int index, RProgram& p, std::string& error) {
    // The version line must come first in GLSL, so the defines go in the first source string,
    // ahead of the shader body.
    std::string defines = "#version 330 core\n";
    if (index & kTextured) defines += "#define TEXTURED\n";
    if (index & kModulate) defines += "#define MODULATE\n";
    if (index & kAlphaTest) defines += "#define ALPHA_TEST\n";
    if (index & kFog) defines += "#define FOG\n";
    if (index & kLit) defines += "#define LIT\n";
    // SHADE becomes the qualifier on v_color in both stages, either flat or empty.
    defines += (index & kFlat) ? "#define SHADE flat\n" : "#define SHADE\n";
    auto compile = [&](GLenum type, const char* body) -> GLuint {
      GLuint shader = gl_.CreateShader(type);
      const char* parts[2] = {defines.c_str(), body};
      gl_.ShaderSource(shader, 2, parts, nullptr);
      gl_.CompileShader(shader);
      GLint ok = 0;
      gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
      if (!ok) {
        char log[1024] = {};
        gl_.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("Shader compilation failed: ") + log;
        gl_.DeleteShader(shader);
        return 0;
      }
      return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fs) {
      gl_.DeleteShader(vs);
      return false;
    }
    GLuint id = gl_.CreateProgram();
    gl_.AttachShader(id, vs);
    gl_.AttachShader(id, fs);
    gl_.LinkProgram(id);
    // The shaders are deleted right after linking; the linked program does not need them attached
    // to work.
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl_.GetProgramInfoLog(id, sizeof log, nullptr, log);
      error = std::string("Shader linking failed: ") + log;
      gl_.DeleteProgram(id);
      return false;
    }
    p.id = id;
    p.world_view = gl_.GetUniformLocation(id, "u_world_view");
    p.projection = gl_.GetUniformLocation(id, "u_projection");
    p.half_pixel = gl_.GetUniformLocation(id, "u_half_pixel");
    p.texel_bias = gl_.GetUniformLocation(id, "u_texel_bias");
    p.fog_color = gl_.GetUniformLocation(id, "u_fog_color");
    p.fog_range = gl_.GetUniformLocation(id, "u_fog_range");
    p.world = gl_.GetUniformLocation(id, "u_world");
    p.normal_matrix = gl_.GetUniformLocation(id, "u_normal_matrix");
    p.light_count = gl_.GetUniformLocation(id, "u_light_count");
    p.light_position = gl_.GetUniformLocation(id, "u_light_position");
    p.light_color = gl_.GetUniformLocation(id, "u_light_color");
    p.light_attenuation = gl_.GetUniformLocation(id, "u_light_attenuation");
    p.ambient = gl_.GetUniformLocation(id, "u_ambient");
    // The program is made current only to set its sampler uniform. current_program_ is reset so
    // the next use_program binds the program it really wants.
    gl_.UseProgram(id);
    current_program_ = -1;
    gl_.Uniform1i(gl_.GetUniformLocation(id, "u_texture"), 0);
    return true;
  }

  bool create_backbuffer(std::string& error) {
    // The back buffer is sized to the desktop, clamped to the texture limit, so resizing the
    // window needs no new buffer. backbuffer_rb_[0] holds colour and [1] holds depth.
    const RDisplayMode desktop = window_.desktop_mode();
    bb_width_ = std::clamp(desktop.width, 1, max_texture_size_);
    bb_height_ = std::clamp(desktop.height, 1, max_texture_size_);
    gl_.GenFramebuffers(1, &backbuffer_fbo_);
    gl_.GenRenderbuffers(2, backbuffer_rb_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, backbuffer_fbo_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, backbuffer_rb_[1]);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, bb_width_, bb_height_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                backbuffer_rb_[1]);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, backbuffer_rb_[0]);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, bb_width_, bb_height_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                backbuffer_rb_[0]);
    bb_has_rgb_only_ = true;
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Without an RGB-only format the alpha channel is kept at 1 by masking its writes.
      gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, bb_width_, bb_height_);
      bb_has_rgb_only_ = false;
      if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "Failed to create the back buffer.";
        return false;
      }
    }
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ClearColor(0, 0, 0, 1);
    gl_.DepthMask(GL_TRUE);
    gl_.ClearDepth(1.0);
    // Starts opaque black at depth 1, so the first frame does not show undefined memory.
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    viewport_applied_ = false;
    return true;
  }

  void release_backbuffer() {
    if (backbuffer_fbo_) gl_.DeleteFramebuffers(1, &backbuffer_fbo_);
    if (backbuffer_rb_[0]) gl_.DeleteRenderbuffers(2, backbuffer_rb_);
    backbuffer_fbo_ = 0;
    backbuffer_rb_[0] = backbuffer_rb_[1] = 0;
  }

  void apply_gl_states() {
    if (states_.alpha_blend)
      gl_.Enable(GL_BLEND);
    else
      gl_.Disable(GL_BLEND);
    gl_.BlendFunc(gl_blend_factor(states_.blend_src, true),
                  gl_blend_factor(states_.blend_dest, false));
    if (states_.depth_test)
      gl_.Enable(GL_DEPTH_TEST);
    else
      gl_.Disable(GL_DEPTH_TEST);
    if (states_.cull_ccw)
      gl_.Enable(GL_CULL_FACE);
    else
      gl_.Disable(GL_CULL_FACE);
    // Programs send fog and light uniforms again on their next use.
    ++fog_serial_;
  }

  IWindow& window_;
  RGLFunctions gl_;
  std::string renderer_;
  GLint max_texture_size_ = 2048;
  std::array<RProgram, kProgramCount> programs_{};
  // -1 means the cache does not know which program is current, so the next use_program always
  // binds.
  int current_program_ = -1;
  uint64_t transforms_serial_ = 0, viewport_serial_ = 0, fog_serial_ = 0;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint vao_normal_ = 0, vbo_normal_ = 0;
  TIdTable<RMeshRecord> meshes_{1};  // handle 0 is "no mesh"
  GLuint samplers_[4] = {0, 0, 0, 0};
  GLuint backbuffer_fbo_ = 0;
  GLuint backbuffer_rb_[2] = {0, 0};
  bool bb_has_rgb_only_ = true;
  int bb_width_ = 0, bb_height_ = 0;
  TIdTable<RTextureRecord> textures_{1};  // handle 0 is "no texture"
  GLuint bound_texture_ = 0;
  // While set, prepare_program binds the texture even if bound_texture_ has the same name.
  bool bound_texture_dirty_ = true;
  int target_ = 0;
  RScreenRect viewport_;
  bool viewport_applied_ = false;
  RMatrix world_view_ = RMatrix::identity();
  RMatrix projection_ = RMatrix::identity();
  RMatrix world_ = RMatrix::identity();
  std::array<float, 9> normal_matrix_ = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  RDeviceStates states_;
  RBatchKey batch_key_;
  std::vector<RVertex> batch_;
  std::vector<RVertexNormal> batch_normal_;
  std::vector<uint32_t> batch_index_;
  uint64_t draw_calls_ = 0;
};

}  // namespace

// Returns null when open fails, with error set; the half-opened device is destroyed here.
std::unique_ptr<IDevice> create_gl_device(IWindow& window, std::string& error) {
  auto device = std::make_unique<CGLDevice>(window);
  if (!device->open(error)) return nullptr;
  return device;
}

}  // namespace bk
