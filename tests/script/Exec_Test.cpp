/*
 * Tests for the script interpreter's operators, statements, variables and run entry points, each
 * run through a ScriptFixture that compiles and runs a program and returns its value or its error
 * message. The expected values fix the language's rules: how mod, div and the bitwise operators
 * treat signs and fractions, the comparison tolerance, where 0.5 splits true from false, and how
 * array indexes are rounded. Several tests run the same expression through different variable
 * kinds and check that every form gives the same result or the same whole error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "script/Code_Operator.h"
#include "script/Script_TestSupport.h"

using namespace bk;
using namespace bk::test;

// mod keeps the sign of the left operand (-7 mod 3 is -1), div cuts toward zero (7 div -2 is -3),
// and mod works on fractions (7.5 mod 2 is 1.5). A count times a string repeats the string, with
// 0.4 giving no copies.
TEST(ScriptOperators, ArithmeticAndTypeRules) {
  ScriptFixture f;
  EXPECT_EQ(f.Real("a = 7; b = 3; return -a mod b"), -1.0);
  EXPECT_EQ(f.Real("a = 7; b = -2; return a div b"), -3.0);
  EXPECT_EQ(f.Real("a = 5; return a div 2"), 2.0);
  EXPECT_EQ(f.Real("a = 7.5; return a mod 2"), 1.5);
  EXPECT_EQ(f.Real("a = -7.5; return a mod 2"), -1.5);
  EXPECT_EQ(f.Message("a = 5; return a / 0"), "Division by 0.");
  EXPECT_EQ(f.Message("a = 5; return a div 0"), "Division by 0.");
  EXPECT_EQ(f.Message("a = 5; return a mod 0"), "Modulo by 0.");
  EXPECT_EQ(f.Str("a = 3; return a * 'ab'"), "ababab");
  EXPECT_EQ(f.Str("a = 0.4; return a * 'ab'"), "");
  EXPECT_EQ(f.Message("a = 'ab'; return a * 3"), "Wrong type of arguments to *.");
  EXPECT_EQ(f.Message("a = 'ab'; return a + 3"), "Wrong type of arguments to +.");
  EXPECT_EQ(f.Str("a = 'ab'; return a + 'cd'"), "abcd");
  EXPECT_EQ(f.Message("a = 'ab'; return a / 3"), "Wrong type of arguments to /.");
  EXPECT_EQ(f.Message("a = 'ab'; return a div 3"), "Wrong type of arguments to div.");
  EXPECT_EQ(f.Message("a = 'ab'; return a mod 3"), "Wrong type of arguments to mod.");
  EXPECT_EQ(f.Message("a = 'ab'; return a && 3"), "Wrong type of arguments for &&.");
  EXPECT_EQ(f.Message("a = 'ab'; return a || 3"), "Wrong type of arguments for ||.");
  EXPECT_EQ(f.Message("a = 'ab'; return a ^^ 3"), "Wrong type of arguments for ^^.");
  EXPECT_EQ(f.Message("a = 'ab'; return a | 3"), "Wrong type of arguments for |.");
  EXPECT_EQ(f.Message("a = 'ab'; return a & 3"), "Wrong type of arguments for &.");
  EXPECT_EQ(f.Message("a = 'ab'; return a ^ 3"), "Wrong type of arguments for ^.");
  EXPECT_EQ(f.Message("a = 'ab'; return a << 3"), "Wrong type of arguments for <<.");
  EXPECT_EQ(f.Message("a = 'ab'; return a >> 3"), "Wrong type of arguments for >>.");
  EXPECT_EQ(f.Message("a = 'ab'; return -a"), "Wrong type of arguments to unary operator.");
  EXPECT_EQ(f.Message("a = 'a'; return a == 1"), "Cannot compare arguments.");
  // (6 & 3) is 2, and 2 | 8 is 10; had | been taken first, 6 & 11 would give 2.
  EXPECT_EQ(f.Real("a = 6; return a & 3 | 8"), 10.0);
  EXPECT_EQ(f.Real("a = 5; return a ^ 1"), 4.0);
  EXPECT_EQ(f.Real("a = 1; return a << 4"), 16.0);
  // -1 becomes a 64-bit pattern of all ones, so shifting it right by 60 leaves the top four bits,
  // 15.
  EXPECT_EQ(f.Real("a = -1; return a >> 60"), 15.0);
  // Bitwise operands are cut to integers first, so 2.5 | 0 is 2.
  EXPECT_EQ(f.Real("a = 2.5; return a | 0"), 2.0);
  // Truth begins at 0.5: a && 1 is 1 and b || 0 is 0, while a xor b is 1, so 10 + 0 + 100 gives
  // 110.
  EXPECT_EQ(f.Real("a = 0.5; b = 0.49; return (a && 1) * 10 + (b || 0) + (a xor b) * 100"), 110.0);
}

// Equality tolerates a difference of 1e-14 but not one of 1e-12. String comparison is by character
// code, so 'B' sorts before 'a'.
TEST(ScriptOperators, ComparisonTolerance) {
  ScriptFixture f;
  EXPECT_EQ(f.Real("a = 0.1; b = 0.2; return a + b == 0.3"), 1.0);
  EXPECT_EQ(f.Real("a = 1; b = 0.000000000001; return a == 1 + b"), 0.0);
  EXPECT_EQ(f.Real("a = 1; b = 0.00000000000001; return a == 1 + b"), 1.0);
  EXPECT_EQ(f.Real("a = 'a'; return a < 'b'"), 1.0);
  EXPECT_EQ(f.Real("a = 'b'; return a >= 'b'"), 1.0);
  EXPECT_EQ(f.Real("a = 'B'; return a > 'a'"), 0.0);
  // Inside an expression, = compares: (a <> 2) is 0, (a != 3) is 1, (a <= 2) is 1 and (a = 2) is
  // 1, so 0 + 2 + 4 + 8 gives 14.
  EXPECT_EQ(f.Real("a = 2; return (a <> 2) + (a != 3) * 2 + (a <= 2) * 4 + (a = 2) * 8"), 14.0);
}

// BinaryOperate writes its result into the left operand and returns null on success, or an error
// text otherwise; 7 mod -3 leaves 1 in l.
TEST(ScriptOperators, FreeFunctionsDirectly) {
  RValue l(7.0);
  EXPECT_EQ(BinaryOperate(kOpMod, l, RValue(-3.0)), nullptr);
  EXPECT_EQ(l.Real(), 1.0);
  RValue s("x");
  EXPECT_STREQ(BinaryOperate(9999, s, RValue(1.0)), "Internal error: unknown binary operator.");
  RValue u(1.0);
  EXPECT_STREQ(UnaryOperate(9999, u), "Internal error: unknown unary operator.");
  EXPECT_EQ(ValueMod(-7, 3), -1.0);
  // ValueMod works beyond the 32-bit range: 1e12 + 5 mod 10 gives 5.
  EXPECT_EQ(ValueMod(1e12 + 5, 10), 5.0);
}

namespace {

// A run's result as text: a real with all its digits, a string, or "error: " + the message.
std::string Outcome(ScriptFixture& f, const std::string& program) {
  // %.17g prints enough digits that two reals are equal only if their texts are equal.
  const RValue v = f.Run(program);
  if (v.IsReal()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v.Real());
    return buf;
  }
  const std::string s = v.ToStdString();
  // Compile and run errors both become "error: " plus the text after the last ": ", so errors from
  // different paths compare by their message alone.
  if (s.rfind("COMPILE: ", 0) == 0 || s.rfind("RUN: ", 0) == 0)
    return "error: " + s.substr(s.rfind(": ") + 2);
  return s;
}

}  // namespace

// Each operator on reals gives the same result however it is evaluated: folded while
// compiling, by the numeric forms of local and instance variables, by the general evaluation
// (an operand that comes from a call has no numeric form), as a condition and as a
// compound assignment to a variable or an array element.
TEST(ScriptOperators, EveryEvaluationPathAgrees) {
  // The operands are edge cases: zero divisors, tolerance-sized differences, shift counts of 60
  // and 64, fractions near 0.5, and values at or beyond the 32-bit limits.
  const char* ops[] = {"+", "-", "*",  "/",  "div", "mod", "<", "<=", "==", "!=", ">=",
                       ">", "=", "&&", "||", "^^",  "|",   "&", "^",  "<<", ">>"};
  const std::pair<const char*, const char*> operands[] = {{"7", "-3"},
                                                          {"-7.5", "2"},
                                                          {"1000000000005", "10"},
                                                          {"5", "0"},
                                                          {"0.1 + 0.2", "0.3"},
                                                          {"1", "1.00000000001"},
                                                          {"2.5", "1.5"},
                                                          {"-1", "60"},
                                                          {"1", "64"},
                                                          {"0.5", "0.49"},
                                                          {"-2147483648", "-1"},
                                                          {"-6", "-0.4"},
                                                          {"-7", "3"},
                                                          {"-2147483648", "3"},
                                                          {"2147483648", "7"},
                                                          {"4294967296.5", "7"},
                                                          {"2147483647", "2147483647"}};
  const std::pair<const char*, const char*> compound[] = {
      {"+", "+="}, {"-", "-="}, {"*", "*="}, {"/", "/="}, {"|", "|="}, {"&", "&="}, {"^", "^="}};
  ScriptFixture f;
  f.AddScript("id", "return argument0");
  // id returns its argument through a call, so it forces the general evaluation path.
  ASSERT_TRUE(f.CompileScripts());
  for (const auto& [a, b] : operands) {
    // Each operand is wrapped in parentheses so that negatives and sums such as 0.1 + 0.2 stay
    // single operands.
    const std::string A = std::string("(") + a + ")", B = std::string("(") + b + ")";
    for (const char* op : ops) {
      const std::string o = std::string(" ") + op + " ";
      // The all-constant form serves as the reference that every other form must match.
      const std::string folded = Outcome(f, "return " + A + o + B);
      const std::string where = A + o + B;
      EXPECT_EQ(Outcome(f, "var a, b; a = " + A + "; b = " + B + "; return a" + o + "b"), folded)
          << where;
      EXPECT_EQ(Outcome(f, "a = " + A + "; b = " + B + "; return a" + o + "b"), folded) << where;
      // The left operand comes from a call, so only the right one can take a numeric form.
      EXPECT_EQ(Outcome(f, "var b; b = " + B + "; return id" + A + o + "b"), folded) << where;
      EXPECT_EQ(Outcome(f, "var a; a = " + A + "; return a" + o + B), folded) << where;
      // One-index global and two-index instance arrays cover the array-element paths.
      EXPECT_EQ(Outcome(f, "global.g[2] = " + A + "; return global.g[2]" + o + B), folded) << where;
      EXPECT_EQ(Outcome(f, "self.g[1, 2] = " + A + "; return self.g[1, 2]" + o + B), folded)
          << where;
      EXPECT_EQ(Outcome(f, "return " + A + o + "id" + B), folded) << where;
      EXPECT_EQ(Outcome(f, "x = " + A + "; return x" + o + B), folded) << where;
      EXPECT_EQ(Outcome(f, "var b; b = " + B + "; x = " + A + "; return self.x" + o + "b"), folded)
          << where;
      // A condition is true when the value is at least 0.5; when the operation fails, the if form
      // must fail with the same message.
      const bool error = folded.rfind("error: ", 0) == 0;
      const std::string truth = error ? folded : std::stod(folded) >= 0.5 ? "1" : "0";
      EXPECT_EQ(
          Outcome(f, "var a, b; a = " + A + "; b = " + B + "; if (a" + o + "b) return 1; return 0"),
          truth)
          << where;
    }
    // Only the operators that have a compound-assignment form are run as compound assignments on
    // locals, instance variables, array elements and globals.
    for (const auto& [op, assign] : compound) {
      const std::string folded = Outcome(f, "return " + A + " " + op + " " + B);
      const std::string tail = std::string(" ") + assign + " " + B + "; return ";
      const std::string where = A + " " + assign + " " + B;
      EXPECT_EQ(Outcome(f, "var a; a = " + A + "; a" + tail + "a"), folded) << where;
      EXPECT_EQ(Outcome(f, "a = " + A + "; a" + tail + "a"), folded) << where;
      EXPECT_EQ(Outcome(f, "var a; a[1] = " + A + "; a[1]" + tail + "a[1]"), folded) << where;
      EXPECT_EQ(Outcome(f, "global.a = " + A + "; global.a" + tail + "global.a"), folded) << where;
      EXPECT_EQ(Outcome(f, "x = " + A + "; x" + tail + "x"), folded) << where;
    }
  }
}

TEST(ScriptStatements, Conditions) {
  ScriptFixture f;
  // Conditions share the 0.5 threshold: 0.5 takes the then branch, 0.49 and -1 do not. A string
  // condition fails with a message that depends on the statement.
  EXPECT_EQ(f.Real("a = 0.5; if (a) return 1 else return 2"), 1.0);
  EXPECT_EQ(f.Real("a = 0.49; if a then return 1 else return 2"), 2.0);
  EXPECT_EQ(f.Real("a = -1; if a return 1; return 2"), 2.0);
  EXPECT_EQ(f.Message("a = 's'; if a return 1"), "Expression expected");
  EXPECT_EQ(f.Message("a = 's'; while a {}"), "Boolean expression expected");
  EXPECT_EQ(f.Message("a = 's'; do {} until a"), "Boolean expression expected");
  EXPECT_EQ(f.Message("a = 's'; for (i = 0; a; i += 1) {}"), "Expression expected");
  EXPECT_EQ(f.Message("a = 's'; repeat a {}"), "Repeat count must be a number");
}

TEST(ScriptStatements, Loops) {
  ScriptFixture f;
  // repeat cuts its count, so 2.5 gives two passes and -1 gives none.
  EXPECT_EQ(f.Real("n = 0; a = 2.5; repeat (a) n += 1; return n"), 2.0);
  EXPECT_EQ(f.Real("n = 0; a = -1; repeat (a) n += 1; return n"), 0.0);
  EXPECT_EQ(f.Real("n = 0; while (n < 10) { n += 1; if (n == 5) break; } return n"), 5.0);
  // continue skips the odd values, so s is 2 + 4 + 6 + 8 + 10 = 30.
  EXPECT_EQ(
      f.Real("n = 0; s = 0; while (n < 10) { n += 1; if (n mod 2) continue; s += n } return s"),
      30.0);
  EXPECT_EQ(f.Real("n = 0; do n += 1 until n >= 3; return n"), 3.0);
  EXPECT_EQ(f.Real("n = 0; do { n += 1; if n == 2 break } until n >= 3; return n"), 2.0);
  EXPECT_EQ(f.Real("s = 0; for (i = 0; i < 5; i += 1) s += i; return s"), 10.0);
  // i = 0 adds 0, i = 1 is skipped, i = 2 adds 2, and i = 3 breaks, giving 2.
  EXPECT_EQ(f.Real("s = 0; for (i = 0; i < 5; i += 1) { if i == 1 continue; if i == 3 break; s += "
                   "i } return s"),
            2.0);
  // s reaches 2 and continues, then reaches 4 and breaks out of the repeat.
  EXPECT_EQ(f.Real("s = 0; repeat 5 { s += 1; if s == 2 continue; if s == 4 break } return s"),
            4.0);
  // exit and a break outside any loop both end the run early; with no return, the result is 0.
  EXPECT_EQ(f.Real("s = 1; exit; s = 2"), 0.0);
  EXPECT_EQ(f.Real("s = 1; break; s = 2"), 0.0);
  EXPECT_EQ(f.Message("s = 1; case 1:"), "Case statement only allowed inside switch statement.");
  EXPECT_EQ(f.Message("default:"), "Default statement only allowed inside switch statement.");
  EXPECT_EQ(f.Message(";"), "Statement expected.");
  EXPECT_EQ(f.Message("a = 1; if a ;"), "Statement expected.");
}

TEST(ScriptStatements, BothSidesOfLogicalOperatorsAreEvaluated) {
  ScriptFixture f;
  f.AddScript("count_call", "global.calls += 1; return 0");
  ASSERT_TRUE(f.CompileScripts());
  EXPECT_EQ(f.Real("global.calls = 0; a = count_call() && count_call(); return global.calls"), 2.0);
}

TEST(ScriptStatements, Switch) {
  ScriptFixture f;
  // Control enters at case 2 and falls through case 3 until break, so r is 2 + 3 = 5.
  EXPECT_EQ(f.Real("x = 2; r = 0; switch x { case 1: r = 1; case 2: r += 2; case 3: r += 3; break; "
                   "case 4: r = 9 } return r"),
            5.0);
  // With default written first, x = 1 still ends with r = 7.
  EXPECT_EQ(f.Real("x = 1; r = 0; switch (x) { default: r = 7; break; case 1: r = 1 } return r"),
            7.0);
  // Case matching is exact, so 1 + 1e-14 misses case 1 even though == would call them equal; ''
  // never matches 0.
  EXPECT_EQ(f.Real("x = 1 + 0.00000000000001; r = 0; switch (x) { case 1: r = 1 } return r"), 0.0);
  EXPECT_EQ(f.Real("v = ''; r = 0; switch (v) { case 0: r = 1 } return r"), 0.0);
  EXPECT_EQ(f.Real("v = 'a'; r = 0; switch (v) { case 'a': r = 1 } return r"), 1.0);
  // continue inside the switch continues the repeat, so n += 1 runs only on the first pass, while
  // n is 0.
  EXPECT_EQ(f.Real("n = 0; repeat 3 { switch n { case 1: continue } n += 1; } return n"), 1.0);
  EXPECT_EQ(f.Real("x = 5; switch x { case 5: exit } return 3"), 0.0);
}

TEST(ScriptStatements, VarGlobalvarAndLocals) {
  ScriptFixture f;
  // A var stays local: after the run the instance has no i.
  EXPECT_EQ(f.Real("var i; i = 4; return i"), 4.0);
  int32_t id = VariableId(f.state, "i");
  RValue v;
  EXPECT_FALSE(f.self->variables.Get(id, 0, v));  // i stayed local
  // A var that was declared but never assigned is still unknown when read.
  EXPECT_EQ(f.Message("var q; return q"), "Unknown variable q");
  EXPECT_EQ(f.Real("globalvar gv; gv = 3; return global.gv"), 3.0);
  // A globalvar declaration lasts beyond the run that made it.
  EXPECT_EQ(f.Real("return gv"), 3.0);  // the flag stays
  // global.x and the built-in x are separate: 5 * 10 + 2 gives 52, and the assignment writes the
  // instance's x field.
  EXPECT_EQ(f.Real("global.x = 5; x = 2; return global.x * 10 + x"), 52.0);
  EXPECT_EQ(f.self->x, 2.0);
}

TEST(ScriptVariables, ArraysThroughCode) {
  ScriptFixture f;
  // A plain variable is element 0 of its array, so a[0] += 1 raises a to 6 and a[1,0] leaves a
  // itself at 5.
  EXPECT_EQ(f.Real("a = 5; a[0] += 1; return a"), 6.0);
  EXPECT_EQ(f.Real("a = 5; a[1,0] = 3; return a * 10 + a[1,0]"), 53.0);
  // Writing b[3] fills the lower indexes with 0.
  EXPECT_EQ(f.Real("b[3] = 1; return b + b[1] + b[2]"), 0.0);
  EXPECT_EQ(f.Message("c[3] = 1; return c[4]"), "Unknown variable c or array index out of bounds");
  EXPECT_EQ(f.Message("return d"), "Unknown variable d");
  EXPECT_EQ(f.Message("e[-1] = 1"), "Negative array index");
  EXPECT_EQ(f.Message("e[32000] = 1"), "Array index >= 32000");
  EXPECT_EQ(f.Message("e[1, 32000] = 1"), "Array index >= 32000");
  EXPECT_EQ(f.Message("e[1, 'a'] = 1"), "Wrong type of array index");
  EXPECT_EQ(f.Message("a = 'o'; a.b = 1"), "Wrong type of variable index");
  // A single index reads row 0, so m[1] is m[0,1], 2, and the sum is 7 + 2.
  EXPECT_EQ(f.Real("m[2,3] = 7; m[0,1] = 2; return m[2,3] + m[1]"), 9.0);
}

TEST(ScriptVariables, UninitialisedAsZero) {
  ScriptFixture f;
  f.SetUninitializedAsZero(true);
  // With this setting, unknown variables and array elements read as 0 and compound assignment
  // starts from 0.
  EXPECT_EQ(f.Real("return nothing_here + zz[5]"), 0.0);
  EXPECT_EQ(f.Real("q += 2; return q"), 2.0);
  EXPECT_EQ(f.Real("var loc; loc += 1; return loc"), 1.0);
}

TEST(ScriptVariables, OwnersAndWith) {
  ScriptFixture f;
  // Two more instances that with (5) reaches, with ids 100010 and 100011.
  TestInstance* a = f.host.Add(100010, 5);
  TestInstance* b = f.host.Add(100011, 5);
  // Each instance sets hp to its own id; (5).hp then reads the first one, 100010.
  EXPECT_EQ(f.Real("with (5) hp = id; return 0"), 0.0);
  int32_t hp = VariableId(f.state, "hp");
  RValue v;
  ASSERT_TRUE(b->variables.Get(hp, 0, v));
  EXPECT_EQ(v.Real(), 100011.0);
  EXPECT_EQ(f.Real("return (5).hp"), 100010.0);
  // A variable that holds an instance id works as an owner.
  EXPECT_EQ(f.Real("o = 100011; return o.hp"), 100011.0);
  EXPECT_EQ(f.Real("n = 0; with (all) n = 1; return n"), 1.0);  // self is one of all
  // all reaches four instances here (self, other and the two added), so the count is 4.
  EXPECT_EQ(f.Real("global.n = 0; with (all) global.n += 1; return global.n"), 4.0);
  EXPECT_EQ(f.Real("global.n = 0; with (all) { global.n += 1; break; } return global.n"), 1.0);
  // A break inside a repeat ends only that repeat, so each of the four instances adds 1.
  EXPECT_EQ(
      f.Real("global.n = 0; with (all) { repeat 3 { global.n += 1; break; } } return global.n"),
      4.0);
  // A break in the with body also ends the enclosing repeat, so only one pass counts.
  EXPECT_EQ(f.Real("global.n = 0; repeat 3 { global.n += 1; with (other) break; } return global.n"),
            1.0);
  EXPECT_EQ(f.Real("with (other) return id"), 100002.0);
  // Inside a with, other is the outer self, whose id is 100001.
  EXPECT_EQ(f.Real("with (100011) { return other.id }"), 100001.0);
  EXPECT_EQ(f.Real("with (noone) return 5; return 1"), 1.0);
  EXPECT_EQ(f.Message("with (global) x = 1"), "Cannot use global in with statement.");
  EXPECT_EQ(f.Message("with (local) x = 1"), "Cannot use local in with statement.");
  EXPECT_EQ(f.Message("with ('a') x = 1"), "Object id expected");
  // An instance whose live is false is skipped: with (5) now reaches one instance, and with
  // (100010) runs nothing.
  a->live = false;
  EXPECT_EQ(f.Real("global.n = 0; with (5) global.n += 1; return global.n"), 1.0);
  EXPECT_EQ(f.Real("with (100010) return 1; return 2"), 2.0);
  EXPECT_EQ(f.Message("noone.x = 1"), "Cannot assign to the variable");
  // Writes to noone and to the built-in id fail, while a write through a variable holding an
  // unknown id is ignored, so the run still returns 3.
  EXPECT_EQ(f.Message("id = 5"), "Cannot assign to the variable");
  EXPECT_EQ(f.Message("return noone.x"), "Unknown variable x");
  EXPECT_EQ(f.Message("123456.x = 1"), "Variable name expected.");  // the number 123456. then x
  EXPECT_EQ(f.Real("o = 123456; o.x = 1; return 3"), 3.0);
}

// Variables of `other` read and assigned inside a `with`, where other is the outer self.
TEST(ScriptVariables, OtherVariablesInsideWith) {
  // One extra instance for the with bodies to run on.
  ScriptFixture f;
  f.host.Add(100011, 5);
  const std::pair<const char*, const char*> cases[] = {
      {"with (100011) { other.k = 2; other.k += 3; other.k *= 2; return other.k }", "10"},
      {"k = 4; with (100011) { hp = other.k - 1; other.k -= hp; } return k", "1"},
      {"with (100011) { return other.nope }", "error: Unknown variable nope"},
      {"with (100011) { other.nope += 1 }", "error: Unknown variable nope"},
      {"with (100011) { other.k = 'a'; other.k += 1 }", "error: Wrong type of arguments to +."},
      {"with (100011) { other.k = 'a'; other.k += 'b'; return other.k }", "ab"},
      {"k = 'q'; with (100011) { return other.k + 1 }", "error: Wrong type of arguments to +."},
  };
  // In the second case hp = 4 - 1 = 3 and k becomes 4 - 3 = 1.
  for (const auto& [code, expected] : cases) EXPECT_EQ(Outcome(f, code), expected) << code;
}

TEST(ScriptRun, EntryPointsAndResults) {
  ScriptFixture f;
  CCode code("return 1", false);
  RValue r;
  // Running code that was never compiled fails with an internal error; a null self fails the same
  // way once the code is compiled.
  EXPECT_FALSE(bk::Run(f.state, f.self, f.other, code, r));
  EXPECT_NE(f.state.error.text.find("Internal Error: Executing non-compiled code."),
            std::string::npos);
  ASSERT_TRUE(code.Compile(f.state));
  EXPECT_FALSE(bk::Run(f.state, nullptr, f.other, code, r));
  EXPECT_NE(f.state.error.text.find("Internal Error: Executing code for nil instance."),
            std::string::npos);
  CCode bad("q = undefined_var", false);
  ASSERT_TRUE(bad.Compile(f.state));
  // Evaluate sets the result to "ERROR" when the run fails.
  EXPECT_FALSE(Evaluate(f.state, f.self, f.other, bad, r));
  EXPECT_EQ(r.String(), "ERROR");
  RValue prepared(42.0);
  CCode none("a = 1", false);
  ASSERT_TRUE(none.Compile(f.state));
  // Code without return leaves the caller's result as it was, 42 here.
  EXPECT_TRUE(bk::Run(f.state, f.self, f.other, none, prepared));
  EXPECT_EQ(prepared.Real(), 42.0);
  CCode empty("", false);
  ASSERT_TRUE(empty.Compile(f.state));
  // Empty code compiles and runs successfully.
  EXPECT_TRUE(bk::Run(f.state, f.self, f.other, empty, prepared));
  EXPECT_EQ(f.Real("{ return 3 }"), 3.0);
}

TEST(ScriptRun, RunErrorTextAndNothingAfterTheError) {
  ScriptFixture f;
  CCode code("a = 1;\r\nb = c + 1; a = 2", false);
  ASSERT_TRUE(code.Compile(f.state));
  RValue r;
  EXPECT_FALSE(bk::Run(f.state, f.self, f.other, code, r));
  EXPECT_EQ(f.state.error.text,
            "Error in code at line 2:\r   \nb = c + 1; a = 2\r      ^\rat position 5: Unknown "
            "variable c");
  RValue a;
  // Statements before the failing one have taken effect (a is 1), and a = 2 after it never runs.
  ASSERT_TRUE(f.self->variables.Get(VariableId(f.state, "a"), 0, a));
  EXPECT_EQ(a.Real(), 1.0);
}

TEST(ScriptVariables, CopyingBetweenVariablesWhileTheStoreGrows) {
  ScriptFixture f;
  std::string code = "v0 = 'text';";
  // Seventy chained copies make the variable store grow while values are copied from it; the
  // result "text" + "ss" shows every copy kept the string.
  for (int i = 1; i < 70; ++i)
    code += " v" + std::to_string(i) + " = v" + std::to_string(i - 1) + ";";
  code +=
      " var l0; l0 = v69; global.g0 = l0; global.g1 = global.g0; s = 's'; s += s; return global.g1 "
      "+ s";
  EXPECT_EQ(f.Str(code), "textss");
}

TEST(ScriptStatements, AssignmentFastPathsKeepTheRules) {
  ScriptFixture f;
  // Compound assignment keeps the rules of the plain operators: an unset var is unknown and a
  // string += 1 fails. A plain = may change a value's type: 2 * 3 - 1 is 5.
  EXPECT_EQ(f.Message("var l; l += 1"), "Unknown variable l");
  EXPECT_EQ(f.Message("var s; s = 'a'; s += 1"), "Wrong type of arguments to +.");
  EXPECT_EQ(f.Real("var s; s = 'a'; s = 2; s *= 3; s -= 1; return s"), 5.0);
  EXPECT_EQ(f.Message("x2 = 'a'; x2 -= 1"), "Wrong type of arguments to -.");
  EXPECT_EQ(f.Real("a[3] = 'q'; a[3] = 5; a[3] *= 2; return a[3]"), 10.0);
  EXPECT_EQ(f.Message("u[2] += 1"), "Unknown variable u or array index out of bounds");
  // 2 / 4 is 0.5, and 0.5 | 1 cuts to 0 | 1, so v is 1.
  EXPECT_EQ(f.Real("v = 2; v /= 4; v |= 1; return v"), 1.0);
  EXPECT_EQ(f.Message("w = 2; w /= 0"), "Division by 0.");
  // A compound assignment to a globalvar name writes the global: 3 + 1 is 4.
  EXPECT_EQ(f.Real("globalvar gq; gq = 3; gq += 1; return global.gq"), 4.0);
  EXPECT_EQ(f.Real("x = 3; x += 2; return x"), 5.0);  // a built-in variable
  EXPECT_EQ(f.self->x, 5.0);
}

// The interpreter picks its form per operand shape: `var` locals, local arrays and argument
// slots take other paths than instance variables. Each program runs once with its names
// declared `var` and once (same text length, same lines) with them as instance variables;
// the value or the whole error text must be the same and match the expectation.
TEST(ScriptStatements, LocalFormsAgreeWithInstanceVariables) {
  // A program and its expected outcome.
  struct Case {
    const char* code;
    const char* expected;  // the value as text, or the error message
  };
  // Array indexes round to nearest with ties to even: a[2.5] is a[2], a[3.5] is a[4] and a[2.7] is
  // a[3], giving 400 + 10 + 5 + 0 = 415. By the same rule -0.4 is 0 and 31999.5 is 32000.
  const Case cases[] = {
      {"a = 0.1; b = 0.2; return a + b == 0.3", "1"},
      {"a = 1; b = 0.000000000001; return a == 1 + b", "0"},
      {"a = -7; return a mod 3", "-1"},
      {"a = 7; b = -2; return a div b", "-3"},
      {"a = 7.5; return a mod 2", "1.5"},
      {"a = 6; return a & 3 | 8", "10"},
      {"a = 2.5; return (a | 0) + (1 << a)", "6"},
      {"a = 0.49; return !a + (a xor 1) * 2", "3"},
      {"a = 'x'; b = a + 'y'; return b", "xy"},
      {"a = 3; return a * 'ab'", "ababab"},
      {"a = 'a'; a = 2; a *= 3; a -= 1; return a", "5"},
      {"j = 0; for (i = 0; i < 10; i += 1) { if (i == 5) break; if (i mod 2 == 0) continue; j += i "
       "} return j",
       "4"},
      {"j = 0; for (i = 10; i > 0; i -= 3) j += i; return j", "22"},
      {"j = 0; for (i = 0; i != 4; i += 0.5) j += 1; return j", "8"},
      {"for (i = 0; i <= 3; i += 1) { if (i == 2) { i = 'x'; break } } return i", "x"},
      {"for (i = 0; i < 5; i += 1) { if (i == 2) i = 'x' } return 1",
       "Wrong type of arguments to +."},
      {"for (i = 0; i < 5; i += 1) { if (i == 2) i = 'x'; i += 1; } return 1",
       "Wrong type of arguments to +."},
      {"for (i = 'a'; i < 5; i += 1) {}", "Cannot compare arguments."},
      {"i = 0; while (i < 10) { i += 1; if (i == 4) break } return i", "4"},
      {"i = 0; do i += 0.5 until i >= 2; return i", "2"},
      {"i = 2.5; j = 0; repeat (i) j += 1; return j", "2"},
      {"a[2.5] = 4; a[3.5] = 1; a[2.7] += 5; return a[2] * 100 + a[4] * 10 + a[3] + a[0]", "415"},
      {"a[-0.4] = 3; return a", "3"},
      {"a[1] = 'z'; return a[1] + a[1]", "zz"},
      {"for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) b[i, j] = i * 10 + j;"
       " return b[2, 1] + b[1] + b[1, 1]",
       "33"},
      {"a = cat(2, 3); a += cat(1, 1); return a", "7"},
      {"a[cat(1, 2)] = 5; b[cat(0, 1), cat(1, 1)] = 6; return a[3] + b[1, 2]", "11"},
      {"a = cat('p', 'q'); return a", "pq"},
      {"return loop_sum(4, 2.5)", "10"},
      {"a = 5; return a mod 0", "Modulo by 0."},
      {"a = 5; return a / 0", "Division by 0."},
      {"a = 'ab'; return a - 1", "Wrong type of arguments to -."},
      {"a = 'ab'; return -a", "Wrong type of arguments to unary operator."},
      {"a = 'a'; return a < 1", "Cannot compare arguments."},
      {"a = 'a'; if (a) return 1", "Expression expected"},
      {"a = 'a'; if (a < 1) return 1; return 2", "Cannot compare arguments."},
      {"a = 1 + 0.00000000000001; if (a == 1) { return 1 } else return 2", "1"},
      {"a = 0.49; b = 0; if (a >= 0.5) b = 1; else { b = 2 } return b", "2"},
      {"a = 3; if (a mod 2 != 1) return 1; if (-a <= -3) return 2; return 3", "2"},
      {"a = 'a'; while (a) {}", "Boolean expression expected"},
      {"a = 'a'; do {} until (a)", "Boolean expression expected"},
      {"a = 'a'; for (i = 0; a; i += 1) {}", "Expression expected"},
      {"a = 'a'; repeat (a) {}", "Repeat count must be a number"},
      {"return i + 1", "Unknown variable i"},
      {"i += 1", "Unknown variable i"},
      {"a[3] = 1; return a[4]", "Unknown variable a or array index out of bounds"},
      {"return a[1]", "Unknown variable a or array index out of bounds"},
      {"a[31999.5] = 1", "Array index >= 32000"},
      {"i = -1; a[i] = 1", "Negative array index"},
      {"i = 'q'; a[i] = 1", "Wrong type of array index"},
      {"i = 0; a[i, 32000] = 1", "Array index >= 32000"},
      {"a = 1; a = cat('a', 1); return a", "Wrong type of arguments to +."},
  };
  // Each run gets a fresh fixture so that no variables pass between the local and instance runs.
  // cat adds its two arguments and loop_sum adds argument1 argument0 times.
  auto run = [](const std::string& program) {
    ScriptFixture f;
    f.AddScript("cat", "return argument0 + argument1");
    f.AddScript("loop_sum",
                "var i, s; s = 0; for (i = 0; i < argument0; i += 1) s += argument1; return s");
    EXPECT_TRUE(f.CompileScripts());
    RValue v = f.Run(program);
    if (v.IsString()) return v.ToStdString();
    std::ostringstream out;
    // Reals print with the stream's default precision, which is enough for these values.
    out << v.Real();
    return out.str();
  };
  for (const Case& c : cases) {
    // Both prefixes are the same length and end in "\r\n", so error lines and positions match;
    // only the first one makes the program's names locals.
    const std::string local = run(std::string("var a, b, i, j;\r\n") + c.code);
    const std::string instance = run(std::string("var q, r, s, t;\r\n") + c.code);
    EXPECT_EQ(local, instance) << c.code;
    // Run errors start with "RUN: "; the part after the last ": " is compared with the
    // expectation.
    const bool error = local.rfind("RUN: ", 0) == 0;
    const std::string value = error ? local.substr(local.rfind(": ") + 2) : local;
    EXPECT_EQ(value, c.expected) << c.code;
  }
}

TEST(ScriptVariables, LocalFormsUnderUninitialisedAsZero) {
  ScriptFixture f;
  f.SetUninitializedAsZero(true);
  // Locals follow the zero rule too: i becomes 2, 2 * 3 + 0 is 6, and the unknown b as a loop
  // bound runs no passes.
  EXPECT_EQ(f.Real("var i; i += 2; return i * 3 + k[4]"), 6.0);
  EXPECT_EQ(f.Real("var a; a[2] = 5; return a[7] + a[2]"), 5.0);
  EXPECT_EQ(f.Real("var a, s; s = 0; for (a = 0; a < b; a += 1) s += 1; return s"), 0.0);
}

TEST(ScriptVariables, GlobalvarNamesReadThroughTheInstanceForms) {
  ScriptFixture f;
  // gl is first made an instance variable with value 1.
  EXPECT_EQ(f.Real("gl = 1; return gl"), 1.0);  // first an instance variable
  // After globalvar, plain gl names the global (2) while self.gl is the instance value, now 11, so
  // the result is 200 + 11.
  EXPECT_EQ(f.Real("globalvar gl; gl = 2; self.gl += 10; return gl * 100 + self.gl"), 211.0);
  // In a later run gl still means the global, now 4, so 4 + 11 gives 15.
  EXPECT_EQ(f.Real("gl *= 2; return gl + self.gl"), 15.0);
}
