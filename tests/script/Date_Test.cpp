// The date functions: the OLE day count, validity, calendar arithmetic across month ends,
// leap years and 30 December 1899, and dates before it.
#include <gtest/gtest.h>

#include "script/Function_Date.h"
#include "script/Script_TestSupport.h"

using namespace bk;
using namespace bk::test;

namespace {

// Each test gets a fresh ScriptFixture with the date functions registered, and E wraps an
// expression in return so one case string gives one number.
class DateTest : public ::testing::Test {
 protected:
  DateTest() { RegisterDateFunctions(f.state); }
  double E(const std::string& expression) { return f.Real("return " + expression); }
  std::string Str(const std::string& code) { return f.Str(code); }
  ScriptFixture f;
};

// One expression and the number it must give; the test loops print the expression on failure.
struct Case {
  const char* expression;
  double expected;
};

TEST_F(DateTest, DayNumbersAroundTheEpoch) {
  // Day 0 is 30 December 1899, and 2000-03-01 is 36526 for 1 January 2000 plus 31 and 29 days,
  // 36586. Before day 0 the fraction still counts forward in time: -1.25 is 29 December 1899 at
  // 06:00, so its date part is -1 and its time part 0.25. Rounded parts make 2000, 1.4, 1.6 into
  // 2000-01-02, 36527.
  const Case cases[] = {
      {"date_create_date(1899, 12, 30)", 0},
      {"date_create_date(1899, 12, 29)", -1},
      {"date_create_date(1900, 1, 1)", 2},
      {"date_create_date(2000, 3, 1)", 36586},
      {"date_create_datetime(1899, 12, 29, 6, 0, 0)", -1.25},
      {"date_create_datetime(1899, 12, 30, 18, 0, 0)", 0.75},
      {"date_create_time(12, 0, 0)", 0.5},
      {"date_create_date(2000, 1.4, 1.6)", 36527},  // each part rounded
      {"date_get_year(-1.25)", 1899},
      {"date_get_month(-1.25)", 12},
      {"date_get_day(-1.25)", 29},
      {"date_get_hour(-1.25)", 6},
      {"date_get_minute(date_create_datetime(1, 1, 1, 0, 59, 58))", 59},
      {"date_get_second(date_create_datetime(9999, 12, 31, 23, 59, 58))", 58},
      {"date_get_year(-693593)", 1},  // 1 January of year 1
      {"date_date_of(-1.25)", -1},
      {"date_time_of(-1.25)", 0.25},
      {"date_time_of(2.75)", 0.75},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(DateTest, InvalidCombinationsGiveZero) {
  // A bad combination gives 0 from the create functions, the same number as 30 December 1899, and
  // 0 from the valid functions; years run only from 1 to 9999.
  const Case cases[] = {
      {"date_valid_date(2000, 2, 29)", 1},
      {"date_valid_date(1900, 2, 29)", 0},
      {"date_valid_date(2001, 4, 31)", 0},
      {"date_valid_date(0, 1, 1)", 0},
      {"date_valid_date(10000, 1, 1)", 0},
      {"date_valid_date(2001, 13, 1)", 0},
      {"date_valid_time(24, 0, 0)", 0},
      {"date_valid_time(23, 59, 59)", 1},
      {"date_valid_time(0, -1, 0)", 0},
      {"date_valid_datetime(2000, 1, 1, 12, 60, 0)", 0},
      {"date_valid_datetime(2000, 1, 1, 12, 0, 0)", 1},
      {"date_create_date(2001, 2, 29)", 0},
      {"date_create_datetime(2000, 1, 1, 25, 0, 0)", 0},
      {"date_create_time(1, 1, 60)", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(DateTest, CalendarArithmetic) {
  // Month and year steps clamp the day to the target month, so 31 January plus a month is 28 or 29
  // February. Near day 0 the steps work on the timeline, not the raw number: -1.25 plus 24 hours
  // is 30 December 06:00, 0.25, and 0 minus 90 minutes is 29 December 22:30, -1 - 0.9375 =
  // -1.9375.
  const Case cases[] = {
      // Month ends: the day is clamped to the new month's length.
      {"date_inc_month(date_create_date(2001, 1, 31), 1) == date_create_date(2001, 2, 28)", 1},
      {"date_inc_month(date_create_date(2000, 1, 31), 1) == date_create_date(2000, 2, 29)", 1},
      {"date_inc_month(date_create_date(2001, 1, 31), -2) == date_create_date(2000, 11, 30)", 1},
      {"date_inc_year(date_create_date(2000, 2, 29), 1) == date_create_date(2001, 2, 28)", 1},
      {"date_inc_year(date_create_datetime(2000, 2, 29, 6, 0, 0), 4) == date_create_datetime(2004, "
       "2, 29, 6, 0, 0)",
       1},
      {"date_inc_day(date_create_date(2000, 2, 28), 1) == date_create_date(2000, 2, 29)", 1},
      {"date_inc_week(date_create_date(2000, 12, 28), 1) == date_create_date(2001, 1, 4)", 1},
      // Across 30 December 1899, where the day count changes sign.
      {"date_inc_hour(-1.25, 24)", 0.25},
      {"date_inc_hour(0.25, -12)", -1.75},
      {"date_inc_minute(0, -90)", -1.9375},
      {"date_inc_second(-1.5, 43200)", 0},
      {"date_inc_month(-1.25, 1) == date_create_datetime(1900, 1, 29, 6, 0, 0)", 1},
      {"date_inc_day(-1.25, -1)", -2.25},
      // Spans are differences on the timeline, whatever the order.
      {"date_day_span(date_create_date(2000, 3, 1), date_create_date(2000, 2, 28))", 2},
      {"date_hour_span(-1.25, 0.25)", 24},
      {"date_minute_span(-1.75, -1.25)", 720},
      {"date_second_span(0, 0.5)", 43200},
      {"date_week_span(0, 14)", 2},
      {"date_year_span(0, 365.25 * 4)", 4},
      {"date_month_span(0, 30.4375)", 1},
      // Comparisons.
      {"date_compare_datetime(-1.25, -1.75)", -1},
      {"date_compare_datetime(3.5, 3.5)", 0},
      {"date_compare_date(-1.25, -1.75)", 0},
      {"date_compare_date(2.9, 1.1)", 1},
      {"date_compare_time(-1.25, 0.5)", -1},
  };
  // Spans give the same result for either argument order, and month and year spans use 30.4375 and
  // 365.25 days. The comparisons read -1.25 and -1.75 as 06:00 and 18:00 on the same day, so the
  // datetime order is -1 while the date order is 0.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(DateTest, PartsOfTheYear) {
  // Weekdays count from Sunday as 0, so Saturday is 6 and Friday 5. Weeks follow the ISO rule,
  // where a week belongs to the year holding its Thursday. Parts of the year count from the start
  // of 1 January, so 2 January 03:00 is hour 24 + 3 = 27.
  const Case cases[] = {
      {"date_get_weekday(0)", 6},  // 30 December 1899 was a Saturday
      {"date_get_weekday(date_create_date(2026, 12, 13))", 0},
      {"date_get_weekday(-1)", 5},
      {"date_get_week(date_create_date(2021, 1, 1))", 53},   // belongs to 2020's last week
      {"date_get_week(date_create_date(2018, 12, 31))", 1},  // a Monday: next year's first
      {"date_get_week(date_create_date(2000, 6, 15))", 24},
      {"date_get_day_of_year(date_create_date(2000, 12, 31))", 366},
      {"date_get_day_of_year(date_create_date(2001, 3, 1))", 60},
      {"date_get_hour_of_year(date_create_datetime(2000, 1, 2, 3, 0, 0))", 27},
      {"date_get_minute_of_year(date_create_datetime(2000, 1, 2, 3, 4, 0))", 27 * 60 + 4},
      {"date_get_second_of_year(date_create_datetime(2000, 1, 1, 0, 1, 5))", 65},
      {"date_days_in_month(date_create_date(2000, 2, 10))", 29},
      {"date_days_in_month(date_create_date(1900, 2, 10))", 28},
      {"date_days_in_month(date_create_date(2001, 4, 10))", 30},
      {"date_days_in_year(date_create_date(2000, 7, 1))", 366},
      {"date_days_in_year(date_create_date(2100, 7, 1))", 365},
      {"date_leap_year(date_create_date(1900, 1, 1))", 0},
      {"date_leap_year(date_create_date(2004, 1, 1))", 1},
      {"date_is_today(date_current_date())", 1},
      {"date_is_today(date_current_datetime() - 1)", 0},
      {"date_compare_date(date_current_datetime(), date_current_date())", 0},
  };
  // The today cases read the clock, so they assume the day does not change between the calls in
  // one case.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(E(c.expression), c.expected) << c.expression;
}

// Only the presence of the day, minute and second digits is checked, not how the text is laid out.
TEST_F(DateTest, StringsCarryTheDateAndTime) {
  const std::string time =
      Str("return date_time_string(date_create_datetime(2003, 4, 5, 13, 47, 29))");
  EXPECT_NE(time.find("47"), std::string::npos) << time;
  EXPECT_NE(time.find("29"), std::string::npos) << time;
  const std::string date = Str("return date_date_string(date_create_date(2003, 4, 25))");
  EXPECT_NE(date.find("25"), std::string::npos) << date;
  const std::string both =
      Str("return date_datetime_string(date_create_datetime(2003, 4, 25, 13, 47, 29))");
  EXPECT_NE(both.find("25"), std::string::npos) << both;
  EXPECT_NE(both.find("47"), std::string::npos) << both;
  // Far outside the calendar: still a string, never a crash.
  EXPECT_FALSE(Str("return date_datetime_string(-1e300)").empty());
}

}  // namespace
