// Named constants (Parts 3.3 and 3.5): the resource names of the host first, then the
// constant list searched from the newest entry to the oldest.
#pragma once

#include <string_view>

#include "script/Script_State.h"

namespace bk {

bool FindConstant(ScriptState& state, std::string_view name, RValue& out);
// Appends to the constant list (a later entry hides an earlier one of the same name).
void AddConstant(ScriptState& state, std::string_view name, const RValue& value);
// A game's user constant: trims and checks the name, compiles the value text as an
// expression and evaluates it with the host's temporary instance. Messages go to the
// host's ShowMessage and the constant is then not added.
bool AddUserConstant(ScriptState& state, std::string_view name, std::string_view value_text);
// The constants the language itself names: owner codes, true, false, pi, ty_real,
// ty_string. The full table of built-in constants is registered by the runtime.
void RegisterLanguageConstants(ScriptState& state);

}  // namespace bk
