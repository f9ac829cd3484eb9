/*
 * Builds the syntax tree from classified tokens by recursive descent: statements dispatch on their
 * first token, and expressions descend through precedence levels from logical operators down to
 * unary, member access and primary terms. Every parse routine returns the height of the subtree it
 * built, or -1 after reporting an error, while a shared cursor p_ moves forward through the tokens
 * with Next. Two bounds apply: depth_ counts live recursion through Enter and Leave, and Height
 * rejects trees taller than kMaxCodeNesting even when loops rather than recursion built them.
 */
#include "script/Code_Phase3.h"

#include <algorithm>

#include "script/Code_Function.h"

namespace bk {

namespace {

class Parser {
 public:
  Parser(ScriptState& state, const std::vector<RToken2>& tokens, RCompileError& error)
      : state_(state), toks_(tokens), error_(error) {}

  // Three program shapes: no tokens gives an empty-program node; code starting with { is one
  // statement that must reach the end, so `{ a = 1 } b = 2` is rejected; anything else becomes a
  // block of statements up to the end.
  bool Program(RToken& root) {
    if (Kind() == kTokEnd) {
      root.kind = kNodeEmptyProgram;
      return true;
    }
    if (Kind() == kTokBegin) {
      if (Statement(root) < 0) return false;
      if (Kind() != kTokEnd) return Fail(Pos(), "Program ends before end of the code.");
      return true;
    }
    root.kind = kNodeBlock;
    root.position = Pos();
    while (Kind() != kTokEnd) {
      root.children.emplace_back();
      if (Statement(root.children.back()) < 0) return false;
    }
    return true;
  }

  // An empty token list reads as the constant 0.
  bool ExpressionUnit(RToken& root) {
    if (Kind() == kTokEnd) {
      root.kind = kNodeConstant;
      root.constant = RValue(0.0);
      root.position = Pos();
      return true;
    }
    return Expression(root) >= 0;
  }

 private:
  // Kind and Pos index toks_[p_] unchecked, so the list must not be empty; Next never moves past
  // the last token, so once there every later read returns it, and loops waiting for kTokEnd
  // depend on that token being last.
  int32_t Kind() const { return toks_[p_].kind; }
  int32_t Pos() const { return toks_[p_].position; }
  void Next() {
    if (p_ + 1 < toks_.size()) ++p_;
  }
  bool Fail(int32_t pos, const char* msg) {
    error_.Report(pos, msg);
    return false;
  }
  int Err(int32_t pos, const char* msg) {
    error_.Report(pos, msg);
    return -1;
  }

  // Guards recursion; every Enter must be paired with Leave.
  bool Enter() {
    if (++depth_ > kMaxCodeNesting) {
      error_.Report(Pos(), "Code is nested too deeply.");
      return false;
    }
    return true;
  }
  void Leave() { --depth_; }
  // Left-deep operator and member chains are built by loops, not recursion, so only this height
  // check limits them.
  int Height(int h) {
    if (h > kMaxCodeNesting) return Err(Pos(), "Code is nested too deeply.");
    return h;
  }

  void SkipSemicolons() {
    while (Kind() == kTokSemicolon) Next();
  }

  // Each parse routine returns the height of the subtree it built, or -1 on error.
  int Statement(RToken& node) {
    if (!Enter()) return -1;
    int h = StatementInner(node);
    Leave();
    // This is also how an empty statement's semicolon is consumed: the kTokSemicolon case returns
    // without calling Next.
    if (h >= 0) SkipSemicolons();
    return h;
  }

  int StatementInner(RToken& node) {
    node.position = Pos();
    const int32_t kind = Kind();
    switch (kind) {
      case kTokEnd:
        return Err(Pos(), "Unexpected end of code reached.");
      case kTokBegin: {
        node.kind = kNodeBlock;
        Next();
        int h = 0;
        while (Kind() != kTokBlockEnd) {
          if (Kind() == kTokEnd) return Err(Pos(), "Symbol } expected.");
          node.children.emplace_back();
          int c = Statement(node.children.back());
          if (c < 0) return -1;
          h = std::max(h, c);
        }
        Next();
        return Height(h + 1);
      }
      case kTokIf: {
        // Child 0 is the condition, child 1 the then branch, optional child 2 the else branch;
        // then is optional, so `if x a = 1` parses like `if x then a = 1`.
        node.kind = kTokIf;
        Next();
        node.children.resize(2);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        if (Kind() == kTokThen) Next();
        int s = Statement(node.children[1]);
        if (s < 0) return -1;
        h = std::max(h, s);
        // A nested if sees a following else first and takes it, so else binds to the nearest if.
        if (Kind() == kTokElse) {
          Next();
          node.children.emplace_back();
          s = Statement(node.children[2]);
          if (s < 0) return -1;
          h = std::max(h, s);
        }
        return Height(h + 1);
      }
      case kTokWhile:
      case kTokWith: {
        node.kind = kind;
        Next();
        node.children.resize(2);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        if (Kind() == kTokDo) Next();
        int s = Statement(node.children[1]);
        if (s < 0) return -1;
        return Height(std::max(h, s) + 1);
      }
      case kTokDo: {
        node.kind = kTokDo;
        Next();
        node.children.resize(2);
        int s = Statement(node.children[0]);
        if (s < 0) return -1;
        if (Kind() != kTokUntil) return Err(Pos(), "Keyword until expected.");
        Next();
        int h = Expression(node.children[1]);
        if (h < 0) return -1;
        return Height(std::max(h, s) + 1);
      }
      // Children 0-3 are init, condition, step and body; the semicolons are optional, and init and
      // step are full statements, so `for (i = 0; i < 3; i += 1)` gives an assignment, a
      // comparison and an assignment.
      case kTokFor: {
        node.kind = kTokFor;
        Next();
        if (Kind() != kTokOpen) return Err(Pos(), "Symbol ( expected.");
        Next();
        node.children.resize(4);
        int h = Statement(node.children[0]);
        if (h < 0) return -1;
        if (Kind() == kTokSemicolon) Next();
        int e = Expression(node.children[1]);
        if (e < 0) return -1;
        if (Kind() == kTokSemicolon) Next();
        int s = Statement(node.children[2]);
        if (s < 0) return -1;
        if (Kind() != kTokClose) return Err(Pos(), "Symbol ) expected.");
        Next();
        int b = Statement(node.children[3]);
        if (b < 0) return -1;
        return Height(std::max({h, e, s, b}) + 1);
      }
      // The count expression is followed directly by the statement, with no separator.
      case kTokRepeat: {
        node.kind = kTokRepeat;
        Next();
        node.children.resize(2);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        int s = Statement(node.children[1]);
        if (s < 0) return -1;
        return Height(std::max(h, s) + 1);
      }
      case kTokExit:
      case kTokBreak:
      case kTokContinue:
        node.kind = kind;
        Next();
        return 1;
      case kTokReturn: {
        node.kind = kTokReturn;
        Next();
        node.children.resize(1);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        return Height(h + 1);
      }
      // Child 0 is the switched value; later children are the statements from the braces, with
      // case and default labels parsed as statements of their own among them.
      case kTokSwitch: {
        node.kind = kTokSwitch;
        Next();
        node.children.resize(1);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        if (Kind() != kTokBegin) return Err(Pos(), "Symbol { expected.");
        Next();
        while (Kind() != kTokBlockEnd) {
          if (Kind() == kTokEnd) return Err(Pos(), "Symbol } expected.");
          node.children.emplace_back();
          int s = Statement(node.children.back());
          if (s < 0) return -1;
          h = std::max(h, s);
        }
        Next();
        return Height(h + 1);
      }
      // A label holds only its expression; the statements it guards are its later siblings in the
      // switch.
      case kTokCase: {
        node.kind = kTokCase;
        Next();
        node.children.resize(1);
        int h = Expression(node.children[0]);
        if (h < 0) return -1;
        if (Kind() != kTokColon) return Err(Pos(), "Symbol : expected.");
        Next();
        return Height(h + 1);
      }
      case kTokDefault:
        node.kind = kTokDefault;
        Next();
        if (Kind() != kTokColon) return Err(Pos(), "Symbol : expected.");
        Next();
        return 1;
      // Each name becomes a constant child holding the variable id, which the resolver reads back;
      // commas are optional, the list may be empty, and the height is fixed at 2.
      case kTokVar:
      case kTokGlobalvar: {
        node.kind = kind;
        Next();
        while (Kind() == kTokVariable) {
          int32_t id = toks_[p_].value;
          if (id < kFirstUserVariable) return Err(Pos(), "Cannot redeclare a builtin variable.");
          RToken c;
          c.kind = kNodeConstant;
          c.constant = RValue(double(id));
          c.position = Pos();
          node.children.push_back(std::move(c));
          Next();
          if (Kind() == kTokComma) Next();
        }
        return 2;
      }
      case kTokFunction:
        return Call(node);
      case kTokSemicolon:
        node.kind = kNodeNone;
        return 1;
      // Anything else must be an assignment: a postfix target, one assignment operator, then an
      // expression. A target that does not end up as a variable node is rejected once parsed.
      default: {
        node.kind = kNodeAssign;
        node.children.resize(2);
        int32_t start = Pos();
        int h = Postfix(node.children[0]);
        if (h < 0) return -1;
        if (node.children[0].kind != kNodeVariable) return Err(start, "Variable name expected.");
        const int32_t op = Kind();
        // Plain assignment plus the contiguous code ranges of the arithmetic and bitwise compound
        // forms.
        if (!(op == kTokAssign || (op >= kTokAddAssign && op <= kTokDivAssign) ||
              (op >= kTokOrAssign && op <= kTokXorAssign)))
          return Err(Pos(), "Assignment operator expected.");
        node.value = op;
        // The node takes the operator's position; errors about the target use start instead.
        node.position = Pos();
        Next();
        int e = Expression(node.children[1]);
        if (e < 0) return -1;
        return Height(std::max(h, e) + 1);
      }
    }
  }

  // Parentheses, arguments and indices all recurse through here, so Enter bounds their nesting.
  int Expression(RToken& node) {
    if (!Enter()) return -1;
    int h = Logical(node);
    Leave();
    return h;
  }

  // One precedence level: a left operand from the next tighter level, then, while an operator of
  // this level follows, a new binary node whose left child is everything parsed so far. So a - b -
  // c becomes (a - b) - c, with value holding the operator.
  template <class Sub, class IsOp>
  int BinaryLevel(RToken& node, Sub sub, IsOp is_op) {
    int h = (this->*sub)(node);
    if (h < 0) return -1;
    while (is_op(Kind())) {
      RToken bin;
      bin.kind = kNodeBinary;
      bin.value = Kind();
      bin.position = Pos();
      Next();
      bin.children.resize(2);
      bin.children[0] = std::move(node);
      int r = (this->*sub)(bin.children[1]);
      if (r < 0) return -1;
      node = std::move(bin);
      h = Height(std::max(h, r) + 1);
      if (h < 0) return -1;
    }
    return h;
  }

  // Loosest level; and, or and xor share one precedence and group left to right.
  int Logical(RToken& n) {
    return BinaryLevel(n, &Parser::Comparison,
                       [](int32_t k) { return k == kOpAnd || k == kOpOr || k == kOpXor; });
  }
  int Comparison(RToken& n) {
    return BinaryLevel(n, &Parser::Bitwise, [](int32_t k) {
      // kTokAssign is taken here, so `=` inside an expression is a comparison, not an assignment.
      return (k >= kOpLess && k <= kOpGreater) || k == kTokAssign;
    });
  }
  int Bitwise(RToken& n) {
    return BinaryLevel(n, &Parser::Shift,
                       [](int32_t k) { return k == kOpBitOr || k == kOpBitAnd || k == kOpBitXor; });
  }
  int Shift(RToken& n) {
    return BinaryLevel(n, &Parser::Additive,
                       [](int32_t k) { return k == kOpShiftLeft || k == kOpShiftRight; });
  }
  int Additive(RToken& n) {
    return BinaryLevel(n, &Parser::Multiplicative,
                       [](int32_t k) { return k == kOpAdd || k == kOpSub; });
  }
  int Multiplicative(RToken& n) {
    return BinaryLevel(n, &Parser::Unary, [](int32_t k) {
      return k == kOpMul || k == kOpDivide || k == kOpDiv || k == kOpMod;
    });
  }

  // Stacked prefixes such as `- - x` recurse here without passing through Expression, so each one
  // needs its own Enter.
  int Unary(RToken& node) {
    const int32_t k = Kind();
    if (k == kOpNot || k == kOpSub || k == kOpAdd || k == kOpBitNot) {
      if (!Enter()) return -1;
      node.kind = kNodeUnary;
      node.value = k;
      node.position = Pos();
      Next();
      node.children.resize(1);
      int h = Unary(node.children[0]);
      Leave();
      if (h < 0) return -1;
      return Height(h + 1);
    }
    return Postfix(node);
  }

  // In a.b the right name is parsed as a variable and its implicit owner child is replaced by the
  // left side, so a.b.c becomes c owned by (b owned by a); a call after the dot is refused.
  int Postfix(RToken& node) {
    int h = Primary(node);
    if (h < 0) return -1;
    while (Kind() == kTokDot) {
      Next();
      if (Kind() != kTokVariable) return Err(Pos(), "Variable name expected.");
      RToken var;
      int v = Variable(var);
      if (v < 0) return -1;
      var.children[0] = std::move(node);
      node = std::move(var);
      h = Height(std::max(h, v) + 1);
      if (h < 0) return -1;
    }
    return h;
  }

  int Primary(RToken& node) {
    node.position = Pos();
    switch (Kind()) {
      // Parentheses add no node; the inner expression's node and height come back unchanged.
      case kTokOpen: {
        if (!Enter()) return -1;
        Next();
        int h = Expression(node);
        Leave();
        if (h < 0) return -1;
        if (Kind() != kTokClose) return Err(Pos(), "Symbol ) expected.");
        Next();
        return h;
      }
      case kTokConstant:
        node.kind = kNodeConstant;
        node.constant = toks_[p_].constant;
        Next();
        return 1;
      case kTokFunction:
        return Call(node);
      case kTokVariable:
        return Variable(node);
      default:
        return Err(Pos(), "Unexpected symbol in expression.");
    }
  }

  // Value is the function index from pass 2 and the children are the arguments; () is allowed.
  // ArgumentCount of -1 accepts any count up to kArgumentSlots, and the error points at the
  // function name.
  int Call(RToken& node) {
    node.kind = kNodeCall;
    node.value = toks_[p_].value;
    node.position = Pos();
    const int32_t fpos = Pos();
    Next();
    if (Kind() != kTokOpen) return Err(Pos(), "Symbol ( expected.");
    Next();
    int h = 0;
    if (Kind() == kTokClose) {
      Next();
    } else {
      for (;;) {
        node.children.emplace_back();
        int a = Expression(node.children.back());
        if (a < 0) return -1;
        h = std::max(h, a);
        if (Kind() == kTokComma) {
          Next();
          continue;
        }
        if (Kind() == kTokClose) {
          Next();
          break;
        }
        if (Kind() == kTokEnd) return Err(Pos(), "Symbol ) expected.");
        return Err(Pos(), "Symbol , or ) expected.");
      }
    }
    int32_t argc = ArgumentCount(state_, node.value);
    int32_t given = node.Count();
    if (given > kArgumentSlots || (argc != -1 && argc != given))
      return Err(fpos, "Wrong number of arguments to function or script.");
    return Height(h + 1);
  }

  // Child 0 is the owner, kOwnerImplicit unless Postfix replaces it; brackets add index
  // expressions as children 1 and 2, and empty brackets add none.
  int Variable(RToken& node) {
    node.kind = kNodeVariable;
    node.value = toks_[p_].value;
    node.position = Pos();
    Next();
    node.children.resize(1);
    node.children[0].kind = kNodeConstant;
    node.children[0].constant = RValue(double(kOwnerImplicit));
    node.children[0].position = node.position;
    int h = 1;
    if (Kind() == kTokLBracket) {
      Next();
      if (Kind() == kTokRBracket) {
        Next();
        return 2;
      }
      for (;;) {
        // Owner plus two indices make three children, so a third index is refused before it is
        // parsed.
        if (node.Count() >= 3) return Err(Pos(), "Only 1- and 2-dimensional arrays are supported.");
        node.children.emplace_back();
        int a = Expression(node.children.back());
        if (a < 0) return -1;
        h = std::max(h, a);
        if (Kind() == kTokComma) {
          Next();
          continue;
        }
        if (Kind() == kTokRBracket) {
          Next();
          break;
        }
        if (Kind() == kTokEnd) return Err(Pos(), "Symbol ] expected.");
        return Err(Pos(), "Symbol , or ] expected.");
      }
    }
    return Height(h + 1);
  }

  ScriptState& state_;
  const std::vector<RToken2>& toks_;
  RCompileError& error_;
  size_t p_ = 0;
  int32_t depth_ = 0;
};

}  // namespace

// Success needs both a true result and no reported error.
bool ParseProgram(ScriptState& state, const std::vector<RToken2>& tokens, RToken& root,
                  RCompileError& error) {
  Parser parser(state, tokens, error);
  return parser.Program(root) && !error.set;
}

bool ParseExpressionUnit(ScriptState& state, const std::vector<RToken2>& tokens, RToken& root,
                         RCompileError& error) {
  Parser parser(state, tokens, error);
  return parser.ExpressionUnit(root) && !error.set;
}

}  // namespace bk
