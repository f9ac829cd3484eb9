/*
 * Checks the script math and string built-ins by running short programs through ScriptFixture and
 * reading each `return` value back as a real or a string. The random tests seed the generator and
 * compare exact results, then use loops to check that unseeded draws stay in range. The other
 * tests cover rounding, sign, trigonometry, min/max/median, screen directions, number/string
 * conversion and string editing. The error test captures standard error to show that failing math
 * calls print a message, give 0 and let the program go on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "script/Script_TestSupport.h"

using namespace bk;
using namespace bk::test;

TEST(ScriptRandom, GeneratorIsExact) {
  ScriptFixture f;
  // The seed set by random_set_seed is returned unchanged by random_get_seed.
  EXPECT_EQ(f.Real("random_set_seed(1); return random_get_seed()"), 1.0);
  // After seed 1 the next draw uses S = 134775814.
  EXPECT_DOUBLE_EQ(f.Real("random_set_seed(1); return random(1)"), 134775814.0 / 4294967296.0);
  // After one draw the stored seed is S itself, which is why random(1) above equals S / 2^32.
  EXPECT_EQ(f.Real("random_set_seed(1); random(1); return random_get_seed()"), 134775814.0);
  // irandom(9) scales S by 10 and keeps the top 32 bits: 10 * 134775814 = 1347758140, which is
  // below 2^32, so the expected result is 0.
  EXPECT_EQ(f.Real("random_set_seed(1); return irandom(9)"),
            double((uint64_t(10) * 134775814u) >> 32));
  // Unseeded draws, 200 times: irandom(2.9) never gives 3, irandom_range includes both ends,
  // choose returns only its own arguments, and random_range never reaches its upper bound.
  for (int i = 0; i < 200; ++i) {
    double v = f.Real("return irandom(2.9)");
    EXPECT_TRUE(v == 0 || v == 1 || v == 2);
    double w = f.Real("return irandom_range(1, 3)");
    EXPECT_TRUE(w == 1 || w == 2 || w == 3);
    double c = f.Real("return choose(4, 5)");
    EXPECT_TRUE(c == 4 || c == 5);
    double r = f.Real("return random_range(10, 20)");
    EXPECT_TRUE(r >= 10 && r < 20);
  }
  // The seed reads back as a signed 32-bit number.
  EXPECT_EQ(f.Real("random_set_seed(-5); return random_get_seed()"), -5.0);
}

TEST(ScriptMath, RoundingAndSign) {
  ScriptFixture f;
  // round breaks ties to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(f.Real("return round(2.5)"), 2.0);
  EXPECT_EQ(f.Real("return round(3.5)"), 4.0);
  EXPECT_EQ(f.Real("return round(-2.5)"), -2.0);
  EXPECT_EQ(f.Real("return floor(-1.5)"), -2.0);
  EXPECT_EQ(f.Real("return ceil(1.2)"), 2.0);
  // frac keeps the sign of its argument.
  EXPECT_EQ(f.Real("return frac(-1.25)"), -0.25);
  // sign returns 0 for a value as small as -1e-14, so values this close to zero count as zero.
  EXPECT_EQ(f.Real("return sign(-0.00000000000001)"), 0.0);
  EXPECT_EQ(f.Real("return sign(-0.5)"), -1.0);
  EXPECT_EQ(f.Real("return sign(3)"), 1.0);
  EXPECT_EQ(f.Real("return abs(-3)"), 3.0);
  EXPECT_EQ(f.Real("return sqr(3)"), 9.0);
  EXPECT_EQ(f.Real("return power(2, 10)"), 1024.0);
  // The first argument of logn is the base: log base 2 of 8 is 3.
  EXPECT_DOUBLE_EQ(f.Real("return logn(2, 8)"), 3.0);
  EXPECT_DOUBLE_EQ(f.Real("return radtodeg(pi)"), 180.0);
  EXPECT_DOUBLE_EQ(f.Real("return arcsin(1)"), 3.141592653589793 / 2);
  // arctan2 takes y first, so (1, 0) points straight along y and gives pi/2.
  EXPECT_DOUBLE_EQ(f.Real("return arctan2(1, 0)"), 3.141592653589793 / 2);
}

TEST(ScriptMath, ErrorsAreNonFatalActionErrorsGivingZero) {
  ScriptFixture f;
  // The messages reach standard error even though the fixture turns DisplayErrors off.
  testing::internal::CaptureStderr();
  // The failing sqrt gives 0 and the rest of the expression still runs, so the result is 0 + 5.
  EXPECT_EQ(f.Real("return sqrt(-1) + 5"), 5.0);
  EXPECT_EQ(f.Real("return ln(0)"), 0.0);
  EXPECT_EQ(f.Real("return arccos(2)"), 0.0);
  EXPECT_EQ(f.Real("return real('x')"), 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot apply sqrt to negative number."), std::string::npos);
  EXPECT_NE(err.find("Error in function ln()."), std::string::npos);
  EXPECT_NE(err.find("Error in function arccos()."), std::string::npos);
  EXPECT_NE(err.find("Error in function real()."), std::string::npos);
  // The error flag on the state stays set after these errors, even though each program still
  // returned a value.
  EXPECT_TRUE(f.state.error.occurred);
}

TEST(ScriptMath, MinMaxMeanMedian) {
  ScriptFixture f;
  EXPECT_EQ(f.Real("return min(4, 2, 7)"), 2.0);
  EXPECT_EQ(f.Real("return max(4, 2, 7)"), 7.0);
  // With string arguments, min and max compare the strings.
  EXPECT_EQ(f.Str("return max('b', 'c', 'a')"), "c");
  EXPECT_EQ(f.Str("return min('b', 'c', 'a')"), "a");
  // Called with no arguments, min gives 0.
  EXPECT_EQ(f.Real("return min()"), 0.0);
  EXPECT_EQ(f.Real("return max(1, 'x')"), 1.0);  // 'x' has the real part 0
  // Because 'x' counts as 0, it is the smaller value here.
  EXPECT_EQ(f.Real("return min(1, 'x')"), 0.0);
  // min3 gives 1 and max3 gives 3, so the result is 1 + 3 * 10 = 31.
  EXPECT_EQ(f.Real("return min3(3, 1, 2) + max3(3, 1, 2) * 10"), 31.0);
  EXPECT_EQ(f.Real("return mean(1, 2, 6)"), 3.0);
  // With an even count, median picks the lower of the two middle values: the sorted list 1, 2, 4,
  // 5 gives 2.
  EXPECT_EQ(f.Real("return median(5, 1, 4, 2)"), 2.0);
  EXPECT_EQ(f.Real("return median(5, 1, 3)"), 3.0);
  EXPECT_EQ(f.Real("return median()"), 0.0);
}

TEST(ScriptMath, DirectionsAndLengths) {
  ScriptFixture f;
  // Directions are degrees counter-clockwise with y growing downward: up (y -5) is 90, left is
  // 180, down is 270 and (1, 1) is 315.
  EXPECT_EQ(f.Real("return point_direction(0, 0, 0, -5)"), 90.0);
  EXPECT_EQ(f.Real("return point_direction(0, 0, -1, 0)"), 180.0);
  EXPECT_EQ(f.Real("return point_direction(0, 0, 0, 5)"), 270.0);
  // Two identical points give 0.
  EXPECT_EQ(f.Real("return point_direction(0, 0, 0, 0)"), 0.0);
  EXPECT_DOUBLE_EQ(f.Real("return point_direction(0, 0, 1, 1)"), 315.0);
  EXPECT_EQ(f.Real("return point_distance(0, 0, 3, 4)"), 5.0);
  EXPECT_EQ(f.Real("return lengthdir_x(10, 90)"), 0.0);
  // lengthdir_y is negated for the downward y axis, so 90 degrees gives -10.
  EXPECT_EQ(f.Real("return lengthdir_y(10, 90)"), -10.0);
  EXPECT_EQ(f.Real("return lengthdir_x(10, 180)"), -10.0);
  EXPECT_DOUBLE_EQ(f.Real("return lengthdir_x(10, 45)"), 10 * std::cos(M_PI / 4));
}

TEST(ScriptStrings, Conversion) {
  ScriptFixture f;
  EXPECT_EQ(f.Str("return string(3)"), "3");
  // Reals with a fraction print with two decimals, while whole numbers print with none.
  EXPECT_EQ(f.Str("return string(2.5)"), "2.50");
  EXPECT_EQ(f.Str("return string(0.1)"), "0.10");
  EXPECT_EQ(f.Str("return string(-4)"), "-4");
  EXPECT_EQ(f.Str("return string('s')"), "s");
  // string_format pads to a total width of 8 with 2 decimals, and returns a string argument
  // unchanged.
  EXPECT_EQ(f.Str("return string_format(3.14159, 8, 2)"), "    3.14");
  EXPECT_EQ(f.Str("return string_format('ab', 8, 2)"), "ab");
  // real() skips surrounding spaces, takes exponents, gives 0 for an empty string and passes a
  // real through.
  EXPECT_EQ(f.Real("return real('  12.5 ')"), 12.5);
  EXPECT_EQ(f.Real("return real('')"), 0.0);
  EXPECT_EQ(f.Real("return real(7)"), 7.0);
  EXPECT_EQ(f.Real("return real('-3e2')"), -300.0);
  // The result is 1 + 1 * 2 + 0 * 4 = 3, so is_string(1) is 0.
  EXPECT_EQ(f.Real("return is_real(1) + is_string('a') * 2 + is_string(1) * 4"), 3.0);
  EXPECT_EQ(f.Str("return chr(65)"), "A");
  EXPECT_EQ(f.Real("return ord('A')"), 65.0);
  EXPECT_EQ(f.Real("return ord('')"), 0.0);
}

TEST(ScriptStrings, Functions) {
  ScriptFixture f;
  EXPECT_EQ(f.Real("return string_length('hello')"), 5.0);
  // Positions start at 1, and 0 means not found.
  EXPECT_EQ(f.Real("return string_pos('l', 'hello')"), 3.0);
  EXPECT_EQ(f.Real("return string_pos('z', 'hello')"), 0.0);
  // A start of 0 behaves like 1, a count past the end is cut short, and a start beyond the end
  // gives "".
  EXPECT_EQ(f.Str("return string_copy('abc', 0, 2)"), "ab");
  EXPECT_EQ(f.Str("return string_copy('abcdef', 3, 100)"), "cdef");
  EXPECT_EQ(f.Str("return string_copy('abc', 5, 1)"), "");
  EXPECT_EQ(f.Str("return string_char_at('abc', 4)"), "");
  EXPECT_EQ(f.Str("return string_char_at('abc', 2)"), "b");
  // Removes 3 characters from position 2: "a" + "ef".
  EXPECT_EQ(f.Str("return string_delete('abcdef', 2, 3)"), "aef");
  // Inserts before the given position, and a position past the end appends.
  EXPECT_EQ(f.Str("return string_insert('XY', 'abc', 2)"), "aXYbc");
  EXPECT_EQ(f.Str("return string_insert('XY', 'abc', 10)"), "abcXY");
  // Only ASCII letters change case: the byte \xC4 comes back unchanged.
  EXPECT_EQ(f.Str("return string_lower('AbC1\xC4')"), "abc1\xC4");
  EXPECT_EQ(f.Str("return string_upper('AbC1')"), "ABC1");
  // A count of 2.5 repeats twice.
  EXPECT_EQ(f.Str("return string_repeat('ab', 2.5)"), "abab");
  EXPECT_EQ(f.Str("return string_repeat('ab', 0)"), "");
  EXPECT_EQ(f.Str("return string_letters('a1b2_')"), "ab");
  EXPECT_EQ(f.Str("return string_digits('a1b2_')"), "12");
  EXPECT_EQ(f.Str("return string_lettersdigits('a1b2_')"), "a1b2");
  // string_replace changes only the first match, while string_replace_all changes every match.
  EXPECT_EQ(f.Str("return string_replace('aXbXc', 'X', '--')"), "a--bXc");
  EXPECT_EQ(f.Str("return string_replace_all('aXbXc', 'X', '--')"), "a--b--c");
  // replace_all does not rescan the text it inserted, so each of the 3 'a's becomes 'aa'.
  EXPECT_EQ(f.Str("return string_replace_all('aaa', 'a', 'aa')"), "aaaaaa");
  // Matches do not overlap: 'aa' fits into 'aaaa' twice. An empty pattern counts 0.
  EXPECT_EQ(f.Real("return string_count('aa', 'aaaa')"), 2.0);
  EXPECT_EQ(f.Real("return string_count('', 'aaaa')"), 0.0);
  // += on a variable that holds a string appends, which builds "012".
  EXPECT_EQ(f.Str("s = ''; for (i = 0; i < 3; i += 1) s += string(i); return s"), "012");
}
