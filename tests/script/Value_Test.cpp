/*
 * Tests the value and variable layer: RValue copying and size, half-to-even RoundReal, and
 * CVariableList storage of plain and array values along with its serialised form. Through
 * ScriptFixture it also checks variable id allocation, the limit on built-ins, global state saved
 * and restored through a stream, and TargetGet/TargetSet across live, dead, missing and empty
 * targets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "script/Script_TestSupport.h"
#include "support/Support_Stream.h"

using namespace bk;
using namespace bk::test;

TEST(ScriptRValue, DefaultIsRealZeroAndCopiesShareStrings) {
  RValue v;
  EXPECT_TRUE(v.IsReal());
  EXPECT_EQ(v.Real(), 0.0);
  EXPECT_EQ(v.String(), "");
  RValue s("abc");
  // The copy starts equal to s, but appending to it leaves s unchanged.
  RValue t = s;
  t.Append("d");
  EXPECT_EQ(s.String(), "abc");
  EXPECT_EQ(t.String(), "abcd");
  EXPECT_EQ(s.Real(), 0.0);
  // RValue must stay 16 bytes.
  EXPECT_EQ(sizeof(RValue), 16u);
}

TEST(ScriptRValue, RoundingIsHalfToEven) {
  // RoundReal returns an int64 with ties to even. NaN gives 0 and values too large for int64 give
  // INT64_MAX.
  EXPECT_EQ(RoundReal(2.5), 2);
  EXPECT_EQ(RoundReal(3.5), 4);
  EXPECT_EQ(RoundReal(-2.5), -2);
  EXPECT_EQ(RoundReal(0.49), 0);
  EXPECT_EQ(RoundReal(std::nan("")), 0);
  EXPECT_EQ(RoundReal(1e300), INT64_MAX);
  // Around the size where the quick rounding hands over to the library call, and values
  // whose fraction is just below or above a half.
  const double cases[] = {
      0.49999999999999994, -0.49999999999999994, 0.5000000000000001, -0.0,
      1e15 + 0.5,          1e15 + 1.5,           2251799813685247.5, -2251799813685247.5,
      2251799813685248.0,  -2251799813685248.0,  2251799813685249.0, 4503599627370495.5,
      -4503599627370495.5, 4503599627370497.0,   9007199254740993.0, -1e18};
  // Each case must match std::nearbyint in the default rounding mode, which also breaks ties to
  // even.
  for (double v : cases) EXPECT_EQ(RoundReal(v), int64_t(std::nearbyint(v))) << v;
  // Quarter steps from -500 to 500 cover exact halves as well as values that are not halves.
  for (int i = -2000; i <= 2000; ++i) {
    const double v = i * 0.25;
    EXPECT_EQ(RoundReal(v), int64_t(std::nearbyint(v))) << v;
  }
}

TEST(ScriptCVariableList, ArraysShareElementZeroWithThePlainValue) {
  CVariableList list;
  // Element index 0 is the plain value, and an element at row r, column c sits at r *
  // kArrayDimension + c.
  list.Set(100000, 0, RValue(5.0));
  RValue v;
  ASSERT_TRUE(list.Get(100000, 0, v));
  EXPECT_EQ(v.Real(), 5.0);
  // Writing row 1 leaves element 0 untouched.
  list.Set(100000, 1 * kArrayDimension + 0, RValue(3.0));
  ASSERT_TRUE(list.Get(100000, 0, v));
  EXPECT_EQ(v.Real(), 5.0);
  ASSERT_TRUE(list.Get(100000, kArrayDimension, v));
  EXPECT_EQ(v.Real(), 3.0);
  // b[3] on a new variable: b, b[1], b[2] are the real 0; b[4] fails.
  list.Set(100001, 3, RValue(7.0));
  ASSERT_TRUE(list.Get(100001, 0, v));
  EXPECT_EQ(v.Real(), 0.0);
  ASSERT_TRUE(list.Get(100001, 2, v));
  EXPECT_EQ(v.Real(), 0.0);
  // Reading past the highest element written fails, and so does reading an id that was never set.
  EXPECT_FALSE(list.Get(100001, 4, v));
  EXPECT_FALSE(list.Get(100002, 0, v));
  // Declaring an id that already exists adds nothing, while a new id adds an entry.
  list.Declare(100001);
  EXPECT_EQ(list.Count(), 2);
  list.Declare(100003);
  EXPECT_EQ(list.Count(), 3);
}

TEST(ScriptCVariableList, SerialisedFormRoundTripsInStoreOrder) {
  CVariableList list;
  list.Set(100005, 0, RValue("text"));
  list.Set(100002, 2, RValue(1.5));
  list.Set(100002, kArrayDimension * 2 + 1, RValue("cell"));
  CStream s;
  list.Write(s);
  s.Seek(0);
  // The stream starts with a fixed header value that the reader checks (441 is rejected below),
  // then the count, then entries in the order they were stored, not sorted by id.
  EXPECT_EQ(s.ReadInteger(), 440);
  EXPECT_EQ(s.ReadInteger(), 2);
  EXPECT_EQ(s.ReadInteger(), 100005);
  s.Seek(0);
  CVariableList back;
  ASSERT_TRUE(back.Read(s));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.At(0).id, 100005);
  EXPECT_EQ(back.At(0).value.String(), "text");
  RValue v;
  ASSERT_TRUE(back.Get(100002, kArrayDimension * 2 + 1, v));
  EXPECT_EQ(v.String(), "cell");
  ASSERT_TRUE(back.Get(100002, 2, v));
  EXPECT_EQ(v.Real(), 1.5);
  CStream again;
  back.Write(again);
  // Writing what was read produces the same bytes.
  EXPECT_EQ(again.Bytes(), s.Bytes());
  CStream bad;
  bad.WriteInteger(441);
  bad.Seek(0);
  EXPECT_FALSE(back.Read(bad));
}

TEST(ScriptVariables, NamesAndIds) {
  ScriptFixture f;
  // Built-ins keep their registration ids. User names get ids from 100000 in order of first use,
  // and a repeated name gets the same id.
  EXPECT_EQ(VariableId(f.state, "x"), 0);
  int32_t a = VariableId(f.state, "alpha");
  EXPECT_EQ(a, 100000);
  EXPECT_EQ(VariableId(f.state, "beta"), 100001);
  EXPECT_EQ(VariableId(f.state, "alpha"), a);
  EXPECT_EQ(VariableName(f.state, a), "alpha");
  // Unallocated ids get placeholder names, one text for the built-in range and another for user
  // ids.
  EXPECT_EQ(VariableName(f.state, 499), "<unknown built-in variable>");
  EXPECT_EQ(VariableName(f.state, 200000), "<unknown variable>");
}

TEST(ScriptVariables, TooManyBuiltinsIsRefused) {
  RLanguageSettings settings;
  settings.DisplayErrors = false;
  ScriptState state(&settings);
  // 500 built-ins are accepted with ids 0 to 499.
  for (int i = 0; i < 500; ++i)
    EXPECT_EQ(RegisterBuiltinVariable(state, "v" + std::to_string(i), nullptr, nullptr, false), i);
  testing::internal::CaptureStderr();
  // The 501st gives -1, prints an internal error and leaves the list at 500.
  EXPECT_EQ(RegisterBuiltinVariable(state, "extra", nullptr, nullptr, false), -1);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("INTERNAL ERROR: Adding too many variables"),
      std::string::npos);
  EXPECT_EQ(state.builtin_vars.size(), 500u);
}

TEST(ScriptVariables, GlobalStateRoundTripAndGlobalvarFlags) {
  ScriptFixture f;
  int32_t id = VariableId(f.state, "g");
  EXPECT_FALSE(IsGlobalVar(f.state, id));
  DeclareGlobal(f.state, id);
  EXPECT_TRUE(IsGlobalVar(f.state, id));
  // Declaring id 112000 grows the flags to 13000 entries, and ResetGlobals shrinks them back to
  // 10000 and clears every flag.
  DeclareGlobal(f.state, 100000 + 12000);
  EXPECT_EQ(f.state.globalvar_flags.size(), 13000u);
  GlobalSet(f.state, id, 0, RValue(4.0));
  CStream s;
  WriteGlobalState(f.state, s);
  ResetGlobals(f.state);
  EXPECT_FALSE(IsGlobalVar(f.state, id));
  EXPECT_EQ(f.state.globalvar_flags.size(), 10000u);
  s.Seek(0);
  // Reading the state back restores both the globalvar flag and the value.
  ASSERT_TRUE(ReadGlobalState(f.state, s));
  EXPECT_TRUE(IsGlobalVar(f.state, id));
  RValue v;
  ASSERT_TRUE(GlobalGet(f.state, id, 0, v));
  EXPECT_EQ(v.Real(), 4.0);
}

TEST(ScriptVariables, TargetGetAndSet) {
  ScriptFixture f;
  TestInstance* a = f.host.Add(100010, 5);
  TestInstance* b = f.host.Add(100011, 5);
  int32_t id = VariableId(f.state, "hp");
  // 5 is an object index, so both of its instances get the value.
  EXPECT_TRUE(TargetSet(f.state, 5, id, 0, RValue(3.0)));
  RValue v;
  ASSERT_TRUE(a->variables.Get(id, 0, v));
  ASSERT_TRUE(b->variables.Get(id, 0, v));
  a->live = false;
  // A dead instance counts as success but is not written to, so a keeps 3.
  EXPECT_TRUE(TargetSet(f.state, 100010, id, 0, RValue(9.0)));  // dead: nothing, true
  ASSERT_TRUE(a->variables.Get(id, 0, v));
  EXPECT_EQ(v.Real(), 3.0);
  EXPECT_TRUE(TargetSet(f.state, 123456, id, 0, RValue(1.0)));  // no such instance
  EXPECT_TRUE(TargetSet(f.state, 77, id, 0, RValue(1.0)));      // object without instances
  // Setting on a missing instance or on an object with no instances succeeds, but kOwnerNoone
  // fails. Reading fails for both kOwnerNoone and an empty object.
  EXPECT_FALSE(TargetSet(f.state, kOwnerNoone, id, 0, RValue(1.0)));
  EXPECT_FALSE(TargetGet(f.state, kOwnerNoone, id, 0, v));
  EXPECT_FALSE(TargetGet(f.state, 77, id, 0, v));
  EXPECT_TRUE(TargetGet(f.state, 5, id, 0, v));
  // Read-only built-in through an instance id fails.
  EXPECT_FALSE(TargetSet(f.state, 100011, 1, 0, RValue(1.0)));
  EXPECT_TRUE(TargetSet(f.state, 100011, 0, 0, RValue(12.0)));
  EXPECT_EQ(b->x, 12.0);
}
