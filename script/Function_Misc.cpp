/*
 * Converts between reals and text and gives the script string functions, all from one registration
 * table. ValueToString and StringToReal are the shared conversions: real() parses through
 * StringToReal and string() prints through ValueToString. Positions in script strings are 1-based
 * bytes, and case changes and letter or digit filters only treat ASCII letters and digits.
 * Out-of-range indices and counts are clamped or give an empty string instead of an error.
 */
#include "script/Function_Misc.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "support/Support_Text.h"

namespace bk {

std::string ValueToString(const RValue& value) {
  if (value.IsString()) return value.ToStdString();
  double v = value.RawReal();
  // Infinities and NaN print as "ERROR".
  if (!std::isfinite(v)) return "ERROR";
  int64_t i = RoundReal(v);
  // Whole values print with no decimals and others with two: 2.5 gives "2.50" and 1/3 gives
  // "0.33". The 400-byte buffer holds the 309 integer digits of the largest double.
  if (double(i) == v) return std::to_string(i);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

bool StringToReal(std::string_view raw, double& out) {
  std::string t = Trim(raw);
  // Blank text counts as 0, not as an error.
  if (t.empty()) {
    out = 0;
    return true;
  }
  // Sign, digits with an optional point, optional exponent; nothing else.
  size_t i = 0, digits = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    ++i;
    ++digits;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      ++i;
      ++digits;
    }
  }
  // At least one digit must come before the exponent: ".5" and "5." pass, "e5" and "." fail.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t e = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      ++i;
      ++e;
    }
    if (e == 0) return false;
  }
  if (i != t.size()) return false;
  // The leading '+' is skipped because std::from_chars does not accept it; "inf", "nan" and hex
  // forms never get here.
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  auto res = std::from_chars(b, t.data() + t.size(), out);
  // Too large a number, such as "1e999", is a failure rather than infinity.
  if (res.ec == std::errc::result_out_of_range) return false;
  return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

namespace {

using namespace args;

void F_real(const RFunctionCall& c, RValue& r) {
  if (c.args[0].IsReal()) {
    r = c.args[0];
    return;
  }
  double v = 0;
  if (!StringToReal(String(c, 0), v)) {
    // A string that does not parse gives a non-fatal error and leaves r as it came.
    ReportActionError(c.state, "Error in function real().", false);
    return;
  }
  r.SetReal(v);
}
void F_string(const RFunctionCall& c, RValue& r) {
  r.SetString(ValueToString(c.args[0]));
}
void F_string_format(const RFunctionCall& c, RValue& r) {
  // Strings pass through unformatted.
  if (c.args[0].IsString()) {
    r = c.args[0];
    return;
  }
  double v = c.args[0].RawReal();
  int64_t total = Int64(c, 1), decimals = Int64(c, 2);
  if (!std::isfinite(v)) {
    r.SetString("ERROR");
    return;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", int(decimals), v);
  std::string s = buf;
  if (total > 1024) total = 1024;
  // Pads on the left to the total width: string_format(3.14159, 8, 2) gives "    3.14"; a longer
  // text is not cut.
  if (int64_t(s.size()) < total) s.insert(0, size_t(total - int64_t(s.size())), ' ');
  r.SetString(s);
}
void F_chr(const RFunctionCall& c, RValue& r) {
  // The value is taken modulo 256: chr(321) gives "A".
  char ch = char(uint8_t(Int64(c, 0)));
  r.SetString(std::string_view(&ch, 1));
}
void F_ord(const RFunctionCall& c, RValue& r) {
  std::string_view s = String(c, 0);
  r.SetReal(s.empty() ? 0 : uint8_t(s[0]));
}
void F_string_length(const RFunctionCall& c, RValue& r) {
  r.SetReal(double(String(c, 0).size()));
}
void F_string_pos(const RFunctionCall& c, RValue& r) {
  std::string_view sub = String(c, 0), s = String(c, 1);
  // An empty search string leaves r as it came; otherwise the result is the 1-based position, or 0
  // when absent.
  if (sub.empty()) return;
  size_t p = s.find(sub);
  r.SetReal(p == std::string_view::npos ? 0 : double(p + 1));
}
void F_string_copy(const RFunctionCall& c, RValue& r) {
  std::string_view s = String(c, 0);
  int64_t index = Int64(c, 1), count = Int64(c, 2);
  // An index below 1 starts at the first byte, and substr cuts the count at the end:
  // string_copy("hello", 0, 3) gives "hel".
  if (index < 1) index = 1;
  if (count < 1 || index > int64_t(s.size())) {
    r.SetString("");
    return;
  }
  r.SetString(s.substr(size_t(index - 1), size_t(count)));
}
void F_string_char_at(const RFunctionCall& c, RValue& r) {
  std::string_view s = String(c, 0);
  int64_t index = Int64(c, 1);
  if (index < 1 || index > int64_t(s.size())) {
    r.SetString("");
    return;
  }
  r.SetString(s.substr(size_t(index - 1), 1));
}
void F_string_delete(const RFunctionCall& c, RValue& r) {
  std::string s(String(c, 0));
  int64_t index = Int64(c, 1), count = Int64(c, 2);
  if (index >= 1 && index <= int64_t(s.size()) && count > 0)
    s.erase(size_t(index - 1), size_t(count));
  r.SetString(s);
}
void F_string_insert(const RFunctionCall& c, RValue& r) {
  std::string s(String(c, 1));
  int64_t index = Int64(c, 2);
  if (index < 1) index = 1;
  // The insert point is clamped to 1..length+1: string_insert("X", "abc", 10) gives "abcX".
  if (index > int64_t(s.size()) + 1) index = int64_t(s.size()) + 1;
  s.insert(size_t(index - 1), String(c, 0));
  r.SetString(s);
}
void F_string_lower(const RFunctionCall& c, RValue& r) {
  std::string s(String(c, 0));
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  r.SetString(s);
}
void F_string_upper(const RFunctionCall& c, RValue& r) {
  std::string s(String(c, 0));
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
  r.SetString(s);
}
void F_string_repeat(const RFunctionCall& c, RValue& r) {
  std::string_view s = String(c, 0);
  int64_t n = Int64(c, 1);
  std::string out;
  if (n >= 1 && !s.empty()) {
    // The output is capped at 2^30 bytes by lowering the count to floor(2^30 / length).
    if (uint64_t(n) * s.size() > (uint64_t(1) << 30)) n = int64_t((uint64_t(1) << 30) / s.size());
    out.reserve(size_t(n) * s.size());
    for (int64_t i = 0; i < n; ++i) out.append(s);
  }
  r.SetString(out);
}
template <bool Letters, bool Digits>
void F_filter(const RFunctionCall& c, RValue& r) {
  std::string out;
  for (char ch : String(c, 0)) {
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    bool digit = ch >= '0' && ch <= '9';
    if ((Letters && letter) || (Digits && digit)) out += ch;
  }
  r.SetString(out);
}
void F_string_replace(const RFunctionCall& c, RValue& r) {
  std::string s(String(c, 0));
  std::string_view sub = String(c, 1);
  if (!sub.empty()) {
    size_t p = s.find(sub);
    // Only the first occurrence is replaced.
    if (p != std::string::npos) s.replace(p, sub.size(), String(c, 2));
  }
  r.SetString(s);
}
void F_string_replace_all(const RFunctionCall& c, RValue& r) {
  std::string_view s = String(c, 0), sub = String(c, 1), rep = String(c, 2);
  if (sub.empty()) {
    r.SetString(s);
    return;
  }
  std::string out;
  size_t i = 0;
  for (;;) {
    // Matches are found left to right without overlap, and inserted text is not searched again:
    // "aaa", "aa", "b" gives "ba".
    size_t p = s.find(sub, i);
    if (p == std::string_view::npos) break;
    out.append(s.substr(i, p - i));
    out.append(rep);
    i = p + sub.size();
  }
  out.append(s.substr(i));
  r.SetString(out);
}
void F_string_count(const RFunctionCall& c, RValue& r) {
  std::string_view sub = String(c, 0), s = String(c, 1);
  if (sub.empty()) return;
  double n = 0;
  // Counts non-overlapping matches: "aa" in "aaaa" is 2. An empty search string leaves r as it
  // came.
  for (size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + sub.size())) ++n;
  r.SetReal(n);
}

constexpr RFunctionRow kStringRows[] = {
    {"real", 1, F_real},
    {"string", 1, F_string},
    {"string_format", 3, F_string_format},
    {"chr", 1, F_chr},
    {"ord", 1, F_ord},
    {"string_length", 1, F_string_length},
    {"string_pos", 2, F_string_pos},
    {"string_copy", 3, F_string_copy},
    {"string_char_at", 2, F_string_char_at},
    {"string_delete", 3, F_string_delete},
    {"string_insert", 3, F_string_insert},
    {"string_lower", 1, F_string_lower},
    {"string_upper", 1, F_string_upper},
    {"string_repeat", 2, F_string_repeat},
    {"string_letters", 1, F_filter<true, false>},
    {"string_digits", 1, F_filter<false, true>},
    {"string_lettersdigits", 1, F_filter<true, true>},
    {"string_replace", 3, F_string_replace},
    {"string_replace_all", 3, F_string_replace_all},
    {"string_count", 2, F_string_count},
};

}  // namespace

void RegisterStringFunctions(ScriptState& state) {
  RegisterFunctions(state, kStringRows);
}

}  // namespace bk
