// The particle family of one game: the particle machinery, its drawing, and its place in the
// run. At game start and end every type and system goes; entering a room clears the effects'
// particles; after the End Step events every automatically updated system advances; the
// room drawing draws the automatically drawn systems among instances and tiles by depth.
// The family must outlive the runtime it is added to (or be removed before the runtime
// draws or steps again).
#pragma once

#include <vector>

#include "particles/Particle_Draw.h"
#include "particles/Particle_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"

namespace bk {

class ScriptState;

class CParticleFamily final : public IRuntimeFamily, public IAutomaticParticles {
 public:
  explicit CParticleFamily(CRuntime& runtime);
  ~CParticleFamily() override;
  CParticleFamily(const CParticleFamily&) = delete;
  CParticleFamily& operator=(const CParticleFamily&) = delete;

  // Registers the particle and effect functions and actions with the runtime's script state.
  void Register();

  void GameStart(CRuntime& runtime) override;
  void GameEnd(CRuntime& runtime) override;
  void RoomStart(CRuntime& runtime) override;
  void StepEnd(CRuntime& runtime) override;
  void Depths(std::vector<double>& out) override;
  void DrawAt(double depth) override;

  // Draws one system now with the current drawing state (nothing without a display).
  void DrawSystem(const RParticleSystem& system);
  // The width and height of the current room (0 without one).
  void RoomSize(double& width, double& height) const;

  CRuntime& runtime;
  CParticles world;
  CParticleDrawer drawer;

 private:
  bool hooked_ = false;
};

// The functions of the family, with `family` as their data.
void RegisterParticleFunctions(ScriptState& state, CParticleFamily* family);

}  // namespace bk
