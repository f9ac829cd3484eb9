// The entry points chosen per node shape after compiling: numeric forms of pure
// expressions and statement forms. Each covers its common case inline and leaves whatever
// else to the reference walker's members (Code_Exec.cpp), which give the same results.
#include "script/Code_Exec.h"
#include "script/Code_Interpreter.h"

namespace bk {

namespace {

// A failed numeric form: ok false tells the caller to use the general evaluation instead.
inline RNum Fail() {
  return {0.0, false};
}

// Given to non-real constants, so such a node always defers to the general path.
RNum NumFail(Interpreter&, const RToken&) {
  return Fail();
}
// n.real is the constant's number, cached by PrepareTree.
RNum NumConst(Interpreter&, const RToken& n) {
  return {n.real, true};
}
// The numeric form for shapes with no special case: Interpreter::Num does the all-real evaluation
// and reports nothing.
RNum NumGeneric(Interpreter& in, const RToken& n) {
  double d;
  if (!in.Num(n, d)) return Fail();
  return {d, true};
}

// A `local` variable with a slot.
inline RNum SlotValue(Interpreter& in, const RToken& n) {
  // Chosen only for nodes with a slot (n.slot >= 0). An unwritten slot (id 0) or a non-real value
  // fails, so the general path handles it.
  const RVariable& v = in.cx_.slots[size_t(n.slot)];
  if (v.id == 0 || !v.value.IsReal()) return Fail();
  return {v.value.RawReal(), true};
}
RNum NumSlot(Interpreter& in, const RToken& n) {
  return SlotValue(in, n);
}

// `argumentN` read through self, other or without owner, its slot known after compiling. A
// read leaves the slot's use unmarked: slots past the top are the real 0 and stay so.
inline RNum ArgumentValue(Interpreter& in, const RToken& n) {
  const int32_t slot = n.argument;
  // n.argument is the slot PrepareTree took from builtin_argument_slot; a non-real argument fails.
  const RValue& a = in.st_.arguments[size_t(slot)];
  if (!a.IsReal()) return Fail();
  return {a.RawReal(), true};
}
RNum NumArgumentSlot(Interpreter& in, const RToken& n) {
  return ArgumentValue(in, n);
}

// A built-in variable of self (written without owner or with `self`) or of other, read
// through its getter.
template <int32_t kOwner>
RNum NumBuiltinOf(Interpreter& in, const RToken& n) {
  // Only kOwnerOther reads other; bare names and self both read self.
  CScriptInstance* inst = kOwner == kOwnerOther ? in.cx_.other : in.cx_.self;
  if (size_t(n.value) < in.st_.builtin_vars.size()) {
    // A built-in with a real getter gives its number directly; others are read through GetBuiltin
    // and must give a real.
    if (BuiltinRealGetter real = in.st_.builtin_vars[size_t(n.value)].real_getter)
      return {real(in.st_, inst, 0), true};
  }
  RValue v;
  GetBuiltin(in.st_, n.value, inst, 0, v);
  if (!v.IsReal()) return Fail();
  return {v.RawReal(), true};
}

// A user variable of self (written without owner or with `self`).
RNum NumSelfVariable(Interpreter& in, const RToken& n) {
  // A bare name declared globalvar belongs to the global store, so Num reads it; written with self
  // it stays self's.
  if (n.owner == kOwnerImplicit && IsGlobalVar(in.st_, n.value)) return NumGeneric(in, n);
  const CVariableList& store = in.cx_.self->variables;
  const int32_t i = store.FindHint(n.value, n.hint);
  // A missing variable fails so the general path reports it.
  if (i < 0) return Fail();
  const RValue& v = store.At(i).value;
  if (!v.IsReal()) return Fail();
  return {v.RawReal(), true};
}

// A user variable of other (written with `other`).
RNum NumOtherVariable(Interpreter& in, const RToken& n) {
  // Same as the self form but for other, with no globalvar test since the owner is written out.
  const CVariableList& store = in.cx_.other->variables;
  const int32_t i = store.FindHint(n.value, n.hint);
  if (i < 0) return Fail();
  const RValue& v = store.At(i).value;
  if (!v.IsReal()) return Fail();
  return {v.RawReal(), true};
}

template <int Op>
inline RNum Apply(double a, double b) {
  double out;
  // A false RealOperate makes the form fail.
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

// True for a built-in with an argument slot read bare, with self or with other: the shape
// NumArgumentSlot and OperandArgument read.
bool IsArgumentRead(const RToken& t) {
  return t.kind == kNodeSimpleVariable && t.argument >= 0 && t.value < kFirstUserVariable &&
         (t.owner == kOwnerImplicit || t.owner == kOwnerSelf || t.owner == kOwnerOther);
}

template <int Op, class L, class R>
RNum NumBinary(Interpreter& in, const RToken& n) {
  // Reads left then right, the general path's order; a failing left returns at once without
  // reading the right side.
  const RToken* c = n.children.data();
  const RNum a = L::Get(in, c[0]);
  if (!a.ok) return a;
  const RNum b = R::Get(in, c[1]);
  if (!b.ok) return b;
  return Apply<Op>(a.value, b.value);
}

// mod by a whole constant divisor in 1 .. 2^31-1: a whole left side in the 32-bit range takes
// the integer remainder; anything else the general formula.
template <class L>
RNum NumModConst(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  const RNum a = L::Get(in, c[0]);
  if (!a.ok) return a;
  // The range test keeps the int32_t conversion defined, and the round trip checks the value is
  // whole. E.g. 7 mod 3 gives 1 and -7 mod 3 gives -1, the sign of the left side as with C++ %. A
  // value of 7.5 goes to Apply.
  if (a.value >= -2147483648.0 && a.value <= 2147483647.0) {
    const int32_t li = int32_t(a.value);
    // The divisor converts exactly, since BinaryForLeft chooses this form only for whole divisors
    // from 1 up, so % never divides by zero.
    if (double(li) == a.value) return {double(li % int32_t(c[1].real)), true};
  }
  return Apply<kOpMod>(a.value, c[1].real);
}

template <class L, class R>
NumFn BinaryFor(int32_t op) {
  // WithOperator passes a type carrying op as a compile-time value; NumGeneric is given as the
  // fallback form.
  return WithOperator(op, &NumGeneric,
                      [](auto o) -> NumFn { return &NumBinary<decltype(o)::value, L, R>; });
}

template <class L>
NumFn BinaryForLeft(int32_t op, const RToken& right) {
  // The right operand's shape picks its reader: a real constant, a slot, an argument, or any pure
  // node.
  if (right.kind == kNodeConstant && right.constant.IsReal()) {
    const double r = right.constant.RawReal();
    if (op == kOpMod && r >= 1 && r <= 2147483647.0 && double(int32_t(r)) == r)
      return &NumModConst<L>;
    return BinaryFor<L, OperandConst>(op);
  }
  if (right.kind == kNodeSimpleVariable && right.slot >= 0) return BinaryFor<L, OperandSlot>(op);
  if (IsArgumentRead(right)) return BinaryFor<L, OperandArgument>(op);
  return BinaryFor<L, OperandAny>(op);
}

template <int Op>
RNum NumUnary(Interpreter& in, const RToken& n) {
  const RToken& c = n.children[0];
  // A failing child form is returned unchanged.
  const RNum v = c.num(in, c);
  if (!v.ok) return v;
  return {RealUnaryOperate<Op>(v.value), true};
}

// One array index as the interpreter checks it; false when out of range (the general path
// then reports it).
inline bool IndexOf(const RNum d, int32_t& out) {
  // A whole in-range value is taken directly. Any other is rounded by RoundReal, as Locate does,
  // then checked against 0 .. kArrayDimension-1. E.g. 5 gives 5, and -1 gives false.
  if (!d.ok) return false;
  if (d.value >= 0 && d.value < double(kArrayDimension)) {
    const int32_t t = int32_t(d.value);
    if (double(t) == d.value) {
      out = t;
      return true;
    }
  }
  const int64_t r = RoundReal(d.value);
  if (r < 0 || r >= kArrayDimension) return false;
  out = int32_t(r);
  return true;
}

template <int Dims>
inline bool CombinedIndex(Interpreter& in, const RToken& n, int32_t& index) {
  // The owner child is not read, since the forms using this have a constant owner. Index children
  // are 1 and, for two dimensions, 2: (2, 5) gives 2 * kArrayDimension + 5.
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
  // The indexes are read before the slot is checked, so every index form runs first.
  if (v.id == 0) return Fail();
  const RValue* p = ElementOf(v, index);
  // A null element or a non-real one fails.
  if (!p || !p->IsReal()) return Fail();
  return {p->RawReal(), true};
}

// An element of an array whose owner is a constant whose variables live in plain stores
// (`global`, `self`, `other`).
template <int Dims>
RNum NumOwnerElement(Interpreter& in, const RToken& n) {
  int32_t index;
  if (!CombinedIndex<Dims>(in, n, index)) return Fail();
  bool plain;
  // n.owner is the constant owner PrepareTree rounded from the first child; plain is not needed
  // since any miss fails.
  const RValue* p = in.Lookup(n.owner, n, index, plain);
  if (!p || !p->IsReal()) return Fail();
  return {p->RawReal(), true};
}

int32_t ExecGeneric(Interpreter& in, const RToken& n) {
  // Statements with no form of their own go to StatementSwitch.
  return in.StatementSwitch(n);
}

int32_t ExecBlock(Interpreter& in, const RToken& n) {
  // Each child runs through its own form; any result but kExecNormal ends the block and is passed
  // up.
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
  // A successful numeric form decides by IsTrue; otherwise Condition evaluates the node in full
  // and returns false after reporting.
  if (c.num) {
    const RNum r = c.num(in, c);
    if (r.ok) {
      truth = IsTrue(r.value);
      return true;
    }
  }
  return in.Condition(c, message, truth);
}

// A block of one statement is run as that statement, saving a dispatch in loop bodies.
inline int32_t RunStatement(Interpreter& in, const RToken& c) {
  // A one-statement block is recognised by its chosen form, ExecBlock1.
  const RToken& s = c.exec == &ExecBlock1 ? c.children[0] : c;
  return s.exec(in, s);
}

int32_t ExecIf(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  bool truth = false;
  if (!Truth(in, c[0], "Expression expected", truth)) return kExecError;
  if (truth) return RunStatement(in, c[1]);
  // The else branch is the optional third child.
  if (n.children.size() > 2) return RunStatement(in, c[2]);
  return kExecNormal;
}

int32_t ExecWhile(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  bool truth = false;
  for (;;) {
    // A continue from the body leads to the next test, a break ends the loop normally, and an exit
    // or error is passed on.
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
    // The body runs before the first test, and a true condition ends the loop, so a condition
    // already true still runs the body once. A continue goes straight to the test.
    const int32_t r = RunStatement(in, c[0]);
    if (r == kExecBreak) return kExecNormal;
    if (r == kExecError || r == kExecExit) return r;
    if (!Truth(in, c[1], "Boolean expression expected", truth)) return kExecError;
    if (truth) return kExecNormal;
  }
}

int32_t ExecFor(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  // The children are init, condition, step and body. The step runs after each body pass, including
  // one ended by continue. A failing init or step ends the loop with its result.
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
  // The limit and step size are constants cached at preparation, while the counter slot is read
  // afresh each pass, so the body may change it. While the counter is a written real, the test and
  // step run inline; otherwise the condition's and step's own forms run.
  const RToken* c = n.children.data();
  int32_t r = RunStatement(in, c[0]);
  if (r != kExecNormal) return r;
  const RToken& cond = c[1];
  const RToken& step = c[2];
  const RToken& body = c[3];
  const double limit = cond.children[1].real;
  // A -= step is stored as a negative delta: `i -= 2` gives -2.
  const double delta = step.value == kTokAddAssign ? step.children[1].real : -step.children[1].real;
  RVariable& v = in.cx_.slots[size_t(cond.children[0].slot)];
  bool truth = false;
  for (;;) {
    if (v.id != 0 && v.value.IsReal()) {
      // The test is on the difference from the limit: i = 3 against 10 tests -7.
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

// if (pure <comparison> real constant): the comparison is decided inline while the left side
// has its numeric form; otherwise the condition is evaluated as usual.
template <int Cmp>
int32_t ExecIfCompare(Interpreter& in, const RToken& n) {
  const RToken* c = n.children.data();
  const RToken& cond = c[0];
  const RToken& left = cond.children[0];
  // The comparison is taken on the difference left - constant; a failing numeric form of the left
  // side sends the whole condition to Condition.
  const RNum a = left.num(in, left);
  bool truth = false;
  if (a.ok) {
    truth = CompareHolds<Cmp>(a.value - cond.children[1].real);
  } else if (!in.Condition(cond, "Expression expected", truth)) {
    return kExecError;
  }
  if (truth) return RunStatement(in, c[1]);
  if (n.children.size() > 2) return RunStatement(in, c[2]);
  return kExecNormal;
}

ExecFn ChooseIf(const RToken& n) {
  const RToken& cond = n.children[0];
  // ExecIfCompare needs a pure binary condition with a comparison operator, a real constant on the
  // right and a numeric form on the left.
  if (!cond.num || cond.kind != kNodeBinary) return &ExecIf;
  const RToken& right = cond.children[1];
  if (right.kind != kNodeConstant || !right.constant.IsReal() || !cond.children[0].num)
    return &ExecIf;
  return WithOperator(cond.value, &ExecIf, [](auto o) -> ExecFn {
    constexpr int kOp = decltype(o)::value;
    if constexpr (IsComparison(kOp)) return &ExecIfCompare<kOp>;
    return &ExecIf;
  });
}

ExecFn ChooseFor(const RToken& n) {
  const RToken& cond = n.children[1];
  const RToken& step = n.children[2];
  auto real_constant = [](const RToken& t) {
    return t.kind == kNodeConstant && t.constant.IsReal();
  };
  // ExecForCounting needs a comparison of a slot local with a real constant, and a step of += or
  // -= a real constant on that same slot.
  if (cond.kind != kNodeBinary || step.kind != kNodeAssign) return &ExecFor;
  const RToken& var = cond.children[0];
  if (var.kind != kNodeSimpleVariable || var.slot < 0 || !real_constant(cond.children[1]))
    return &ExecFor;
  if (step.value != kTokAddAssign && step.value != kTokSubAssign) return &ExecFor;
  const RToken& target = step.children[0];
  if (target.kind != kNodeSimpleVariable || target.slot != var.slot ||
      !real_constant(step.children[1]))
    return &ExecFor;
  // A loop that runs while its counter equals a constant is left to the general form.
  if (cond.value == kOpEqual || cond.value == kTokAssign) return &ExecFor;
  return WithOperator(cond.value, &ExecFor, [](auto o) -> ExecFn {
    constexpr int kOp = decltype(o)::value;
    if constexpr (IsComparison(kOp)) return &ExecForCounting<kOp>;
    return &ExecFor;
  });
}

int32_t ExecRepeat(Interpreter& in, const RToken& n) {
  return in.Repeat(n);
}

int32_t ExecReturn(Interpreter& in, const RToken& n) {
  const RToken& c = n.children[0];
  // A numeric return value is written as a real; otherwise Eval writes straight into the result.
  // The kExecExit result then passes up through the enclosing statements.
  if (c.num) {
    const RNum r = c.num(in, c);
    if (r.ok) {
      in.cx_.result->SetReal(r.value);
      return kExecExit;
    }
  }
  if (!in.Eval(c, *in.cx_.result)) return kExecError;
  return kExecExit;
}

// `local` slot = any value: evaluated straight into a temporary and moved in.
int32_t ExecAssignSlotValue(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  RValue value;
  const RToken& rhs = n.children[1];
  // A failed evaluation leaves the slot untouched.
  if (!(rhs.kind == kNodeCall ? in.Call(rhs, value) : in.Eval(rhs, value))) return kExecError;
  RVariable& v = in.cx_.slots[size_t(target.slot)];
  // The value is moved in, then the slot is marked written.
  v.value = std::move(value);
  v.id = target.value;
  return kExecNormal;
}
int32_t ExecCall(Interpreter& in, const RToken& n) {
  return in.CallStatement(n);
}
int32_t ExecAssign(Interpreter& in, const RToken& n) {
  return in.Assign(n);
}

template <int Op>
inline void AssignReal(RValue& slot, double d) {
  // The compound token's operator is fixed at compile time through AssignmentOperator.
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
  // `=` needs nothing of the slot, while a compound operator needs a written real slot. Any miss
  // goes to Assign, which handles the rest.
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
  // A name declared globalvar goes to Assign. So do a missing variable, a non-real current value
  // under a compound operator, and a failed numeric form.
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
  // Only `=` is chosen for this form. Index or value failures go to Assign; otherwise the slot is
  // marked written before its element is made.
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

// An existing user variable of other assigned a real.
template <int Op>
int32_t ExecAssignOther(Interpreter& in, const RToken& n) {
  const RToken& target = n.children[0];
  const RToken& rhs = n.children[1];
  CVariableList& store = in.cx_.other->variables;
  // Works as ExecAssignSelf does, with no globalvar test since the owner is written out.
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
  return in.Assign(n);
}

template <template <int> class F>
ExecFn AssignFor(int32_t op) {
  // Only `=`, `+=`, `-=` and `*=` have templated forms; any other assignment operator uses
  // ExecAssign.
  switch (op) {
    case kTokAssign:
      return &F<kTokAssign>::Run;
    case kTokAddAssign:
      return &F<kTokAddAssign>::Run;
    case kTokSubAssign:
      return &F<kTokSubAssign>::Run;
    case kTokMulAssign:
      return &F<kTokMulAssign>::Run;
    default:
      return &ExecAssign;
  }
}
template <class R>
struct AssignSlotOf {
  // Binds the right-side reader so that AssignFor gets a template over the operator only.
  template <int Op>
  struct F {
    static int32_t Run(Interpreter& in, const RToken& n) { return ExecAssignSlot<Op, R>(in, n); }
  };
};
template <int Op>
struct AssignSelfF {
  static int32_t Run(Interpreter& in, const RToken& n) { return ExecAssignSelf<Op>(in, n); }
};
template <int Op>
struct AssignOtherF {
  static int32_t Run(Interpreter& in, const RToken& n) { return ExecAssignOther<Op>(in, n); }
};

bool IsLocalArray(const RToken& v, int32_t dims) {
  // A variable node with the constant owner local, a slot, and one index child per dimension after
  // the owner.
  return v.kind == kNodeVariable && v.const_owner && v.owner == kOwnerLocal && v.slot >= 0 &&
         v.Count() == dims + 1;
}

bool IsPlainOwnerArray(const RToken& v, int32_t dims) {
  // The same shape with a constant global, self or other owner and a user variable id, whose
  // values Lookup finds in plain stores.
  return v.kind == kNodeVariable && v.const_owner &&
         (v.owner == kOwnerGlobal || v.owner == kOwnerSelf || v.owner == kOwnerOther) &&
         v.value >= kFirstUserVariable && v.Count() == dims + 1;
}

NumFn ChooseNum(const RToken& n) {
  // Called only for pure nodes; picks a numeric form by the node's shape, with NumGeneric for
  // shapes without one.
  switch (n.kind) {
    case kNodeConstant:
      return n.constant.IsReal() ? &NumConst : &NumFail;
    case kNodeSimpleVariable:
      if (n.slot >= 0) return &NumSlot;
      // Built-ins read bare, with self or with other: argument ones by slot, the rest by getter.
      if (n.value < kFirstUserVariable &&
          (n.owner == kOwnerImplicit || n.owner == kOwnerSelf || n.owner == kOwnerOther)) {
        if (n.argument >= 0) return &NumArgumentSlot;
        return n.owner == kOwnerOther ? &NumBuiltinOf<kOwnerOther> : &NumBuiltinOf<kOwnerSelf>;
      }
      if (n.value >= kFirstUserVariable && (n.owner == kOwnerImplicit || n.owner == kOwnerSelf))
        return &NumSelfVariable;
      if (n.value >= kFirstUserVariable && n.owner == kOwnerOther) return &NumOtherVariable;
      // Any other simple variable is left to Num.
      return &NumGeneric;
    case kNodeUnary:
      switch (n.value) {
        case kOpNot:
          return &NumUnary<kOpNot>;
        case kOpSub:
          return &NumUnary<kOpSub>;
        case kOpAdd:
          return &NumUnary<kOpAdd>;
        case kOpBitNot:
          return &NumUnary<kOpBitNot>;
        default:
          return &NumGeneric;
      }
    case kNodeBinary: {
      const RToken& l = n.children[0];
      const RToken& r = n.children[1];
      // The left operand's shape picks its reader, and BinaryForLeft then picks the right one.
      if (l.kind == kNodeSimpleVariable && l.slot >= 0)
        return BinaryForLeft<OperandSlot>(n.value, r);
      if (IsArgumentRead(l)) return BinaryForLeft<OperandArgument>(n.value, r);
      return BinaryForLeft<OperandAny>(n.value, r);
    }
    case kNodeVariable:
      if (IsLocalArray(n, 1)) return &NumLocalElement<1>;
      if (IsLocalArray(n, 2)) return &NumLocalElement<2>;
      if (IsPlainOwnerArray(n, 1)) return &NumOwnerElement<1>;
      if (IsPlainOwnerArray(n, 2)) return &NumOwnerElement<2>;
      return &NumGeneric;
    default:
      return &NumGeneric;
  }
}

ExecFn ChooseExec(const RToken& n) {
  // Picks the statement form by node kind; kinds not listed go to StatementSwitch.
  switch (n.kind) {
    case kNodeBlock:
      return n.children.size() == 1 ? &ExecBlock1 : &ExecBlock;
    case kTokIf:
      return ChooseIf(n);
    case kTokWhile:
      return &ExecWhile;
    case kTokDo:
      return &ExecDo;
    case kTokFor:
      return ChooseFor(n);
    case kTokRepeat:
      return &ExecRepeat;
    case kTokReturn:
      return &ExecReturn;
    case kNodeCall:
      return &ExecCall;
    case kNodeAssign: {
      const RToken& target = n.children[0];
      const RToken& rhs = n.children[1];
      // For a right side with no numeric form, a slot target with `=` moves the evaluated value
      // in, and everything else uses Assign.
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
        // Self and other user variables get their own forms; any other simple target uses Assign.
        if (target.value >= kFirstUserVariable &&
            (target.owner == kOwnerImplicit || target.owner == kOwnerSelf))
          return AssignFor<AssignSelfF>(n.value);
        if (target.value >= kFirstUserVariable && target.owner == kOwnerOther)
          return AssignFor<AssignOtherF>(n.value);
        return &ExecAssign;
      }
      // The element form evaluates the indexes by their numeric forms: pure ones only.
      if (n.value == kTokAssign && target.pure && IsLocalArray(target, 1))
        return &ExecAssignLocalElement<1>;
      if (n.value == kTokAssign && target.pure && IsLocalArray(target, 2))
        return &ExecAssignLocalElement<2>;
      return &ExecAssign;
    }
    default:
      return &ExecGeneric;
  }
}

}  // namespace

void PrepareTree(const ScriptState& state, RToken& n) {
  // Children come first, so their num forms and cached reals exist when this node's choosers read
  // them.
  for (RToken& c : n.children) PrepareTree(state, c);
  if (n.kind == kNodeConstant && n.constant.IsReal()) n.real = n.constant.RawReal();
  // Built-ins read bare, with self or with other get their argument slot from
  // builtin_argument_slot when the id lies inside that table.
  if (n.kind == kNodeSimpleVariable && n.value >= 0 && n.value < kFirstUserVariable &&
      size_t(n.value) < state.builtin_argument_slot.size() &&
      (n.owner == kOwnerImplicit || n.owner == kOwnerSelf || n.owner == kOwnerOther))
    n.argument = state.builtin_argument_slot[size_t(n.value)];
  // A real constant owner marks the node const_owner and is rounded into n.owner, which the array
  // forms rely on.
  if (n.kind == kNodeVariable && !n.children.empty() && n.children[0].kind == kNodeConstant &&
      n.children[0].constant.IsReal()) {
    n.const_owner = true;
    n.owner = RoundInt32(n.children[0].constant.RawReal());
  }
  // Impure nodes get no numeric form, so callers test num for null before using it.
  n.num = n.pure ? ChooseNum(n) : nullptr;
  n.exec = ChooseExec(n);
}

}  // namespace bk
