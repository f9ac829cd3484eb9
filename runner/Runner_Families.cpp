// The families of functions above the runtime. Each one is made here, with the state it
// needs from the Runner; it registers its functions with the script state and the runtime
// tells it when the game starts and ends and when a room is entered.
#include <filesystem>

#include "datastructures/Function_Data_Structures.h"
#include "motion/Motion_Family.h"
#include "multiplayer/Function_DPlay.h"
#include "particles/Particle_Family.h"
#include "platform/Platform_System.h"
#include "runner/Runner.h"
#include "runtime/Run_Main.h"
#include "system/Function_Application.h"
#include "system/Function_External.h"
#include "system/System_Family.h"
#include "ui/UI_Family.h"

namespace bk {

namespace {

template <class Family, class... Args>
void Add(Runner& runner, ScriptState& script, Args&&... args) {
  auto family = std::make_unique<Family>(std::forward<Args>(args)...);
  family->Register(script);
  runner.families.push_back(std::move(family));
}

}  // namespace

void Runner::AddFamilies() {
  families.clear();
  families.push_back(MakeDataStructureFamily(*script));
  auto particles = std::make_unique<CParticleFamily>(*runtime);
  particles->Register();
  families.push_back(std::move(particles));
  auto motion = std::make_unique<CMotionFamily>(*runtime);
  motion->Register();
  families.push_back(std::move(motion));
  {
    RSystemOptions system;
    std::error_code ec;
    const std::filesystem::path program = options.game_path.empty()
                                              ? platform::ExecutablePath()
                                              : std::filesystem::absolute(options.game_path, ec);
    system.parameters.push_back(program.string());
    for (const std::string& p : options.game_parameters) system.parameters.push_back(p);
    system.allow_exec = options.allow_exec || !options.headless;
    auto family = std::make_unique<CSystemFamily>(*runtime, std::move(system));
    RegisterSystemFunctions(*script, family.get());
    families.push_back(std::move(family));
  }
  Add<CExternalFunctions>(*this, *script, *runtime);
  Add<CProgramFunctions>(*this, *script, *runtime, &application_title);
  {
    auto family = std::make_unique<CMultiplayerFamily>(MultiplayerOptions(game));
    RegisterMultiplayerFunctions(*script, family.get());
    families.push_back(std::move(family));
  }
  Add<CDialogFamily>(*this, *script, *runtime, !options.headless);
  for (const std::unique_ptr<IRuntimeFamily>& family : families) runtime->AddFamily(family.get());
}

}  // namespace bk
