// Dates and times. A date is a real: the days since 30 December 1899 with the time of day as
// the fraction (the OLE convention). For a date before that day the whole part is the day,
// counted backwards, and the fraction is still the time of day: -1.25 is 29 December 1899,
// 06:00. Arithmetic on dates is done on the timeline in whole milliseconds, so adding hours
// across 30 December 1899 lands on the right day. "Now" is the local time of the system;
// the string forms use the system locale's date and time formats.
#pragma once

#include <cstdint>

#include "script/Script_State.h"

namespace bk {

struct RDateParts {
  int64_t year = 1899;
  int32_t month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// A valid date (year 1..9999) and time (hour 0..23, minute and second 0..59), else false.
bool EncodeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second, double& out);
RDateParts DecodeDateTime(double date);

void RegisterDateFunctions(ScriptState& state);

}  // namespace bk
