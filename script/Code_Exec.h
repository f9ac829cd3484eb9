// The interpreter: runs a compiled CCode for a self and an other instance.
// The tree is walked directly. After compiling, every node gets entry points chosen for its
// shape (statement forms, and for pure expressions a numeric form that covers the all-real
// case); `var` locals live in slots numbered at compile time, and lookups in variable stores
// remember the store position per node. Whatever a fast form does not cover (strings,
// missing variables, errors) falls back to the general evaluation, so results, error texts
// and positions, evaluation order and store order are those of the general path.
#pragma once

#include "script/Code_Main.h"

namespace bk {

// Statement results.
enum : int32_t {
  kExecNormal = 0,
  kExecError = -1,
  kExecExit = -2,
  kExecBreak = -3,
  kExecContinue = -4
};

// Bound on nested runs of all kinds (script calls are bounded lower, in Code_Function.h).
constexpr int32_t kMaxRunDepth = 50000;

// Chooses each node's entry points (RToken::num and RToken::exec) for its shape; called once
// when a unit has compiled.
void PrepareTree(const ScriptState& state, RToken& root);

// Clears the error flag and runs the unit. A program's `return` writes result; without
// `return` the result stays as the caller prepared it. False after a reported error.
bool Run(ScriptState& state, CScriptInstance* self, CScriptInstance* other, const CCode& code,
         RValue& result);
// Run; a failure is shown at once as a non-fatal action error and the flag is cleared.
bool RunReporting(ScriptState& state, CScriptInstance* self, CScriptInstance* other,
                  const CCode& code, RValue& result);
// A script call whose argument frame is already the running one (ArgumentScope).
bool CallScriptRun(ScriptState& state, int32_t script, const CCode& code, CScriptInstance* self,
                   CScriptInstance* other, RValue& result);
// CallScript (Code_Function.h) for a script whose code is already at hand.
// take_args: the argument values may be moved from.
bool CallScriptCode(ScriptState& state, int32_t script, const CCode& code, CScriptInstance* self,
                    CScriptInstance* other, const RValue* args, int32_t argc, RValue& result,
                    bool take_args);
// Run; a failure makes the result the string "ERROR".
bool Evaluate(ScriptState& state, CScriptInstance* self, CScriptInstance* other, const CCode& code,
              RValue& result);

}  // namespace bk
