// Surfaces: images the game draws into. Each is a render-target texture of the texture table;
// while one is the target, drawing lands in it with a 2-D camera of its own size. A device
// reset frees every surface, so games must create them again.
#pragma once

#include <optional>
#include <vector>

#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "support/Support_Id_Table.h"

namespace bk {

struct RSurface {
  int texture = -1;
  int width = 0, height = 0;
};

class CSurfaceTable {
 public:
  CSurfaceTable(CGraphicsDevice& device, CTextureTable& textures);
  ~CSurfaceTable();
  CSurfaceTable(const CSurfaceTable&) = delete;
  CSurfaceTable& operator=(const CSurfaceTable&) = delete;

  int surface_create(int w, int h);  // -1 on failure
  void surface_free(int id);
  bool surface_exists(int id) const { return get(id) != nullptr; }
  int surface_get_width(int id) const;
  int surface_get_height(int id) const;
  int surface_get_texture(int id) const;  // -1 for an invalid id
  bool surface_set_target(int id);
  void surface_reset_target();
  int current_target() const { return target_; }
  void free_all_surfaces();
  const RSurface* get(int id) const;

  // The pixels of a rectangle of a surface (cut to the surface); nothing when empty.
  std::optional<TBitmap32> surface_read(int id, int x, int y, int w, int h);
  // The game colour (0xBBGGRR) of one pixel of a surface; 0 outside or for an invalid id.
  int surface_getpixel(int id, int x, int y);

  // Copies a rectangle of `src` (all of it for surface_copy) into `dest` with its top-left at
  // (x, y), pixels and alpha as they are, cut to both surfaces. The two may be the same.
  bool surface_copy(int dest, int x, int y, int src);
  bool surface_copy_part(int dest, int x, int y, int src, int xs, int ys, int ws, int hs);

  // Image strip of one surface, for the image drawing functions (valid until the next
  // surface is created).
  RImageStrip strip(int id) const;

 private:
  CGraphicsDevice& device_;
  CTextureTable& textures_;
  TIdTable<RSurface> entries_;
  int target_ = -1;
};

}  // namespace bk
