// CCode: one compiled unit of script code (a program or an expression), created from text,
// compiled once by four passes (Code_Phase1..4) and run by the interpreter (Code_Exec.h).
// RToken is the syntax-tree node; it is immutable after compiling except for the per-node
// lookup hint the interpreter keeps for variable stores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/Code_Phase1.h"
#include "script/Script_State.h"

namespace bk {

// Node kinds of the syntax tree (besides the statement keyword codes 13..30).
enum NodeKind : int32_t {
  kNodeEmptyProgram = -2,
  kNodeNone = -1,
  kNodeConstant = 5,
  kNodeCall = 6,
  kNodeVariable = 7,
  kNodeSimpleVariable = 8,
  kNodeAssign = 101,
  kNodeBlock = 1000,
  kNodeUnary = 1010,
  kNodeBinary = 1011
};

// Limits against hostile input: nesting of the parser and height of the tree.
constexpr int32_t kMaxCodeNesting = 1000;
constexpr int32_t kMaxVarNames = 10000;

class Interpreter;
struct RToken;
// The result of evaluating a pure tree as a plain real: ok is false when the fast form does
// not apply (a string, a missing variable, an operator error), and the caller then takes the
// general path, which reports whatever is wrong.
struct RNum {
  double value;
  bool ok;
};
// Per-node entry points chosen once after compiling for the node's shape (see PrepareTree
// in Code_Exec.h): num evaluates a pure node as a real, exec runs a statement.
using NumFn = RNum (*)(Interpreter& in, const RToken& n);
using ExecFn = int32_t (*)(Interpreter& in, const RToken& n);

struct RToken {
  int32_t kind = kNodeNone;
  int32_t value = 0;     // operator code, variable id or function index
  int32_t owner = 0;     // kind 8: the owner code or object/instance number
  int32_t position = 0;  // source position for error messages
  RValue constant;       // kind 5: the value; var/globalvar children: the id as a real
  std::vector<RToken> children;
  mutable int32_t hint = -1;  // interpreter: remembered store position of the variable
  int32_t slot = -1;          // variables owned by `local`: the unit's local slot
  bool pure = false;          // no calls below: re-evaluating it has no visible effect
  int8_t argument = -1;       // kind 8 `argumentN` through self, other or no owner: N
  bool const_owner = false;   // kind 7 whose owner is a real constant, rounded in owner
  double real = 0;            // real constants: the value
  NumFn num = nullptr;        // set for pure nodes
  ExecFn exec = nullptr;      // set for statements
  int32_t Count() const { return int32_t(children.size()); }
};

class CCode {
 public:
  enum Kind : int32_t { kProgram = 1, kExpression = 2, kConstant = 3 };

  CCode(std::string_view text, bool is_expression);
  // The four passes; errors go through ReportError (only the first is kept).
  bool Compile(ScriptState& state);
  // The plain source text.
  std::string Text() const;
  int32_t Kind() const { return kind_; }
  bool Compiled() const { return compiled_; }
  const RToken& Tree() const { return tree_; }
  const RValue& Value() const { return value_; }
  void Free() { tree_ = RToken(); }
  // Local slots: every id used with the owner `local` in this unit has one.
  int32_t LocalSlotCount() const { return int32_t(local_ids_.size()); }
  int32_t LocalSlot(int32_t id) const {
    for (size_t i = 0; i < local_ids_.size(); ++i)
      if (local_ids_[i] == id) return int32_t(i);
    return -1;
  }
  // A readable listing of the tree (the --dump-ast view).
  std::string Dump(const ScriptState& state) const;

 private:
  int32_t kind_;
  bool compiled_ = false;
  std::string text_;  // substituted form
  RToken tree_;
  RValue value_;
  std::vector<int32_t> local_ids_;
};

}  // namespace bk
