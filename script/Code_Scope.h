// Scope guards for the state a nested run changes and must give back: whichever way the
// scope is left (its end, an early return, an error), the saved state is restored.
//   ScopedValue     one variable: saved, optionally replaced, restored;
//   DepthScope      a nesting counter: one more for the scope;
//   ArgumentScope   the argument frame of a script call: the callee's values in a fresh
//                   frame that becomes the running one; at the end its slots are cleared
//                   and the caller's frame runs again.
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
  // A fresh frame holding the first argc (at most 16) values. take_args: the values may
  // be moved from.
  ArgumentScope(ScriptState& state, const RValue* args, int32_t argc, bool take_args)
      : ArgumentScope(state, state.argument_stack.Push(), 0) {
    if (argc > kArgumentSlots) argc = kArgumentSlots;
    if (take_args) {
      RValue* owned = const_cast<RValue*>(args);
      for (int32_t i = 0; i < argc; ++i) frame_[i] = std::move(owned[i]);
    } else {
      for (int32_t i = 0; i < argc; ++i) frame_[i] = args[i];
    }
    state.argument_top = argc;
  }
  // A frame taken from the argument stack whose first argc slots the caller has filled.
  ArgumentScope(ScriptState& state, RValue* frame, int32_t argc)
      : state_(state), frame_(frame), saved_(state.arguments), saved_top_(state.argument_top) {
    state.arguments = frame;
    state.argument_top = argc;
  }
  ~ArgumentScope() {
    state_.argument_stack.Pop(frame_, state_.argument_top);
    state_.arguments = saved_;
    state_.argument_top = saved_top_;
  }
  ArgumentScope(const ArgumentScope&) = delete;
  ArgumentScope& operator=(const ArgumentScope&) = delete;

 private:
  ScriptState& state_;
  RValue* frame_;
  RValue* saved_;
  int32_t saved_top_;
};

}  // namespace bk
