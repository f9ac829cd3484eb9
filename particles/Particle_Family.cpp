#include "particles/Particle_Family.h"

#include <cmath>

#include "graphics/Graphics_Main.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Form.h"
#include "runtime/Room_Main.h"

namespace bk {

namespace {
// What the room drawing draws when no particle family is hooked in.
IAutomaticParticles& NoSystems() {
  static IAutomaticParticles none;
  return none;
}
}  // namespace

CParticleFamily::CParticleFamily(CRuntime& rt) : runtime(rt), world(rt.script) {
  // The shapes are made once, at start, not in the middle of a game.
  (void)particle_shape_masks();
}

CParticleFamily::~CParticleFamily() = default;

void CParticleFamily::Register() {
  RegisterParticleFunctions(runtime.script, this);
}

void CParticleFamily::GameStart(CRuntime& rt) {
  // The shape textures of an earlier game went with its texture table.
  drawer.Forget();
  world.Clear();
  rt.RoomDrawing().particles = this;
  hooked_ = true;
}

void CParticleFamily::GameEnd(CRuntime& rt) {
  drawer.Release();
  world.Clear();
  if (hooked_ && rt.RoomDrawing().particles == this) rt.RoomDrawing().particles = &NoSystems();
  hooked_ = false;
}

void CParticleFamily::RoomStart(CRuntime&) {
  clear_effects(world);
}

void CParticleFamily::StepEnd(CRuntime&) {
  world.UpdateAll();
}

void CParticleFamily::Depths(std::vector<double>& out) {
  out.clear();
  for (const RParticleSystem& s : world.systems)
    if (s.exists && s.auto_draw) out.push_back(s.depth);
  for (const RParticleSystem& s : world.hidden)
    if (s.exists && s.auto_draw) out.push_back(s.depth);
}

void CParticleFamily::DrawAt(double depth) {
  auto draw = [&](const RParticleSystem& s) {
    if (s.exists && s.auto_draw && std::fabs(s.depth - depth) < 0.01) DrawSystem(s);
  };
  for (const RParticleSystem& s : world.systems) draw(s);
  for (const RParticleSystem& s : world.hidden) draw(s);
}

void CParticleFamily::DrawSystem(const RParticleSystem& system) {
  CGraphics* g = runtime.FrontEnd().Graphics();
  if (!g || !g->textures) return;
  drawer.Draw(system, world, g->device, *g->textures, runtime.game.resources.sprites);
}

void CParticleFamily::RoomSize(double& width, double& height) const {
  const CRunRoom* room = runtime.Room();
  width = room ? room->settings.width : 0;
  height = room ? room->settings.height : 0;
}

}  // namespace bk
