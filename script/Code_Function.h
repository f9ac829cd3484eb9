// The built-in function table, function lookup, script calls and the 16 argument slots.
//
// Registering functions. Each family (one file per family, Function_Math, Function_Graphics,
// ...) declares a table of rows and registers it once at start, before any code compiles:
//
//   static void F_sqr(const RFunctionCall& c, RValue& r) { r.SetReal(c.args[0].Real() * ...); }
//   static constexpr RFunctionRow kMathRows[] = {{"sqr", 1, F_sqr}, ...};
//   void RegisterMathFunctions(ScriptState& s) { RegisterFunctions(s, kMathRows); }
//
// A handler receives self, other, argc and the argument values (RFunctionCall) and a result
// prepared as the real 0. The `data` pointer given to RegisterFunctions reaches the handler
// as call.data, so a family can find its own state (the Runner owns it) without globals.
// Handlers never fail the run: problems go through ReportActionError (Code_Error.h) as
// non-fatal errors and the handler leaves its default result. The argument count is exact,
// or -1 for any number from 0 to 16; the compiler checks it. A name registered twice keeps
// its first entry.
#pragma once

#include <span>
#include <string_view>

#include "script/Script_State.h"

namespace bk {

struct RFunctionRow {
  const char* name;
  int32_t argument_count;  // exact, or -1 for 0..16
  BuiltinHandler handler;
};

// Function index ranges stored in call nodes.
constexpr int32_t kFirstScriptFunction = 100000;
constexpr int32_t kFirstExtensionFunction = 500000;
// Bound on nested script calls (the original had none and crashed with a stack overflow).
constexpr int32_t kMaxScriptCallDepth = 20000;

int32_t RegisterFunction(ScriptState& state, std::string_view name, BuiltinHandler handler,
                         int32_t argument_count, void* data = nullptr);
void RegisterFunctions(ScriptState& state, std::span<const RFunctionRow> rows,
                       void* data = nullptr);

// Scripts first (100000 + index), then extension functions (500000 + index), then the
// built-in table.
bool FindFunction(ScriptState& state, std::string_view name, int32_t& index);
// Declared count; -1 for a script; -100 for an invalid index.
int32_t ArgumentCount(ScriptState& state, int32_t index);

// Calls a script: saves the argument slots, fills them (missing ones the real 0), runs the
// script (a failure makes the result "ERROR" and stacks "In script NAME:" above the error
// text) and restores the slots. False for a missing script or a failed run.
bool CallScript(ScriptState& state, int32_t script, CScriptInstance* self, CScriptInstance* other,
                const RValue* args, int32_t argc, RValue& result);

// Calls a function by its index: a built-in (0..), a script (kFirstScriptFunction + slot) or
// an extension function (kFirstExtensionFunction + index), with argc argument values. A
// built-in may read 16 values, so for one args holds 16 (the unused ones the real 0).
// take_args: the argument values may be moved from. The result is cleared first. False for
// an index that names no function and for a script or extension function whose run failed.
bool CallFunction(ScriptState& state, int32_t index, CScriptInstance* self, CScriptInstance* other,
                  const RValue* args, int32_t argc, RValue& result, bool take_args = false);
// True when index names a built-in function (registered or not).
constexpr bool IsBuiltinIndex(int32_t index) {
  return index >= 0 && index < kFirstScriptFunction;
}

// Compiles every existing script in slot order (game start). The first failure shows
// "COMPILATION ERROR in Script: " + name + CR + the error text as a fatal error and gives false.
bool CompileAllScripts(ScriptState& state);

// The argument slots, for the built-in variables `argument` and `argument0`..`argument15`.
// The runtime registers those variables in its table order with these accessors.
void ArgumentGet(ScriptState& state, int32_t slot, RValue& out);
void ArgumentSet(ScriptState& state, int32_t slot, const RValue& value);
// Getter and setter of `argument[i]` (an index outside 0..15 uses element 0).
void ArgumentArrayGet(ScriptState& state, CScriptInstance* inst, int32_t index, RValue& out);
void ArgumentArraySet(ScriptState& state, CScriptInstance* inst, int32_t index,
                      const RValue& value);
template <int N>
void ArgumentNGet(ScriptState& state, CScriptInstance*, int32_t, RValue& out) {
  ArgumentGet(state, N, out);
}
template <int N>
void ArgumentNSet(ScriptState& state, CScriptInstance*, int32_t, const RValue& value) {
  ArgumentSet(state, N, value);
}
// N when the getter is ArgumentNGet<N>, else -1.
int32_t ArgumentSlotOfGetter(BuiltinGetter getter);
// Registers `argument` and `argument0`..`argument15` (for tests and tools that have no
// runtime table; the runtime registers them itself at their place in the table).
void RegisterArgumentVariables(ScriptState& state);

// Native stack guard: true when less than the safety reserve is left on this thread's stack.
// A frame inside the remembered thread's stack is decided inline; anything else looks the
// thread's stack up again.
bool StackLowLookup(ScriptState& state, uintptr_t sp);
inline bool StackLow(ScriptState& state) {
  const uintptr_t sp = uintptr_t(__builtin_frame_address(0));
  if (sp >= state.stack_low && sp < state.stack_high) return sp < state.stack_limit;
  return StackLowLookup(state, sp);
}
// Runs fn(arg) on a fresh thread with a large stack and waits for it (deep recursion).
bool RunOnFreshStack(ScriptState& state, void (*fn)(void*), void* arg);

}  // namespace bk
