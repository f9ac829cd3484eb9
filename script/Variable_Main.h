// Variable names and ids, the built-in variable table, the global store with its globalvar
// flags and serialised form (version 700), and variable access by instance and by owner
// code.
#pragma once

#include <string>
#include <string_view>

#include "script/Script_State.h"

namespace bk {

// Name -> id: the built-in table first, then the interned names (unknown names are added).
int32_t VariableId(ScriptState& state, std::string_view name);
// Id -> name, or "<unknown built-in variable>" / "<unknown variable>".
std::string VariableName(const ScriptState& state, int32_t id);
// The built-in variable id of a name, or -1.
int32_t FindBuiltinVariable(const ScriptState& state, std::string_view name);

// Appends a built-in variable; its id is its position. Beyond 500 entries shows
// "INTERNAL ERROR: Adding too many variables" and returns -1.
// `real_getter`, when given, must return what `getter` gives, which must always be a real.
int32_t RegisterBuiltinVariable(ScriptState& state, std::string_view name, BuiltinGetter getter,
                                BuiltinSetter setter, bool settable,
                                BuiltinRealGetter real_getter = nullptr);
void GetBuiltin(ScriptState& state, int32_t id, CScriptInstance* inst, int32_t index, RValue& out);
bool SetBuiltin(ScriptState& state, int32_t id, CScriptInstance* inst, int32_t index,
                const RValue& value);

// The global store.
bool GlobalGet(ScriptState& state, int32_t id, int32_t index, RValue& out);
void GlobalSet(ScriptState& state, int32_t id, int32_t index, const RValue& value);
void DeclareGlobal(ScriptState& state, int32_t id);
inline bool IsGlobalVar(const ScriptState& state, int32_t id) {
  uint32_t k = uint32_t(id - kFirstUserVariable);
  return id >= kFirstUserVariable && k < state.globalvar_flags.size() &&
         state.globalvar_flags[k] != 0;
}
// Game start or restart: a new empty global store and 10000 cleared globalvar flags.
void ResetGlobals(ScriptState& state);
constexpr int32_t kGlobalStateVersion = 700;
void WriteGlobalState(ScriptState& state, CStream& stream);
bool ReadGlobalState(ScriptState& state, CStream& stream);

// Variable access through an instance: user ids use the instance's store, built-in ids the
// getter and setter. InstanceSet fails only for a read-only built-in variable.
bool InstanceGet(ScriptState& state, CScriptInstance* inst, int32_t id, int32_t index, RValue& out);
bool InstanceSet(ScriptState& state, CScriptInstance* inst, int32_t id, int32_t index,
                 const RValue& value);

// Access by owner code for all (-3), an object index or an instance id.
bool TargetGet(ScriptState& state, int32_t target, int32_t id, int32_t index, RValue& out);
bool TargetSet(ScriptState& state, int32_t target, int32_t id, int32_t index, const RValue& value);

}  // namespace bk
