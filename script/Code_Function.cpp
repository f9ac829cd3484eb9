/*
 * Keeps the built-in function table and turns names into call indices, with scripts, extension
 * functions and built-ins in separate index ranges. It compiles every script at start and holds
 * the argument slots behind `argument` and `argument0`..`argument15`. It also measures how much
 * native stack is left and can run a function on a thread with a larger stack. All state lives in
 * ScriptState: the function table and name map, the argument slots with argument_top, and the
 * cached stack bounds.
 */
#include "script/Code_Function.h"

#include <pthread.h>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Scope.h"
#include "script/Variable_Main.h"

namespace bk {

int32_t RegisterFunction(ScriptState& state, std::string_view name, BuiltinHandler handler,
                         int32_t argument_count, void* data) {
  // The new row's index is the table size before the push. A duplicate name still gets its own row
  // and index, but only that index can reach it.
  int32_t index = int32_t(state.functions.size());
  state.functions.push_back(RBuiltinFunction{std::string(name), handler, argument_count, data});
  state.function_ids.emplace(std::string(name), index);  // the first entry of a name wins
  return index;
}

void RegisterFunctions(ScriptState& state, std::span<const RFunctionRow> rows, void* data) {
  for (const RFunctionRow& r : rows)
    RegisterFunction(state, r.name, r.handler, r.argument_count, data);
}

// A script shadows an extension function or built-in of the same name, so a script in slot 3
// resolves to 100003.
bool FindFunction(ScriptState& state, std::string_view name, int32_t& index) {
  int32_t s = state.Host().FindScript(name);
  if (s >= 0) {
    index = kFirstScriptFunction + s;
    return true;
  }
  int32_t e = state.Host().FindExtensionFunction(name);
  if (e >= 0) {
    index = kFirstExtensionFunction + e;
    return true;
  }
  auto it = state.function_ids.find(name);
  if (it == state.function_ids.end()) return false;
  index = it->second;
  return true;
}

int32_t ArgumentCount(ScriptState& state, int32_t index) {
  // Ranges are checked from the highest down: 500002 is extension 2, 100005 gives -1, and a
  // negative index or one past the table gives -100.
  if (index >= kFirstExtensionFunction)
    return state.Host().ExtensionArgumentCount(index - kFirstExtensionFunction);
  if (index >= kFirstScriptFunction) return -1;
  if (index >= 0 && index < int32_t(state.functions.size()))
    return state.functions[size_t(index)].argument_count;
  return -100;
}

bool CompileAllScripts(ScriptState& state) {
  const int32_t count = state.Host().ScriptCount();
  for (int32_t i = 0; i < count; ++i) {
    CCode* code = state.Host().ScriptCode(i);
    // Null or already compiled scripts are skipped, so a second call compiles only the scripts
    // that are new.
    if (!code || code->Compiled()) continue;
    if (!code->Compile(state)) {
      ShowError(
          state,
          "COMPILATION ERROR in Script: " + state.Host().ScriptName(i) + "\r" + state.error.text,
          true);
      return false;
    }
  }
  return true;
}

void ArgumentGet(ScriptState& state, int32_t slot, RValue& out) {
  // An out-of-range slot folds to 0, so slot 16 or -1 reads element 0.
  if (slot < 0 || slot >= kArgumentSlots) slot = 0;
  out = state.arguments[size_t(slot)];
}

void ArgumentSet(ScriptState& state, int32_t slot, const RValue& value) {
  if (slot < 0 || slot >= kArgumentSlots) slot = 0;
  state.arguments[size_t(slot)] = value;
  // argument_top stays one past the highest slot written; writing slot 4 raises it to at least 5,
  // and nothing here lowers it.
  if (slot >= state.argument_top) state.argument_top = slot + 1;
}

void ArgumentArrayGet(ScriptState& state, CScriptInstance*, int32_t index, RValue& out) {
  ArgumentGet(state, index, out);
}

void ArgumentArraySet(ScriptState& state, CScriptInstance*, int32_t index, const RValue& value) {
  ArgumentSet(state, index, value);
}

namespace {

// The fold registers one variable per slot, each bound to the getter and setter instantiated for
// that slot.
template <int... N>
void RegisterArgumentN(ScriptState& state, std::integer_sequence<int, N...>) {
  (RegisterBuiltinVariable(state, "argument" + std::to_string(N), &ArgumentNGet<N>,
                           &ArgumentNSet<N>, true),
   ...);
}

}  // namespace

namespace {

template <int... N>
int32_t SlotOfGetter(BuiltinGetter getter, std::integer_sequence<int, N...>) {
  int32_t slot = -1;
  ((getter == &ArgumentNGet<N> ? (slot = N) : 0), ...);
  return slot;
}

}  // namespace

int32_t ArgumentSlotOfGetter(BuiltinGetter getter) {
  return SlotOfGetter(getter, std::make_integer_sequence<int, kArgumentSlots>());
}

void RegisterArgumentVariables(ScriptState& state) {
  RegisterBuiltinVariable(state, "argument", &ArgumentArrayGet, &ArgumentArraySet, true);
  RegisterArgumentN(state, std::make_integer_sequence<int, kArgumentSlots>());
}

#if defined(__SANITIZE_ADDRESS__)
// The reserve is 4 MiB under AddressSanitizer and 1 MiB otherwise.
constexpr uintptr_t kStackReserve = 4u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t kStackReserve = 4u << 20;
#else
constexpr uintptr_t kStackReserve = 1u << 20;
#endif
#else
constexpr uintptr_t kStackReserve = 1u << 20;
#endif
constexpr size_t kFreshStackSize = size_t(512) << 20;

bool StackLowLookup(ScriptState& state, uintptr_t sp) {
  // The cached bounds belong to one thread id and are re-read when another thread asks. If the
  // lookup fails, stack_low stays 0 and the result is false.
  uintptr_t self = uintptr_t(pthread_self());
  if (state.stack_thread != self) {
    state.stack_thread = self;
    state.stack_low = state.stack_high = state.stack_limit = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
        state.stack_low = uintptr_t(addr);
        state.stack_high = state.stack_low + size;
        state.stack_limit = state.stack_low + kStackReserve;
      }
      pthread_attr_destroy(&attr);
    }
  }
  // With stack_low at 0x7000000000 and a 1 MiB reserve, any sp below 0x7000100000 counts as low.
  return state.stack_low != 0 && sp < state.stack_low + kStackReserve;
}

namespace {

struct FreshStackCall {
  void (*fn)(void*);
  void* arg;
};

void* FreshStackMain(void* p) {
  auto* call = static_cast<FreshStackCall*>(p);
  call->fn(call->arg);
  return nullptr;
}

}  // namespace

bool RunOnFreshStack(ScriptState& state, void (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, kFreshStackSize);
  FreshStackCall call{fn, arg};
  pthread_t thread_id;
  // The new thread looks up its own stack bounds; this thread's come back afterwards.
  ScopedValue<uintptr_t> thread(state.stack_thread), low(state.stack_low), high(state.stack_high),
      limit(state.stack_limit);
  // The call record lives on this frame, which stays valid because the join below waits for the
  // thread to finish. If creation fails, fn never runs.
  int rc = pthread_create(&thread_id, &attr, FreshStackMain, &call);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  // The scoped values restore this thread's stack bounds only after the join returns.
  pthread_join(thread_id, nullptr);
  return true;
}

}  // namespace bk
