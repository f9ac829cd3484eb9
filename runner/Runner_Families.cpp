// The families of functions above the runtime. Each one is made here, with the state it
// needs from the Runner; it registers its functions with the script state and the runtime
// tells it when the game starts and ends and when a room is entered.
#include "runner/Runner.h"
#include "runtime/Run_Main.h"
#include "system/Function_External.h"
#include "system/Function_Program.h"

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
  Add<CExternalFunctions>(*this, *script, *runtime);
  Add<CProgramFunctions>(*this, *script, *runtime, &application_title);
  for (const std::unique_ptr<IRuntimeFamily>& family : families) runtime->AddFamily(family.get());
}

}  // namespace bk
