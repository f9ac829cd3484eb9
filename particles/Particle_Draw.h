// Drawing a particle system with the graphics state: each particle as one textured quad (its
// type's sprite, or the built-in shape when the type has no sprite or the sprite is gone)
// with its size, wiggles, angle, colour and alpha, at its place plus the system's offset.
// Texture interpolation is on while a system draws. Particles follow one another oldest
// first, or newest first when the system's order says so; consecutive particles with the
// same texture and blending go to the device as one draw call.
#pragma once

#include <array>
#include <vector>

#include "particles/Particle_Main.h"
#include "platform/Platform_Device.h"
#include "resources/Resource_Slot.h"
#include "resources/Sprite_Class.h"

namespace bk {

class CGraphicsDevice;
class CTextureTable;

class CParticleDrawer {
 public:
  void Draw(const RParticleSystem& system, const CParticles& world, CGraphicsDevice& device,
            CTextureTable& table, ResourceTable<CSprite>& sprites);
  // The texture of built-in shape 0..13 in `table`, made when missing; -1 on failure.
  int ShapeTexture(CTextureTable& table, int shape);
  // Frees the shape textures (before the table goes or the game ends).
  void Release();
  // Forgets the shape textures without freeing them (their table is gone).
  void Forget();

 private:
  CTextureTable* table_ = nullptr;
  std::array<int, 14> shapes_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<RVertex> vertices_;  // the run of quads being collected
};

}  // namespace bk
