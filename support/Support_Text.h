// Small text helpers shared by the loaders and the tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bk {

// Removes blanks and control characters (code 32 and below) from both ends.
std::string Trim(std::string_view text);

// Splits at CR LF, CR or LF; a break at the very end makes no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// True when the texts are equal but for the case of the ASCII letters (names of files,
// keys and sections as Windows compares them).
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace bk
