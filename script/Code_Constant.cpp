/*
 * Resolves and registers named constants. A lookup tries the host's resource names before the
 * constant list, so a resource wins over a constant with the same name. Constants are kept in a
 * vector, and a name-to-index map always points at the newest entry for that name. User constants
 * are evaluated once, when they are added, and only the resulting value is stored.
 */
#include "script/Code_Constant.h"

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "support/Support_Text.h"

namespace bk {

bool FindConstant(ScriptState& state, std::string_view name, RValue& out) {
  int32_t index = 0;
  // A resource name resolves to its index as a real, before any constant is checked.
  if (state.Host().FindResourceName(name, index)) {
    out = RValue(double(index));
    return true;
  }
  auto it = state.constant_ids.find(std::string(name));
  if (it == state.constant_ids.end()) return false;
  out = state.constants[size_t(it->second)].value;
  return true;
}

void AddConstant(ScriptState& state, std::string_view name, const RValue& value) {
  state.constants.push_back(RConstant{std::string(name), value});
  // The map entry is overwritten rather than added to, so a later AddConstant of the same name
  // hides the earlier one while the vector keeps both.
  state.constant_ids[std::string(name)] = int32_t(state.constants.size()) - 1;
}

// A name must start with an ASCII letter or underscore, and every other character must be a
// letter, digit or underscore: "_a1" passes, while "2x", "a-b" and "" fail.
static bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool AddUserConstant(ScriptState& state, std::string_view raw_name, std::string_view value_text) {
  std::string name = Trim(raw_name);
  if (!ValidName(name)) {
    state.Host().ShowMessage("Constant name " + name + "  is not valid.");
    return false;
  }
  CCode code(value_text, true);
  RValue value;
  CScriptInstance* temp = state.Host().TemporaryInstance();
  // Self and other are both the host's temporary instance, so the expression has no real instance
  // behind it.
  if (!code.Compile(state) || !Run(state, temp, temp, code, value)) {
    // Clearing the flag lets the next compile or run record its own error, because ReportError
    // ignores everything while the flag stays set.
    ClearErrorFlag(state);
    state.Host().ShowMessage("Value for constant " + name + "  is not valid.");
    return false;
  }
  AddConstant(state, name, value);
  return true;
}

void RegisterLanguageConstants(ScriptState& state) {
  static constexpr struct {
    const char* name;
    double value;
  } kRows[] = {
      {"self", -1},   {"other", -2},    {"all", -3},
      {"noone", -4},  {"global", -5},   {"local", -7},
      {"true", 1},    {"false", 0},     {"pi", 3.141592653589793},
      {"ty_real", 0}, {"ty_string", 1},
  };
  // The values are stored as reals, so true and ty_string are both the real 1.
  for (const auto& r : kRows) AddConstant(state, r.name, RValue(r.value));
}

}  // namespace bk
