// The number formats of the file functions: reals as text files hold them, and the number
// rule of INI values.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform_Files.h"

namespace bk {

// Reads a real from the current line: leading blanks and minus signs before the first
// digit, digits with "." or "," starting the fraction; the first other character ends the
// number and is taken, the line end is not.
double ReadTextReal(platform::TextFile& file);

// " " + an optional "-" + the whole part, then "." and exactly six decimals when the first
// six decimals are not all zero. No line end.
std::string FormatTextReal(double value);

// The INI number rule: digits, one "." or "," for the fraction, "E" or "e" for the
// exponent with its own "-"; any other character ends the number.
double IniNumber(std::string_view text);

// A real as an INI value: up to 15 significant digits, an exponent written as "E" followed by
// its sign only when negative, so IniNumber reads it back.
std::string IniRealText(double value);

}  // namespace bk
