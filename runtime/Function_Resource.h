// The resource functions of the script language: asking for resources' names and properties,
// and changing them while the game runs: sprites, backgrounds, sounds and fonts added from
// files, the screen or surfaces; merged, duplicated, assigned, replaced and deleted; object
// properties and events; time lines; new and changed rooms. Paths have their own family.
//
// Shared rules: a new resource takes a new slot at the end of its table, named "__newsprite"
// (and so on for each kind) followed by its index; a failed add gives the slot back and
// returns -1. A deleted resource leaves an empty slot whose index is never taken again. The
// name of an index without a resource is "<undefined>". Failures are non-fatal errors with
// the function's default result (0, or -1 for the add functions).
//
// Code may still be running from storage that a change replaces (an event's action list
// when the event adds to itself, a deleted object's events, a sprite's masks during a
// collision test). Replaced storage is kept until the step ends, so nothing reads freed
// memory; the running list goes on as it was, the next run sees the change.
#pragma once

#include <memory>
#include <vector>

#include "runtime/Run_Main.h"

namespace bk {

struct RSoundFunctionData;

class CResourceFunctions final : public IRuntimeFamily {
 public:
  explicit CResourceFunctions(CRuntime& runtime) : runtime(runtime) {}
  CRuntime& runtime;
  // The sound system and its tables; null until the game's sound system exists (sounds are
  // then added and replaced without being prepared).
  RSoundFunctionData* sound = nullptr;

  // Keeps value alive until the end of the step.
  template <class T>
  void Retire(T&& value) {
    retired_.push_back(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
  }
  size_t RetiredCount() const { return retired_.size(); }

  void StepEnd(CRuntime&) override { retired_.clear(); }
  void GameEnd(CRuntime&) override { retired_.clear(); }

 private:
  std::vector<std::shared_ptr<void>> retired_;
};

void RegisterResourceFunctions(ScriptState& state, CResourceFunctions& family);

}  // namespace bk
