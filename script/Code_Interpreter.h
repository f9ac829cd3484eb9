// The interpreter's shared inside, for the reference walker (Code_Exec.cpp) and the entry
// points chosen per node shape (Code_Exec_Fast.cpp); nothing outside the interpreter uses it.
#pragma once

#include <memory>

#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Code_Scope.h"
#include "script/Variable_Main.h"

namespace bk {

struct RExecContext {
  CScriptInstance* self;
  CScriptInstance* other;
  std::unique_ptr<CVariableList> locals;  // `local` variables without a slot
  RVariable* slots;                       // the unit's local slots (id 0 = not written yet)
  const CCode* code;
  RValue* result;
};

// The tree walker. Each node carries entry points chosen for its shape after compiling
// (PrepareTree): statements run through RToken::exec and pure expressions have a numeric
// form RToken::num that handles the all-real case without values or errors; whatever the
// fast forms do not cover goes through the general members below.
class Interpreter {
 public:
  Interpreter(ScriptState& state, RExecContext& cx) : st_(state), cx_(cx) {}

  // Every node has its statement form once the tree is prepared.
  int32_t Statement(const RToken& n) { return n.exec(*this, n); }
  // The statements without a form of their own (exit, break, continue, with, switch, var,
  // globalvar, and the errors of misplaced or missing statements).
  int32_t StatementSwitch(const RToken& n);
  bool Eval(const RToken& n, RValue& out);

  bool Error(int32_t position, std::string_view message) {
    ReportError(st_, *cx_.code, position, message);
    return false;
  }
  int32_t ErrorCode(int32_t position, std::string_view message) {
    ReportError(st_, *cx_.code, position, message);
    return kExecError;
  }

  // Owner and combined index of a variable node (kind 7 or 8).
  bool Locate(const RToken& n, int32_t& owner, int32_t& index);
  // Owners whose variables live in plain stores (local, self/other user ids, global, and
  // the implicit owner): Lookup gives the element or null and sets plain; Create gives the
  // element, created when absent. Other owners go through built-ins and TargetGet/Set.
  const RValue* Lookup(int32_t owner, const RToken& n, int32_t index, bool& plain);
  RValue* Create(int32_t owner, const RToken& n, int32_t index);
  RVariable* LocalSlot(const RToken& n, bool create);
  const RValue* ArgumentSlot(int32_t id);
  // A value readable in place (a constant or an existing simple variable in a plain store).
  const RValue* Peek(const RToken& n) {
    if (n.kind == kNodeConstant) return &n.constant;
    if (n.kind == kNodeSimpleVariable) {
      bool plain;
      return Lookup(n.owner, n, 0, plain);
    }
    return nullptr;
  }
  // Reads by owner; false when the variable does not exist (no error reported).
  bool Read(int32_t owner, const RToken& n, int32_t index, RValue& out);
  // The read with the failure rule: uninitialised-as-0, or the "Unknown variable" error.
  bool ReadChecked(int32_t owner, const RToken& n, int32_t index, RValue& out) {
    if (Read(owner, n, index, out)) return true;
    return ReadFailed(n, index, out);
  }
  bool ReadFailed(const RToken& n, int32_t index, RValue& out) {
    if (st_.uninitialized_as_zero) {
      out.Clear();
      return true;
    }
    std::string msg = "Unknown variable " + VariableName(st_, n.value);
    if (index != 0) msg += " or array index out of bounds";
    return Error(n.position, msg);
  }
  bool Write(int32_t owner, const RToken& n, int32_t index, const RValue& value);

  // Evaluates a pure tree as a real without touching values or reporting errors; false
  // when anything is not the plain real case (the caller then evaluates it normally,
  // which is unobservable as a second evaluation because the tree is pure).
  bool Num(const RToken& n, double& out);
  bool NumBuiltin(int32_t id, double& out);
  // The node's numeric form; false for impure nodes and whenever the form does not apply.
  bool NumLeaf(const RToken& n, double& out) {
    if (!n.num) return false;
    const RNum r = n.num(*this, n);
    out = r.value;
    return r.ok;
  }
  bool Call(const RToken& n, RValue& out);
  [[gnu::noinline]] int32_t CallStatement(const RToken& n) {
    RValue v;
    return Call(n, v) ? kExecNormal : kExecError;
  }
  bool Binary(const RToken& n, RValue& out);
  int32_t Assign(const RToken& n);
  int32_t With(const RToken& n);
  int32_t Switch(const RToken& n);
  int32_t Repeat(const RToken& n);
  int32_t RunBody(const RToken& body, CScriptInstance* self, CScriptInstance* other) {
    ScopedValue<CScriptInstance*> s(cx_.self, self), o(cx_.other, other);
    return Statement(body);
  }
  // A condition: comparisons of two reals readable in place are decided without a value.
  bool Condition(const RToken& n, const char* message, bool& truth) {
    if (n.num) {
      const RNum r = n.num(*this, n);
      if (r.ok) {
        truth = IsTrue(r.value);
        return true;
      }
    }
    if (n.kind == kNodeBinary && n.value >= kOpLess && n.value <= kOpGreater) {
      const RValue* a = Peek(n.children[0]);
      const RValue* b = a ? Peek(n.children[1]) : nullptr;
      if (b && a->IsReal() && b->IsReal()) {
        truth = CompareHolds(n.value, a->RawReal() - b->RawReal());
        return true;
      }
    }
    RValue v;
    if (!Eval(n, v)) return false;
    if (!v.IsReal()) return Error(n.position, message);
    truth = IsTrue(v.RawReal());
    return true;
  }

  ScriptState& st_;
  RExecContext& cx_;
};

inline const RValue* Interpreter::Lookup(int32_t owner, const RToken& n, int32_t index,
                                         bool& plain) {
  const int32_t id = n.value;
  plain = true;
  switch (owner) {
    case kOwnerLocal: {
      if (n.slot >= 0) {
        const RVariable& v = cx_.slots[size_t(n.slot)];
        if (v.id == 0) return nullptr;
        return index == 0 ? &v.value : ElementOf(v, index);
      }
      const RVariable* v = LocalSlot(n, false);
      return v ? ElementOf(*v, index) : nullptr;
    }
    case kOwnerImplicit:
      if (IsGlobalVar(st_, id)) return st_.globals.Lookup(id, index, n.hint);
      [[fallthrough]];
    case kOwnerSelf:
      if (id >= kFirstUserVariable) return cx_.self->variables.Lookup(id, index, n.hint);
      if (const RValue* a = ArgumentSlot(id)) return a;
      break;
    case kOwnerOther:
      if (id >= kFirstUserVariable) return cx_.other->variables.Lookup(id, index, n.hint);
      if (const RValue* a = ArgumentSlot(id)) return a;
      break;
    case kOwnerGlobal:
      return st_.globals.Lookup(id, index, n.hint);
    default:
      break;
  }
  plain = false;
  return nullptr;
}

// `argumentN` (whatever the instance and index): the slot itself. The slot counts as used, so
// a change made in place is saved and restored around script calls.
inline const RValue* Interpreter::ArgumentSlot(int32_t id) {
  if (uint32_t(id) >= st_.builtin_argument_slot.size()) return nullptr;
  int32_t slot = st_.builtin_argument_slot[size_t(id)];
  if (slot < 0) return nullptr;
  if (slot >= st_.argument_top) st_.argument_top = slot + 1;
  return &st_.arguments[size_t(slot)];
}

}  // namespace bk
