// Action lists: preparing each action once after loading, the block interpreter, applies-to,
// relative, calling the action's function or running its code, and the library
// initialisation code.
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Scope.h"

namespace bk {

namespace {
// Block structure of an action list. Questions are normal actions with is_question set.
enum : int32_t {
  kKindNormal = 0,
  kKindBegin = 1,
  kKindEnd = 2,
  kKindElse = 3,
  kKindExit = 4,
  kKindRepeat = 5
};
// Argument kinds of a library action; after preparation -1 constant, 0 compiled.
enum : int32_t { kArgString = 1, kArgStringOrExpression = 2, kArgStringAlt = 15 };
// After PrepareAction, each argument kind is one of these two.
enum : int32_t { kArgConstant = -1, kArgCompiled = 0 };
}  // namespace

// Returns -1 when the script has no function of that name.
int32_t CRuntime::ResolveActionFunction(const std::string& name) {
  int32_t index = -1;
  return FindFunction(script, name, index) ? index : -1;
}

// Set-variable actions become code text: for the arguments "score" and "10", a relative action
// gives "score += 10". Code is compiled once here, and a failed compile returns false. An unknown
// function name only shows a message, leaving function at -1.
bool CRuntime::PrepareAction(CAction& a) {
  if (a.kind == kActionSetVariable) {
    a.code = a.arguments[0] + (a.relative ? " += " : " = ") + a.arguments[1];
    a.kind = kKindNormal;
    a.argument_count = 0;
    a.execution_type = kExecuteCode;
  } else if (a.kind == kActionCode) {
    a.code = a.arguments[0];
    a.kind = kKindNormal;
    a.argument_count = 0;
    a.execution_type = kExecuteCode;
  }
  if (a.execution_type == kExecuteCode) {
    auto code = std::make_shared<CCode>(a.code, false);
    if (!CompileOrReport(*code, "COMPILATION ERROR in code action")) return false;
    a.compiled_code = std::move(code);
  } else if (a.execution_type == kExecuteFunction) {
    a.function = ResolveActionFunction(a.function_name);
    if (a.function < 0) ShowMessage("Failed to locate action function " + a.function_name);
  }
  // Argument counts above the slot count are cut to kActionArgumentSlots.
  const int32_t count = std::min<int32_t>(a.argument_count, kActionArgumentSlots);
  for (int32_t i = 0; i < count; ++i) {
    int32_t& kind = a.argument_kinds[size_t(i)];
    const std::string& text = a.arguments[size_t(i)];
    // For the string-or-expression kind, text starting with a quote is compiled: `hello` stays the
    // string "hello", while `"hello"` is compiled. Empty text is also taken as a string.
    bool as_string = kind == kArgString || kind == kArgStringAlt;
    if (kind == kArgStringOrExpression)
      as_string = text.empty() || (text[0] != '\'' && text[0] != '"');
    if (as_string) {
      // The text itself is the constant; it stays in the argument text.
      a.compiled_arguments[size_t(i)].reset();
      kind = kArgConstant;
      continue;
    }
    // Compiled as an expression. A constant result keeps its code, and ArgumentValue then reads
    // Value() without running it.
    auto code = std::make_shared<CCode>(text, true);
    if (!CompileOrReport(*code, "COMPILATION ERROR in argument " + std::to_string(i))) return false;
    kind = code->Kind() == CCode::kConstant ? kArgConstant : kArgCompiled;
    a.compiled_arguments[size_t(i)] = std::move(code);
  }
  return true;
}

namespace {
// The value of a prepared argument: a constant string, a constant value or an evaluation.
void ArgumentValue(ScriptState& state, CInstance* self, CInstance* other, const CAction& a,
                   int32_t i, RValue& out) {
  // A null code means the argument is a string constant taken from its text.
  const CCode* code = a.compiled_arguments[size_t(i)].get();
  if (!code) {
    out.SetString(a.arguments[size_t(i)]);
  } else if (code->Kind() == CCode::kConstant) {
    out = code->Value();
  } else {
    out.Clear();
    RunReporting(state, self, other, *code, out);
  }
}

// The first argument slots, which a code action fills with its arguments for its run; the
// caller's values come back whichever way the run ends. The other slots stay as they are.
class ActionArgumentScope {
 public:
  // The saved values come back in the destructor, so the caller's slots are restored however the
  // run ends. count must not exceed kActionArgumentSlots, the size of saved_.
  ActionArgumentScope(ScriptState& state, int32_t count) : state_(state), count_(count) {
    for (int32_t i = 0; i < count_; ++i) ArgumentGet(state_, i, saved_[size_t(i)]);
  }
  ~ActionArgumentScope() {
    for (int32_t i = 0; i < count_; ++i) ArgumentSet(state_, i, saved_[size_t(i)]);
  }
  ActionArgumentScope(const ActionArgumentScope&) = delete;
  ActionArgumentScope& operator=(const ActionArgumentScope&) = delete;

 private:
  ScriptState& state_;
  const int32_t count_;
  std::array<RValue, kActionArgumentSlots> saved_;
};
}  // namespace

// Function actions set event.argument_relative and call with freshly evaluated arguments. Code
// actions set it only for the run through ScopedValue, and put their arguments in the first
// argument slots. Both paths return true.
bool CRuntime::CallActionFunction(CInstance* self, CInstance* other, const CAction& a,
                                  RValue& result) {
  result.Clear();
  if (a.execution_type == kExecuteNothing) return true;
  const bool relative = a.use_relative && a.relative;
  if (a.execution_type == kExecuteFunction) {
    event.argument_relative = relative;
    std::array<RValue, kArgumentSlots> args;
    const int32_t argc = std::min<int32_t>(a.argument_count, kActionArgumentSlots);
    for (int32_t i = 0; i < argc; ++i) ArgumentValue(script, self, other, a, i, args[size_t(i)]);
    CallFunction(script, a.function, self, other, args.data(), argc, result);
    return true;
  }
  if (!a.compiled_code) return true;
  const int32_t argc = std::min<int32_t>(a.argument_count, kActionArgumentSlots);
  ScopedValue<bool> relative_scope(event.argument_relative, relative);
  if (argc == 0) {  // most code actions: no argument slots to save and restore
    RunReporting(script, self, other, *a.compiled_code, result);
    return true;
  }
  ActionArgumentScope arguments(script, argc);
  for (int32_t i = 0; i < argc; ++i) {
    RValue v;
    ArgumentValue(script, self, other, a, i, v);
    ArgumentSet(script, i, v);
  }
  RunReporting(script, self, other, *a.compiled_code, result);
  return true;
}

void CRuntime::RunAction(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  CallActionFunction(self, other, action, result);
}

bool CRuntime::RunQuestion(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  CallActionFunction(self, other, action, result);
  // A result below 0.5 counts as false, so 0.4 is false. not_flag inverts the result.
  const bool truth = result.Real() >= 0.5;
  return action.not_flag ? !truth : truth;
}

// For other, the roles of self and other swap. For an object, each live instance of it and its
// descendants runs the action as self. A question returns false at the first false result, so it
// is true only if all results are true. A null self, a negative target or no room runs nothing and
// yields true.
bool CRuntime::ApplyAction(CInstance* self, CInstance* other, const CAction& a, bool question) {
  auto exec = [&](CInstance* s, CInstance* o) {
    if (!s) return true;
    if (question) return RunQuestion(s, o, a);
    RunAction(s, o, a);
    return true;
  };
  if (!a.use_applies_to || a.applies_to == kOwnerSelf) return exec(self, other);
  if (a.applies_to == kOwnerOther) return exec(other, self);
  if (!rooms_.current || a.applies_to < 0) return true;
  // A copy: the action may create instances, which appends to the lists.
  const std::vector<CInstance*> targets = rooms_.current->DescendantInstances(a.applies_to);
  for (CInstance* inst : targets) {
    if (!inst->IsLive()) continue;
    if (!exec(inst, other) && question) return false;
    if (Pending()) break;
  }
  return true;
}

// Returns the index after the construct at i. For the list [question, begin, a, end, b],
// SkipConstruct(0) becomes SkipConstruct(1), which returns 4. A begin with no matching end stops.
int32_t CRuntime::SkipConstruct(const std::vector<CAction>& list, int32_t i) const {
  const int32_t n = int32_t(list.size());
  if (i >= n) return kActionStop;
  const CAction& a = list[size_t(i)];
  if (a.kind == kKindBegin) {
    int32_t depth = 0;
    for (int32_t j = i; j < n; ++j) {
      if (list[size_t(j)].kind == kKindBegin)
        ++depth;
      else if (list[size_t(j)].kind == kKindEnd && --depth == 0)
        return j + 1;
    }
    return kActionStop;
  }
  if (a.kind == kKindRepeat || (a.kind == kKindNormal && a.is_question))
    return SkipConstruct(list, i + 1);
  return i + 1;
}

// Runs one construct starting at i and returns where the next one starts, or kActionStop. Anything
// pending also stops the run.
int32_t CRuntime::RunActionList(CInstance* self, CInstance* other, const std::vector<CAction>& list,
                                int32_t i) {
  const int32_t n = int32_t(list.size());
  if (i < 0 || i >= n || Pending()) return kActionStop;
  event.action = i;
  const CAction& a = list[size_t(i)];
  switch (a.kind) {
    case kKindBegin: {
      int32_t j = i + 1;
      while (true) {
        if (j >= n) return kActionStop;
        if (list[size_t(j)].kind == kKindEnd) return j + 1;
        j = RunActionList(self, other, list, j);
        if (j == kActionStop || Pending()) return kActionStop;
      }
    }
    case kKindRepeat: {
      RValue v;
      if (a.argument_count > 0) ArgumentValue(script, self, other, a, 0, v);
      const int64_t count = RoundReal(v.Real());
      if (count < 1) return SkipConstruct(list, i + 1);
      int32_t next = SkipConstruct(list, i + 1);
      for (int64_t k = 0; k < count; ++k) {
        next = RunActionList(self, other, list, i + 1);
        if (next == kActionStop || Pending()) return kActionStop;
      }
      return next;
    }
    case kKindExit:
      return kActionStop;
    default:
      break;
  }
  // Code actions run on self skip ApplyAction and CallActionFunction but still scope the relative
  // flag.
  const bool question = a.kind == kKindNormal && a.is_question;
  if (!question && a.execution_type == kExecuteCode && a.argument_count == 0 && a.compiled_code &&
      self && (!a.use_applies_to || a.applies_to == kOwnerSelf)) {
    // The usual code action, run on self: what ApplyAction and CallActionFunction would do.
    ScopedValue<bool> relative_scope(event.argument_relative, a.use_relative && a.relative);
    RValue result;
    RunReporting(script, self, other, *a.compiled_code, result);
    return Pending() ? kActionStop : i + 1;
  }
  // A true question runs the following construct and skips any else branch. A false one skips the
  // construct and runs the else branch instead.
  if (question) {
    const bool truth = ApplyAction(self, other, a, true);
    if (Pending()) return kActionStop;
    int32_t after;
    if (truth) {
      after = RunActionList(self, other, list, i + 1);
      if (after == kActionStop) return kActionStop;
    } else {
      after = SkipConstruct(list, i + 1);
    }
    if (after < n && list[size_t(after)].kind == kKindElse) {
      if (truth) {
        after = SkipConstruct(list, after + 1);
      } else {
        after = RunActionList(self, other, list, after + 1);
        if (after == kActionStop) return kActionStop;
      }
    }
    return Pending() ? kActionStop : after;
  }
  ApplyAction(self, other, a, false);
  return Pending() ? kActionStop : i + 1;
}

// Each call runs one construct and returns the index where the next one begins.
void CRuntime::RunActions(CInstance* self, CInstance* other, const std::vector<CAction>& list) {
  const int32_t n = int32_t(list.size());
  for (int32_t i = 0; i < n;) i = RunActionList(self, other, list, i);
}

// Each non-empty text is compiled and run with a temporary instance as both self and other. The
// first compile failure returns false.
bool CRuntime::RunLibraryInitCode() {
  for (const std::string& text : res.library_init_code) {
    if (text.empty()) continue;
    CCode code(text, false);
    if (!CompileOrReport(code, "COMPILATION ERROR in library initialization code")) return false;
    CInstance temp(&res, 0, 0, 0, 0);
    RValue result;
    RunReporting(script, &temp, &temp, code, result);
  }
  return true;
}

// Stops at the first action that fails to prepare.
bool CRuntime::PrepareEvent(CEvent& event) {
  for (CAction& a : event.actions)
    if (!PrepareAction(a)) return false;
  return true;
}

}  // namespace bk
