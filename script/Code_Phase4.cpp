/*
 * Walks the syntax tree once, children before parents, to resolve names declared with var, to turn
 * variables with a constant owner and no index into simple variables, to fold unary and binary
 * operators over constants, and to mark pure subtrees. Because children come first, a fold sees
 * operands already folded, so nested constant expressions collapse in a single walk. Locals get
 * slots in order of first use, and their ids go into the caller's vector at the slot index.
 */
#include "script/Code_Phase4.h"

#include <unordered_map>
#include <unordered_set>

#include "script/Code_Operator.h"

namespace bk {

namespace {

struct Resolver {
  RCompileError& error;
  // Ids declared by var statements walked so far; the walk follows child order, so a use met
  // before its var statement stays non-local.
  std::unordered_set<int32_t> locals;
  std::vector<int32_t>& slot_ids;
  // Maps a local id to its slot, the inverse of slot_ids.
  std::unordered_map<int32_t, int32_t> slots;

  // Slots number locals by first use: if b is met before a, b gets 0, a gets 1, and slot_ids
  // becomes [b, a].
  int32_t Slot(int32_t id) {
    auto it = slots.find(id);
    if (it != slots.end()) return it->second;
    int32_t s = int32_t(slot_ids.size());
    slot_ids.push_back(id);
    slots.emplace(id, s);
    return s;
  }

  bool IsLocal(int32_t id) const { return locals.count(id) != 0; }

  bool Walk(RToken& node) {
    // Purity is decided after the children are walked and folded, so a folded node is a constant
    // and counts as pure.
    if (!WalkNode(node)) return false;
    // Purity: constants and variables, and operators and indexed variables over pure parts.
    if (node.kind == kNodeConstant || node.kind == kNodeSimpleVariable) {
      node.pure = true;
    } else if (node.kind == kNodeUnary || node.kind == kNodeBinary || node.kind == kNodeVariable) {
      node.pure = true;
      for (const RToken& c : node.children) node.pure = node.pure && c.pure;
    }
    return true;
  }

  bool WalkNode(RToken& node) {
    for (RToken& c : node.children)
      if (!Walk(c)) return false;
    switch (node.kind) {
      case kTokVar:
        for (const RToken& c : node.children) {
          int32_t id = int32_t(c.constant.Real());
          // Past kMaxVarNames distinct names, further names stay non-local without an error.
          if (!IsLocal(id) && int32_t(locals.size()) < kMaxVarNames) locals.insert(id);
        }
        return true;
      case kNodeVariable: {
        RToken& owner = node.children[0];
        if (owner.kind != kNodeConstant) return true;
        // Only an implicit owner becomes local; an explicit owner as in a.b keeps its value.
        if (owner.constant.IsReal() && owner.constant.RawReal() == double(kOwnerImplicit) &&
            IsLocal(node.value))
          owner.constant.SetReal(double(kOwnerLocal));
        if (owner.constant.IsReal() && owner.constant.RawReal() == double(kOwnerLocal))
          node.slot = Slot(node.value);
        // Indexed variables keep their children; only an owner with no index becomes a simple
        // variable.
        if (node.Count() != 1) return true;
        if (owner.constant.IsString()) {
          error.Report(node.position, "Left hand side must be a real value.");
          return false;
        }
        node.owner = RoundInt32(owner.constant.RawReal());
        node.kind = kNodeSimpleVariable;
        node.children.clear();
        return true;
      }
      case kNodeUnary: {
        RToken& operand = node.children[0];
        if (operand.kind != kNodeConstant) return true;
        RValue v = operand.constant;
        // UnaryOperate returns an error message, or null with v holding the result.
        if (const char* msg = UnaryOperate(node.value, v)) {
          error.Report(operand.position, msg);
          return false;
        }
        node.kind = kNodeConstant;
        node.constant = std::move(v);
        node.children.clear();
        return true;
      }
      case kNodeBinary: {
        if (node.children[0].kind != kNodeConstant || node.children[1].kind != kNodeConstant)
          return true;
        // Long string results are left to run time, so compiling stays small in memory.
        const RValue& a = node.children[0].constant;
        const RValue& b = node.children[1].constant;
        // 1 << 20 is 1048576 characters: "ab" * 600000 would give 1200000, so it is left unfolded.
        constexpr uint64_t kMaxFoldedString = uint64_t(1) << 20;
        if (node.value == kOpMul && a.IsReal() && b.IsString()) {
          int64_t times = RoundReal(a.RawReal());
          if (times > 0 && uint64_t(times) * b.String().size() > kMaxFoldedString) return true;
        }
        if (node.value == kOpAdd && a.IsString() && b.IsString() &&
            a.String().size() + b.String().size() > kMaxFoldedString)
          return true;
        RValue v = node.children[0].constant;
        if (const char* msg = BinaryOperate(node.value, v, node.children[1].constant)) {
          error.Report(node.position, msg);
          return false;
        }
        node.kind = kNodeConstant;
        node.constant = std::move(v);
        node.children.clear();
        return true;
      }
      default:
        return true;
    }
  }
};

}  // namespace

// local_ids is cleared, then filled in slot order.
bool ResolveAndFold(RToken& root, RCompileError& error, std::vector<int32_t>& local_ids) {
  local_ids.clear();
  Resolver r{error, {}, local_ids, {}};
  return r.Walk(root);
}

}  // namespace bk
