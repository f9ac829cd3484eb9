/*
 * Draws each live particle of a system as one textured quad and keeps the textures of the built-in
 * shapes, one set per texture table. ShapeTexture makes a shape's texture on first use and makes
 * it again when the table changes or the texture is gone. Release frees those textures and Forget
 * only drops their ids. Draw collects quads in vertices_ and sends them to the device in runs of
 * one texture handle and one blend mode. When it is done it puts back the blend mode and the
 * interpolation setting it changed.
 */
#include "particles/Particle_Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Image_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "particles/Particle_Form.h"

namespace bk {

namespace {
// A chunk holds 4096 quads of 6 vertices each; once the buffer reaches this size it is sent to the
// device.
constexpr size_t kChunkVertices = 6 * 4096;
}  // namespace

int CParticleDrawer::ShapeTexture(CTextureTable& table, int shape) {
  if (shape < 0 || shape >= kShapeCount) return -1;
  // Ids from another table mean nothing in this one, so all cached ids are reset when the table
  // changes.
  if (table_ != &table) {
    table_ = &table;
    shapes_.fill(-1);
  }
  int& id = shapes_[size_t(shape)];
  // The texture is made again when it was never made or the table no longer has it.
  if (id < 0 || !table.texture_exists(id)) {
    id = table.texture_from_alpha(kShapeSize, kShapeSize, particle_shape_masks()[size_t(shape)]);
  }
  return id;
}

void CParticleDrawer::Release() {
  if (table_) {
    // Only ids the table still holds are freed.
    for (int& id : shapes_)
      if (id >= 0 && table_->texture_exists(id)) table_->free_texture(id);
  }
  shapes_.fill(-1);
  table_ = nullptr;
}

void CParticleDrawer::Forget() {
  shapes_.fill(-1);
  table_ = nullptr;
}

void CParticleDrawer::Draw(const RParticleSystem& system, const CParticles& world,
                           CGraphicsDevice& graphics, CTextureTable& table,
                           ResourceTable<CSprite>& sprites) {
  // Returns before any graphics state is touched, so nothing needs restoring.
  if (!graphics.ready() || system.particles.empty()) return;
  IDevice* device = graphics.device();
  const bool interpolation = graphics.states().interpolation;
  graphics.set_interpolation(true);
  const float z = float(graphics.depth());

  // The first particle always has a nonzero handle, so it starts a run; emit on an empty buffer
  // draws nothing.
  int run_handle = 0;
  bool additive = false;  // the blend mode this drawing set, once it set one
  auto emit = [&] {
    if (!vertices_.empty())
      device->draw(PrimitiveKind::TriangleList, run_handle, TextureAddress::Clamp, vertices_);
    vertices_.clear();
  };
  // The strip of the last sprite used; sprites are looked up once per change of sprite.
  int strip_sprite = -1;
  RImageStrip strip;

  const size_t n = system.particles.size();
  for (size_t k = 0; k < n; ++k) {
    // Walks the array front to back when oldtonew is set, otherwise back to front.
    const RParticle& p = system.particles[system.oldtonew ? k : n - 1 - k];
    if (p.life < 1) continue;
    const RParticleType* t = world.Type(p.type);
    if (!t) continue;
    int texture = -1;
    double w = kShapeSize, h = kShapeSize, xo = kShapeOrigin, yo = kShapeOrigin;
    CSprite* sprite = t->sprite >= 0 ? sprites.Get(t->sprite) : nullptr;
    if (sprite) {
      if (strip_sprite != t->sprite) {
        strip = sprite_strip(table, *sprite);
        strip_sprite = t->sprite;
      }
      const int count = int(strip.textures.size());
      // A sprite with no images skips the particle; it does not fall back to a shape.
      if (count == 0) continue;
      int image = p.image;
      // With stretch the strip spans the whole life, e.g. 8 images, life 40, age 10 gives
      // floor(80/40) = 2 plus p.image; without it the image moves on one per step of age.
      if (t->animat)
        image = t->stretch ? int(std::floor(double(count) * p.age / p.life)) + p.image
                           : p.image + p.age;
      texture = strip_texture(strip, image);
      w = strip.width;
      h = strip.height;
      xo = strip.xorigin;
      yo = strip.yorigin;
    } else {
      texture = ShapeTexture(table, t->shape);
    }
    const RTexture* tex = table.get(texture);
    if (!tex) continue;

    // A change of texture or blending ends the run, and the blend mode is set only when it really
    // changes.
    if (tex->handle != run_handle || t->additive != additive) {
      emit();
      run_handle = tex->handle;
      if (t->additive != additive) {
        additive = t->additive;
        graphics.set_blend_mode(additive ? 1 : 0);
      }
    }

    // The wiggle phase is (age + 2·seed) mod 16 for size and (age + seed) mod 16 for angle, so the
    // two wiggles drift out of step; e.g. age 5, seed 3 gives 11 and 8. The 64-bit sum cannot
    // overflow.
    const double size =
        p.size + triangle(double((int64_t(p.age) + 2 * int64_t(p.seed)) % 16), 16) * t->size_wiggle;
    const double xs = t->xscale * size, ys = t->yscale * size;
    double angle = p.angle + triangle(double((int64_t(p.age) + p.seed) % 16), 16) * t->ang_wiggle;
    if (t->ang_relative) angle += direction_of(p);
    const double x = p.x + system.x, y = p.y + system.y;
    const uint32_t color = color_to_argb(p.color, std::clamp(p.alpha, 0.0, 1.0));
    // Corners run top-left, top-right, bottom-right, bottom-left around the origin; e.g. w 64, xo
    // 32, xs 0.5 gives x from -16 to 16.
    const double cx[4] = {-xo * xs, (w - xo) * xs, (w - xo) * xs, -xo * xs};
    const double cy[4] = {-yo * ys, -yo * ys, (h - yo) * ys, (h - yo) * ys};
    // u and v are the part of the allocated texture the image fills, e.g. 50 of 64 pixels gives
    // 0.78125.
    const float u = float(double(tex->width) / tex->tex_width),
                v = float(double(tex->height) / tex->tex_height);
    const float us[4] = {0, u, u, 0}, vs[4] = {0, 0, v, v};
    double c = 1, s = 0;
    // Angles below 0.01 degrees count as zero, which skips the trigonometry.
    if (std::fabs(angle) >= 0.01) {
      const double r = angle * std::numbers::pi / 180;
      c = std::cos(r);
      s = std::sin(r);
    }
    RVertex q[4];
    for (int i = 0; i < 4; ++i)
      q[i] = {float(x + cx[i] * c + cy[i] * s),
              float(y - cx[i] * s + cy[i] * c),
              z,
              color,
              us[i],
              vs[i]};
    // Two triangles per quad: corners 0-1-2 and 0-2-3.
    vertices_.insert(vertices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    // Handed over in chunks: the device joins consecutive quads of one texture and blending
    // into one draw call anyway, so the buffer here stays small.
    if (vertices_.size() >= kChunkVertices) emit();
  }
  // Sends the last run, then resets blending only if this drawing turned additive on.
  emit();
  if (additive) graphics.set_blend_mode(0);
  graphics.set_interpolation(interpolation);
}

}  // namespace bk
