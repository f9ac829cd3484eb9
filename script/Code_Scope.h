// Scope guards for the state a nested run changes and must give back: whichever way the
// scope is left (its end, an early return, an error), the saved state is restored.
//   ScopedValue     one variable: saved, optionally replaced, restored;
//   DepthScope      a nesting counter: one more for the scope;
//   ArgumentScope   the argument slots of a script call: the caller's slots in use are
//                   saved and the callee's values put in; at the end the callee's slots are
//                   cleared and the caller's come back.
#pragma once

#include <new>
#include <utility>

#include "script/Script_State.h"

namespace bk {

template <class T>
class ScopedValue {
 public:
  explicit ScopedValue(T& ref) : ref_(ref), saved_(ref) {}
  ScopedValue(T& ref, T value) : ref_(ref), saved_(std::move(ref)) { ref_ = std::move(value); }
  ~ScopedValue() { ref_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& ref_;
  T saved_;
};

class DepthScope {
 public:
  explicit DepthScope(int32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int32_t& depth_;
};

class ArgumentScope {
 public:
  // At most 16 values are used. take_args: the values may be moved from.
  ArgumentScope(ScriptState& state, const RValue* args, int32_t argc, bool take_args)
      : state_(state) {
    if (argc > kArgumentSlots) argc = kArgumentSlots;
    // Only the slots that may differ from the real 0 are saved.
    const int32_t top = state.argument_top;
    for (int32_t i = 0; i < top; ++i) {
      new (&saved_[i]) RValue(std::move(state.arguments[size_t(i)]));
      saved_count_ = i + 1;
    }
    if (take_args) {
      RValue* owned = const_cast<RValue*>(args);
      for (int32_t i = 0; i < argc; ++i) state.arguments[size_t(i)] = std::move(owned[i]);
    } else {
      for (int32_t i = 0; i < argc; ++i) state.arguments[size_t(i)] = args[i];
    }
    state.argument_top = argc;
  }
  ~ArgumentScope() {
    for (int32_t i = 0; i < state_.argument_top; ++i) state_.arguments[size_t(i)].Clear();
    for (int32_t i = 0; i < saved_count_; ++i) {
      state_.arguments[size_t(i)] = std::move(saved_[i]);
      saved_[i].~RValue();
    }
    state_.argument_top = saved_count_;
  }
  ArgumentScope(const ArgumentScope&) = delete;
  ArgumentScope& operator=(const ArgumentScope&) = delete;

 private:
  ScriptState& state_;
  union {
    RValue saved_[kArgumentSlots];
  };  // the first saved_count_ are constructed
  int32_t saved_count_ = 0;
};

}  // namespace bk
