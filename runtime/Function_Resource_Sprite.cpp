// Sprite functions: queries, sprites added from image files, sprite files, the screen and
// surfaces, and changes to the images, origin and collision masks.
#include <algorithm>

#include "graphics/Graphics_Bitmap_Ops.h"
#include "resources/Image_Resource_File.h"
#include "runtime/Function_Resource_Util.h"
#include "runtime/Sprite_Mask.h"

namespace bk::resfn {

namespace {

// Serves the sprite functions returned by SpriteRows; BuildSpriteMasks and BuildDefaultMasks are
// also visible outside this file. Most changes to an existing sprite are made on a copy without
// textures. The copy goes to InstallSprite, which releases the old textures and swaps the contents
// through ReplaceContents, so the sprite keeps its index. Paths that add images rebuild the masks
// and bounding box from the resulting image list, and sprite_collision_mask copies the textures
// over because its images stay. New sprites come from image files, sprite files, the screen or a
// surface, and are added through AddResource.
constexpr char kNewSprite[] = "__newsprite";

// Null when the index in argument arg names no sprite.
CSprite* SpriteAt(const RFunctionCall& c, int arg) {
  return Res(c).sprites.Get(Int(c, arg));
}

}  // namespace

// Builds the sprite's masks with these settings and computes its bounding box.
void BuildSpriteMasks(CSprite& s, bool separate, int32_t box_mode, RRect box, int32_t shape,
                      int32_t tolerance) {
  s.separate_masks = separate;
  s.masks.clear();
  // Out-of-range settings are pinned: shape 9 becomes 3, and a box mode of -1 becomes 0.
  const auto kind = MaskShape(std::clamp(shape, 0, 3));
  const auto mode = MaskBoxMode(std::clamp(box_mode, 0, 2));
  for (const TBitmap32& image : s.images) {
    TMask mask = BuildMask(&image, tolerance, kind, box, mode);
    // With separate masks each image gets its own mask. Otherwise the first image's mask is kept
    // and every later one is merged into it. A sprite with no images ends with no masks.
    if (separate || s.masks.empty())
      s.masks.push_back(std::move(mask));
    else
      MergeMask(s.masks[0], mask);
  }
  // Computed last, once the masks are in place.
  s.ComputeBoundingBox();
}

// The masks a sprite gets when it is added: one shared, precise, automatic box, tolerance 0.
void BuildDefaultMasks(CSprite& s, bool separate) {
  BuildSpriteMasks(s, separate, kMaskBoxAutomatic, {}, kMaskPrecise, 0);
}

namespace {

// A sprite made from an image file as sprite_add and sprite_replace make it.
bool SpriteFromImageFile(const RFunctionCall& c, int first, CSprite& s) {
  std::vector<TBitmap32> frames;
  bool animated = false;
  // On a failed load the target is left as it was.
  if (!LoadImageFrames(String(c, first), frames, animated)) return false;
  s = CSprite();
  // An animated file keeps its frames; otherwise the first frame is cut into the number of images
  // given in the next argument.
  s.images = animated ? std::move(frames) : CutStrip(frames[0], Int(c, first + 1));
  const bool removeback = Bool(c, first + 2), smooth = Bool(c, first + 3);
  for (TBitmap32& image : s.images) PrepareImage(image, removeback, smooth);
  s.origin_x = Int(c, first + 4);
  s.origin_y = Int(c, first + 5);
  // Sprites from image files always start with one shared mask.
  BuildDefaultMasks(s, false);
  return true;
}

bool SpriteFromSpriteFile(std::string_view name, CSprite& s) {
  const auto bytes = ReadGameFile(name);
  RSpriteFile file;
  // A missing file and an unreadable one fail the same way, leaving s unchanged.
  if (!bytes || !ReadSpriteFile(*bytes, file)) return false;
  s = CSprite();
  s.images = std::move(file.images);
  s.origin_x = file.origin_x;
  s.origin_y = file.origin_y;
  // Unlike image files, sprite files supply their own mask settings.
  BuildSpriteMasks(s, file.separate_masks, file.bbox_mode, file.bbox, file.mask_shape,
                   file.tolerance);
  return true;
}

// Puts a new sprite in the place of an existing one: the old textures go, the old record
// lives on until the step ends.
void InstallSprite(const RFunctionCall& c, CSprite& target, CSprite fresh) {
  ReleaseSpriteTextures(c, target);
  // The fresh sprite enters with no textures of its own.
  fresh.textures.clear();
  ReplaceContents(c, target, std::move(fresh));
}

// A copy without textures (they belong to the original).
CSprite Copy(const CSprite& s) {
  // Masks, origin and bounding box are copied along with the images.
  CSprite copy = s;
  copy.textures.clear();
  return copy;
}

// A sprite of one image from the screen or a surface.
int32_t AddCaptured(const RFunctionCall& c, std::optional<TBitmap32> image, int first) {
  // An empty capture gives -1, as does a failed read.
  if (!image || image->width < 1 || image->height < 1) return -1;
  CSprite s;
  // Argument first is the remove-background flag and first + 1 the smoothing flag, in the same
  // order as for sprite_add.
  PrepareImage(*image, Bool(c, first), Bool(c, first + 1));
  s.images.push_back(std::move(*image));
  s.origin_x = Int(c, first + 2);
  s.origin_y = Int(c, first + 3);
  BuildDefaultMasks(s, false);
  return AddResource(RT(c), Res(c).sprites, kNewSprite, std::move(s));
}

// Appends an image from the screen or a surface to a sprite, at the sprite's size.
void AppendCaptured(const RFunctionCall& c, CSprite* target, std::optional<TBitmap32> image,
                    int first) {
  if (!target) {
    Error(c, "Trying to add to non-existing sprite.");
    return;
  }
  if (!image || image->width < 1 || image->height < 1) return;
  PrepareImage(*image, Bool(c, first), Bool(c, first + 1));
  CSprite fresh = Copy(*target);
  // A sprite with no images takes the capture at its own size. Otherwise the capture is stretched
  // to the sprite's size, so a 64x48 capture into a 32x32 sprite becomes 32x32.
  fresh.images.push_back(fresh.images.empty()
                             ? std::move(*image)
                             : StretchImage(*image, fresh.Width(), fresh.Height()));
  // Masks are rebuilt with the default box, shape and tolerance, and only the separate flag is
  // kept, so settings from sprite_collision_mask do not carry over.
  BuildDefaultMasks(fresh, fresh.separate_masks);
  InstallSprite(c, *target, std::move(fresh));
}

// ---- queries
void F_sprite_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).sprites, r);
}
void F_sprite_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(SpriteAt(c, 0) != nullptr);
}
// Each getter below is plugged into this template in the table.
template <int32_t (*Get)(const CSprite&)>
void F_sprite_get(const RFunctionCall& c, RValue& r) {
  if (const CSprite* s = SpriteAt(c, 0)) r.SetReal(Get(*s));
}
int32_t Number(const CSprite& s) {
  return s.ImageCount();
}
int32_t Width(const CSprite& s) {
  return s.Width();
}
int32_t Height(const CSprite& s) {
  return s.Height();
}
int32_t XOffset(const CSprite& s) {
  return s.origin_x;
}
int32_t YOffset(const CSprite& s) {
  return s.origin_y;
}
int32_t BoxLeft(const CSprite& s) {
  return s.bbox.left;
}
int32_t BoxRight(const CSprite& s) {
  return s.bbox.right;
}
int32_t BoxTop(const CSprite& s) {
  return s.bbox.top;
}
int32_t BoxBottom(const CSprite& s) {
  return s.bbox.bottom;
}

// ---- changes
void F_sprite_set_offset(const RFunctionCall& c, RValue&) {
  if (CSprite* s = SpriteAt(c, 0)) {
    s->origin_x = Int(c, 1);
    s->origin_y = Int(c, 2);
  }
}

void F_sprite_set_alpha_from_sprite(const RFunctionCall& c, RValue&) {
  CSprite* s = SpriteAt(c, 0);
  const CSprite* from = SpriteAt(c, 1);
  // Nothing changes when the source has no images.
  if (!s || !from || from->images.empty()) return;
  CSprite fresh = Copy(*s);
  for (size_t i = 0; i < fresh.images.size(); ++i)
    alpha_from_image(fresh.images[i], from->images[i % from->images.size()]);
  InstallSprite(c, *s, std::move(fresh));
}

void F_sprite_create_from_screen(const RFunctionCall& c, RValue& r) {
  // Arguments 0..3 give the area; removeback, smooth and the origin follow from 4.
  r.SetReal(AddCaptured(c, ReadScreen(c, Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3)), 4));
}
void F_sprite_add_from_screen(const RFunctionCall& c, RValue&) {
  CSprite* s = SpriteAt(c, 0);
  // The screen is read only when the sprite exists; otherwise nullopt lets AppendCaptured report
  // the missing sprite.
  AppendCaptured(c, s, s ? ReadScreen(c, Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4)) : std::nullopt,
                 5);
}
void F_sprite_create_from_surface(const RFunctionCall& c, RValue& r) {
  // The surface takes one more argument than the screen, so the flags start at 5.
  r.SetReal(
      AddCaptured(c, ReadSurface(c, Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4)), 5));
}
void F_sprite_add_from_surface(const RFunctionCall& c, RValue&) {
  CSprite* s = SpriteAt(c, 0);
  AppendCaptured(
      c, s,
      s ? ReadSurface(c, Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4), Int(c, 5)) : std::nullopt, 6);
}

void F_sprite_add(const RFunctionCall& c, RValue& r) {
  // -1 stays the result when the file cannot be loaded.
  r.SetReal(-1);
  CSprite s;
  if (SpriteFromImageFile(c, 0, s))
    r.SetReal(AddResource(RT(c), Res(c).sprites, kNewSprite, std::move(s)));
}

void F_sprite_replace(const RFunctionCall& c, RValue& r) {
  CSprite* target = SpriteAt(c, 0);
  if (!target) {
    Error(c, "Trying to replace non-existing sprite.");
    return;
  }
  CSprite s;
  // A failed load leaves the target as it was.
  if (!SpriteFromImageFile(c, 1, s)) return;
  InstallSprite(c, *target, std::move(s));
  r.SetReal(1);
}

void F_sprite_add_sprite(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  CSprite s;
  if (SpriteFromSpriteFile(String(c, 0), s))
    r.SetReal(AddResource(RT(c), Res(c).sprites, kNewSprite, std::move(s)));
}

void F_sprite_replace_sprite(const RFunctionCall& c, RValue& r) {
  CSprite* target = SpriteAt(c, 0);
  if (!target) {
    Error(c, "Trying to replace non-existing sprite.");
    return;
  }
  CSprite s;
  if (!SpriteFromSpriteFile(String(c, 1), s)) return;
  InstallSprite(c, *target, std::move(s));
  r.SetReal(1);
}

void F_sprite_delete(const RFunctionCall& c, RValue&) {
  CSprite* s = SpriteAt(c, 0);
  if (!s) {
    Error(c, "Trying to delete non-existing sprite.");
    return;
  }
  // The textures are released before the record is deleted.
  ReleaseSpriteTextures(c, *s);
  DeleteResource(c, Res(c).sprites, Int(c, 0));
}

void F_sprite_duplicate(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  const CSprite* s = SpriteAt(c, 0);
  if (!s) {
    Error(c, "Trying to duplicate non-existing sprite.");
    return;
  }
  // The duplicate is added without the original's textures.
  r.SetReal(AddResource(RT(c), Res(c).sprites, kNewSprite, Copy(*s)));
}

void F_sprite_assign(const RFunctionCall& c, RValue&) {
  CSprite* target = SpriteAt(c, 0);
  const CSprite* from = SpriteAt(c, 1);
  if (!target || !from) {
    Error(c, "Error assigning a sprite.");
    return;
  }
  // Self-assignment is skipped; otherwise the copy arrives without textures and the old textures
  // are released.
  if (target != from) InstallSprite(c, *target, Copy(*from));
}

void F_sprite_merge(const RFunctionCall& c, RValue&) {
  CSprite* target = SpriteAt(c, 0);
  if (!target) {
    Error(c, "Trying to merge to non-existing sprite.");
    return;
  }
  const CSprite* from = SpriteAt(c, 1);
  if (!from) {
    Error(c, "Trying to merge from non-existing sprite.");
    return;
  }
  CSprite fresh = Copy(*target);
  // Source images are stretched to the target's size, so a 64x16 image merged into a 32x32 sprite
  // becomes 32x32. When the target had no images, they all keep their own size. Sizes are read
  // from target, not fresh, so they stay fixed while images are appended.
  for (const TBitmap32& image : from->images)
    fresh.images.push_back(
        fresh.images.empty() && target->images.empty()
            ? image
            : StretchImage(image, target->images.empty() ? image.width : target->Width(),
                           target->images.empty() ? image.height : target->Height()));
  BuildDefaultMasks(fresh, fresh.separate_masks);
  InstallSprite(c, *target, std::move(fresh));
}

// The checks the two save functions share; null after reporting.
const CSprite* SpriteToSave(const RFunctionCall& c, int name_arg) {
  // The sprite index is always argument 0; only the position of the file name differs between the
  // two callers.
  const CSprite* s = SpriteAt(c, 0);
  if (!s) {
    Error(c, "Trying to save non-existing sprite bitmap.");
    return nullptr;
  }
  if (String(c, name_arg).empty()) {
    Error(c, "Trying to save sprite bitmap to empty image file name.");
    return nullptr;
  }
  return s;
}

void F_sprite_save(const RFunctionCall& c, RValue&) {
  const CSprite* s = SpriteToSave(c, 2);
  const int32_t sub = Int(c, 1);
  // An image index out of range saves nothing and reports nothing.
  if (s && sub >= 0 && sub < s->ImageCount()) SaveImage(String(c, 2), s->images[size_t(sub)]);
}

void F_sprite_save_strip(const RFunctionCall& c, RValue&) {
  const CSprite* s = SpriteToSave(c, 1);
  if (!s || s->images.empty()) return;
  const int w = s->Width(), h = s->Height();
  // Images sit side by side at the sprite's size: three 16x16 images make a 48x16 strip, with the
  // third at x 32..47.
  TBitmap32 strip(w * s->ImageCount(), h);
  for (int i = 0; i < s->ImageCount(); ++i) {
    const TBitmap32& image = s->images[size_t(i)];
    // Images larger than the sprite are clipped to its size.
    for (int y = 0; y < std::min(h, image.height); ++y)
      for (int x = 0; x < std::min(w, image.width); ++x) strip.At(i * w + x, y) = image.At(x, y);
  }
  SaveImage(String(c, 1), strip);
}

void F_sprite_collision_mask(const RFunctionCall& c, RValue&) {
  CSprite* s = SpriteAt(c, 0);
  if (!s) {
    Error(c, "Trying to set collision mode for non-existing sprite.");
    return;
  }
  CSprite fresh = Copy(*s);
  RRect box;
  // The arguments run (ind, separate, box mode, left, right, top, bottom, shape, tolerance).
  box.left = Int(c, 3);
  box.right = Int(c, 4);
  box.top = Int(c, 5);
  box.bottom = Int(c, 6);
  BuildSpriteMasks(fresh, Bool(c, 1), Int(c, 2), box, Int(c, 7), Int(c, 8));
  // The images stay, so their textures stay too.
  fresh.textures = s->textures;
  ReplaceContents(c, *s, std::move(fresh));
}

// The replace action: (sprite, file name, images); the sprite keeps its origin and the
// images are taken as they are, transparency included.
void F_action_replace_sprite(const RFunctionCall& c, RValue&) {
  CSprite* target = SpriteAt(c, 0);
  if (!target) {
    Error(c, "Trying to replace non-existing sprite.");
    return;
  }
  // These follow SpriteFromImageFile's order: file name, image count, no background removal, no
  // smoothing, then the sprite's current origin.
  const RValue args[16] = {c.args[1],
                           c.args[2],
                           RValue(0.0),
                           RValue(0.0),
                           RValue(double(target->origin_x)),
                           RValue(double(target->origin_y))};
  // A six-argument call that keeps the caller's state, self, other and data.
  const RFunctionCall call{c.state, c.self, c.other, 6, args, c.data};
  CSprite s;
  if (SpriteFromImageFile(call, 0, s)) InstallSprite(c, *target, std::move(s));
}

// Each row gives a script-visible name, its argument count and its handler; the bbox and size
// getters share the F_sprite_get template.
constexpr RFunctionRow kRows[] = {
    {"sprite_name", 1, F_sprite_name},
    {"sprite_exists", 1, F_sprite_exists},
    {"sprite_get_name", 1, F_sprite_name},
    {"sprite_get_number", 1, F_sprite_get<Number>},
    {"sprite_get_width", 1, F_sprite_get<Width>},
    {"sprite_get_height", 1, F_sprite_get<Height>},
    {"sprite_get_xoffset", 1, F_sprite_get<XOffset>},
    {"sprite_get_yoffset", 1, F_sprite_get<YOffset>},
    {"sprite_get_bbox_left", 1, F_sprite_get<BoxLeft>},
    {"sprite_get_bbox_right", 1, F_sprite_get<BoxRight>},
    {"sprite_get_bbox_top", 1, F_sprite_get<BoxTop>},
    {"sprite_get_bbox_bottom", 1, F_sprite_get<BoxBottom>},
    {"sprite_set_offset", 3, F_sprite_set_offset},
    {"sprite_set_alpha_from_sprite", 2, F_sprite_set_alpha_from_sprite},
    {"sprite_create_from_screen", 8, F_sprite_create_from_screen},
    {"sprite_add_from_screen", 7, F_sprite_add_from_screen},
    {"sprite_create_from_surface", 9, F_sprite_create_from_surface},
    {"sprite_add_from_surface", 8, F_sprite_add_from_surface},
    {"sprite_add", 6, F_sprite_add},
    {"sprite_replace", 7, F_sprite_replace},
    {"sprite_add_sprite", 1, F_sprite_add_sprite},
    {"sprite_replace_sprite", 2, F_sprite_replace_sprite},
    {"sprite_delete", 1, F_sprite_delete},
    {"sprite_duplicate", 1, F_sprite_duplicate},
    {"sprite_assign", 2, F_sprite_assign},
    {"sprite_merge", 2, F_sprite_merge},
    {"sprite_save", 3, F_sprite_save},
    {"sprite_save_strip", 2, F_sprite_save_strip},
    {"sprite_collision_mask", 9, F_sprite_collision_mask},
    {"action_replace_sprite", 3, F_action_replace_sprite},
};

}  // namespace

// The table is a static array, so the span stays valid for the whole run.
std::span<const RFunctionRow> SpriteRows() {
  return kRows;
}

}  // namespace bk::resfn
