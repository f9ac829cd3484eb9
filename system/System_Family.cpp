/*
 * Builds the system family from the runtime, options and registry, and on game end closes every
 * open file, clears the search and drops the INI file. Registration hands the same family pointer
 * to each group of script functions.
 */
#include "system/System_Family.h"

#include "system/Function_System_Args.h"

namespace bk {

CSystemFamily::CSystemFamily(CRuntime& rt, RSystemOptions opts,
                             std::unique_ptr<platform::CRegistry> reg)
    : runtime(rt),
      options(std::move(opts)),
      registry(reg ? std::move(reg) : std::make_unique<platform::CRegistry>()) {}

CSystemFamily::~CSystemFamily() = default;

void CSystemFamily::GameEnd(CRuntime&) {
  CloseAll();
}

void CSystemFamily::CloseAll() {
  for (auto& file : binary) file.reset();
  for (RTextSlot& slot : text) {
    slot.file.Close();
    slot.state = kTextClosed;
  }
  legacy.file.Close();
  legacy.state = kTextClosed;
  search = RFileSearch();
  ini.reset();
}

void RegisterSystemFunctions(ScriptState& state, CSystemFamily* family) {
  sys::RegisterFileFunctions(state, family);
  sys::RegisterFileManageFunctions(state, family);
  sys::RegisterIniFunctions(state, family);
  sys::RegisterRegistryFunctions(state, family);
  sys::RegisterProgramFunctions(state, family);
}

}  // namespace bk
