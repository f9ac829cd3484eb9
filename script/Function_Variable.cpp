/*
 * Gives scripts the variable_global_* and variable_local_* functions, which read, write and test a
 * variable named by a string argument. Each handler turns the name into an id with VariableId and
 * any index arguments into one combined index with IndexOf. It then goes to the global store or to
 * the calling instance through Variable_Main. A read leaves the prepared real 0 when the element
 * is absent, and the local forms do nothing without a self.
 */
#include "script/Function_Variable.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"

namespace bk {

namespace {

constexpr int32_t kIndexLimit = 32000;

int32_t IdOf(const RFunctionCall& c) {
  return VariableId(c.state, c.args[0].String());
}

// The store index of the `dims` indexes that follow the name, or false after the error.
bool IndexOf(const RFunctionCall& c, int dims, int32_t& index) {
  int32_t parts[2] = {0, 0};
  for (int k = 0; k < dims; ++k) {
    const int32_t i = RoundInt32(c.args[1 + k].Real());
    if (i >= kIndexLimit) {
      ReportActionError(c.state, kMsgIndexTooLarge, false);
      return false;
    }
    if (i < 0) {
      ReportActionError(c.state, kMsgIndexNegative, false);
      return false;
    }
    parts[k] = i;
  }
  index = dims == 2 ? parts[0] * kIndexLimit + parts[1] : parts[0];
  return true;
}

template <int Dims>
void GlobalRead(const RFunctionCall& c, RValue& r) {
  int32_t index = 0;
  if (!IndexOf(c, Dims, index)) return;
  RValue v;
  if (GlobalGet(c.state, IdOf(c), index, v)) r = std::move(v);
}

template <int Dims>
void GlobalWrite(const RFunctionCall& c, RValue&) {
  int32_t index = 0;
  if (!IndexOf(c, Dims, index)) return;
  GlobalSet(c.state, IdOf(c), index, c.args[1 + Dims]);
}

template <int Dims>
void LocalRead(const RFunctionCall& c, RValue& r) {
  int32_t index = 0;
  if (!c.self || !IndexOf(c, Dims, index)) return;
  RValue v;
  if (InstanceGet(c.state, c.self, IdOf(c), index, v)) r = std::move(v);
}

template <int Dims>
void LocalWrite(const RFunctionCall& c, RValue&) {
  int32_t index = 0;
  if (!c.self || !IndexOf(c, Dims, index)) return;
  InstanceSet(c.state, c.self, IdOf(c), index, c.args[1 + Dims]);
}

void F_variable_global_exists(const RFunctionCall& c, RValue& r) {
  RValue v;
  // With uninitialised-as-zero set, every name counts as existing; otherwise only element 0 of the
  // global store is checked.
  r.SetBool(c.state.uninitialized_as_zero || GlobalGet(c.state, IdOf(c), 0, v));
}

void F_variable_local_exists(const RFunctionCall& c, RValue& r) {
  if (!c.self) return;
  RValue v;
  // A built-in name gives an id below kFirstUserVariable, for which InstanceGet always succeeds,
  // so it reports true.
  r.SetBool(InstanceGet(c.state, c.self, IdOf(c), 0, v));
}

// Each count is the name plus Dims indexes, plus the value last for setters, where the write
// handlers read args[1 + Dims].
constexpr RFunctionRow kVariableRows[] = {
    {"variable_global_exists", 1, F_variable_global_exists},
    {"variable_global_get", 1, GlobalRead<0>},
    {"variable_global_array_get", 2, GlobalRead<1>},
    {"variable_global_array2_get", 3, GlobalRead<2>},
    {"variable_global_set", 2, GlobalWrite<0>},
    {"variable_global_array_set", 3, GlobalWrite<1>},
    {"variable_global_array2_set", 4, GlobalWrite<2>},
    {"variable_local_exists", 1, F_variable_local_exists},
    {"variable_local_get", 1, LocalRead<0>},
    {"variable_local_array_get", 2, LocalRead<1>},
    {"variable_local_array2_get", 3, LocalRead<2>},
    {"variable_local_set", 2, LocalWrite<0>},
    {"variable_local_array_set", 3, LocalWrite<1>},
    {"variable_local_array2_set", 4, LocalWrite<2>},
};

}  // namespace

void RegisterVariableFunctions(ScriptState& state) {
  RegisterFunctions(state, kVariableRows);
}

}  // namespace bk
