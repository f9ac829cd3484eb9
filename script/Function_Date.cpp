/*
 * Implements the script's date functions over one real number: the integer part counts days since
 * 30 December 1899 and the fraction is the time of day. Split and Compose convert between that
 * number and a whole day plus milliseconds, Civil and DayNumber convert days to and from calendar
 * dates, and ToLinear and FromLinear map dates onto a millisecond timeline so adding hours or
 * measuring spans is integer arithmetic. Each F_ handler reads its arguments from the call and
 * writes its result into r; kDateRows registers them by name.
 */
#include "script/Function_Date.h"

#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "script/Code_Function.h"

namespace bk {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 30 December 1899 to 1 January 1970.
constexpr int64_t kUnixEpochDay = 25569;
// Dates are kept within this many days of the epoch, so milliseconds fit in 64 bits.
constexpr double kMaxDays = 1e10;

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int32_t DaysInMonth(int64_t y, int32_t m) {
  // m must be 1..12 to index kDays; callers pass months from Civil, from EncodeDateTime's checked
  // range or from IncMonths' 1..12.
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Proleptic Gregorian calendar <-> days since 30 December 1899.
int64_t DayNumber(int64_t y, int32_t m, int32_t d) {
  // Years are counted from March so the leap day falls last; January and February belong to the
  // previous year, so 15 February 2000 counts as month index 11 of 1999.
  y -= m <= 2;
  // Floor division into 400-year eras of 146097 days, also for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year; (153 * month index + 2) / 5 gives the days before each month of
  // the 30/31 pattern: March 0, April 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked: 1 January 1970 gives 719468 - 719468 + 25569 = 25569, and 30 December 1899 gives 0.
  return era * 146097 + doe - 719468 + kUnixEpochDay;
}
// Inverse of DayNumber: shifts day 0 to the March-based count, splits it into eras, then recovers
// the year of era, day of year and month.
void Civil(int64_t day, int64_t& y, int32_t& m, int32_t& d) {
  const int64_t z = day - kUnixEpochDay + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the previous March-based year, so one is added back.
  y = yoe + era * 400 + (m <= 2);
}

// A date value as its day and its time of day in milliseconds.
struct RSplit {
  int64_t day;
  int64_t ms;
};
// Non-finite dates count as day 0 and values are clamped to plus or minus kMaxDays. The whole part
// truncates toward zero and the time is the absolute fraction, so -1.25 splits into day -1 and
// 21600000 ms (06:00).
RSplit Split(double date) {
  if (!std::isfinite(date)) date = 0;
  date = std::fmax(-kMaxDays, std::fmin(kMaxDays, date));
  const double whole = std::trunc(date);
  int64_t ms = std::llround(std::fabs(date - whole) * double(kMsPerDay));
  // Rounding a fraction just under 1 can reach a full day; clamping keeps the time inside the day.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  return {int64_t(whole), ms};
}
double Compose(int64_t day, int64_t ms) {
  const double time = double(ms) / double(kMsPerDay);
  return day >= 0 ? double(day) + time : double(day) - time;
}
// The timeline position in milliseconds and back.
int64_t ToLinear(double date) {
  // -1.25 maps to -86400000 + 21600000 = -64800000, so before day 0 the timeline runs forward
  // within a day while the real value runs backward.
  const RSplit s = Split(date);
  return s.day * kMsPerDay + s.ms;
}
double FromLinear(int64_t ms) {
  // Division truncates toward zero, so a negative remainder borrows a day: -64800000 gives day -1
  // and 21600000 ms, which composes back to -1.25.
  int64_t day = ms / kMsPerDay, rest = ms % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --day;
  }
  return Compose(day, rest);
}

// Local wall-clock time: the day and time of day come from localtime_r, milliseconds from the
// realtime clock's nanoseconds.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  const int64_t ms = (int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                     ts.tv_nsec / 1000000;
  return Compose(DayNumber(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday), ms);
}

// 0 Sunday .. 6 Saturday (30 December 1899 was a Saturday).
int32_t Weekday(int64_t day) {
  // Adding 7 makes a negative remainder positive: day 0 gives 13 % 7 = 6 (Saturday), day -1 gives
  // 12 % 7 = 5 (Friday).
  return int32_t(((day % 7) + 7 + 6) % 7);
}

int32_t DayOfYear(const RDateParts& p, int64_t day) {
  return int32_t(day - DayNumber(p.year, 1, 1) + 1);
}

// ISO 8601 week: weeks start on Monday, week 1 holds the year's first Thursday.
int32_t IsoWeek(int64_t day) {
  // Worked: week = (day of year - ISO weekday + 10) / 7; Friday 1 January 2021 gives (1 - 5 + 10)
  // / 7 = 0, so it falls in the last week of 2020, which has 53 weeks because that leap year began
  // on a Wednesday.
  const RDateParts p = DecodeDateTime(double(day));
  const int32_t iso_weekday = (Weekday(day) + 6) % 7 + 1;
  const int32_t week = (DayOfYear(p, day) - iso_weekday + 10) / 7;
  auto weeks_in = [](int64_t y) {
    const int32_t jan1 = (Weekday(DayNumber(y, 1, 1)) + 6) % 7 + 1;  // 1 Monday .. 7 Sunday
    return jan1 == 4 || (jan1 == 3 && IsLeap(y)) ? 53 : 52;
  };
  if (week < 1) return weeks_in(p.year - 1);
  // Late December days can belong to week 1 of the next year.
  if (week > weeks_in(p.year)) return 1;
  return week;
}

// Integer arguments: non-finite values read as 0, others become a 32-bit value, so products such
// as Arg * 12 or Arg * kMsPerWeek stay within 64 bits.
int64_t Arg(const RFunctionCall& c, int i) {
  const double v = c.args[i].Real();
  if (!std::isfinite(v)) return 0;
  return int64_t(RoundInt32(v));
}

// ---- making dates
void F_date_current_datetime(const RFunctionCall&, RValue& r) {
  r.SetReal(Now());
}
void F_date_current_date(const RFunctionCall&, RValue& r) {
  // The day number alone, with no time of day.
  r.SetReal(double(Split(Now()).day));
}
void F_date_current_time(const RFunctionCall&, RValue& r) {
  r.SetReal(Compose(0, Split(Now()).ms));
}
void F_date_create_datetime(const RFunctionCall& c, RValue& r) {
  double d = 0;
  // Invalid fields leave r as the caller passed it.
  if (EncodeDateTime(Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3), Arg(c, 4), Arg(c, 5), d))
    r.SetReal(d);
}
void F_date_create_date(const RFunctionCall& c, RValue& r) {
  double d = 0;
  if (EncodeDateTime(Arg(c, 0), Arg(c, 1), Arg(c, 2), 0, 0, 0, d)) r.SetReal(d);
}
void F_date_create_time(const RFunctionCall& c, RValue& r) {
  double d = 0;
  // Built on day 0, so the result is the time fraction alone.
  if (EncodeDateTime(1899, 12, 30, Arg(c, 0), Arg(c, 1), Arg(c, 2), d)) r.SetReal(d);
}
void F_date_valid_datetime(const RFunctionCall& c, RValue& r) {
  double d;
  r.SetBool(EncodeDateTime(Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3), Arg(c, 4), Arg(c, 5), d));
}
void F_date_valid_date(const RFunctionCall& c, RValue& r) {
  double d;
  r.SetBool(EncodeDateTime(Arg(c, 0), Arg(c, 1), Arg(c, 2), 0, 0, 0, d));
}
void F_date_valid_time(const RFunctionCall& c, RValue& r) {
  double d;
  r.SetBool(EncodeDateTime(1899, 12, 30, Arg(c, 0), Arg(c, 1), Arg(c, 2), d));
}

// ---- arithmetic
void IncMonths(const RFunctionCall& c, RValue& r, int64_t months) {
  // Moves by whole months, keeps the time of day and clamps the day to the target month: 31
  // January 2021 plus one month gives 28 February 2021.
  const RSplit s = Split(c.args[0].Real());
  const RDateParts p = DecodeDateTime(double(s.day));
  const int64_t total = p.year * 12 + (p.month - 1) + months;
  int64_t y = total / 12, m0 = total % 12;
  // Floor adjustment: a total of -1 becomes month 12 of year -1.
  if (m0 < 0) {
    m0 += 12;
    --y;
  }
  const int32_t m = int32_t(m0 + 1);
  const int32_t d = std::min(p.day, DaysInMonth(y, m));
  r.SetReal(Compose(DayNumber(y, m, d), s.ms));
}
void F_date_inc_year(const RFunctionCall& c, RValue& r) {
  // A year is 12 months, so 29 February plus one year clamps to 28 February.
  IncMonths(c, r, Arg(c, 1) * 12);
}
void F_date_inc_month(const RFunctionCall& c, RValue& r) {
  IncMonths(c, r, Arg(c, 1));
}
template <int64_t UnitMs>
void IncBy(const RFunctionCall& c, RValue& r) {
  // Adds whole units on the timeline, so 0.5 (noon on day 0) plus 30 hours gives day 1 at 18:00,
  // that is 1.75.
  r.SetReal(FromLinear(ToLinear(c.args[0].Real()) + Arg(c, 1) * UnitMs));
}

// ---- parts
RDateParts Parts(const RFunctionCall& c) {
  return DecodeDateTime(c.args[0].Real());
}
void F_date_get_year(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(Parts(c).year));
}
void F_date_get_month(const RFunctionCall& c, RValue& r) {
  r.SetReal(Parts(c).month);
}
void F_date_get_week(const RFunctionCall& c, RValue& r) {
  // Uses the day only; the time never changes the week.
  r.SetReal(IsoWeek(Split(c.args[0].Real()).day));
}
void F_date_get_day(const RFunctionCall& c, RValue& r) {
  r.SetReal(Parts(c).day);
}
void F_date_get_hour(const RFunctionCall& c, RValue& r) {
  r.SetReal(Parts(c).hour);
}
void F_date_get_minute(const RFunctionCall& c, RValue& r) {
  r.SetReal(Parts(c).minute);
}
void F_date_get_second(const RFunctionCall& c, RValue& r) {
  r.SetReal(Parts(c).second);
}
void F_date_get_weekday(const RFunctionCall& c, RValue& r) {
  r.SetReal(Weekday(Split(c.args[0].Real()).day));
}
int64_t HourOfYear(const RFunctionCall& c) {
  const RDateParts p = Parts(c);
  // Hours since midnight on 1 January: 2 January at 05:00 gives 1 * 24 + 5 = 29.
  return int64_t(DayOfYear(p, Split(c.args[0].Real()).day) - 1) * 24 + p.hour;
}
void F_date_get_day_of_year(const RFunctionCall& c, RValue& r) {
  r.SetReal(DayOfYear(Parts(c), Split(c.args[0].Real()).day));
}
void F_date_get_hour_of_year(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(HourOfYear(c)));
}
void F_date_get_minute_of_year(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(HourOfYear(c) * 60 + Parts(c).minute));
}
void F_date_get_second_of_year(const RFunctionCall& c, RValue& r) {
  const RDateParts p = Parts(c);
  r.SetReal(double((HourOfYear(c) * 60 + p.minute) * 60 + p.second));
}

// ---- spans (fractions of the unit count; months and years of average length)
template <int64_t UnitMs>
void Span(const RFunctionCall& c, RValue& r) {
  // Absolute difference, so argument order does not matter; partial units stay fractional, e.g. 36
  // hours apart gives 1.5 days.
  const int64_t a = ToLinear(c.args[0].Real()), b = ToLinear(c.args[1].Real());
  r.SetReal(double(a > b ? a - b : b - a) / double(UnitMs));
}
void F_date_year_span(const RFunctionCall& c, RValue& r) {
  Span<kMsPerDay>(c, r);
  // Days divided by the average year of 365.25 days.
  r.SetReal(r.Real() / 365.25);
}
void F_date_month_span(const RFunctionCall& c, RValue& r) {
  Span<kMsPerDay>(c, r);
  // 30.4375 is 365.25 / 12, the average month.
  r.SetReal(r.Real() / 30.4375);
}

int32_t Sign(int64_t a, int64_t b) {
  return a < b ? -1 : a > b ? 1 : 0;
}
void F_date_compare_datetime(const RFunctionCall& c, RValue& r) {
  // -1 when the first date is earlier, 1 when later, 0 when equal to the millisecond.
  r.SetReal(Sign(ToLinear(c.args[0].Real()), ToLinear(c.args[1].Real())));
}
void F_date_compare_date(const RFunctionCall& c, RValue& r) {
  // Only day numbers are compared, so two times on one day give 0; compare_time likewise ignores
  // the day.
  r.SetReal(Sign(Split(c.args[0].Real()).day, Split(c.args[1].Real()).day));
}
void F_date_compare_time(const RFunctionCall& c, RValue& r) {
  r.SetReal(Sign(Split(c.args[0].Real()).ms, Split(c.args[1].Real()).ms));
}
void F_date_date_of(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(Split(c.args[0].Real()).day));
}
void F_date_time_of(const RFunctionCall& c, RValue& r) {
  r.SetReal(Compose(0, Split(c.args[0].Real()).ms));
}

// ---- strings in the system locale's formats
std::string Format(double date, const char* format) {
  // Made once on first use from the environment's time locale, falling back to the C locale; if
  // both fail, plain strftime uses the process locale.
  static const locale_t system_locale = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", locale_t(0));
    return l ? l : newlocale(LC_TIME_MASK, "C", locale_t(0));
  }();
  const RSplit s = Split(date);
  const RDateParts p = DecodeDateTime(date);
  tm t{};
  // tm_year is an int, so the year is clamped to keep distant dates from overflowing it.
  t.tm_year = int(std::max<int64_t>(-2000000000, std::min<int64_t>(2000000000, p.year - 1900)));
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  t.tm_wday = Weekday(s.day);
  t.tm_yday = DayOfYear(p, s.day) - 1;
  t.tm_isdst = -1;
  char buffer[256];
  // strftime returns 0 when the text does not fit 256 bytes, which gives an empty string.
  size_t n = system_locale ? strftime_l(buffer, sizeof buffer, format, &t, system_locale)
                           : strftime(buffer, sizeof buffer, format, &t);
  return std::string(buffer, n);
}
void F_date_datetime_string(const RFunctionCall& c, RValue& r) {
  r.SetString(Format(c.args[0].Real(), "%x %X"));
}
void F_date_date_string(const RFunctionCall& c, RValue& r) {
  r.SetString(Format(c.args[0].Real(), "%x"));
}
void F_date_time_string(const RFunctionCall& c, RValue& r) {
  r.SetString(Format(c.args[0].Real(), "%X"));
}

void F_date_days_in_month(const RFunctionCall& c, RValue& r) {
  const RDateParts p = Parts(c);
  r.SetReal(DaysInMonth(p.year, p.month));
}
void F_date_days_in_year(const RFunctionCall& c, RValue& r) {
  r.SetReal(IsLeap(Parts(c).year) ? 366 : 365);
}
void F_date_leap_year(const RFunctionCall& c, RValue& r) {
  r.SetBool(IsLeap(Parts(c).year));
}
void F_date_is_today(const RFunctionCall& c, RValue& r) {
  // Compares day numbers only, against local time from Now.
  r.SetBool(Split(c.args[0].Real()).day == Split(Now()).day);
}

constexpr int64_t kMsPerSecond = 1000, kMsPerMinute = 60000, kMsPerHour = 3600000,
                  kMsPerWeek = 7 * kMsPerDay;

// Each row gives the script name, the argument count matching how many arguments its handler
// reads, and the handler; the unit templates are instantiated here with their millisecond sizes.
constexpr RFunctionRow kDateRows[] = {
    {"date_current_datetime", 0, F_date_current_datetime},
    {"date_current_date", 0, F_date_current_date},
    {"date_current_time", 0, F_date_current_time},
    {"date_create_datetime", 6, F_date_create_datetime},
    {"date_create_date", 3, F_date_create_date},
    {"date_create_time", 3, F_date_create_time},
    {"date_valid_datetime", 6, F_date_valid_datetime},
    {"date_valid_date", 3, F_date_valid_date},
    {"date_valid_time", 3, F_date_valid_time},
    {"date_inc_year", 2, F_date_inc_year},
    {"date_inc_month", 2, F_date_inc_month},
    {"date_inc_week", 2, IncBy<kMsPerWeek>},
    {"date_inc_day", 2, IncBy<kMsPerDay>},
    {"date_inc_hour", 2, IncBy<kMsPerHour>},
    {"date_inc_minute", 2, IncBy<kMsPerMinute>},
    {"date_inc_second", 2, IncBy<kMsPerSecond>},
    {"date_get_year", 1, F_date_get_year},
    {"date_get_month", 1, F_date_get_month},
    {"date_get_week", 1, F_date_get_week},
    {"date_get_day", 1, F_date_get_day},
    {"date_get_hour", 1, F_date_get_hour},
    {"date_get_minute", 1, F_date_get_minute},
    {"date_get_second", 1, F_date_get_second},
    {"date_get_weekday", 1, F_date_get_weekday},
    {"date_get_day_of_year", 1, F_date_get_day_of_year},
    {"date_get_hour_of_year", 1, F_date_get_hour_of_year},
    {"date_get_minute_of_year", 1, F_date_get_minute_of_year},
    {"date_get_second_of_year", 1, F_date_get_second_of_year},
    {"date_year_span", 2, F_date_year_span},
    {"date_month_span", 2, F_date_month_span},
    {"date_week_span", 2, Span<kMsPerWeek>},
    {"date_day_span", 2, Span<kMsPerDay>},
    {"date_hour_span", 2, Span<kMsPerHour>},
    {"date_minute_span", 2, Span<kMsPerMinute>},
    {"date_second_span", 2, Span<kMsPerSecond>},
    {"date_compare_datetime", 2, F_date_compare_datetime},
    {"date_compare_date", 2, F_date_compare_date},
    {"date_compare_time", 2, F_date_compare_time},
    {"date_date_of", 1, F_date_date_of},
    {"date_time_of", 1, F_date_time_of},
    {"date_datetime_string", 1, F_date_datetime_string},
    {"date_date_string", 1, F_date_date_string},
    {"date_time_string", 1, F_date_time_string},
    {"date_days_in_month", 1, F_date_days_in_month},
    {"date_days_in_year", 1, F_date_days_in_year},
    {"date_leap_year", 1, F_date_leap_year},
    {"date_is_today", 1, F_date_is_today},
};

}  // namespace

// Years 1..9999, true month lengths with 29 February only in leap years, and seconds up to 59; on
// failure out is left untouched. Worked: 1 January 1970 12:00:00 gives 25569 + 43200000 / 86400000
// = 25569.5.
bool EncodeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second, double& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, int32_t(month))) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  out = Compose(DayNumber(year, int32_t(month), int32_t(day)),
                ((hour * 60 + minute) * 60 + second) * 1000);
  return true;
}

// Time parts come from the split milliseconds and are never negative: 21600000 ms gives hour 6,
// minute 0, second 0, millisecond 0.
RDateParts DecodeDateTime(double date) {
  const RSplit s = Split(date);
  RDateParts p;
  Civil(s.day, p.year, p.month, p.day);
  p.hour = int32_t(s.ms / 3600000);
  p.minute = int32_t(s.ms / 60000 % 60);
  p.second = int32_t(s.ms / 1000 % 60);
  p.millisecond = int32_t(s.ms % 1000);
  return p;
}

void RegisterDateFunctions(ScriptState& state) {
  RegisterFunctions(state, kDateRows);
}

}  // namespace bk
