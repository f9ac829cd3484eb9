// Background functions: queries, backgrounds added from image files, background files, the
// screen, surfaces, a colour or a gradient, and changes to their pictures.
#include <algorithm>
#include <cmath>

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Bitmap_Ops.h"
#include "resources/Image_Resource_File.h"
#include "runtime/Function_Resource_Util.h"

namespace bk::resfn {

namespace {

// The prefix of a new background's name, which is followed by its index.
constexpr char kNewBackground[] = "__newbackground";

// Null when the argument is not the index of an existing background.
CBackground* BackgroundAt(const RFunctionCall& c, int arg) {
  return Res(c).backgrounds.Get(Int(c, arg));
}

// A game colour (0xBBGGRR) as an opaque pixel.
uint32_t Pixel(int color) {
  return MakeBGRA(uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), 255);
}

// Only the first frame is used, so an animated GIF gives its first picture; removeback and smooth
// are then applied by PrepareImage.
bool PictureFromImageFile(std::string_view name, bool removeback, bool smooth, TBitmap32& out) {
  std::vector<TBitmap32> frames;
  bool animated = false;
  if (!LoadImageFrames(name, frames, animated)) return false;
  out = std::move(frames[0]);
  PrepareImage(out, removeback, smooth);
  return true;
}

bool PictureFromBackgroundFile(std::string_view name, TBitmap32& out) {
  const auto bytes = ReadGameFile(name);
  if (!bytes || !ReadBackgroundFile(*bytes, out)) return false;
  // A background file's picture always has its colours bled, whatever the flags are.
  bleed_colors(out);
  return true;
}

int32_t AddPicture(const RFunctionCall& c, TBitmap32 picture) {
  CBackground b;
  b.image = std::move(picture);
  return AddResource(RT(c), Res(c).backgrounds, kNewBackground, std::move(b));
}

// A new picture in the place of a background's: the old texture goes, the old record lives
// on until the step ends.
void InstallPicture(const RFunctionCall& c, CBackground& target, TBitmap32 picture) {
  // The old texture is freed now, and ReplaceContents keeps the old record until the step ends, in
  // case a draw or test is still reading it.
  ReleaseBackgroundTexture(c, target);
  CBackground fresh;
  fresh.image = std::move(picture);
  ReplaceContents(c, target, std::move(fresh));
}

// ---- queries
void F_background_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).backgrounds, r);
}
void F_background_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(BackgroundAt(c, 0) != nullptr);
}
void F_background_get_width(const RFunctionCall& c, RValue& r) {
  if (const CBackground* b = BackgroundAt(c, 0)) r.SetReal(b->image.width);
}
void F_background_get_height(const RFunctionCall& c, RValue& r) {
  if (const CBackground* b = BackgroundAt(c, 0)) r.SetReal(b->image.height);
}

// ---- new backgrounds
void F_background_set_alpha_from_background(const RFunctionCall& c, RValue&) {
  CBackground* b = BackgroundAt(c, 0);
  const CBackground* from = BackgroundAt(c, 1);
  if (!b || !from) {
    Error(c, "Background does not exist.");
    return;
  }
  // The picture is copied before alpha is taken from the other background, so b and from may be
  // the same background.
  TBitmap32 picture = b->image;
  alpha_from_image(picture, from->image);
  InstallPicture(c, *b, std::move(picture));
}

// `first` is the index of the remove-background argument, and the smooth flag follows it. A
// missing or empty capture returns -1 without taking a slot.
int32_t AddCaptured(const RFunctionCall& c, std::optional<TBitmap32> image, int first) {
  if (!image || image->width < 1 || image->height < 1) return -1;
  PrepareImage(*image, Bool(c, first), Bool(c, first + 1));
  return AddPicture(c, std::move(*image));
}

void F_background_create_from_screen(const RFunctionCall& c, RValue& r) {
  // Arguments 0 to 3 are the rectangle, and 4 and 5 are the flags.
  r.SetReal(AddCaptured(c, ReadScreen(c, Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3)), 4));
}
void F_background_create_from_surface(const RFunctionCall& c, RValue& r) {
  r.SetReal(
      AddCaptured(c, ReadSurface(c, Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4)), 5));
}

void F_background_create_color(const RFunctionCall& c, RValue& r) {
  // The result is -1 before the size check, so a rejected size returns -1 with no error.
  r.SetReal(-1);
  const int32_t w = Int(c, 0), h = Int(c, 1);
  if (!ImageSizeAllowed(w, h)) return;
  r.SetReal(AddPicture(c, TBitmap32(w, h, Pixel(Int(c, 2)))));
}

}  // namespace

// The gradient picture: kind 0 runs from col1 at the left to col2 at the right, kind 1 from
// the top to the bottom; 2 (rectangles), 3 (ellipses), 4 (a vertical band) and 5 (a
// horizontal band) run from col2 in the centre to col1 at the edges.
TBitmap32 GradientPicture(int32_t w, int32_t h, int col1, int col2, int32_t kind) {
  // The image starts filled with col1, and an unknown kind returns it like that: the default case
  // leaves at the first pixel.
  TBitmap32 image(w, h, Pixel(col1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance from the centre, 0 there and 1 at the edges.
      const double dx = std::fabs((x + 0.5) / w * 2 - 1), dy = std::fabs((y + 0.5) / h * 2 - 1);
      double amount;
      switch (kind) {
        case 0:
          // Because the amount is x / w, the last column never reaches col2 fully: w = 4 gives 0,
          // 0.25, 0.5 and 0.75.
          amount = double(x) / w;
          break;
        case 1:
          amount = double(y) / h;
          break;
        case 2:
          amount = 1 - std::max(dx, dy);
          break;
        case 3:
          // The distance is clamped to 1, so the corners, which lie as far as the square root of
          // 2, stay col1.
          amount = 1 - std::min(1.0, std::sqrt(dx * dx + dy * dy));
          break;
        case 4:
          amount = 1 - dx;
          break;
        case 5:
          amount = 1 - dy;
          break;
        default:
          return image;
      }
      image.At(x, y) = Pixel(merge_color(col1, col2, amount));
    }
  return image;
}

namespace {

void F_background_create_gradient(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  const int32_t w = Int(c, 0), h = Int(c, 1);
  if (!ImageSizeAllowed(w, h)) return;
  r.SetReal(AddPicture(c, GradientPicture(w, h, Int(c, 2), Int(c, 3), Int(c, 4))));
}

void F_background_add(const RFunctionCall& c, RValue& r) {
  // The result is -1 unless the file is read and a slot is added; arguments 1 and 2 are
  // remove-background and smooth.
  r.SetReal(-1);
  TBitmap32 picture;
  if (PictureFromImageFile(String(c, 0), Bool(c, 1), Bool(c, 2), picture))
    r.SetReal(AddPicture(c, std::move(picture)));
}

// Returns 1 only when a picture was installed. A missing background is an error, and an unreadable
// file returns 0 silently, leaving the old picture in place.
void F_background_replace(const RFunctionCall& c, RValue& r) {
  CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to replace non-existing background.");
    return;
  }
  TBitmap32 picture;
  if (!PictureFromImageFile(String(c, 1), Bool(c, 2), Bool(c, 3), picture)) return;
  InstallPicture(c, *b, std::move(picture));
  r.SetReal(1);
}

void F_background_add_background(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  TBitmap32 picture;
  if (PictureFromBackgroundFile(String(c, 0), picture))
    r.SetReal(AddPicture(c, std::move(picture)));
}

void F_background_replace_background(const RFunctionCall& c, RValue& r) {
  CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to replace non-existing background.");
    return;
  }
  TBitmap32 picture;
  if (!PictureFromBackgroundFile(String(c, 1), picture)) return;
  InstallPicture(c, *b, std::move(picture));
  r.SetReal(1);
}

void F_background_delete(const RFunctionCall& c, RValue&) {
  CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to delete non-existing background.");
    return;
  }
  // The texture is freed before the slot is emptied, because afterwards the record can no longer
  // be reached by index.
  ReleaseBackgroundTexture(c, *b);
  DeleteResource(c, Res(c).backgrounds, Int(c, 0));
}

void F_background_duplicate(const RFunctionCall& c, RValue& r) {
  r.SetReal(-1);
  const CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to duplicate non-existing background.");
    return;
  }
  // The new background gets a copy of the picture only, with no texture.
  r.SetReal(AddPicture(c, b->image));
}

void F_background_assign(const RFunctionCall& c, RValue&) {
  CBackground* target = BackgroundAt(c, 0);
  const CBackground* from = BackgroundAt(c, 1);
  if (!target || !from) {
    Error(c, "Error assigning a background.");
    return;
  }
  // Assigning a background to itself does nothing; otherwise the target gets its own copy of the
  // picture.
  if (target != from) InstallPicture(c, *target, from->image);
}

void F_background_save(const RFunctionCall& c, RValue&) {
  const CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to save non-existing background bitmap.");
    return;
  }
  if (String(c, 1).empty()) {
    Error(c, "Trying to save background bitmap to empty image file name.");
    return;
  }
  // Whether the write succeeded is not reported; the result keeps its default.
  SaveImage(String(c, 1), b->image);
}

// The replace action: (background, file name), the picture taken as it is.
void F_action_replace_background(const RFunctionCall& c, RValue&) {
  CBackground* b = BackgroundAt(c, 0);
  if (!b) {
    Error(c, "Trying to replace non-existing background.");
    return;
  }
  TBitmap32 picture;
  if (PictureFromImageFile(String(c, 1), false, false, picture))
    InstallPicture(c, *b, std::move(picture));
}

// Each row gives the script name, the argument count and the function; background_get_name is a
// second name for background_name.
constexpr RFunctionRow kRows[] = {
    {"background_name", 1, F_background_name},
    {"background_exists", 1, F_background_exists},
    {"background_get_name", 1, F_background_name},
    {"background_get_width", 1, F_background_get_width},
    {"background_get_height", 1, F_background_get_height},
    {"background_set_alpha_from_background", 2, F_background_set_alpha_from_background},
    {"background_create_from_screen", 6, F_background_create_from_screen},
    {"background_create_from_surface", 7, F_background_create_from_surface},
    {"background_create_color", 3, F_background_create_color},
    {"background_create_gradient", 5, F_background_create_gradient},
    {"background_add", 3, F_background_add},
    {"background_replace", 4, F_background_replace},
    {"background_add_background", 1, F_background_add_background},
    {"background_replace_background", 2, F_background_replace_background},
    {"background_delete", 1, F_background_delete},
    {"background_duplicate", 1, F_background_duplicate},
    {"background_assign", 2, F_background_assign},
    {"background_save", 2, F_background_save},
    {"action_replace_background", 2, F_action_replace_background},
};

}  // namespace

// Returns a view of the static table, so the rows stay valid for the whole run.
std::span<const RFunctionRow> BackgroundRows() {
  return kRows;
}

}  // namespace bk::resfn
