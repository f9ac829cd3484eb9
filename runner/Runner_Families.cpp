// The families of functions above the runtime. Each one is made here, with the state it
// needs from the Runner; it registers its functions with the script state and the runtime
// tells it when the game starts and ends and when a room is entered.
#include "datastructures/Function_Data_Structures.h"
#include "particles/Particle_Family.h"
#include "runner/Runner.h"
#include "runtime/Run_Main.h"

namespace bk {

void Runner::AddFamilies() {
  families.clear();
  families.push_back(MakeDataStructureFamily(*script));
  auto particles = std::make_unique<CParticleFamily>(*runtime);
  particles->Register();
  families.push_back(std::move(particles));
  for (const std::unique_ptr<IRuntimeFamily>& family : families) runtime->AddFamily(family.get());
}

}  // namespace bk
