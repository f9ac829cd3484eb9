// Shared by the function files of the family: argument access, error reporting and the
// registration of each file's rows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "system/System_Family.h"

namespace bk::sys {

inline CSystemFamily& Family(const RFunctionCall& c) {
  return *static_cast<CSystemFamily*>(c.data);
}
inline int32_t ArgI(const RFunctionCall& c, int i) {
  return RoundInt32(c.args[i].Real());
}
inline double ArgR(const RFunctionCall& c, int i) {
  return c.args[i].Real();
}
inline std::string ArgS(const RFunctionCall& c, int i) {
  return c.args[i].ToStdString();
}
inline void Report(const RFunctionCall& c, std::string_view text) {
  ReportActionError(c.state, text, false);
}
// A name that leads into a folder: secure mode refuses to change such files.
inline bool HasFolder(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos;
}
// The host path of a game's file name; empty when it has none (it cannot be opened).
inline std::filesystem::path PathOf(std::string_view name) {
  std::optional<std::filesystem::path> p = platform::GameFilePath(name);
  return p ? *p : std::filesystem::path();
}

void RegisterFileFunctions(ScriptState& state, CSystemFamily* family);
void RegisterFileManageFunctions(ScriptState& state, CSystemFamily* family);
void RegisterIniFunctions(ScriptState& state, CSystemFamily* family);
void RegisterRegistryFunctions(ScriptState& state, CSystemFamily* family);
void RegisterProgramFunctions(ScriptState& state, CSystemFamily* family);

}  // namespace bk::sys
