/*
 * Tests the script front end from text to tree. Tokenize turns text into kinded tokens with
 * 1-based positions, NumberValue reads number text, and CCode::Compile parses, folds constants and
 * resolves names against a ScriptFixture's state. Most error cases are checked by their exact
 * message text, while FormatCodeError is tested alone for how an error position becomes a line
 * number, the shown line, a caret and a column. Each test builds its own fixture, so names and
 * constants added in one test are not seen by another, but within one test later calls see earlier
 * AddConstant and AddUserConstant calls.
 */
#include <gtest/gtest.h>

#include "script/Code_Phase2.h"
#include "script/Script_TestSupport.h"

using namespace bk;
using namespace bk::test;

namespace {

// Tokenizes and expects success, keeping only each token's kind so a whole token stream can be
// compared as one vector.
std::vector<int32_t> Kinds(std::string_view text) {
  std::vector<RToken1> toks;
  RCompileError err;
  EXPECT_TRUE(Tokenize(text, toks, err));
  std::vector<int32_t> out;
  for (auto& t : toks) out.push_back(t.kind);
  return out;
}

}  // namespace

TEST(ScriptTokenizer, OperatorsKeywordsAndComments) {
  // Every list ends with -2, even for empty or comment-only text, so the last element is expected
  // in each case.
  EXPECT_EQ(Kinds("a<=b"), (std::vector<int32_t>{0, 205, 0, -2}));
  // The minus and the 1 come out as two tokens, so a sign is never part of a number token.
  EXPECT_EQ(Kinds("a=-1"), (std::vector<int32_t>{0, 101, 211, 1, -2}));
  // begin and { share one kind, as do end and }; AND and Not come out with the same kind as a
  // plain name, so keyword matching is case-sensitive.
  EXPECT_EQ(Kinds("begin end { } and AND Not mod"),
            (std::vector<int32_t>{11, 12, 11, 12, 201, 0, 0, 215, -2}));
  EXPECT_EQ(Kinds(""), (std::vector<int32_t>{-2}));
  EXPECT_EQ(Kinds("  /* x */ // y"), (std::vector<int32_t>{-2}));
  EXPECT_EQ(Kinds("a//comment"), (std::vector<int32_t>{0, -2}));
  EXPECT_EQ(Kinds("a |= b || c | d"), (std::vector<int32_t>{0, 114, 0, 202, 0, 217, 0, -2}));
  // No exponent form: 1e5 splits into the number 1 and the name e5.
  EXPECT_EQ(Kinds("1e5"), (std::vector<int32_t>{1, 0, -2}));
  EXPECT_EQ(Kinds("x <> y ^^ z"), (std::vector<int32_t>{0, 207, 0, 216, 0, -2}));
}

TEST(ScriptTokenizer, StringsAndPositions) {
  std::vector<RToken1> toks;
  RCompileError err;
  // Either quote can hold the other; the string token's position is 5, the 1-based offset of its
  // opening quote.
  ASSERT_TRUE(Tokenize("s = 'a\"b' + \"c'd\"", toks, err));
  EXPECT_EQ(toks[2].text, "a\"b");
  EXPECT_EQ(toks[2].position, 5);
  EXPECT_EQ(toks[4].text, "c'd");
  // An unterminated string is still accepted, and its text comes back with three trailing spaces.
  ASSERT_TRUE(Tokenize("'abc", toks, err));
  EXPECT_EQ(toks[0].text, "abc   ");
  EXPECT_FALSE(Tokenize("a = #", toks, err));
  EXPECT_EQ(err.message, "Unexpected symbol.");
  EXPECT_EQ(err.position, 5);
  RCompileError err2;
  // A lone byte above 127 is refused like any unknown symbol, at its 1-based position 5.
  EXPECT_FALSE(Tokenize("a = \xC3", toks, err2));
  EXPECT_EQ(err2.position, 5);
}

TEST(ScriptTokenizer, NumberValues) {
  EXPECT_EQ(NumberValue("12.5"), 12.5);
  EXPECT_EQ(NumberValue(".25"), 0.25);
  // A second point does not end the number: the digits after it still add to the fraction, so
  // 1.2.3 reads as 1.23.
  EXPECT_NEAR(NumberValue("1.2.3"), 1.23, 1e-15);
  EXPECT_EQ(NumberValue("$FF"), 255);
  EXPECT_EQ(NumberValue("$ff"), 255);
  // A bare $ with no hex digits reads as 0 instead of failing.
  EXPECT_EQ(NumberValue("$"), 0);
}

TEST(ScriptCompiler, ProgramShapes) {
  ScriptFixture f;
  // A braced block ends the program, so code after it is an error, while plain statements may
  // follow each other with no separator.
  EXPECT_EQ(f.Message("{a = 1} b = 2"), "Program ends before end of the code.");
  EXPECT_EQ(f.Message("a = 1 b = 2"), "");
  EXPECT_EQ(f.Message(""), "");
  EXPECT_EQ(f.Message("/* only a comment */"), "");
  EXPECT_EQ(f.Message("{"), "Symbol } expected.");
  EXPECT_EQ(f.Message("if"), "Unexpected symbol in expression.");
  EXPECT_EQ(f.Message("do a = 1"), "Keyword until expected.");
  EXPECT_EQ(f.Message("for i = 0"), "Symbol ( expected.");
  EXPECT_EQ(f.Message("for (i = 0; i < 1; i += 1 a = 1"), "Symbol ) expected.");
  EXPECT_EQ(f.Message("switch 1 a = 1"), "Symbol { expected.");
  EXPECT_EQ(f.Message("switch 1 { case 1 a = 1 }"), "Symbol : expected.");
  EXPECT_EQ(f.Message("switch 1 { default a = 1 }"), "Symbol : expected.");
  EXPECT_EQ(f.Message("var x"), "Cannot redeclare a builtin variable.");
  EXPECT_EQ(f.Message("globalvar id"), "Cannot redeclare a builtin variable.");
  EXPECT_EQ(f.Message("5 = 3"), "Variable name expected.");
  EXPECT_EQ(f.Message("a 3"), "Assignment operator expected.");
  EXPECT_EQ(f.Message("a = (1"), "Symbol ) expected.");
  EXPECT_EQ(f.Message("a = abs(1 2)"), "Symbol , or ) expected.");
  EXPECT_EQ(f.Message("a = abs(1"), "Symbol ) expected.");
  EXPECT_EQ(f.Message("a = b[1 2]"), "Symbol , or ] expected.");
  EXPECT_EQ(f.Message("a = b[1"), "Symbol ] expected.");
  // b[] is accepted with no index at all, but three indexes are refused.
  EXPECT_EQ(f.Message("a = b[1,2,3]"), "Only 1- and 2-dimensional arrays are supported.");
  EXPECT_EQ(f.Message("a = b[]"), "");
  EXPECT_EQ(f.Message("a = )"), "Unexpected symbol in expression.");
  EXPECT_EQ(f.Message("a = b."), "Variable name expected.");
  EXPECT_EQ(f.Message("a = nosuch(1)"), "Unknown function or script: nosuch");
  EXPECT_EQ(f.Message("a = abs(1, 2)"), "Wrong number of arguments to function or script.");
  EXPECT_EQ(f.Message("a = abs()"), "Wrong number of arguments to function or script.");
  // Seventeen arguments are refused even though max takes a variable count, so sixteen is the
  // upper bound for any call.
  EXPECT_EQ(f.Message("a = max(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)"),
            "Wrong number of arguments to function or script.");
  EXPECT_EQ(f.Message("\"x\".y = 1"), "Left hand side must be a real value.");
  // Constant folding happens at compile time, so a literal division or modulo by 0 and a
  // string-number type clash are compile errors, not run errors.
  EXPECT_EQ(f.Message("x = 1 / 0"), "Division by 0.");
  EXPECT_EQ(f.Message("x = 1 mod 0"), "Modulo by 0.");
  EXPECT_EQ(f.Message("x = -\"a\""), "Wrong type of arguments to unary operator.");
  EXPECT_EQ(f.Message("x = \"a\" - 1"), "Wrong type of arguments to -.");
}

TEST(ScriptCompiler, SeventeenArgumentsFailEvenForAScript) {
  ScriptFixture f;
  f.AddScript("scr", "return 1");
  ASSERT_TRUE(f.CompileScripts());
  // The same sixteen-argument bound holds for a user script: 17 fails, 16 compiles.
  EXPECT_EQ(f.Message("scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)"),
            "Wrong number of arguments to function or script.");
  EXPECT_EQ(f.Message("scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"), "");
}

TEST(ScriptCompiler, FoldingAndSimpleVariables) {
  ScriptFixture f;
  CCode code("x = 2 + 3 * 4", false);
  ASSERT_TRUE(code.Compile(f.state));
  const RToken& assign = code.Tree().children[0];
  EXPECT_EQ(assign.kind, kNodeAssign);
  EXPECT_EQ(assign.children[0].kind, kNodeSimpleVariable);
  EXPECT_EQ(assign.children[0].owner, kOwnerImplicit);
  EXPECT_EQ(assign.children[1].kind, kNodeConstant);
  // 2 + 3 * 4 folds to the single constant 14 under the assignment.
  EXPECT_EQ(assign.children[1].constant.Real(), 14.0);
  CCode e("\"a\" + \"b\"", true);
  ASSERT_TRUE(e.Compile(f.state));
  // A whole expression of constants folds into a constant unit, here the joined string ab.
  EXPECT_EQ(e.Kind(), CCode::kConstant);
  EXPECT_EQ(e.Value().String(), "ab");
  CCode o("other.x + global.y + a.b", true);
  ASSERT_TRUE(o.Compile(f.state));
  EXPECT_EQ(o.Kind(), CCode::kExpression);
  EXPECT_NE(o.Dump(f.state).find("simple variable x owner -2"), std::string::npos);
  EXPECT_NE(o.Dump(f.state).find("simple variable y owner -5"), std::string::npos);
  EXPECT_NE(o.Dump(f.state).find("variable b"), std::string::npos);
  // A second Compile on the already compiled code is refused with an internal error text.
  EXPECT_FALSE(code.Compile(f.state));
  EXPECT_NE(f.state.error.text.find("Internal Error: Recompiling compiled code."),
            std::string::npos);
}

TEST(ScriptCompiler, VarMakesLaterUsesLocal) {
  ScriptFixture f;
  CCode a("var i; i = 0", false);
  ASSERT_TRUE(a.Compile(f.state));
  // var affects only uses after it: here the assignment after the declaration is local, while in b
  // the use before it stays implicit.
  EXPECT_EQ(a.Tree().children[1].children[0].owner, kOwnerLocal);
  CCode b("i = 0; var i;", false);
  ASSERT_TRUE(b.Compile(f.state));
  EXPECT_EQ(b.Tree().children[0].children[0].owner, kOwnerImplicit);
}

TEST(ScriptCompiler, ExpressionUnits) {
  ScriptFixture f;
  // An expression unit reads only the first expression, so the trailing 2 is ignored; an empty
  // expression folds to the constant 0.
  EXPECT_EQ(f.Expr("1 2").Real(), 1.0);
  EXPECT_EQ(f.Expr("").Real(), 0.0);
  CCode e("", true);
  ASSERT_TRUE(e.Compile(f.state));
  EXPECT_EQ(e.Kind(), CCode::kConstant);
}

TEST(ScriptCompiler, Precedence) {
  ScriptFixture f;
  // One logical level: (1 || 0) && 0 = 0; one bitwise level: (1 | 2) & 2 = 2.
  EXPECT_EQ(f.Real("return 1 || 0 && 0"), 0.0);
  EXPECT_EQ(f.Real("return 1 | 2 & 2"), 2.0);
  EXPECT_EQ(f.Real("return 1 + 2 * 3 - 4 / 2"), 5.0);
  // Shifts bind looser than addition: 1 << (2 + 1) = 8.
  EXPECT_EQ(f.Real("return 1 << 2 + 1"), 8.0);
  // Comparison binds tighter than =, which acts as equality here: (2 < 3) = 1 gives 1.
  EXPECT_EQ(f.Real("return 2 < 3 = 1"), 1.0);
  EXPECT_EQ(f.Real("return - - 3"), 3.0);
  EXPECT_EQ(f.Real("return !0"), 1.0);
  EXPECT_EQ(f.Real("return ~0"), -1.0);
}

TEST(ScriptCompiler, ErrorTextForms) {
  // The line is split at carriage returns only: position 12 lies in the second part, 12 - 7 = 5
  // gives its column, and the kept newline shows at the start of the shown line; the caret line
  // has one more space than the column.
  EXPECT_EQ(FormatCodeError("a = 1\r\nb = #", true, 12, "Unexpected symbol."),
            "Error in code at line 2:\r   \nb = #\r      ^\rat position 5: Unexpected symbol.");
  EXPECT_EQ(FormatCodeError("abc", true, 1, "M"),
            "Error in code at line 1:\r   abc\r  ^\rat position 1: M");
  EXPECT_EQ(FormatCodeError("x\rabc", true, 3, "M"),
            "Error in code at line 2:\r   abc\r  ^\rat position 1: M");
  // Here the newline counts toward the line number 2, yet the shown text is the whole x, newline,
  // abc, since no carriage return cuts it.
  EXPECT_EQ(FormatCodeError("x\nabc", true, 3, "M"),
            "Error in code at line 2:\r   x\nabc\r  ^\rat position 1: M");
  // An expression error has no line or caret, and the position 99 is cut to the text length 3.
  EXPECT_EQ(FormatCodeError("1 +", false, 99, "M"), "Error in expression:1 +\r position 3: M");
  EXPECT_EQ(FormatCodeError("", true, 0, "M"),
            "Error in code at line 1:\r   \r ^\rat position 0: M");
}

TEST(ScriptCompiler, CompileErrorTextIsFormattedWithPosition) {
  ScriptFixture f;
  CCode code("a = 1;\rb = )", false);
  ASSERT_FALSE(code.Compile(f.state));
  // The ) is at 1-based position 12 and the first line plus its carriage return is 7 characters,
  // so the column is 5.
  EXPECT_EQ(f.state.error.text,
            "Error in code at line 2:\r   b = )\r      ^\rat position 5: Unexpected symbol in "
            "expression.");
  // A failed compile leaves the unit not compiled.
  EXPECT_FALSE(code.Compiled());
}

TEST(ScriptCompiler, DeepNestingIsACompileErrorNotACrash) {
  ScriptFixture f;
  // 100000 levels of parentheses, blocks, binary chains, unary minus and nested ifs must each give
  // the nesting error, not exhaust the stack.
  std::string parens = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(f.Message(parens), "Code is nested too deeply.");
  std::string blocks = std::string(100000, '{') + std::string(100000, '}');
  EXPECT_EQ(f.Message(blocks), "Code is nested too deeply.");
  std::string chain = "x = a";
  for (int i = 0; i < 100000; ++i) chain += "+a";
  EXPECT_EQ(f.Message(chain), "Code is nested too deeply.");
  std::string unary = "x = " + std::string(100000, '-') + "a";
  EXPECT_EQ(f.Message(unary), "Code is nested too deeply.");
  std::string ifs;
  for (int i = 0; i < 100000; ++i) ifs += "if 1 ";
  EXPECT_EQ(f.Message(ifs + "x = 1"), "Code is nested too deeply.");
  // Moderate nesting is fine.
  EXPECT_EQ(f.Real("return " + std::string(200, '(') + "7" + std::string(200, ')')), 7.0);
}

TEST(ScriptCompiler, ConstantsAndResourceNames) {
  ScriptFixture f;
  f.host.resources["obj_ball"] = 3;
  // A resource name added to the host resolves like a constant.
  EXPECT_EQ(f.Real("return obj_ball"), 3.0);
  EXPECT_EQ(f.Real("return pi"), 3.141592653589793);
  // A constant added later replaces the built-in pi for code compiled after it.
  AddConstant(f.state, "pi", RValue(3.0));
  EXPECT_EQ(f.Real("return pi"), 3.0);
  EXPECT_EQ(f.Message("true = 1"), "Variable name expected.");
  // The user constant's name has its spaces trimmed, and its value text is compiled as an
  // expression, so 2 * 3 gives 6.
  EXPECT_TRUE(AddUserConstant(f.state, "  speedy ", "2 * 3"));
  EXPECT_EQ(f.Real("return speedy"), 6.0);
  EXPECT_FALSE(AddUserConstant(f.state, "9bad", "1"));
  EXPECT_FALSE(AddUserConstant(f.state, "good", "1 +"));
  // Each refused user constant sends one message to the host, for a bad name and for a value that
  // does not compile.
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[0], "Constant name 9bad  is not valid.");
  EXPECT_EQ(f.host.messages[1], "Value for constant good  is not valid.");
}

TEST(ScriptCompiler, TextIsKeptSubstituted) {
  CCode code("hello = 'world'", false);
  EXPECT_EQ(code.Text(), "hello = 'world'");
  std::string all;
  // All 256 byte values, the zero byte included, must come back unchanged from Text.
  for (int i = 0; i < 256; ++i) all += char(i);
  CCode c2(all, false);
  EXPECT_EQ(c2.Text(), all);
}

TEST(ScriptCompiler, LongStringResultsAreNotFolded) {
  ScriptFixture f;
  CCode code("1000000000 * 'abc'", true);
  ASSERT_TRUE(code.Compile(f.state));
  // A string repeat that would yield three billion characters is left as an expression instead of
  // being folded at compile time; a small repeat still runs, 20 copies of abc giving length 60.
  EXPECT_EQ(code.Kind(), CCode::kExpression);
  EXPECT_EQ(f.Real("return string_length(20 * 'abc')"), 60.0);
}
