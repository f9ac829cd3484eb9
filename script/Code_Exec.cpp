#include "script/Code_Exec.h"

#include <memory>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Code_Scope.h"
#include "script/Variable_Main.h"

namespace bk {

struct RExecContext {
  CScriptInstance* self;
  CScriptInstance* other;
  std::unique_ptr<CVariableList> locals;   // `local` variables without a slot
  RVariable* slots;                        // the unit's local slots (id 0 = not written yet)
  const CCode* code;
  RValue* result;
};

// Up to 16 argument values; only the first n are constructed.
struct ArgBuffer {
  union { RValue v[kArgumentSlots]; };
  int32_t n = 0;
  ArgBuffer() {}
  ~ArgBuffer() { for (int32_t i = 0; i < n; ++i) v[i].~RValue(); }
};

// The tree walker. Each node carries entry points chosen for its shape after compiling
// (PrepareTree): statements run through RToken::exec and pure expressions have a numeric
// form RToken::num that handles the all-real case without values or errors; whatever the
// fast forms do not cover goes through the general members below.
class Interpreter {
 public:
  Interpreter(ScriptState& state, RExecContext& cx) : st_(state), cx_(cx) {}

  int32_t Statement(const RToken& n) { return n.exec ? n.exec(*this, n) : StatementSwitch(n); }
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
    if (st_.uninitialized_as_zero) { out.Clear(); return true; }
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
  int32_t Loop(const RToken& n);
  int32_t RunBody(const RToken& body, CScriptInstance* self, CScriptInstance* other) {
    ScopedValue<CScriptInstance*> s(cx_.self, self), o(cx_.other, other);
    return Statement(body);
  }
  // A condition: comparisons of two reals readable in place are decided without a value.
  bool Condition(const RToken& n, const char* message, bool& truth) {
    if (n.num) {
      const RNum r = n.num(*this, n);
      if (r.ok) { truth = IsTrue(r.value); return true; }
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

RVariable* Interpreter::LocalSlot(const RToken& n, bool create) {
  int32_t slot = n.slot >= 0 ? n.slot : cx_.code->LocalSlot(n.value);
  if (slot >= 0) {
    RVariable& v = cx_.slots[size_t(slot)];
    if (v.id == 0) {
      if (!create) return nullptr;
      v.id = n.value;
    }
    return &v;
  }
  if (!cx_.locals) {
    if (!create) return nullptr;
    cx_.locals = std::make_unique<CVariableList>();
  }
  if (!create) {
    int32_t i = cx_.locals->FindHint(n.value, n.hint);
    return i < 0 ? nullptr : const_cast<RVariable*>(&cx_.locals->At(i));
  }
  return &cx_.locals->Ensure(n.value, n.hint);
}

inline const RValue* Interpreter::Lookup(int32_t owner, const RToken& n, int32_t index, bool& plain) {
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

RValue* Interpreter::Create(int32_t owner, const RToken& n, int32_t index) {
  const int32_t id = n.value;
  switch (owner) {
    case kOwnerLocal:
      return CreateElement(*LocalSlot(n, true), index);
    case kOwnerImplicit:
      if (IsGlobalVar(st_, id)) return st_.globals.Slot(id, index, n.hint);
      [[fallthrough]];
    case kOwnerSelf:
      if (id >= kFirstUserVariable) return cx_.self->variables.Slot(id, index, n.hint);
      return nullptr;
    case kOwnerOther:
      if (id >= kFirstUserVariable) return cx_.other->variables.Slot(id, index, n.hint);
      return nullptr;
    case kOwnerGlobal:
      return st_.globals.Slot(id, index, n.hint);
    default:
      return nullptr;
  }
}

bool Interpreter::Read(int32_t owner, const RToken& n, int32_t index, RValue& out) {
  bool plain;
  if (const RValue* p = Lookup(owner, n, index, plain)) {
    out = *p;
    return true;
  }
  if (plain) return false;
  const int32_t id = n.value;
  switch (owner) {
    case kOwnerImplicit:
    case kOwnerSelf: GetBuiltin(st_, id, cx_.self, index, out); return true;
    case kOwnerOther: GetBuiltin(st_, id, cx_.other, index, out); return true;
    default:
      if (owner == kOwnerAll || owner >= 0) return TargetGet(st_, owner, id, index, out);
      return false;
  }
}

bool Interpreter::Write(int32_t owner, const RToken& n, int32_t index, const RValue& value) {
  if (RValue* p = Create(owner, n, index)) {
    *p = value;
    return true;
  }
  const int32_t id = n.value;
  switch (owner) {
    case kOwnerImplicit:
    case kOwnerSelf: return SetBuiltin(st_, id, cx_.self, index, value);
    case kOwnerOther: return SetBuiltin(st_, id, cx_.other, index, value);
    default:
      if (owner == kOwnerAll || owner >= 0) return TargetSet(st_, owner, id, index, value);
      return false;
  }
}

bool Interpreter::Locate(const RToken& n, int32_t& owner, int32_t& index) {
  if (n.kind == kNodeSimpleVariable) {
    owner = n.owner;
    index = 0;
    return true;
  }
  RValue v;
  double d;
  const RToken& o = n.children[0];
  if (o.pure && NumLeaf(o, d)) {
    owner = RoundInt32(d);
  } else {
    if (!Eval(o, v)) return false;
    if (!v.IsReal()) return Error(o.position, "Wrong type of variable index");
    owner = RoundInt32(v.RawReal());
  }
  index = 0;
  const int32_t count = n.Count();
  for (int32_t k = 1; k < count; ++k) {
    const RToken& c = n.children[size_t(k)];
    if (!(c.pure && NumLeaf(c, d))) {
      if (!Eval(c, v)) return false;
      if (!v.IsReal()) return Error(c.position, "Wrong type of array index");
      d = v.RawReal();
    }
    int64_t i = RoundReal(d);
    if (i < 0) return Error(c.position, "Negative array index");
    if (i >= kArrayDimension) return Error(c.position, "Array index >= 32000");
    index = k == 1 ? int32_t(i) : index * kArrayDimension + int32_t(i);
  }
  return true;
}

bool Interpreter::Eval(const RToken& n, RValue& out) {
  switch (n.kind) {
    case kNodeConstant:
      out = n.constant;
      return true;
    case kNodeSimpleVariable: {
      bool plain;
      if (const RValue* p = Lookup(n.owner, n, 0, plain)) {
        out = *p;
        return true;
      }
      if (plain) return ReadFailed(n, 0, out);
      return ReadChecked(n.owner, n, 0, out);
    }
    case kNodeBinary:
      if (n.num) {
        const RNum r = n.num(*this, n);
        if (r.ok) { out.SetReal(r.value); return true; }
      }
      return Binary(n, out);
    case kNodeVariable: {
      if (n.num) {
        const RNum r = n.num(*this, n);
        if (r.ok) { out.SetReal(r.value); return true; }
      }
      int32_t owner, index;
      if (!Locate(n, owner, index)) return false;
      return ReadChecked(owner, n, index, out);
    }
    case kNodeCall:
      return Call(n, out);
    case kNodeUnary: {
      if (!Eval(n.children[0], out)) return false;
      if (const char* msg = UnaryOperate(n.value, out)) return Error(n.children[0].position, msg);
      return true;
    }
    default:
      return Error(n.position, "(Sub-)expression expected.");
  }
}

[[gnu::noinline]] bool Interpreter::NumBuiltin(int32_t id, double& out) {
  RValue v;
  GetBuiltin(st_, id, cx_.self, 0, v);
  if (!v.IsReal()) return false;
  out = v.RawReal();
  return true;
}

bool Interpreter::Num(const RToken& n, double& out) {
  switch (n.kind) {
    case kNodeConstant:
      if (!n.constant.IsReal()) return false;
      out = n.constant.RawReal();
      return true;
    case kNodeSimpleVariable: {
      bool plain;
      const RValue* p = Lookup(n.owner, n, 0, plain);
      if (!p) {
        if (plain) return false;
        const int32_t owner = n.owner;
        if ((owner == kOwnerImplicit || owner == kOwnerSelf) && n.value < kFirstUserVariable)
          return NumBuiltin(n.value, out);
        return false;
      }
      if (!p->IsReal()) return false;
      out = p->RawReal();
      return true;
    }
    case kNodeVariable: {
      double o;
      if (!NumLeaf(n.children[0], o)) return false;
      int32_t index = 0;
      for (int32_t k = 1; k < n.Count(); ++k) {
        double d;
        if (!NumLeaf(n.children[size_t(k)], d)) return false;
        int64_t i = RoundReal(d);
        if (i < 0 || i >= kArrayDimension) return false;
        index = k == 1 ? int32_t(i) : index * kArrayDimension + int32_t(i);
      }
      bool plain;
      const RValue* p = Lookup(RoundInt32(o), n, index, plain);
      if (!p || !p->IsReal()) return false;
      out = p->RawReal();
      return true;
    }
    case kNodeUnary: {
      double v;
      if (!NumLeaf(n.children[0], v)) return false;
      return RealUnaryOperate(n.value, v, out);
    }
    case kNodeBinary: {
      double a, b;
      if (!NumLeaf(n.children[0], a) || !NumLeaf(n.children[1], b)) return false;
      return RealOperate(n.value, a, b, out);
    }
    default:
      return false;
  }
}

bool Interpreter::Binary(const RToken& n, RValue& out) {
  const RToken& ln = n.children[0];
  const RToken& rn = n.children[1];
  // Operands readable in place are used without a copy; the left one is evaluated first.
  const RValue* l = Peek(ln);
  if (!l) {
    if (!Eval(ln, out)) return false;
  }
  RValue tmp;
  const RValue* r = Peek(rn);
  if (!r) {
    if (l) {  // the right side may change the left variable: take the left value now
      out = *l;
      l = nullptr;
    }
    if (!Eval(rn, tmp)) return false;
    r = &tmp;
  }
  if (l) {
    if (l->IsReal() && r->IsReal()) {
      out.SetReal(l->RawReal());
    } else {
      out = *l;
    }
  }
  if (out.IsReal() && r->IsReal()) {
    double d;
    if (RealOperate(n.value, out.RawReal(), r->RawReal(), d)) {
      out.SetReal(d);
      return true;
    }
  }
  if (const char* msg = BinaryOperate(n.value, out, *r)) return Error(rn.position, msg);
  return true;
}

// CallFunction, inlined into the interpreter's call node.
[[gnu::always_inline]] static inline bool CallIndex(ScriptState& state, int32_t index,
                                                    CScriptInstance* self, CScriptInstance* other,
                                                    const RValue* args, int32_t argc,
                                                    RValue& result, bool take_args) {
  result.Clear();
  if (IsBuiltinIndex(index)) {
    if (index >= int32_t(state.functions.size())) return false;
    const RBuiltinFunction& f = state.functions[size_t(index)];
    if (!f.handler) return false;
    f.handler(RFunctionCall{state, self, other, argc, args, f.data}, result);
    return true;
  }
  if (index >= kFirstExtensionFunction)
    return state.Host().CallExtensionFunction(index - kFirstExtensionFunction, self, other, argc,
                                              args, result);
  if (index < kFirstScriptFunction) return false;
  const int32_t script = index - kFirstScriptFunction;
  const CCode* code = state.Host().ScriptCode(script);
  if (!code) return false;
  return CallScriptCode(state, script, *code, self, other, args, argc, result, take_args);
}

bool Interpreter::Call(const RToken& n, RValue& out) {
  ArgBuffer args;
  const int32_t argc = n.Count();
  for (int32_t i = 0; i < argc; ++i) {
    const RToken& a = n.children[size_t(i)];
    if (a.num) {
      const RNum r = a.num(*this, a);
      if (r.ok) {
        new (&args.v[i]) RValue(r.value);
        args.n = i + 1;
        continue;
      }
    }
    new (&args.v[i]) RValue();
    args.n = i + 1;
    if (!Eval(a, args.v[i])) return false;
  }
  const int32_t index = n.value;
  if (IsBuiltinIndex(index)) {
    // Built-in handlers may read all 16 slots: the unused ones are the real 0.
    for (int32_t i = argc; i < kArgumentSlots; ++i) new (&args.v[i]) RValue();
    args.n = kArgumentSlots;
  } else if (index < kFirstExtensionFunction && st_.call_depth >= kMaxScriptCallDepth) {
    out.Clear();
    return Error(n.position, "Script calls are nested too deeply (more than 20000 levels).");
  }
  if (CallIndex(st_, index, cx_.self, cx_.other, args.v, argc, out, true)) return true;
  if (IsBuiltinIndex(index)) return Error(n.position, "Unknown function or script.");
  return false;
}

// The real cases of `=`, `+=`, `-=` and `*=` on an existing real (or, for `=`, any)
// variable with a pure right side; false leaves everything to the general path.
static inline bool RealAssign(int32_t op, RValue& slot, double d, bool exists) {
  if (op == kTokAssign) { slot.SetReal(d); return true; }
  if (!exists || !slot.IsReal()) return false;
  double out;
  switch (op) {
    case kTokAddAssign: RealOperate<kOpAdd>(slot.RawReal(), d, out); break;
    case kTokSubAssign: RealOperate<kOpSub>(slot.RawReal(), d, out); break;
    case kTokMulAssign: RealOperate<kOpMul>(slot.RawReal(), d, out); break;
    default: return false;
  }
  slot.SetReal(out);
  return true;
}

int32_t Interpreter::Assign(const RToken& n) {
  const RToken& target = n.children[0];
  if (target.kind == kNodeSimpleVariable && n.children[1].pure) {
    double d;
    if (target.slot >= 0) {
      RVariable& v = cx_.slots[size_t(target.slot)];
      if ((v.id != 0 || n.value == kTokAssign) && NumLeaf(n.children[1], d) &&
          RealAssign(n.value, v.value, d, v.id != 0)) {
        v.id = target.value;
        return kExecNormal;
      }
    } else if ((target.owner == kOwnerImplicit || target.owner == kOwnerSelf) &&
               target.value >= kFirstUserVariable && !IsGlobalVar(st_, target.value)) {
      CVariableList& store = cx_.self->variables;
      int32_t i = store.FindHint(target.value, target.hint);
      if (i >= 0 && NumLeaf(n.children[1], d) &&
          RealAssign(n.value, const_cast<RValue&>(store.At(i).value), d, true))
        return kExecNormal;
    }
  }
  int32_t owner, index;
  if (!Locate(target, owner, index)) return kExecError;
  if (n.children[1].pure) {
    double d;
    if (NumLeaf(n.children[1], d)) {
      if (n.value == kTokAssign) {
        if (RValue* p = Create(owner, target, index)) {
          p->SetReal(d);
          return kExecNormal;
        }
      } else {
        bool plain;
        if (const RValue* p = Lookup(owner, target, index, plain))
          if (RealAssign(n.value, *const_cast<RValue*>(p), d, true)) return kExecNormal;
      }
    }
  }
  RValue value_store;
  const RToken& rhs = n.children[1];
  const RValue* peeked = Peek(rhs);
  if (!peeked) {
    double d;
    if (rhs.pure && NumLeaf(rhs, d)) value_store.SetReal(d);
    else if (!Eval(rhs, value_store)) return kExecError;
    peeked = &value_store;
  }
  // A value read in place from a store must be copied before any write could move it.
  auto stable = [&]() -> const RValue& {
    if (peeked != &value_store && peeked != &n.children[1].constant) {
      value_store = *peeked;
      peeked = &value_store;
    }
    return *peeked;
  };
  if (n.value == kTokAssign) {
    const RValue& value = stable();
    if (!Write(owner, target, index, value)) return ErrorCode(target.position, "Cannot assign to the variable");
    return kExecNormal;
  }
  const int32_t op = AssignmentOperator(n.value);
  // Fast path: the variable exists in a plain store; operate on it in place (an operator
  // error leaves it untouched).
  bool plain;
  if (const RValue* p = Lookup(owner, target, index, plain)) {
    const RValue& value = *peeked;
    RValue* slot = const_cast<RValue*>(p);
    double d;
    if (slot->IsReal() && value.IsReal() && RealOperate(op, slot->RawReal(), value.RawReal(), d)) {
      slot->SetReal(d);
      return kExecNormal;
    }
    if (const char* msg = BinaryOperate(op, *slot, value)) return ErrorCode(n.position, msg);
    return kExecNormal;
  }
  const RValue& value = stable();
  RValue current;
  if (!ReadChecked(owner, target, index, current)) return kExecError;
  if (const char* msg = BinaryOperate(op, current, value)) return ErrorCode(n.position, msg);
  if (!Write(owner, target, index, current)) return ErrorCode(target.position, "Cannot assign to the variable");
  return kExecNormal;
}

int32_t Interpreter::With(const RToken& n) {
  RValue v;
  const RToken& t = n.children[0];
  if (!Eval(t, v)) return kExecError;
  if (!v.IsReal()) return ErrorCode(t.position, "Object id expected");
  const int32_t target = RoundInt32(v.RawReal());
  const RToken& body = n.children[1];
  CScriptInstance* self = cx_.self;
  CScriptInstance* other = cx_.other;
  auto single = [&](CScriptInstance* s, CScriptInstance* o) {
    int32_t r = RunBody(body, s, o);
    return r == kExecContinue ? kExecNormal : r;
  };
  switch (target) {
    case kOwnerSelf:
    case kOwnerImplicit: return single(self, self);
    case kOwnerOther: return single(other, self);
    case kOwnerNoone: return kExecNormal;
    case kOwnerGlobal: return ErrorCode(t.position, "Cannot use global in with statement.");
    case kOwnerLocal: return ErrorCode(t.position, "Cannot use local in with statement.");
    default: break;
  }
  if (target >= kFirstInstanceId) {
    CScriptInstance* inst = st_.Host().FindInstance(target);
    if (!inst || !inst->IsLive()) return kExecNormal;
    return single(inst, self);
  }
  if (target != kOwnerAll && target < 0) return kExecNormal;
  int32_t result = kExecNormal;
  auto visit = [&](CScriptInstance* inst) {
    if (!inst->IsLive()) return true;
    int32_t r = RunBody(body, inst, self);
    if (r == kExecNormal || r == kExecContinue) return true;
    result = r == kExecBreak ? kExecNormal : r;
    return false;
  };
  st_.Host().ForEachTarget(target, visit);
  return result;
}

int32_t Interpreter::Switch(const RToken& n) {
  RValue v;
  if (!Eval(n.children[0], v)) return kExecError;
  const int32_t count = n.Count();
  int32_t start = -1;
  RValue label;
  for (int32_t i = 1; i < count && start < 0; ++i) {
    const RToken& s = n.children[size_t(i)];
    if (s.kind == kTokDefault) {
      start = i;
    } else if (s.kind == kTokCase) {
      if (!Eval(s.children[0], label)) return kExecError;
      if (label.ExactlyEquals(v)) start = i;
    }
  }
  if (start < 0) return kExecNormal;
  for (int32_t i = start + 1; i < count; ++i) {
    const RToken& s = n.children[size_t(i)];
    if (s.kind == kTokCase || s.kind == kTokDefault) continue;
    int32_t r = Statement(s);
    if (r == kExecBreak) return kExecNormal;
    if (r != kExecNormal) return r;
  }
  return kExecNormal;
}

int32_t Interpreter::Loop(const RToken& n) {
  bool truth = false;
  switch (n.kind) {
    case kTokWhile:
      for (;;) {
        if (!Condition(n.children[0], "Boolean expression expected", truth)) return kExecError;
        if (!truth) return kExecNormal;
        int32_t r = Statement(n.children[1]);
        if (r == kExecBreak) return kExecNormal;
        if (r != kExecNormal && r != kExecContinue) return r;
      }
    case kTokDo:
      for (;;) {
        int32_t r = Statement(n.children[0]);
        if (r == kExecBreak) return kExecNormal;
        if (r == kExecError || r == kExecExit) return r;
        if (!Condition(n.children[1], "Boolean expression expected", truth)) return kExecError;
        if (truth) return kExecNormal;
      }
    case kTokFor: {
      int32_t r = Statement(n.children[0]);
      if (r != kExecNormal) return r;
      for (;;) {
        if (!Condition(n.children[1], "Expression expected", truth)) return kExecError;
        if (!truth) return kExecNormal;
        r = Statement(n.children[3]);
        if (r == kExecBreak) return kExecNormal;
        if (r == kExecError || r == kExecExit) return r;
        r = Statement(n.children[2]);
        if (r != kExecNormal) return r;
      }
    }
    default: {  // repeat
      RValue v;
      if (!Eval(n.children[0], v)) return kExecError;
      if (!v.IsReal()) return ErrorCode(n.children[0].position, "Repeat count must be a number");
      int64_t count = RoundReal(v.RawReal());
      for (int64_t i = 0; i < count; ++i) {
        int32_t r = Statement(n.children[1]);
        if (r == kExecBreak) return kExecNormal;
        if (r == kExecError || r == kExecExit) return r;
      }
      return kExecNormal;
    }
  }
}

int32_t Interpreter::StatementSwitch(const RToken& n) {
  switch (n.kind) {
    case kNodeAssign:
      return Assign(n);
    case kNodeBlock:
      for (const RToken& c : n.children) {
        int32_t r = Statement(c);
        if (r != kExecNormal) return r;
      }
      return kExecNormal;
    case kNodeCall:
      return CallStatement(n);
    case kTokIf: {
      bool truth = false;
      if (!Condition(n.children[0], "Expression expected", truth)) return kExecError;
      if (truth) return Statement(n.children[1]);
      if (n.Count() > 2) return Statement(n.children[2]);
      return kExecNormal;
    }
    case kTokWhile:
    case kTokDo:
    case kTokFor:
    case kTokRepeat:
      return Loop(n);
    case kTokExit: return kExecExit;
    case kTokBreak: return kExecBreak;
    case kTokContinue: return kExecContinue;
    case kTokReturn:
      if (!Eval(n.children[0], *cx_.result)) return kExecError;
      return kExecExit;
    case kTokWith: return With(n);
    case kTokSwitch: return Switch(n);
    case kTokVar: return kExecNormal;
    case kTokGlobalvar:
      for (const RToken& c : n.children) DeclareGlobal(st_, int32_t(c.constant.Real()));
      return kExecNormal;
    case kTokCase: return ErrorCode(n.position, "Case statement only allowed inside switch statement.");
    case kTokDefault: return ErrorCode(n.position, "Default statement only allowed inside switch statement.");
    default: return ErrorCode(n.position, "Statement expected.");
  }
}

// ---- Entry points chosen per node shape ----

namespace {

inline RNum Fail() { return {0.0, false}; }

RNum NumFail(Interpreter&, const RToken&) { return Fail(); }
RNum NumConst(Interpreter&, const RToken& n) { return {n.real, true}; }
RNum NumGeneric(Interpreter& in, const RToken& n) {
  double d;
  if (!in.Num(n, d)) return Fail();
  return {d, true};
}

// A `local` variable with a slot.
inline RNum SlotValue(Interpreter& in, const RToken& n) {
  const RVariable& v = in.cx_.slots[size_t(n.slot)];
  if (v.id == 0 || !v.value.IsReal()) return Fail();
  return {v.value.RawReal(), true};
}
RNum NumSlot(Interpreter& in, const RToken& n) { return SlotValue(in, n); }

// `argumentN` read through self, other or without owner, its slot known after compiling.
inline RNum ArgumentValue(Interpreter& in, const RToken& n) {
  const int32_t slot = n.argument;
  if (slot >= in.st_.argument_top) in.st_.argument_top = slot + 1;
  const RValue& a = in.st_.arguments[size_t(slot)];
  if (!a.IsReal()) return Fail();
  return {a.RawReal(), true};
}
RNum NumArgumentSlot(Interpreter& in, const RToken& n) { return ArgumentValue(in, n); }

RNum NumArgument(Interpreter& in, const RToken& n) {
  if (const RValue* a = in.ArgumentSlot(n.value)) {
    if (!a->IsReal()) return Fail();
    return {a->RawReal(), true};
  }
  return NumGeneric(in, n);
}

// A user variable of self (written without owner or with `self`).
RNum NumSelfVariable(Interpreter& in, const RToken& n) {
  if (n.owner == kOwnerImplicit && IsGlobalVar(in.st_, n.value)) return NumGeneric(in, n);
  const CVariableList& store = in.cx_.self->variables;
  const int32_t i = store.FindHint(n.value, n.hint);
  if (i < 0) return Fail();
  const RValue& v = store.At(i).value;
  if (!v.IsReal()) return Fail();
  return {v.RawReal(), true};
}

template <int Op>
inline RNum Apply(double a, double b) {
  double out;
  if (!RealOperate<Op>(a, b, out)) return Fail();
  return {out, true};
}

// Operand readers for the binary forms: any pure node, a real constant, a `local` slot.
struct OperandAny {
  static RNum Get(Interpreter& in, const RToken& c) { return c.num(in, c); }
};
struct OperandConst {
  static RNum Get(Interpreter&, const RToken& c) { return {c.real, true}; }
};
struct OperandSlot {
  static RNum Get(Interpreter& in, const RToken& c) { return SlotValue(in, c); }
};
struct OperandArgument {
  static RNum Get(Interpreter& in, const RToken& c) { return ArgumentValue(in, c); }
};

bool IsArgumentRead(const RToken& t) {
  return t.kind == kNodeSimpleVariable && t.argument >= 0 && t.value < kFirstUserVariable &&
         (t.owner == kOwnerImplicit || t.owner == kOwnerSelf || t.owner == kOwnerOther);
}

template <int Op, class L, class R>
RNum NumBinary(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  const RNum a = L::Get(in, c[0]);
  if (!a.ok) return a;
  const RNum b = R::Get(in, c[1]);
  if (!b.ok) return b;
  return Apply<Op>(a.value, b.value);
}

template <class L, class R>
NumFn BinaryFor(int32_t op) {
  switch (op) {
    case kOpAdd: return &NumBinary<kOpAdd, L, R>;
    case kOpSub: return &NumBinary<kOpSub, L, R>;
    case kOpMul: return &NumBinary<kOpMul, L, R>;
    case kOpDivide: return &NumBinary<kOpDivide, L, R>;
    case kOpDiv: return &NumBinary<kOpDiv, L, R>;
    case kOpMod: return &NumBinary<kOpMod, L, R>;
    case kOpLess: return &NumBinary<kOpLess, L, R>;
    case kOpLessEqual: return &NumBinary<kOpLessEqual, L, R>;
    case kOpGreater: return &NumBinary<kOpGreater, L, R>;
    case kOpGreaterEqual: return &NumBinary<kOpGreaterEqual, L, R>;
    case kOpEqual: case kTokAssign: return &NumBinary<kOpEqual, L, R>;
    case kOpNotEqual: return &NumBinary<kOpNotEqual, L, R>;
    case kOpAnd: return &NumBinary<kOpAnd, L, R>;
    case kOpOr: return &NumBinary<kOpOr, L, R>;
    case kOpXor: return &NumBinary<kOpXor, L, R>;
    case kOpBitOr: return &NumBinary<kOpBitOr, L, R>;
    case kOpBitAnd: return &NumBinary<kOpBitAnd, L, R>;
    case kOpBitXor: return &NumBinary<kOpBitXor, L, R>;
    case kOpShiftLeft: return &NumBinary<kOpShiftLeft, L, R>;
    case kOpShiftRight: return &NumBinary<kOpShiftRight, L, R>;
    default: return &NumGeneric;
  }
}

template <class L>
NumFn BinaryForLeft(int32_t op, const RToken& right) {
  if (right.kind == kNodeConstant && right.constant.IsReal()) return BinaryFor<L, OperandConst>(op);
  if (right.kind == kNodeSimpleVariable && right.slot >= 0) return BinaryFor<L, OperandSlot>(op);
  if (IsArgumentRead(right)) return BinaryFor<L, OperandArgument>(op);
  return BinaryFor<L, OperandAny>(op);
}

template <int Op>
RNum NumUnary(Interpreter& in, const RToken& n) {
  const RToken& c = n.children[0];
  const RNum v = c.num(in, c);
  if (!v.ok) return v;
  return {RealUnaryOperate<Op>(v.value), true};
}

// One array index as the interpreter checks it; false when out of range (the general path
// then reports it).
inline bool IndexOf(const RNum d, int32_t& out) {
  if (!d.ok) return false;
  if (d.value >= 0 && d.value < double(kArrayDimension)) {
    const int32_t t = int32_t(d.value);
    if (double(t) == d.value) { out = t; return true; }
  }
  const int64_t r = RoundReal(d.value);
  if (r < 0 || r >= kArrayDimension) return false;
  out = int32_t(r);
  return true;
}

template <int Dims>
inline bool CombinedIndex(Interpreter& in, const RToken& n, int32_t& index) {
  const RToken* c = n.children.data();
  if (!IndexOf(c[1].num(in, c[1]), index)) return false;
  if constexpr (Dims == 2) {
    int32_t j;
    if (!IndexOf(c[2].num(in, c[2]), j)) return false;
    index = index * kArrayDimension + j;
  }
  return true;
}

// An element of a `local` array with a slot.
template <int Dims>
RNum NumLocalElement(Interpreter& in, const RToken& n) {
  int32_t index;
  if (!CombinedIndex<Dims>(in, n, index)) return Fail();
  const RVariable& v = in.cx_.slots[size_t(n.slot)];
  if (v.id == 0) return Fail();
  const RValue* p = ElementOf(v, index);
  if (!p || !p->IsReal()) return Fail();
  return {p->RawReal(), true};
}

int32_t ExecGeneric(Interpreter& in, const RToken& n) { return in.StatementSwitch(n); }

int32_t ExecBlock(Interpreter& in, const RToken& n) {
  for (const RToken& c : n.children) {
    const int32_t r = c.exec(in, c);
    if (r != kExecNormal) return r;
  }
  return kExecNormal;
}

int32_t ExecBlock1(Interpreter& in, const RToken& n) {
  const RToken& c = n.children[0];
  return c.exec(in, c);
}

// A condition with its numeric form tried inline; false after a reported error.
inline bool Truth(Interpreter& in, const RToken& c, const char* message, bool& truth) {
  if (c.num) {
    const RNum r = c.num(in, c);
    if (r.ok) { truth = IsTrue(r.value); return true; }
  }
  return in.Condition(c, message, truth);
}

inline int32_t RunStatement(Interpreter& in, const RToken& c) { return c.exec(in, c); }

int32_t ExecIf(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  bool truth = false;
  if (!Truth(in, c[0], "Expression expected", truth)) return kExecError;
  if (truth) return RunStatement(in, c[1]);
  if (n.children.size() > 2) return RunStatement(in, c[2]);
  return kExecNormal;
}

int32_t ExecWhile(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  bool truth = false;
  for (;;) {
    if (!Truth(in, c[0], "Boolean expression expected", truth)) return kExecError;
    if (!truth) return kExecNormal;
    const int32_t r = RunStatement(in, c[1]);
    if (r == kExecBreak) return kExecNormal;
    if (r != kExecNormal && r != kExecContinue) return r;
  }
}

int32_t ExecDo(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  bool truth = false;
  for (;;) {
    const int32_t r = RunStatement(in, c[0]);
    if (r == kExecBreak) return kExecNormal;
    if (r == kExecError || r == kExecExit) return r;
    if (!Truth(in, c[1], "Boolean expression expected", truth)) return kExecError;
    if (truth) return kExecNormal;
  }
}

int32_t ExecFor(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  int32_t r = RunStatement(in, c[0]);
  if (r != kExecNormal) return r;
  bool truth = false;
  for (;;) {
    if (!Truth(in, c[1], "Expression expected", truth)) return kExecError;
    if (!truth) return kExecNormal;
    r = RunStatement(in, c[3]);
    if (r == kExecBreak) return kExecNormal;
    if (r == kExecError || r == kExecExit) return r;
    r = RunStatement(in, c[2]);
    if (r != kExecNormal) return r;
  }
}

// for (...; local <op> constant; local += constant or -= constant): while the local holds a
// real the condition and the step are done inline, otherwise by their own forms.
template <int Cmp>
int32_t ExecForCounting(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  int32_t r = RunStatement(in, c[0]);
  if (r != kExecNormal) return r;
  const RToken& cond = c[1];
  const RToken& step = c[2];
  const RToken& body = c[3];
  const double limit = cond.children[1].real;
  const double delta = step.value == kTokAddAssign ? step.children[1].real : -step.children[1].real;
  RVariable& v = in.cx_.slots[size_t(cond.children[0].slot)];
  bool truth = false;
  for (;;) {
    if (v.id != 0 && v.value.IsReal()) {
      truth = CompareHolds<Cmp>(v.value.RawReal() - limit);
    } else if (!Truth(in, cond, "Expression expected", truth)) {
      return kExecError;
    }
    if (!truth) return kExecNormal;
    r = RunStatement(in, body);
    if (r == kExecBreak) return kExecNormal;
    if (r == kExecError || r == kExecExit) return r;
    if (v.id != 0 && v.value.IsReal()) {
      v.value.SetReal(v.value.RawReal() + delta);
    } else {
      r = RunStatement(in, step);
      if (r != kExecNormal) return r;
    }
  }
}

ExecFn ChooseFor(const RToken& n) {
  const RToken& cond = n.children[1];
  const RToken& step = n.children[2];
  auto real_constant = [](const RToken& t) {
    return t.kind == kNodeConstant && t.constant.IsReal();
  };
  if (cond.kind != kNodeBinary || step.kind != kNodeAssign) return &ExecFor;
  const RToken& var = cond.children[0];
  if (var.kind != kNodeSimpleVariable || var.slot < 0 || !real_constant(cond.children[1]))
    return &ExecFor;
  if (step.value != kTokAddAssign && step.value != kTokSubAssign) return &ExecFor;
  const RToken& target = step.children[0];
  if (target.kind != kNodeSimpleVariable || target.slot != var.slot || !real_constant(step.children[1]))
    return &ExecFor;
  switch (cond.value) {
    case kOpLess: return &ExecForCounting<kOpLess>;
    case kOpLessEqual: return &ExecForCounting<kOpLessEqual>;
    case kOpGreater: return &ExecForCounting<kOpGreater>;
    case kOpGreaterEqual: return &ExecForCounting<kOpGreaterEqual>;
    case kOpNotEqual: return &ExecForCounting<kOpNotEqual>;
    default: return &ExecFor;
  }
}

int32_t ExecLoop(Interpreter& in, const RToken& n) { return in.Loop(n); }

int32_t ExecReturn(Interpreter& in, const RToken& n) {
  const RToken& c = n.children[0];
  if (c.num) {
    const RNum r = c.num(in, c);
    if (r.ok) { in.cx_.result->SetReal(r.value); return kExecExit; }
  }
  if (!in.Eval(c, *in.cx_.result)) return kExecError;
  return kExecExit;
}

// `local` slot = any value: evaluated straight into a temporary and moved in.
int32_t ExecAssignSlotValue(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  RValue value;
  const RToken& rhs = n.children[1];
  if (!(rhs.kind == kNodeCall ? in.Call(rhs, value) : in.Eval(rhs, value))) return kExecError;
  RVariable& v = in.cx_.slots[size_t(target.slot)];
  v.value = std::move(value);
  v.id = target.value;
  return kExecNormal;
}
int32_t ExecCall(Interpreter& in, const RToken& n) { return in.CallStatement(n); }
int32_t ExecAssign(Interpreter& in, const RToken& n) { return in.Assign(n); }

template <int Op>
inline void AssignReal(RValue& slot, double d) {
  if constexpr (Op == kTokAssign) {
    slot.SetReal(d);
  } else {
    double out;
    RealOperate<AssignmentOperator(Op)>(slot.RawReal(), d, out);
    slot.SetReal(out);
  }
}

// `local` slot = real, or an existing real slot +=, -=, *= real.
template <int Op, class R>
int32_t ExecAssignSlot(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  const RToken& rhs = n.children[1];
  RVariable& v = in.cx_.slots[size_t(target.slot)];
  if (Op == kTokAssign || (v.id != 0 && v.value.IsReal())) {
    const RNum d = R::Get(in, rhs);
    if (d.ok) {
      AssignReal<Op>(v.value, d.value);
      v.id = target.value;
      return kExecNormal;
    }
  }
  return in.Assign(n);
}

// An existing user variable of self (not declared globalvar) assigned a real.
template <int Op>
int32_t ExecAssignSelf(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  const RToken& rhs = n.children[1];
  if (!IsGlobalVar(in.st_, target.value)) {
    CVariableList& store = in.cx_.self->variables;
    const int32_t i = store.FindHint(target.value, target.hint);
    if (i >= 0) {
      RValue& slot = const_cast<RValue&>(store.At(i).value);
      if (Op == kTokAssign || slot.IsReal()) {
        const RNum d = rhs.num(in, rhs);
        if (d.ok) {
          AssignReal<Op>(slot, d.value);
          return kExecNormal;
        }
      }
    }
  }
  return in.Assign(n);
}

// An element of a `local` array assigned a real.
template <int Dims>
int32_t ExecAssignLocalElement(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  const RToken& rhs = n.children[1];
  int32_t index;
  if (CombinedIndex<Dims>(in, target, index)) {
    const RNum d = rhs.num(in, rhs);
    if (d.ok) {
      RVariable& v = in.cx_.slots[size_t(target.slot)];
      v.id = target.value;
      CreateElement(v, index)->SetReal(d.value);
      return kExecNormal;
    }
  }
  return in.Assign(n);
}

template <template <int> class F>
ExecFn AssignFor(int32_t op) {
  switch (op) {
    case kTokAssign: return &F<kTokAssign>::Run;
    case kTokAddAssign: return &F<kTokAddAssign>::Run;
    case kTokSubAssign: return &F<kTokSubAssign>::Run;
    case kTokMulAssign: return &F<kTokMulAssign>::Run;
    default: return &ExecAssign;
  }
}
template <class R> struct AssignSlotOf {
  template <int Op> struct F { static int32_t Run(Interpreter& in, const RToken& n) { return ExecAssignSlot<Op, R>(in, n); } };
};
template <int Op> struct AssignSelfF { static int32_t Run(Interpreter& in, const RToken& n) { return ExecAssignSelf<Op>(in, n); } };

bool IsLocalArray(const RToken& v, int32_t dims) {
  return v.kind == kNodeVariable && v.const_owner && v.owner == kOwnerLocal && v.slot >= 0 &&
         v.Count() == dims + 1;
}

NumFn ChooseNum(const RToken& n) {
  switch (n.kind) {
    case kNodeConstant:
      return n.constant.IsReal() ? &NumConst : &NumFail;
    case kNodeSimpleVariable:
      if (n.slot >= 0) return &NumSlot;
      if (n.value < kFirstUserVariable &&
          (n.owner == kOwnerImplicit || n.owner == kOwnerSelf || n.owner == kOwnerOther))
        return n.argument >= 0 ? &NumArgumentSlot : &NumArgument;
      if (n.value >= kFirstUserVariable && (n.owner == kOwnerImplicit || n.owner == kOwnerSelf))
        return &NumSelfVariable;
      return &NumGeneric;
    case kNodeUnary:
      switch (n.value) {
        case kOpNot: return &NumUnary<kOpNot>;
        case kOpSub: return &NumUnary<kOpSub>;
        case kOpAdd: return &NumUnary<kOpAdd>;
        case kOpBitNot: return &NumUnary<kOpBitNot>;
        default: return &NumGeneric;
      }
    case kNodeBinary: {
      const RToken& l = n.children[0];
      const RToken& r = n.children[1];
      if (l.kind == kNodeSimpleVariable && l.slot >= 0) return BinaryForLeft<OperandSlot>(n.value, r);
      if (IsArgumentRead(l)) return BinaryForLeft<OperandArgument>(n.value, r);
      return BinaryForLeft<OperandAny>(n.value, r);
    }
    case kNodeVariable:
      if (IsLocalArray(n, 1)) return &NumLocalElement<1>;
      if (IsLocalArray(n, 2)) return &NumLocalElement<2>;
      return &NumGeneric;
    default:
      return &NumGeneric;
  }
}

ExecFn ChooseExec(const RToken& n) {
  switch (n.kind) {
    case kNodeBlock: return n.children.size() == 1 ? &ExecBlock1 : &ExecBlock;
    case kTokIf: return &ExecIf;
    case kTokWhile: return &ExecWhile;
    case kTokDo: return &ExecDo;
    case kTokFor: return ChooseFor(n);
    case kTokRepeat: return &ExecLoop;
    case kTokReturn: return &ExecReturn;
    case kNodeCall: return &ExecCall;
    case kNodeAssign: {
      const RToken& target = n.children[0];
      const RToken& rhs = n.children[1];
      if (!rhs.num) {
        if (n.value == kTokAssign && target.kind == kNodeSimpleVariable && target.slot >= 0)
          return &ExecAssignSlotValue;
        return &ExecAssign;
      }
      if (target.kind == kNodeSimpleVariable) {
        if (target.slot >= 0) {
          if (rhs.kind == kNodeConstant && rhs.constant.IsReal())
            return AssignFor<AssignSlotOf<OperandConst>::F>(n.value);
          if (rhs.kind == kNodeSimpleVariable && rhs.slot >= 0)
            return AssignFor<AssignSlotOf<OperandSlot>::F>(n.value);
          return AssignFor<AssignSlotOf<OperandAny>::F>(n.value);
        }
        if (target.value >= kFirstUserVariable &&
            (target.owner == kOwnerImplicit || target.owner == kOwnerSelf))
          return AssignFor<AssignSelfF>(n.value);
        return &ExecAssign;
      }
      // The element form evaluates the indexes by their numeric forms: pure ones only.
      if (n.value == kTokAssign && target.pure && IsLocalArray(target, 1))
        return &ExecAssignLocalElement<1>;
      if (n.value == kTokAssign && target.pure && IsLocalArray(target, 2))
        return &ExecAssignLocalElement<2>;
      return &ExecAssign;
    }
    default: return &ExecGeneric;
  }
}

}  // namespace

void PrepareTree(const ScriptState& state, RToken& n) {
  for (RToken& c : n.children) PrepareTree(state, c);
  if (n.kind == kNodeConstant && n.constant.IsReal()) n.real = n.constant.RawReal();
  if (n.kind == kNodeSimpleVariable && n.value >= 0 && n.value < kFirstUserVariable &&
      size_t(n.value) < state.builtin_argument_slot.size() &&
      (n.owner == kOwnerImplicit || n.owner == kOwnerSelf || n.owner == kOwnerOther))
    n.argument = state.builtin_argument_slot[size_t(n.value)];
  if (n.kind == kNodeVariable && !n.children.empty() && n.children[0].kind == kNodeConstant &&
      n.children[0].constant.IsReal()) {
    n.const_owner = true;
    n.owner = RoundInt32(n.children[0].constant.RawReal());
  }
  n.num = n.pure ? ChooseNum(n) : nullptr;
  n.exec = ChooseExec(n);
}


namespace {

[[gnu::always_inline]] inline bool RunHere(ScriptState& state, CScriptInstance* self, CScriptInstance* other, const CCode& code,
             RValue& result) {
  ClearErrorFlag(state);
  if (!code.Compiled()) {
    ReportError(state, code, 0, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code.Kind() == CCode::kConstant) {
    result = code.Value();
    return true;
  }
  if (!self || !other) {
    ReportError(state, code, 0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  // The local slots: a few live on the native stack, more on the heap.
  constexpr int32_t kStackSlots = 8;
  struct StackSlots {
    union { RVariable v[kStackSlots]; };
    int32_t n = 0;
    StackSlots() {}
    ~StackSlots() { for (int32_t i = 0; i < n; ++i) v[i].~RVariable(); }
  } stack_slots;
  std::unique_ptr<RVariable[]> heap_slots;
  RExecContext cx{self, other, nullptr, nullptr, &code, &result};
  const int32_t slot_count = code.LocalSlotCount();
  if (slot_count > kStackSlots) {
    heap_slots = std::make_unique<RVariable[]>(size_t(slot_count));
    cx.slots = heap_slots.get();
  } else if (slot_count > 0) {
    for (int32_t i = 0; i < slot_count; ++i) new (&stack_slots.v[i]) RVariable();
    stack_slots.n = slot_count;
    cx.slots = stack_slots.v;
  }
  Interpreter interp(state, cx);
  const RToken& root = code.Tree();
  if (code.Kind() == CCode::kExpression) return interp.Eval(root, result);
  if (root.kind == kNodeEmptyProgram) return true;
  if (root.kind != kNodeBlock) {
    ReportError(state, code, root.position, "This is not a program.");
    return false;
  }
  return interp.Statement(root) != kExecError;
}

struct RunArgs {
  ScriptState* state;
  CScriptInstance* self;
  CScriptInstance* other;
  const CCode* code;
  RValue* result;
  bool ok;
};

void RunThunk(void* p) {
  auto* a = static_cast<RunArgs*>(p);
  a->ok = RunHere(*a->state, a->self, a->other, *a->code, *a->result);
}

}  // namespace

namespace {

[[gnu::always_inline]] inline bool RunInline(ScriptState& state, CScriptInstance* self,
                                             CScriptInstance* other, const CCode& code,
                                             RValue& result) {
  // Nested runs (script calls, events performed from code) continue on a fresh native stack
  // when this one runs low, and are bounded in number.
  if (state.run_depth >= kMaxRunDepth) {
    ClearErrorFlag(state);
    ReportError(state, code, 0, "Code runs are nested too deeply.");
    return false;
  }
  DepthScope depth(state.run_depth);
  bool ok;
  if (StackLow(state)) {
    RunArgs a{&state, self, other, &code, &result, false};
    if (RunOnFreshStack(state, RunThunk, &a)) {
      ok = a.ok;
    } else {
      ClearErrorFlag(state);
      ReportError(state, code, 0, "Code runs are nested too deeply.");
      ok = false;
    }
  } else {
    ok = RunHere(state, self, other, code, result);
  }
  return ok;
}

}  // namespace

bool Run(ScriptState& state, CScriptInstance* self, CScriptInstance* other, const CCode& code,
         RValue& result) {
  return RunInline(state, self, other, code, result);
}

bool CallScriptCode(ScriptState& state, int32_t script, const CCode& code, CScriptInstance* self,
                    CScriptInstance* other, const RValue* args, int32_t argc, RValue& result,
                    bool take_args) {
  ArgumentScope arguments(state, args, argc, take_args);
  result.Clear();
  bool ok;
  {
    DepthScope depth(state.call_depth);
    ok = RunInline(state, self, other, code, result);
  }
  if (!ok) {
    result.SetString("ERROR");
    SetErrorText(state, "In script " + state.Host().ScriptName(script) + ":\r" + state.error.text);
  }
  return ok;
}

bool CallScript(ScriptState& state, int32_t script, CScriptInstance* self,
                CScriptInstance* other, const RValue* args, int32_t argc, RValue& result) {
  CCode* code = state.Host().ScriptCode(script);
  if (!code) return false;
  return CallScriptCode(state, script, *code, self, other, args, argc, result, false);
}

bool CallFunction(ScriptState& state, int32_t index, CScriptInstance* self,
                  CScriptInstance* other, const RValue* args, int32_t argc, RValue& result,
                  bool take_args) {
  return CallIndex(state, index, self, other, args, argc, result, take_args);
}

bool RunReporting(ScriptState& state, CScriptInstance* self, CScriptInstance* other,
                  const CCode& code, RValue& result) {
  if (Run(state, self, other, code, result)) return true;
  ReportActionError(state, state.error.text, false);
  ClearErrorFlag(state);
  return false;
}

bool Evaluate(ScriptState& state, CScriptInstance* self, CScriptInstance* other,
              const CCode& code, RValue& result) {
  if (Run(state, self, other, code, result)) return true;
  result.SetString("ERROR");
  return false;
}

}  // namespace bk
