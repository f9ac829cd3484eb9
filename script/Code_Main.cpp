/*
 * Keeps the source text of one script unit under a fixed byte substitution, compiles it once into
 * a syntax tree and prints that tree. The constructor maps every byte through the forward table,
 * and Text maps it back through the inverse, so Compile always tokenizes the plain text. Compile
 * chains tokenizing, classifying, parsing as a program or an expression, and resolving with
 * folding. It stores the tree only when every pass succeeds and refuses a second call.
 */
#include "script/Code_Main.h"

#include <array>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Phase2.h"
#include "script/Code_Phase3.h"
#include "script/Code_Phase4.h"
#include "script/Variable_Main.h"

namespace bk {

namespace {

// The fixed byte substitution of the stored text: identity, then 10000 exchanges of
// neighbouring entries at positions from a constant seed, never touching entry 0.
struct Substitution {
  std::array<uint8_t, 256> forward{};
  std::array<uint8_t, 256> inverse{};
};

// Built as a constexpr, so the tables are fixed at compile time. Each step is a linear
// congruential update of the seed, and its upper bits pick a in 1..254, so the swapped pair always
// lies inside 1..255.
constexpr Substitution MakeSubstitution() {
  Substitution s;
  for (int i = 0; i < 256; ++i) s.forward[size_t(i)] = uint8_t(i);
  uint32_t seed = 0x2F6B1D3Bu;
  for (int k = 0; k < 10000; ++k) {
    seed = seed * 1103515245u + 12345u;
    size_t a = 1 + (seed >> 16) % 254;  // 1..254, exchanged with a + 1
    uint8_t t = s.forward[a];
    s.forward[a] = s.forward[a + 1];
    s.forward[a + 1] = t;
  }
  // Swaps keep forward a permutation, so each byte gets exactly one inverse entry and Text gives
  // back the constructor's input byte for byte.
  for (int i = 0; i < 256; ++i) s.inverse[s.forward[size_t(i)]] = uint8_t(i);
  return s;
}

constexpr Substitution kSubstitution = MakeSubstitution();

}  // namespace

CCode::CCode(std::string_view text, bool is_expression)
    : kind_(is_expression ? kExpression : kProgram) {
  text_.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) text_[i] = char(kSubstitution.forward[uint8_t(text[i])]);
}

std::string CCode::Text() const {
  std::string plain(text_.size(), '\0');
  for (size_t i = 0; i < text_.size(); ++i)
    plain[i] = char(kSubstitution.inverse[uint8_t(text_[i])]);
  return plain;
}

bool CCode::Compile(ScriptState& state) {
  ClearErrorFlag(state);
  if (compiled_) {
    ReportError(state, *this, 0, "Internal Error: Recompiling compiled code.");
    return false;
  }
  RCompileError error;
  std::vector<RToken1> tokens1;
  std::vector<RToken2> tokens2;
  RToken root;
  // Classify runs only when Tokenize succeeded; the first token list is then released, because
  // only the classified tokens are parsed.
  bool ok = Tokenize(Text(), tokens1, error) && Classify(state, tokens1, tokens2, error);
  tokens1.clear();
  tokens1.shrink_to_fit();
  if (ok) {
    ok = kind_ == kProgram ? ParseProgram(state, tokens2, root, error)
                           : ParseExpressionUnit(state, tokens2, root, error);
  }
  // ResolveAndFold also fills local_ids_, which LocalSlot and LocalSlotCount read.
  if (ok) ok = ResolveAndFold(root, error, local_ids_);
  if (!ok) {
    ReportError(state, *this, error.position, error.message);
    return false;
  }
  // tree_ is replaced only here, after every pass succeeded; on failure compiled_ stays false.
  tree_ = std::move(root);
  PrepareTree(state, tree_);
  // An expression whose whole tree is a single constant node becomes kind kConstant, with its
  // value kept in value_.
  if (kind_ == kExpression && tree_.kind == kNodeConstant) {
    kind_ = kConstant;
    value_ = tree_.constant;
  }
  compiled_ = true;
  return true;
}

namespace {

// Writes one line per node, indented two spaces per depth level and ending with the source
// position, then recurses into the children one level deeper. A binary node with two constant
// children gives its own line followed by two lines indented two spaces.
void DumpNode(const ScriptState& state, const RToken& n, int depth, std::string& out) {
  out.append(size_t(depth) * 2, ' ');
  switch (n.kind) {
    case kNodeEmptyProgram:
      out += "empty program";
      break;
    case kNodeNone:
      out += "no statement";
      break;
    case kNodeConstant:
      if (n.constant.IsString())
        out += "string \"" + n.constant.ToStdString() + "\"";
      else
        out += "real " + std::to_string(n.constant.RawReal());
      break;
    case kNodeCall:
      out += "call " + std::to_string(n.value);
      break;
    case kNodeVariable:
      out += "variable " + VariableName(state, n.value);
      break;
    case kNodeSimpleVariable:
      out +=
          "simple variable " + VariableName(state, n.value) + " owner " + std::to_string(n.owner);
      break;
    case kNodeAssign:
      out += "assign op " + std::to_string(n.value);
      break;
    case kNodeBlock:
      out += "block";
      break;
    case kNodeUnary:
      out += "unary op " + std::to_string(n.value);
      break;
    case kNodeBinary:
      out += "binary op " + std::to_string(n.value);
      break;
    default:
      out += "statement " + std::to_string(n.kind);
      break;
  }
  out += " @" + std::to_string(n.position) + "\n";
  for (const RToken& c : n.children) DumpNode(state, c, depth + 1, out);
}

}  // namespace

std::string CCode::Dump(const ScriptState& state) const {
  std::string out;
  DumpNode(state, tree_, 0, out);
  return out;
}

}  // namespace bk
