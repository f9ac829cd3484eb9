/*
 * Runs compiled script trees. Variables are resolved by owner code: a local slot or list, self,
 * other, global, all or an instance id. The code evaluates expressions and statements and enters
 * runs and script or function calls. Evaluation tries a node's numeric form first and falls back
 * to Eval, Num or Binary. Reads and writes try Lookup or Create first, then built-in getters and
 * setters, then target access. Calls build an argument frame on the state's argument stack, and
 * runs set up local slots on the native stack or the heap, bounded by run_depth and call_depth,
 * moving to a fresh native stack when StackLow says so.
 */
#include "script/Code_Exec.h"

#include <memory>

#include "script/Code_Function.h"
#include "script/Code_Interpreter.h"

namespace bk {

// Finds the variable for a `local` name: first a compile-time slot (from the node, or asked of the
// code by id), else the context's lazily made CVariableList. Without create it returns null for an
// unwritten slot or an absent list entry. With create it never returns null: it marks a slot
// written by storing the id, or adds the entry with Ensure.
RVariable* Interpreter::LocalSlot(const RToken& n, bool create) {
  // A negative n.slot means the node has no slot of its own; the code may still know one for the
  // id, and a negative answer sends the lookup to the list.
  int32_t slot = n.slot >= 0 ? n.slot : cx_.code->LocalSlot(n.value);
  if (slot >= 0) {
    RVariable& v = cx_.slots[size_t(slot)];
    // An id of 0 marks a slot not yet written in this run; a read treats it as missing.
    if (v.id == 0) {
      if (!create) return nullptr;
      v.id = n.value;
    }
    return &v;
  }
  // The list is made only on a create request, so reads of absent locals allocate nothing.
  if (!cx_.locals) {
    if (!create) return nullptr;
    cx_.locals = std::make_unique<CVariableList>();
  }
  if (!create) {
    int32_t i = cx_.locals->FindHint(n.value, n.hint);
    // At gives a const entry; the list belongs to this run's context, so the entry is handed back
    // writable.
    return i < 0 ? nullptr : const_cast<RVariable*>(&cx_.locals->At(i));
  }
  return &cx_.locals->Ensure(n.value, n.hint);
}

// Gives a writable value for the variable and index, creating it in its store. It gives null when
// the owner has no plain store for it: built-in ids of self or other, kOwnerAll, instance ids and
// unknown codes. Write then falls back to built-in setters or target access.
RValue* Interpreter::Create(int32_t owner, const RToken& n, int32_t index) {
  const int32_t id = n.value;
  switch (owner) {
    case kOwnerLocal:
      // LocalSlot with create never returns null, so the dereference holds.
      return CreateElement(*LocalSlot(n, true), index);
    case kOwnerImplicit:
      // An implicit name declared globalvar goes to the global store; any other implicit name is
      // treated as self's.
      if (IsGlobalVar(st_, id)) return st_.globals.Slot(id, index, n.hint);
      [[fallthrough]];
    case kOwnerSelf:
      // Ids below kFirstUserVariable are built-ins, kept out of the store so their setters run.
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

// Reads through Lookup when the value sits in a store. A miss with plain set means a stored
// variable that does not exist, and gives false with no report made here. Other misses go to
// built-in getters of self or other, or to TargetGet for kOwnerAll and nonnegative owners; any
// other owner code gives false.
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
    case kOwnerSelf:
      // A built-in read of self or other always gives true.
      GetBuiltin(st_, id, cx_.self, index, out);
      return true;
    case kOwnerOther:
      GetBuiltin(st_, id, cx_.other, index, out);
      return true;
    default:
      // Nonnegative owner codes and kOwnerAll go to TargetGet; the remaining negative codes give
      // false.
      if (owner == kOwnerAll || owner >= 0) return TargetGet(st_, owner, id, index, out);
      return false;
  }
}

// Mirrors Read: Create first, then built-in setters for self or other, then TargetSet. False means
// the variable cannot be assigned, which Assign reports.
bool Interpreter::Write(int32_t owner, const RToken& n, int32_t index, const RValue& value) {
  if (RValue* p = Create(owner, n, index)) {
    *p = value;
    return true;
  }
  const int32_t id = n.value;
  switch (owner) {
    case kOwnerImplicit:
    case kOwnerSelf:
      return SetBuiltin(st_, id, cx_.self, index, value);
    case kOwnerOther:
      return SetBuiltin(st_, id, cx_.other, index, value);
    default:
      if (owner == kOwnerAll || owner >= 0) return TargetSet(st_, owner, id, index, value);
      return false;
  }
}

// Works out the owner code and flat element index of a variable node. It reports a non-real owner
// or index and any index outside 0 .. kArrayDimension-1. The first child is the owner expression;
// the rest are indexes folded left to right, so a[2,5] gives 2 * kArrayDimension + 5 and a[7]
// gives 7.
bool Interpreter::Locate(const RToken& n, int32_t& owner, int32_t& index) {
  // A simple variable has its owner fixed in the node and no index.
  if (n.kind == kNodeSimpleVariable) {
    owner = n.owner;
    index = 0;
    return true;
  }
  RValue v;
  double d;
  const RToken& o = n.children[0];
  // A pure owner that NumLeaf can read as a number skips Eval; otherwise the owner is evaluated
  // and must be real.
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
    // The index is rounded before the range test, so the test applies to the rounded value.
    int64_t i = RoundReal(d);
    if (i < 0) return Error(c.position, "Negative array index");
    if (i >= kArrayDimension) return Error(c.position, "Array index >= 32000");
    index = k == 1 ? int32_t(i) : index * kArrayDimension + int32_t(i);
  }
  return true;
}

// General evaluation of any expression node; an error is reported at the offending node's position
// and gives false. Binary and indexed variable nodes try their numeric form first. When its ok
// flag is false (a string, a missing variable, an error), the general code below works the value
// out again.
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
      // A miss in a plain store goes to ReadFailed; other misses read built-ins or targets through
      // ReadChecked.
      if (plain) return ReadFailed(n, 0, out);
      return ReadChecked(n.owner, n, 0, out);
    }
    case kNodeBinary:
      // num is set only on pure nodes, so a null check comes first.
      if (n.num) {
        const RNum r = n.num(*this, n);
        if (r.ok) {
          out.SetReal(r.value);
          return true;
        }
      }
      return Binary(n, out);
    case kNodeVariable: {
      if (n.num) {
        const RNum r = n.num(*this, n);
        if (r.ok) {
          out.SetReal(r.value);
          return true;
        }
      }
      int32_t owner, index;
      if (!Locate(n, owner, index)) return false;
      return ReadChecked(owner, n, index, out);
    }
    case kNodeCall:
      return Call(n, out);
    case kNodeUnary: {
      if (!Eval(n.children[0], out)) return false;
      // UnaryOperate returns an error text or null; the error is placed at the operand.
      if (const char* msg = UnaryOperate(n.value, out)) return Error(n.children[0].position, msg);
      return true;
    }
    default:
      return Error(n.position, "(Sub-)expression expected.");
  }
}

// Reads a built-in of self as a real for Num; a non-real value gives false so the caller uses the
// general path.
[[gnu::noinline]] bool Interpreter::NumBuiltin(int32_t id, double& out) {
  RValue v;
  GetBuiltin(st_, id, cx_.self, 0, v);
  if (!v.IsReal()) return false;
  out = v.RawReal();
  return true;
}

// Evaluates a node only when every value involved is real, reporting nothing. Any string, missing
// variable, out-of-range index, built-in of other or other shape gives false and leaves the node
// to the general evaluation.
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
        // Only built-ins of self (written bare or with self) are read here.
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
        // An index out of range gives false rather than an error, so Locate reports it on the
        // general path.
        if (i < 0 || i >= kArrayDimension) return false;
        index = k == 1 ? int32_t(i) : index * kArrayDimension + int32_t(i);
      }
      bool plain;
      // The owner is the rounded value of the first child; an owner with no plain store gives null
      // and false.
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

// Evaluates a binary node, left then right. Operands that Peek can read in place avoid copies. A
// pair of reals is combined by RealOperate, and anything else by BinaryOperate, whose error text
// is reported at the right operand.
bool Interpreter::Binary(const RToken& n, RValue& out) {
  const RToken& ln = n.children[0];
  const RToken& rn = n.children[1];
  // Operands readable in place are used without a copy; the left one is evaluated first.
  const RValue* l = Peek(ln);
  if (!l) {
    // A call node is evaluated by Call directly; the left value lands in out.
    if (!(ln.kind == kNodeCall ? Call(ln, out) : Eval(ln, out))) return false;
    // A right side with a numeric form (a pure one) that gives a real, with a real left
    // value: the operator applies at once.
    if (rn.num && out.IsReal()) {
      const RNum r = rn.num(*this, rn);
      double d;
      // A false RealOperate falls through to the general code below.
      if (r.ok && RealOperate(n.value, out.RawReal(), r.value, d)) {
        out.SetReal(d);
        return true;
      }
    }
  }
  RValue tmp;
  const RValue* r = Peek(rn);
  if (!r) {
    if (l) {  // the right side may change the left variable: take the left value now
      out = *l;
      l = nullptr;
    }
    if (!(rn.kind == kNodeCall ? Call(rn, tmp) : Eval(rn, tmp))) return false;
    r = &tmp;
  }
  if (l) {
    // For two reals only the number is copied into out.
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
  // Calls the function with the given index. Built-in indexes go to the handler in
  // state.functions. Indexes from kFirstExtensionFunction up go to the host's extension functions,
  // offset so the first is 0. Indexes from kFirstScriptFunction go to a script's code, so
  // kFirstScriptFunction + 3 calls script 3. An index in none of these ranges, a missing handler
  // or missing script code gives false.
  result.Clear();
  if (IsBuiltinIndex(index)) {
    if (index >= int32_t(state.functions.size())) return false;
    const RBuiltinFunction& f = state.functions[size_t(index)];
    if (!f.handler) return false;
    // The handler's own outcome is not passed on: a found handler always gives true.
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

// Evaluates a call node. The arguments are built in a frame pushed on the state's argument stack,
// then the built-in handler, extension function or script runs with that frame. Built-in,
// extension and failing paths pop the frame here; a script call hands it to ArgumentScope for the
// run.
bool Interpreter::Call(const RToken& n, RValue& out) {
  // The arguments are evaluated straight into the callee's frame, whose slots are the real
  // 0 until written; built-in handlers read all 16 of them.
  CArgumentStack& stack = st_.argument_stack;
  RValue* frame = stack.Push();
  const int32_t argc = n.Count();
  const RToken* args = n.children.data();
  for (int32_t i = 0; i < argc; ++i) {
    const RToken& a = args[i];
    // Constants and written local slots are copied as they are.
    // (A frame slot holds the real 0, which needs no release before it is built over.)
    if (a.kind == kNodeConstant) {
      new (&frame[i]) RValue(a.constant);
      continue;
    }
    // A slot not written this run (id 0) is left to the general evaluation below.
    if (a.kind == kNodeSimpleVariable && a.slot >= 0) {
      const RVariable& v = cx_.slots[size_t(a.slot)];
      if (v.id != 0) {
        new (&frame[i]) RValue(v.value);
        continue;
      }
    }
    // A pure argument whose numeric form succeeds is stored as a real without a full evaluation.
    if (a.num) {
      const RNum r = a.num(*this, a);
      if (r.ok) {
        frame[i].SetReal(r.value);
        continue;
      }
    }
    if (!Eval(a, frame[i])) [[unlikely]] {
      // The failing slot may hold a partial value, so i + 1 entries are popped.
      stack.Pop(frame, i + 1);
      return false;
    }
  }
  const int32_t index = n.value;
  if (IsBuiltinIndex(index)) {
    out.Clear();
    // An index past the table or without a handler is reported as unknown.
    if (index < int32_t(st_.functions.size())) {
      const RBuiltinFunction& f = st_.functions[size_t(index)];
      if (f.handler) {
        f.handler(RFunctionCall{st_, cx_.self, cx_.other, argc, frame, f.data}, out);
        stack.Pop(frame, argc);
        return true;
      }
    }
    stack.Pop(frame, argc);
    return Error(n.position, "Unknown function or script.");
  }
  // Extension calls are not counted against the script nesting bound.
  if (index < kFirstExtensionFunction && st_.call_depth >= kMaxScriptCallDepth) [[unlikely]] {
    stack.Pop(frame, argc);
    out.Clear();
    return Error(n.position, "Script calls are nested too deeply (more than 20000 levels).");
  }
  if (index >= kFirstExtensionFunction || index < kFirstScriptFunction) {
    // Extension indexes and indexes outside every known range go to CallIndex. The arguments are
    // not moved from, since the frame is popped afterwards.
    const bool ok = CallIndex(st_, index, cx_.self, cx_.other, frame, argc, out, false);
    stack.Pop(frame, argc);
    return ok;
  }
  const int32_t script = index - kFirstScriptFunction;
  const CCode* code = st_.Host().ScriptCode(script);
  if (!code) [[unlikely]] {
    stack.Pop(frame, argc);
    out.Clear();
    return false;
  }
  // ArgumentScope makes this frame the running arguments for the script's run.
  ArgumentScope arguments(st_, frame, argc);
  return CallScriptRun(st_, script, *code, cx_.self, cx_.other, out);
}

// The real cases of `=`, `+=`, `-=` and `*=` on an existing real (or, for `=`, any)
// variable with a pure right side; false leaves everything to the general path.
static inline bool RealAssign(int32_t op, RValue& slot, double d, bool exists) {
  // `=` stores the real whatever the slot held before. The compound forms need an existing real:
  // with x = 4, `x *= 2.5` gives 10, while a string x gives false and goes to the general path.
  if (op == kTokAssign) {
    slot.SetReal(d);
    return true;
  }
  if (!exists || !slot.IsReal()) return false;
  double out;
  switch (op) {
    case kTokAddAssign:
      RealOperate<kOpAdd>(slot.RawReal(), d, out);
      break;
    case kTokSubAssign:
      RealOperate<kOpSub>(slot.RawReal(), d, out);
      break;
    case kTokMulAssign:
      RealOperate<kOpMul>(slot.RawReal(), d, out);
      break;
    default:
      return false;
  }
  slot.SetReal(out);
  return true;
}

// Runs an assignment statement and returns a kExec code. A pure right side first tries shortcuts
// for a settable built-in of self, a local slot, and an existing user variable of self. The target
// is then located, and a numeric right side is written or combined in place. Otherwise the right
// side is evaluated once; `=` goes through Write, and a compound operator combines in place when
// Lookup finds the value, else reads, combines and writes back.
int32_t Interpreter::Assign(const RToken& n) {
  const RToken& target = n.children[0];
  if (target.kind == kNodeSimpleVariable && n.children[1].pure) {
    double d;
    // target.argument < 0 leaves out the argument built-ins, which have argument slots and are not
    // handled here.
    if (target.value < kFirstUserVariable && target.argument < 0 &&
        (target.owner == kOwnerImplicit || target.owner == kOwnerSelf) &&
        size_t(target.value) < st_.builtin_vars.size()) {
      // A settable built-in variable of self given a real: through its getter and setter.
      const RBuiltinVar& b = st_.builtin_vars[size_t(target.value)];
      if (b.settable && b.setter && NumLeaf(n.children[1], d)) {
        RValue v;
        if (n.value == kTokAssign) {
          v.SetReal(d);
          b.setter(st_, cx_.self, 0, v);
          return kExecNormal;
        }
        // A real getter avoids building an RValue; otherwise the general getter fills v.
        if (b.real_getter)
          v.SetReal(b.real_getter(st_, cx_.self, 0));
        else if (b.getter)
          b.getter(st_, cx_.self, 0, v);
        double result;
        // A non-real current value or a refused operator falls through to the general path.
        if (v.IsReal() && RealOperate(AssignmentOperator(n.value), v.RawReal(), d, result)) {
          v.SetReal(result);
          b.setter(st_, cx_.self, 0, v);
          return kExecNormal;
        }
      }
    } else if (target.slot >= 0) {
      RVariable& v = cx_.slots[size_t(target.slot)];
      // An unwritten slot takes only `=`; a compound operator on it goes to the general path.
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
  // Locate reports a bad owner or index, so the statement fails with kExecError.
  if (!Locate(target, owner, index)) return kExecError;
  if (n.children[1].pure) {
    double d;
    if (NumLeaf(n.children[1], d)) {
      if (n.value == kTokAssign) {
        // A null Create (a built-in or target owner) leaves `=` to the general code below.
        if (RValue* p = Create(owner, target, index)) {
          p->SetReal(d);
          return kExecNormal;
        }
      } else {
        bool plain;
        // Lookup gives a const pointer into a plain store; the value is changed in place through a
        // cast.
        if (const RValue* p = Lookup(owner, target, index, plain))
          if (RealAssign(n.value, *const_cast<RValue*>(p), d, true)) return kExecNormal;
      }
    }
  }
  RValue value_store;
  const RToken& rhs = n.children[1];
  // Peek may give a pointer into a store or to the node's constant; only a miss evaluates into
  // value_store.
  const RValue* peeked = Peek(rhs);
  if (!peeked) {
    double d;
    if (rhs.pure && NumLeaf(rhs, d))
      value_store.SetReal(d);
    else if (!Eval(rhs, value_store))
      return kExecError;
    peeked = &value_store;
  }
  // A value read in place from a store must be copied before any write could move it.
  auto stable = [&]() -> const RValue& {
    // The node's own constant and value_store cannot move during a write; any other place is
    // copied first.
    if (peeked != &value_store && peeked != &n.children[1].constant) {
      value_store = *peeked;
      peeked = &value_store;
    }
    return *peeked;
  };
  if (n.value == kTokAssign) {
    const RValue& value = stable();
    if (!Write(owner, target, index, value))
      return ErrorCode(target.position, "Cannot assign to the variable");
    return kExecNormal;
  }
  const int32_t op = AssignmentOperator(n.value);
  // Fast path: the variable exists in a plain store; operate on it in place (an operator
  // error leaves it untouched).
  bool plain;
  // A compound assignment with no stored value (built-ins, targets) takes the read, combine and
  // write-back path below.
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
  // ReadChecked reports a failing read. The combined value is then written through Write, so a
  // built-in's setter receives it.
  if (!ReadChecked(owner, target, index, current)) return kExecError;
  if (const char* msg = BinaryOperate(op, current, value)) return ErrorCode(n.position, msg);
  if (!Write(owner, target, index, current))
    return ErrorCode(target.position, "Cannot assign to the variable");
  return kExecNormal;
}

// Runs a with body for the instances the evaluated id selects. self or implicit runs the body with
// self as both instances, and other runs it as self with the old self as other. noone does
// nothing, and global and local are errors. An instance id runs the body once if the instance
// exists and is live. kOwnerAll and other nonnegative ids go through the host's ForEachTarget,
// each live instance running the body with the old self as other.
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
    // A continue only ends this one run of the body; a break from a single run is passed to the
    // enclosing statement.
    return r == kExecContinue ? kExecNormal : r;
  };
  switch (target) {
    case kOwnerSelf:
    case kOwnerImplicit:
      return single(self, self);
    case kOwnerOther:
      return single(other, self);
    case kOwnerNoone:
      return kExecNormal;
    case kOwnerGlobal:
      return ErrorCode(t.position, "Cannot use global in with statement.");
    case kOwnerLocal:
      return ErrorCode(t.position, "Cannot use local in with statement.");
    default:
      break;
  }
  if (target >= kFirstInstanceId) {
    CScriptInstance* inst = st_.Host().FindInstance(target);
    if (!inst || !inst->IsLive()) return kExecNormal;
    return single(inst, self);
  }
  // Negative codes not handled above select nothing.
  if (target != kOwnerAll && target < 0) return kExecNormal;
  int32_t result = kExecNormal;
  auto visit = [&](CScriptInstance* inst) {
    if (!inst->IsLive()) return true;
    int32_t r = RunBody(body, inst, self);
    if (r == kExecNormal || r == kExecContinue) return true;
    // visit returns false on a break (recorded as a normal result), an error or an exit (recorded
    // as is).
    result = r == kExecBreak ? kExecNormal : r;
    return false;
  };
  st_.Host().ForEachTarget(target, visit);
  return result;
}

// Runs a switch. The subject is evaluated once, then the children are scanned in order; the first
// default, or the first case whose label ExactlyEquals the subject, starts execution. Labels after
// it are not evaluated. Execution falls through all later statements, skipping case and default
// markers, until a break ends the switch normally. E.g. with children case 1, a, default, b, case
// 2, c and subject 2, the scan stops at default, so b and c run.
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
    // Continue, exit and error leave the switch and reach the enclosing statement.
    if (r != kExecNormal) return r;
  }
  return kExecNormal;
}

// The count is evaluated and rounded once, and zero or a negative count runs nothing. A continue
// goes on to the next pass, a break ends the loop normally, and an error or exit is passed on.
int32_t Interpreter::Repeat(const RToken& n) {
  RValue v;
  if (!Eval(n.children[0], v)) return kExecError;
  if (!v.IsReal()) return ErrorCode(n.children[0].position, "Repeat count must be a number");
  const int64_t count = RoundReal(v.RawReal());
  for (int64_t i = 0; i < count; ++i) {
    const int32_t r = Statement(n.children[1]);
    if (r == kExecBreak) return kExecNormal;
    if (r == kExecError || r == kExecExit) return r;
  }
  return kExecNormal;
}

// Handles statement kinds with no form of their own. var needs no action at run time, since locals
// are made when first written. globalvar declares each child's id, taken from its real constant. A
// case or default reaching here stands outside any switch, since Switch skips its own markers.
int32_t Interpreter::StatementSwitch(const RToken& n) {
  switch (n.kind) {
    case kTokExit:
      return kExecExit;
    case kTokBreak:
      return kExecBreak;
    case kTokContinue:
      return kExecContinue;
    case kTokWith:
      return With(n);
    case kTokSwitch:
      return Switch(n);
    case kTokVar:
      return kExecNormal;
    case kTokGlobalvar:
      for (const RToken& c : n.children) DeclareGlobal(st_, int32_t(c.constant.Real()));
      return kExecNormal;
    case kTokCase:
      return ErrorCode(n.position, "Case statement only allowed inside switch statement.");
    case kTokDefault:
      return ErrorCode(n.position, "Default statement only allowed inside switch statement.");
    default:
      return ErrorCode(n.position, "Statement expected.");
  }
}

namespace {

// Runs a unit on the current native stack. A constant unit gives its value without instances, and
// any other unit needs both instances. Up to kStackSlots local slots live inside this frame; more
// go on the heap. An expression unit is evaluated into result. A program must be a block or empty,
// and any statement result but kExecError, exit included, counts as success.
[[gnu::always_inline]] inline bool RunHere(ScriptState& state, CScriptInstance* self,
                                           CScriptInstance* other, const CCode& code,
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
    // The union keeps the slots unconstructed; only the first n are built and destroyed, so a unit
    // with few locals builds only those.
    union {
      RVariable v[kStackSlots];
    };
    int32_t n = 0;
    StackSlots() {}
    ~StackSlots() {
      for (int32_t i = 0; i < n; ++i) v[i].~RVariable();
    }
  } stack_slots;
  std::unique_ptr<RVariable[]> heap_slots;
  RExecContext cx{self, other, nullptr, nullptr, &code, &result};
  const int32_t slot_count = code.LocalSlotCount();
  if (slot_count > kStackSlots) {
    // make_unique on an array value-initialises every one of the slot_count slots.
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

// RunHere's parameters and outcome, packed for the void* callback of RunOnFreshStack.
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

// Bounds nesting and picks the stack for a run. The depth test comes before DepthScope, so at
// kMaxRunDepth the run is refused with an error. When StackLow reports a low native stack, the run
// goes through RunThunk on a fresh one; a refusal there is reported as the same nesting error.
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

// Turns a failed script call into the string result "ERROR" and prefixes the error text with the
// script's name and a carriage return.
[[gnu::noinline, gnu::cold]] static void ScriptCallFailed(ScriptState& state, int32_t script,
                                                          RValue& result) {
  result.SetString("ERROR");
  SetErrorText(state, "In script " + state.Host().ScriptName(script) + ":\r" + state.error.text);
}

bool CallScriptRun(ScriptState& state, int32_t script, const CCode& code, CScriptInstance* self,
                   CScriptInstance* other, RValue& result) {
  // The result is cleared before the run. call_depth is held by DepthScope only around the run,
  // and the failure text is built after that scope ends.
  result.Clear();
  bool ok;
  {
    DepthScope depth(state.call_depth);
    ok = RunInline(state, self, other, code, result);
  }
  if (!ok) [[unlikely]]
    ScriptCallFailed(state, script, result);
  return ok;
}

bool CallScriptCode(ScriptState& state, int32_t script, const CCode& code, CScriptInstance* self,
                    CScriptInstance* other, const RValue* args, int32_t argc, RValue& result,
                    bool take_args) {
  // ArgumentScope installs args as the running frame for the duration of the run.
  ArgumentScope arguments(state, args, argc, take_args);
  return CallScriptRun(state, script, code, self, other, result);
}

bool CallScript(ScriptState& state, int32_t script, CScriptInstance* self, CScriptInstance* other,
                const RValue* args, int32_t argc, RValue& result) {
  // A script index without code gives false, with nothing reported.
  CCode* code = state.Host().ScriptCode(script);
  if (!code) return false;
  return CallScriptCode(state, script, *code, self, other, args, argc, result, false);
}

bool CallFunction(ScriptState& state, int32_t index, CScriptInstance* self, CScriptInstance* other,
                  const RValue* args, int32_t argc, RValue& result, bool take_args) {
  return CallIndex(state, index, self, other, args, argc, result, take_args);
}

bool RunReporting(ScriptState& state, CScriptInstance* self, CScriptInstance* other,
                  const CCode& code, RValue& result) {
  if (Run(state, self, other, code, result)) return true;
  ReportActionError(state, state.error.text, false);
  ClearErrorFlag(state);
  return false;
}

bool Evaluate(ScriptState& state, CScriptInstance* self, CScriptInstance* other, const CCode& code,
              RValue& result) {
  if (Run(state, self, other, code, result)) return true;
  result.SetString("ERROR");
  return false;
}

}  // namespace bk
