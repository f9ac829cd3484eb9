/*
 * Converts reals between text and numbers for the file and INI functions. ReadTextReal reads a
 * number from a text file character by character, and FormatTextReal writes one back. IniNumber
 * reads an INI value and IniRealText writes a real in a form that IniNumber reads back.
 */
#include "system/Text_Number.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bk {

double ReadTextReal(platform::TextFile& file) {
  double value = 0, sign = 1, divisor = 1;
  while (!file.AtLineEnd()) {
    const int c = file.Get();
    // Blanks and minus signs count only while value is still 0, which also holds after leading
    // zero digits: "- -3" reads 3, and "0 7" reads 7.
    if ((c == ' ' || c == '\t') && value == 0) continue;
    if (c == '-' && value == 0) {
      sign = -sign;
    } else if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      // divisor stays 1 until a point or comma, and then places each digit: for "1.25" the 2 adds
      // 2/10 with divisor then 100, and the 5 adds 5/100, giving 1.25.
      if (divisor == 1) {
        value = value * 10 + digit;
      } else {
        value += digit / divisor;
        divisor *= 10;
      }
    } else if (c == '.' || c == ',') {
      divisor *= 10;
    } else {
      break;
    }
  }
  return sign * value;
}

std::string FormatTextReal(double value) {
  std::string out = " ";
  if (value < 0) out += '-';
  const double magnitude = std::fabs(value);
  // A NaN compares false with 0 and gets no minus, while a negative infinity keeps the one added
  // above.
  if (!std::isfinite(magnitude)) return out + (std::isnan(magnitude) ? "NAN" : "INF");
  // The decimals are cut from the shortest decimal form of the value, not from its binary
  // fraction, so 1.15 is written as 1.150000 and not as 1.149999.
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  // A failed conversion leaves text empty, so only the leading blank and any sign are returned.
  std::string_view text(buffer, ec == std::errc() ? size_t(end - buffer) : 0);
  const size_t point = text.find('.');
  out += text.substr(0, point);
  if (point == std::string_view::npos) return out;
  // For 2.5 the text "2.5" gives decimals "500000" and the result " 2.500000". For 0.0000001 the
  // decimals are all zero, so only " 0" is written.
  std::string decimals(text.substr(point + 1, 6));
  decimals.resize(6, '0');
  if (decimals != "000000") out += "." + decimals;
  return out;
}

double IniNumber(std::string_view text) {
  double mantissa = 0, sign = 1, fraction = 1;
  double exponent = 0, exponent_sign = 1;
  bool in_fraction = false, in_exponent = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (in_fraction || in_exponent) break;
      in_fraction = true;
    } else if (c == 'E' || c == 'e') {
      if (in_exponent) break;
      in_exponent = true;
    } else if (c == '-') {
      // A minus flips the sign of whichever part is being read, so "-1e-2" gives mantissa -1 and
      // exponent -2, which is -0.01.
      if (in_exponent)
        exponent_sign = -exponent_sign;
      else
        sign = -sign;
    } else if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      if (in_exponent) {
        exponent = exponent * 10 + digit;
      } else if (in_fraction) {
        // Each fraction digit is scaled by the next power of ten, so "2.75" gives 2 + 7 × 0.1 + 5
        // × 0.01.
        fraction /= 10;
        mantissa += digit * fraction;
      } else {
        mantissa = mantissa * 10 + digit;
      }
    } else {
      break;
    }
  }
  if (mantissa == 0) return 0;  // whatever the exponent, and never 0 × infinity
  // Dividing for a negative exponent keeps values such as 2.5e-1 exact.
  const double scale = std::pow(10.0, exponent);
  // For "25e-1" the mantissa is 25 and the exponent is 1 with a negative sign, so the result is 25
  // / 10 = 2.5.
  return sign * (exponent_sign < 0 ? mantissa / scale : mantissa * scale);
}

std::string IniRealText(double value) {
  char buffer[64];
  // %G switches to the E form only for very small or large exponents, and it drops trailing zeros,
  // so 2.5 stays "2.5".
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text(buffer);
  const size_t e = text.find('E');
  if (e == std::string::npos) return text;
  // "1.5E+020" becomes "1.5E20" and "1E-07" becomes "1E-7".
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
  // Leading zeros are stripped but the last character is kept, so "020" becomes "20" and "000"
  // becomes "0".
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "E" + (negative ? "-" : "") + exponent;
}

}  // namespace bk
