/*
 * Maps variable names to ids, keeps the built-in variable table and the global store, and routes
 * reads and writes to a global, an instance or a target. User names are interned in order of first
 * use from kFirstUserVariable, and built-in variables take their table position, so the id range
 * alone tells the two apart. Instance access sends user ids to the instance's own store and
 * built-in ids to the registered getter or setter. Target access resolves an instance id through
 * the host or walks an object's instances or all of them. The global store and the globalvar flags
 * are saved and loaded as one versioned block.
 */
#include "script/Variable_Main.h"

#include <cstdio>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "support/Support_Stream.h"

namespace bk {

void IScriptHost::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

ScriptState::ScriptState(const RLanguageSettings* settings, IScriptHost* host)
    : settings_(settings ? settings : &default_settings_), host_(host ? host : &default_host_) {
  // The flag is cached because every variable read tests it, and SetSettings refreshes it the same
  // way.
  uninitialized_as_zero = settings_->UninitializedAsZero;
  ResetGlobals(*this);
  random_seed = 0;
}

void ScriptState::SetSettings(const RLanguageSettings* settings) {
  settings_ = settings ? settings : &default_settings_;
  uninitialized_as_zero = settings_->UninitializedAsZero;
}

int32_t FindBuiltinVariable(const ScriptState& state, std::string_view name) {
  auto it = state.builtin_var_ids.find(std::string(name));
  return it == state.builtin_var_ids.end() ? -1 : it->second;
}

int32_t VariableId(ScriptState& state, std::string_view name) {
  // Built-in names are checked first, so a user name equal to one never gets a user id.
  int32_t b = FindBuiltinVariable(state, name);
  if (b >= 0) return b;
  std::string key(name);
  auto it = state.name_ids.find(key);
  if (it != state.name_ids.end()) return it->second;
  // Ids follow the names vector: the first new name gets 100000 and the next 100001, and
  // VariableName reverses this mapping.
  int32_t id = kFirstUserVariable + int32_t(state.names.size());
  state.names.push_back(key);
  state.name_ids.emplace(std::move(key), id);
  return id;
}

std::string VariableName(const ScriptState& state, int32_t id) {
  if (id < kFirstUserVariable) {
    if (id >= 0 && id < int32_t(state.builtin_vars.size()))
      return state.builtin_vars[size_t(id)].name;
    return "<unknown built-in variable>";
  }
  size_t k = size_t(id - kFirstUserVariable);
  if (k < state.names.size()) return state.names[k];
  return "<unknown variable>";
}

int32_t RegisterBuiltinVariable(ScriptState& state, std::string_view name, BuiltinGetter getter,
                                BuiltinSetter setter, bool settable,
                                BuiltinRealGetter real_getter) {
  // The table holds at most 500 entries, ids 0..499, which keeps built-in ids below
  // kFirstUserVariable.
  if (int32_t(state.builtin_vars.size()) >= kMaxBuiltinVariables) {
    ShowError(state, "INTERNAL ERROR: Adding too many variables", false);
    return -1;
  }
  int32_t id = int32_t(state.builtin_vars.size());
  state.builtin_vars.push_back(
      RBuiltinVar{std::string(name), getter, setter, settable, real_getter});
  state.builtin_var_ids.emplace(std::string(name), id);
  // This is pushed with every entry so that builtin_argument_slot stays indexed by the same id as
  // builtin_vars.
  state.builtin_argument_slot.push_back(int8_t(ArgumentSlotOfGetter(getter)));
  return id;
}

void GetBuiltin(ScriptState& state, int32_t id, CScriptInstance* inst, int32_t index, RValue& out) {
  // An id outside the table, or an entry without a getter, reads as the real 0.
  if (id < 0 || id >= int32_t(state.builtin_vars.size())) {
    out.Clear();
    return;
  }
  const RBuiltinVar& v = state.builtin_vars[size_t(id)];
  if (v.getter)
    v.getter(state, inst, index, out);
  else
    out.Clear();
}

bool SetBuiltin(ScriptState& state, int32_t id, CScriptInstance* inst, int32_t index,
                const RValue& value) {
  if (id < 0 || id >= int32_t(state.builtin_vars.size())) return false;
  const RBuiltinVar& v = state.builtin_vars[size_t(id)];
  // A read-only variable is refused here, and nothing is written.
  if (!v.settable || !v.setter) return false;
  v.setter(state, inst, index, value);
  return true;
}

bool GlobalGet(ScriptState& state, int32_t id, int32_t index, RValue& out) {
  return state.globals.Get(id, index, out);
}

void GlobalSet(ScriptState& state, int32_t id, int32_t index, const RValue& value) {
  state.globals.Set(id, index, value);
}

void DeclareGlobal(ScriptState& state, int32_t id) {
  if (id < kFirstUserVariable) return;
  size_t k = size_t(id - kFirstUserVariable);
  // The flags grow with 1000 spare entries: id 110500 has k 10500, and the flags become 11500
  // long.
  if (k >= state.globalvar_flags.size()) state.globalvar_flags.resize(k + 1000, 0);
  state.globalvar_flags[k] = 1;
  state.globals.Declare(id);
}

void ResetGlobals(ScriptState& state) {
  state.globals.Clear();
  // The 10000 cleared flags cover the first 10000 user ids without growing.
  state.globalvar_flags.assign(10000, 0);
}

void WriteGlobalState(ScriptState& state, CStream& stream) {
  // The layout is the version, the global store, the flag count, then one byte per flag.
  // ReadGlobalState reads them back in this order.
  stream.WriteInteger(kGlobalStateVersion);
  state.globals.Write(stream);
  stream.WriteInteger(int32_t(state.globalvar_flags.size()));
  stream.WriteBytes(state.globalvar_flags.data(), state.globalvar_flags.size());
}

bool ReadGlobalState(ScriptState& state, CStream& stream) {
  if (stream.ReadInteger() != kGlobalStateVersion) return false;
  if (!state.globals.Read(stream)) return false;
  int32_t count = stream.ReadCount(1);
  state.globalvar_flags.assign(size_t(count), 0);
  if (count) stream.ReadBytes(state.globalvar_flags.data(), size_t(count));
  return true;
}

bool InstanceGet(ScriptState& state, CScriptInstance* inst, int32_t id, int32_t index,
                 RValue& out) {
  // inst must not be null. A missing user variable or element gives false, and a built-in id
  // always gives true once its getter has run.
  if (id >= kFirstUserVariable) return inst->variables.Get(id, index, out);
  GetBuiltin(state, id, inst, index, out);
  return true;
}

bool InstanceSet(ScriptState& state, CScriptInstance* inst, int32_t id, int32_t index,
                 const RValue& value) {
  if (id >= kFirstUserVariable) {
    inst->variables.Set(id, index, value);
    return true;
  }
  return SetBuiltin(state, id, inst, index, value);
}

bool TargetGet(ScriptState& state, int32_t target, int32_t id, int32_t index, RValue& out) {
  if (target >= kFirstInstanceId) {
    CScriptInstance* inst = state.Host().FindInstance(target);
    if (!inst || !inst->IsLive()) return false;
    return InstanceGet(state, inst, id, index, out);
  }
  // Negative codes other than kOwnerAll give false. Object indexes and kOwnerAll read from the
  // first live instance the host visits.
  if (target != kOwnerAll && target < 0) return false;
  CScriptInstance* first = nullptr;
  auto visit = [&](CScriptInstance* inst) {
    if (!inst->IsLive()) return true;
    first = inst;
    return false;
  };
  state.Host().ForEachTarget(target, visit);
  if (!first) return false;
  return InstanceGet(state, first, id, index, out);
}

bool TargetSet(ScriptState& state, int32_t target, int32_t id, int32_t index, const RValue& value) {
  if (target >= kFirstInstanceId) {
    CScriptInstance* inst = state.Host().FindInstance(target);
    // A missing or inactive instance is not an error here: nothing is written, and the function
    // returns true.
    if (!inst || !inst->IsLive()) return true;
    return InstanceSet(state, inst, id, index, value);
  }
  if (target != kOwnerAll && target < 0) return false;
  bool result = true;
  auto visit = [&](CScriptInstance* inst) {
    // Every live target is written, and the result is that of the last write. It stays true when
    // no instance was live.
    if (inst->IsLive()) result = InstanceSet(state, inst, id, index, value);
    return true;
  };
  state.Host().ForEachTarget(target, visit);
  return result;
}

}  // namespace bk

namespace bk {

// Returns the lowest index whose slot holds a script with exactly this name.
int32_t IScriptHost::FindScript(std::string_view name) {
  int32_t n = ScriptCount();
  for (int32_t i = 0; i < n; ++i)
    if (ScriptExists(i) && ScriptName(i) == name) return i;
  return -1;
}

}  // namespace bk
