// Rich text to plain text, for the game information printed headless and shown in a window.
#include <cctype>
#include <string_view>
#include <vector>

#include "ui/UI_Family.h"

namespace bk {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Groups whose text is not part of the document.
bool SkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "fonttbl",   "colortbl",  "stylesheet",  "info",      "pict",
      "object",    "header",    "footer",      "listtable", "listoverridetable",
      "generator", "themedata", "latentstyles"};
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

}  // namespace

std::string RichTextToPlain(const std::string& rtf) {
  if (rtf.rfind("{\\rtf", 0) != 0) return rtf;
  std::string out;
  // Per open group: whether its text is left out.
  std::vector<bool> skipping{false};
  bool group_start = false;  // just after "{": a destination word may follow
  const size_t n = rtf.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = rtf[i];
    const bool skip = skipping.back();
    if (c == '{') {
      skipping.push_back(skip);
      group_start = true;
      continue;
    }
    if (c == '}') {
      if (skipping.size() > 1) skipping.pop_back();
      group_start = false;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= n) break;
      const char d = rtf[i + 1];
      if (d == '\\' || d == '{' || d == '}') {
        if (!skip) out += d;
        ++i;
      } else if (d == '\'') {
        if (i + 3 < n + 0 && Hex(rtf[i + 2]) >= 0 && Hex(rtf[i + 3]) >= 0) {
          if (!skip) out += char(Hex(rtf[i + 2]) * 16 + Hex(rtf[i + 3]));
          i += 3;
        } else {
          ++i;
        }
      } else if (d == '*') {
        skipping.back() = true;
        ++i;
      } else if (std::isalpha(static_cast<unsigned char>(d))) {
        size_t j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        const std::string_view word(rtf.data() + i + 1, j - i - 1);
        if (j < n && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
          ++j;
          while (j < n && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
        }
        if (j < n && rtf[j] == ' ') ++j;
        i = j - 1;
        if (group_start && SkippedDestination(word)) skipping.back() = true;
        if (!skipping.back()) {
          if (word == "par" || word == "line") out += '\n';
          if (word == "tab") out += '\t';
        }
      } else {
        ++i;  // a control symbol such as "\~" or "\-"
        if (!skip && d == '~') out += ' ';
      }
      group_start = false;
      continue;
    }
    group_start = false;
    if (skip || c == '\r' || c == '\n') continue;
    out += c;
  }
  // The last paragraph mark ends the text rather than starting an empty line.
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace bk
