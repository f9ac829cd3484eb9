// The drawing functions for images: textures of sprites and backgrounds and their states,
// sprites and backgrounds drawn plain, transformed, stretched, in part, in general and
// tiled, and surfaces (creation, drawing into them, reading, copying, saving and drawing
// them). Invalid ids do nothing and give 0 (-1 for a texture or a failed creation).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "graphics/Function_Graphics.h"
#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "platform/Platform_Files.h"
#include "resources/Resource_Tables.h"
#include "script/Code_Function.h"

namespace bk {

// Looks up the sprite only for a non-negative index and returns an empty strip when there is no
// graphics object, no texture table, no ready device, no such sprite or a sprite with no images.
// Every caller tests strip.textures.empty() before using the result.
RImageStrip sprite_strip(RDrawState& s, int index) {
  CGraphics* g = s.Graphics();
  CSprite* sprite = s.resources && index >= 0 ? s.resources->sprites.Get(index) : nullptr;
  if (!g || !g->textures || !g->device.ready() || !sprite || sprite->images.empty()) return {};
  return sprite_strip(*g->textures, *sprite);
}

// Like sprite_strip, but a background counts only when its image is at least 1 by 1. A missing,
// negative or zero-sized background gives an empty strip.
RImageStrip background_strip(RDrawState& s, int index) {
  CGraphics* g = s.Graphics();
  CBackground* back = s.resources && index >= 0 ? s.resources->backgrounds.Get(index) : nullptr;
  if (!g || !g->textures || !g->device.ready() || !back || back->image.width < 1 ||
      back->image.height < 1)
    return {};
  return background_strip(*g->textures, *back);
}

// Gives the axis-aligned box that holds the current view after rotation. Tiled drawing uses it to
// decide how far to repeat. Without a graphics object the result is a default RArea.
RArea visible_area(RDrawState& s) {
  CGraphics* g = s.Graphics();
  if (!g) return {};
  // A view with no width or height falls back to the whole backbuffer, unrotated.
  CGraphicsDevice::RViewArea v = g->device.view_area();
  if (v.w <= 0 || v.h <= 0)
    v = {0, 0, double(g->device.backbuffer_width()), double(g->device.backbuffer_height()), 0};
  // The view angle is in degrees and is converted to radians here.
  const double a = v.angle * std::numbers::pi / 180;
  // These are the half extents of the rotated rectangle's bounding box. For a 640 by 480 view at
  // 90 degrees, half_w = (0 + 480) / 2 = 240 and half_h = (640 + 0) / 2 = 320. Around the centre
  // (320, 240) that gives the box (80, -80, 560, 560), up to rounding of cos(pi/2).
  const double half_w = (std::fabs(v.w * std::cos(a)) + std::fabs(v.h * std::sin(a))) / 2;
  const double half_h = (std::fabs(v.w * std::sin(a)) + std::fabs(v.h * std::cos(a))) / 2;
  const double cx = v.x + v.w / 2, cy = v.y + v.h / 2;
  return {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
}

// The image arrives by value, so make_opaque changes only this copy. Returns false for an empty
// name, an empty encoding or a name with no host path; otherwise it returns the result of
// WriteWholeFile.
bool save_image_file(const std::string& file_name, TBitmap32 image) {
  if (file_name.empty()) return false;
  // The format is chosen from the last four characters, compared in lower case. "Shot.PNG" gives
  // ".png" and is encoded as PNG. Any other ending, or a name shorter than four characters (which
  // leaves ext empty), is encoded with EncodeBitmapFile.
  std::string ext = file_name.size() >= 4 ? file_name.substr(file_name.size() - 4) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char ch) { return char(std::tolower(ch)); });
  make_opaque(image);
  const std::vector<uint8_t> bytes = ext == ".png" ? EncodePngFile(image) : EncodeBitmapFile(image);
  const auto path = platform::HostPath(file_name);
  // The image is encoded before the path is checked, so a name with no host path still costs one
  // encoding.
  if (bytes.empty() || !path) return false;
  return WriteWholeFile(
      *path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

using namespace drawing_args;

// Unlike Textures(), this does not check that the device is ready. The surface table is reached
// whenever a graphics object exists.
CSurfaceTable* Surfaces(const RFunctionCall& c) {
  CGraphics* g = Graphics(c);
  return g ? g->surfaces.get() : nullptr;
}

// ---- textures

void F_sprite_get_texture(const RFunctionCall& c, RValue& r) {
  // Presetting -1 means every failed lookup returns -1 rather than leaving the result untouched.
  r.SetReal(-1);
  const RImageStrip strip = sprite_strip(State(c), Int(c, 0));
  // The sub-image argument is passed to strip_texture, which picks the texture.
  if (!strip.textures.empty()) r.SetReal(strip_texture(strip, Int(c, 1)));
}
void F_background_get_texture(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  const RImageStrip strip = background_strip(State(c), Int(c, 0));
  // A background strip has one texture, so the first one is its texture.
  if (!strip.textures.empty()) r.SetReal(strip.textures[0]);
}
void F_texture_exists(const RFunctionCall& c, RValue& r) {
  // Without a texture table the result is left as the caller gave it.
  if (auto* t = Textures(c)) r.SetBool(t->texture_exists(Int(c, 0)));
}
void F_texture_set_interpolation(const RFunctionCall& c, RValue&) {
  // These three setters reach the device through Graphics() and do not check device.ready(), so
  // they apply as long as a graphics object exists.
  if (CGraphics* g = Graphics(c)) g->device.set_interpolation(Bool(c, 0));
}
void F_texture_set_blending(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) g->device.set_color_modulate(Bool(c, 0));
}
void F_texture_set_repeat(const RFunctionCall& c, RValue&) {
  if (CGraphics* g = Graphics(c)) g->device.set_texture_repeat(Bool(c, 0));
}
void F_texture_get_width(const RFunctionCall& c, RValue& r) {
  if (auto* t = Textures(c)) r.SetReal(t->texture_width(Int(c, 0)));
}
void F_texture_get_height(const RFunctionCall& c, RValue& r) {
  if (auto* t = Textures(c)) r.SetReal(t->texture_height(Int(c, 0)));
}
// Every texture stays in the device's memory for as long as it exists, so preloading and
// priorities have nothing to change.
void F_texture_preload(const RFunctionCall&, RValue&) {}
// Both functions are registered with their usual argument counts, so scripts that call them still
// run.
void F_texture_set_priority(const RFunctionCall&, RValue&) {}

// ---- sprites, backgrounds and surfaces share the drawing variants; `first` is the index of
// the first argument after the image (and sub-image) arguments.

using StripOf = RImageStrip (*)(const RFunctionCall& c, int& index);

// A sprite takes its sub-image from argument 1, so its drawing arguments start at index 2. That is
// why the sprite rows use First = 2.
RImageStrip SpriteArg(const RFunctionCall& c, int& index) {
  index = Int(c, 1);
  return sprite_strip(State(c), Int(c, 0));
}
// A background has no sub-image argument, so index stays 0 and the drawing arguments start at
// index 1.
RImageStrip BackgroundArg(const RFunctionCall& c, int& index) {
  index = 0;
  return background_strip(State(c), Int(c, 0));
}
// A surface also has one image; with no surface table the strip is empty and nothing is drawn.
RImageStrip SurfaceArg(const RFunctionCall& c, int& index) {
  index = 0;
  CSurfaceTable* s = Surfaces(c);
  return s ? s->strip(Int(c, 0)) : RImageStrip{};
}

// Each variant fetches the strip first, then draws only when a texture table exists and the strip
// is not empty. For draw_sprite(spr, sub, x, y) with First = 2, x is argument 2 and y is argument
// 3, which matches the row's count of 4.
template <StripOf Of, int First>
void F_plain(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image(*t, strip, index, Real(c, First), Real(c, First + 1));
}
// This variant reads seven arguments from First on: five reals, an integer colour, then a real.
// Sprite rows need 2 + 7 = 9 arguments and background or surface rows need 1 + 7 = 8.
template <StripOf Of, int First>
void F_ext(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_ext(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                   Real(c, First + 3), Real(c, First + 4), Int(c, First + 5), Real(c, First + 6));
}
// This variant reads four reals from First on: 2 + 4 = 6 arguments for sprites and 1 + 4 = 5 for
// backgrounds and surfaces.
template <StripOf Of, int First>
void F_stretched(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_stretched(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                         Real(c, First + 3));
}
// This variant reads four reals, an integer colour and a real: 2 + 6 = 8 arguments for sprites and
// 7 for the others. It calls the same draw_image_stretched overload family as F_stretched, with
// two extra arguments.
template <StripOf Of, int First>
void F_stretched_ext(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_stretched(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                         Real(c, First + 3), Int(c, First + 4), Real(c, First + 5));
}
// This variant reads six reals from First on: 8 arguments for sprites and 7 for the others.
template <StripOf Of, int First>
void F_part(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_part(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                    Real(c, First + 3), Real(c, First + 4), Real(c, First + 5));
}
// This variant reads eight reals, an integer colour and a real, ten in all. That makes 12
// arguments for sprites and 11 for the others.
template <StripOf Of, int First>
void F_part_ext(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_part(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                    Real(c, First + 3), Real(c, First + 4), Real(c, First + 5), Real(c, First + 6),
                    Real(c, First + 7), Int(c, First + 8), Real(c, First + 9));
}
// This variant reads nine reals, four integers and a final real, fourteen in all. That makes 16
// arguments for sprites and 15 for the others.
template <StripOf Of, int First>
void F_general(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_general(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                       Real(c, First + 3), Real(c, First + 4), Real(c, First + 5),
                       Real(c, First + 6), Real(c, First + 7), Real(c, First + 8),
                       Int(c, First + 9), Int(c, First + 10), Int(c, First + 11),
                       Int(c, First + 12), Real(c, First + 13));
}
// Only the position is read. The four extra values the ext variant takes from arguments are fixed
// constants here. Tiles are limited to the visible area of the current view.
template <StripOf Of, int First>
void F_tiled(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_tiled(*t, strip, index, Real(c, First), Real(c, First + 1), 1, 1, 0xFFFFFF, 1,
                     visible_area(State(c)));
}
// This variant reads two reals, two more reals, an integer colour and a real: 8 arguments for
// sprites and 7 for the others.
template <StripOf Of, int First>
void F_tiled_ext(const RFunctionCall& c, RValue&) {
  int index = 0;
  const RImageStrip strip = Of(c, index);
  if (auto* t = Textures(c); t && !strip.textures.empty())
    draw_image_tiled(*t, strip, index, Real(c, First), Real(c, First + 1), Real(c, First + 2),
                     Real(c, First + 3), Int(c, First + 4), Real(c, First + 5),
                     visible_area(State(c)));
}

// ---- surfaces

void F_surface_create(const RFunctionCall& c, RValue& r) {
  // Stays -1 when there is no surface table; otherwise the table's own result is returned.
  r.SetReal(-1);
  if (auto* s = Surfaces(c)) r.SetReal(s->surface_create(Int(c, 0), Int(c, 1)));
}
void F_surface_free(const RFunctionCall& c, RValue&) {
  if (auto* s = Surfaces(c)) s->surface_free(Int(c, 0));
}
void F_surface_exists(const RFunctionCall& c, RValue& r) {
  if (auto* s = Surfaces(c)) r.SetBool(s->surface_exists(Int(c, 0)));
}
void F_surface_get_width(const RFunctionCall& c, RValue& r) {
  if (auto* s = Surfaces(c)) r.SetReal(s->surface_get_width(Int(c, 0)));
}
void F_surface_get_height(const RFunctionCall& c, RValue& r) {
  if (auto* s = Surfaces(c)) r.SetReal(s->surface_get_height(Int(c, 0)));
}
void F_surface_get_texture(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  if (auto* s = Surfaces(c)) r.SetReal(s->surface_get_texture(Int(c, 0)));
}
// The result is whatever the table reports for switching the drawing target to this surface.
void F_surface_set_target(const RFunctionCall& c, RValue& r) {
  if (auto* s = Surfaces(c)) r.SetBool(s->surface_set_target(Int(c, 0)));
}
void F_surface_reset_target(const RFunctionCall& c, RValue&) {
  if (auto* s = Surfaces(c)) s->surface_reset_target();
}
// The file name is always argument 1, and Text() turns a real into its text. With no table or an
// empty name nothing is read. When surface_read yields nothing, no file is written, and the
// outcome of save_image_file is not passed back to the script.
void SaveSurface(const RFunctionCall& c, int x, int y, int w, int h) {
  CSurfaceTable* s = Surfaces(c);
  const std::string name = Text(c, 1);
  if (!s || name.empty()) return;
  if (auto image = s->surface_read(Int(c, 0), x, y, w, h)) save_image_file(name, std::move(*image));
}
// Saves the whole surface: the region runs from 0,0 to the width and height the table reports for
// the id.
void F_surface_save(const RFunctionCall& c, RValue&) {
  if (auto* s = Surfaces(c)) {
    const int id = Int(c, 0);
    SaveSurface(c, 0, 0, s->surface_get_width(id), s->surface_get_height(id));
  }
}
// Arguments 2 to 5 give x, y, w and h; argument 0 is the surface and argument 1 the file name.
void F_surface_save_part(const RFunctionCall& c, RValue&) {
  SaveSurface(c, Int(c, 2), Int(c, 3), Int(c, 4), Int(c, 5));
}
void F_surface_getpixel(const RFunctionCall& c, RValue& r) {
  if (auto* s = Surfaces(c)) r.SetReal(s->surface_getpixel(Int(c, 0), Int(c, 1), Int(c, 2)));
}
// All four integer arguments are passed through in order; the table decides what they mean and
// what happens with invalid ids.
void F_surface_copy(const RFunctionCall& c, RValue&) {
  if (auto* s = Surfaces(c)) s->surface_copy(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3));
}
void F_surface_copy_part(const RFunctionCall& c, RValue&) {
  if (auto* s = Surfaces(c))
    s->surface_copy_part(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4), Int(c, 5),
                         Int(c, 6), Int(c, 7));
}

// Each row holds the script name, the argument count and the handler. For the templated drawing
// rows, the count must equal First plus the number of arguments the variant reads, or the
// accessors index past what the script passed. For example, draw_background_part is 1 + 6 = 7.
constexpr RFunctionRow kImageRows[] = {
    {"sprite_get_texture", 2, F_sprite_get_texture},
    {"background_get_texture", 1, F_background_get_texture},
    {"texture_exists", 1, F_texture_exists},
    {"texture_set_interpolation", 1, F_texture_set_interpolation},
    {"texture_set_blending", 1, F_texture_set_blending},
    {"texture_set_repeat", 1, F_texture_set_repeat},
    {"texture_get_width", 1, F_texture_get_width},
    {"texture_get_height", 1, F_texture_get_height},
    {"texture_preload", 1, F_texture_preload},
    {"texture_set_priority", 2, F_texture_set_priority},
    {"draw_sprite", 4, F_plain<SpriteArg, 2>},
    {"draw_sprite_ext", 9, F_ext<SpriteArg, 2>},
    {"draw_sprite_stretched", 6, F_stretched<SpriteArg, 2>},
    {"draw_sprite_stretched_ext", 8, F_stretched_ext<SpriteArg, 2>},
    {"draw_sprite_part", 8, F_part<SpriteArg, 2>},
    {"draw_sprite_part_ext", 12, F_part_ext<SpriteArg, 2>},
    {"draw_sprite_general", 16, F_general<SpriteArg, 2>},
    {"draw_sprite_tiled", 4, F_tiled<SpriteArg, 2>},
    {"draw_sprite_tiled_ext", 8, F_tiled_ext<SpriteArg, 2>},
    {"draw_background", 3, F_plain<BackgroundArg, 1>},
    {"draw_background_ext", 8, F_ext<BackgroundArg, 1>},
    {"draw_background_stretched", 5, F_stretched<BackgroundArg, 1>},
    {"draw_background_stretched_ext", 7, F_stretched_ext<BackgroundArg, 1>},
    {"draw_background_part", 7, F_part<BackgroundArg, 1>},
    {"draw_background_part_ext", 11, F_part_ext<BackgroundArg, 1>},
    {"draw_background_general", 15, F_general<BackgroundArg, 1>},
    {"draw_background_tiled", 3, F_tiled<BackgroundArg, 1>},
    {"draw_background_tiled_ext", 7, F_tiled_ext<BackgroundArg, 1>},
    {"surface_create", 2, F_surface_create},
    {"surface_free", 1, F_surface_free},
    {"surface_exists", 1, F_surface_exists},
    {"surface_get_width", 1, F_surface_get_width},
    {"surface_get_height", 1, F_surface_get_height},
    {"surface_get_texture", 1, F_surface_get_texture},
    {"surface_set_target", 1, F_surface_set_target},
    {"surface_reset_target", 0, F_surface_reset_target},
    {"surface_save", 2, F_surface_save},
    {"surface_save_part", 6, F_surface_save_part},
    {"surface_getpixel", 3, F_surface_getpixel},
    {"surface_copy", 4, F_surface_copy},
    {"surface_copy_part", 8, F_surface_copy_part},
    {"draw_surface", 3, F_plain<SurfaceArg, 1>},
    {"draw_surface_ext", 8, F_ext<SurfaceArg, 1>},
    {"draw_surface_stretched", 5, F_stretched<SurfaceArg, 1>},
    {"draw_surface_stretched_ext", 7, F_stretched_ext<SurfaceArg, 1>},
    {"draw_surface_part", 7, F_part<SurfaceArg, 1>},
    {"draw_surface_part_ext", 11, F_part_ext<SurfaceArg, 1>},
    {"draw_surface_general", 15, F_general<SurfaceArg, 1>},
    {"draw_surface_tiled", 3, F_tiled<SurfaceArg, 1>},
    {"draw_surface_tiled_ext", 7, F_tiled_ext<SurfaceArg, 1>},
};

}  // namespace

// The address of draw is handed over with the rows, and State() casts each call's data back to
// RDrawState. So draw must stay alive for as long as these functions can be called.
void RegisterGraphicsImageFunctions(ScriptState& state, RDrawState& draw) {
  RegisterFunctions(state, kImageRows, &draw);
}

}  // namespace bk
