// The drawing device: an OpenGL 3.3 core context behind a small interface that speaks in the
// terms the graphics code uses (Direct3D-style row-vector matrices, Direct3D blend factor
// numbers, 0xAARRGGBB vertex colours, top-down pixel rows).
//
// Conventions every caller may rely on:
// - Every render target, the back buffer included, stores its rows from the top, so a
//   render-target texture drawn as an image appears upright.
// - Pixel centres lie on whole coordinates as they did on the original device: a point at
//   (5, 5) lights pixel (5, 5) and a quad from 10 to 42 covers pixels 10 to 41.
// - The back buffer is as large as the desktop and has no alpha channel (destination alpha
//   reads as 1); it keeps its content after presentation.
// - Primitives are collected and reach the GPU in as few draw calls as possible. Anything
//   that changes what the next primitive would look like (texture, states, transforms,
//   viewport, target) first flushes what was collected, so the result is always that of the
//   calls in their order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bk {

class IWindow;

struct RVertex {
  float x, y, z;
  uint32_t color;  // 0xAARRGGBB
  float u, v;
};

// A vertex of 3-D drawing, with the normal that lighting uses (zero when not given).
struct RVertexNormal {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;  // 0xAARRGGBB
  float u, v;
};

enum class PrimitiveKind {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};

// Direct3D blend factor numbers.
enum BlendFactor : int {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendSrcAlphaSat = 11,
};

// A 4×4 matrix used with row vectors: v' = v × M.
struct RMatrix {
  float m[4][4];
  static RMatrix identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
};

// A light of the fixed-function lighting, in world coordinates. A directional light shines
// along (x, y, z); a point light sits at (x, y, z), lights nothing farther than `range` and
// fades as 1 / (attenuation0 + attenuation1 × distance). Colours are 0..1.
struct RDeviceLight {
  bool point = false;
  float x = 0, y = 0, z = 0;
  float r = 0, g = 0, b = 0;
  float range = 0;
  float attenuation0 = 1, attenuation1 = 0;
  bool operator==(const RDeviceLight&) const = default;
};
constexpr int kMaxDeviceLights = 8;

// The fixed-function states the device understands.
struct RDeviceStates {
  bool alpha_blend = true;
  int blend_src = kBlendSrcAlpha;
  int blend_dest = kBlendInvSrcAlpha;
  bool linear_filter = false;
  bool color_modulate = true;  // texel × vertex colour; off: the texel alone
  bool texture_repeat =
      false;  // wrap addressing for primitives that ask for the state's addressing
  bool depth_test = false;
  bool alpha_test = false;  // keeps only fragments with alpha above 0
  bool cull_ccw = false;    // drops triangles that turn counter-clockwise on the screen
  // Per-vertex lighting of the vertex colour: ambient + the sum over the lights of
  // colour × max(0, normal · direction to the light) × attenuation, clamped to 0..1.
  bool lighting = false;
  uint32_t ambient = 0;  // 0xRRGGBB
  int light_count = 0;   // the first `light_count` entries of `lights` shine
  RDeviceLight lights[kMaxDeviceLights] = {};
  bool gouraud = true;  // off: flat, each triangle in the colour of its first vertex
  bool fog = false;
  uint32_t fog_color = 0xFF000000;
  float fog_start = 0;
  float fog_end = 1000;
  bool operator==(const RDeviceStates&) const = default;
};

// A rectangle in pixels of a target or window: origin and size.
struct RScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RScreenRect&) const = default;
};

// How a primitive addresses its texture.
enum class TextureAddress { FromStates, Clamp };

class IDevice {
 public:
  virtual ~IDevice() = default;

  // Full size of the back buffer (the desktop size when the device was made).
  virtual int backbuffer_width() const = 0;
  virtual int backbuffer_height() const = 0;
  virtual int max_texture_size() const = 0;
  virtual std::string renderer_name() const = 0;

  // Textures hold 0xAARRGGBB pixels. Handles are > 0; 0 means failure (and "no texture").
  // A new texture is transparent black.
  virtual int create_texture(int w, int h, bool render_target) = 0;
  // Copies a w×h block of pixels (rows `stride` pixels apart) to (x, y) of the texture.
  virtual bool upload_texture(int handle, int x, int y, int w, int h, const uint32_t* pixels,
                              int stride) = 0;
  virtual void destroy_texture(int handle) = 0;

  // 0 selects the back buffer; any other handle must be a render-target texture.
  virtual bool set_render_target(int handle) = 0;
  virtual int render_target() const = 0;
  virtual void set_viewport(const RScreenRect& viewport) = 0;
  virtual void set_transforms(const RMatrix& world, const RMatrix& view,
                              const RMatrix& projection) = 0;
  virtual void set_states(const RDeviceStates& states) = 0;

  // Clears the viewport of the current target: its colour (0xAARRGGBB) and/or its depth (to 1).
  virtual void clear(uint32_t argb, bool target, bool depth) = 0;
  // Draws with texture `texture` (0: none, the vertex colour alone).
  virtual void draw(PrimitiveKind kind, int texture, TextureAddress address,
                    std::span<const RVertex> vertices) = 0;
  // The same with vertices that carry normals (3-D drawing).
  virtual void draw(PrimitiveKind kind, int texture, TextureAddress address,
                    std::span<const RVertexNormal> vertices) = 0;

  // Meshes: vertices and primitives kept on the GPU, drawn again and again without sending
  // them each time. Each range is `count` vertices from `first` drawn as `kind`. Handles are
  // > 0; 0 means failure (or nothing to draw).
  struct RMeshRange {
    PrimitiveKind kind;
    uint32_t first, count;
  };
  virtual int create_mesh(std::span<const RVertexNormal> vertices,
                          std::span<const RMeshRange> ranges) = 0;
  virtual void draw_mesh(int mesh, int texture, TextureAddress address) = 0;
  virtual void destroy_mesh(int mesh) = 0;

  // Sends whatever has been collected to the GPU.
  virtual void flush() = 0;

  // Reads a rectangle of a target (0: the back buffer) as 0xAARRGGBB rows from the top.
  // The rectangle must lie inside the target. The back buffer reads with alpha 255.
  virtual bool read_pixels(int target, const RScreenRect& rect, uint32_t* out) = 0;

  // Shows the `source` part of the back buffer scaled onto `dest` of the window's client
  // area; the rest of the client area gets `border_color` (0xRRGGBB). Waits for the vertical
  // blank when `vsync`. Returns false when the device was lost.
  virtual bool present(const RScreenRect& source, const RScreenRect& dest, uint32_t border_color,
                       bool vsync) = 0;

  // Rebuilds the back buffer (for example after the desktop size changed). Textures survive;
  // the caller frees render targets before, as they do not survive on every device.
  virtual bool reset() = 0;

  // Number of draw calls that reached the GPU so far (for measurements and tests of batching).
  virtual uint64_t draw_calls() const = 0;
};

// Makes an OpenGL device for the window's context. Returns null with `error` set on failure.
std::unique_ptr<IDevice> create_gl_device(IWindow& window, std::string& error);

}  // namespace bk
