/*
 * Holds an INI file as a list of parsed lines that keep their original text, so Save writes
 * untouched lines back exactly, comments included. The constructor splits the file on CR, LF or
 * CRLF, and ParseLine marks each line as a section header, a key, or neither. Lookups ignore case
 * and surrounding blanks: FindSection gives the header's index, SectionEnd the next header, and
 * FindKey searches between the two. Every change edits the list and at once rewrites the whole
 * file with CRLF endings; a file that cannot be read starts empty and is created by the first
 * write.
 */
#include "system/Ini_File.h"

#include <cctype>
#include <cstdio>

#include "support/Support_File.h"
#include "support/Support_Text.h"

namespace bk {
namespace fs = std::filesystem;

namespace {

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

CIniFile::CIniFile(fs::path path) : path_(std::move(path)) {
  std::optional<std::string> text = ReadWholeFile(path_);
  // An unreadable or missing file leaves lines_ empty.
  if (!text) return;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text->size();
    lines_.push_back(ParseLine(text->substr(pos, end - pos)));
    // CRLF counts as one break, and a lone CR or LF also ends a line: "a\r\n\nb" gives "a", "",
    // "b". A break at the very end adds no empty line.
    if (end < text->size() && (*text)[end] == '\r' && end + 1 < text->size() &&
        (*text)[end + 1] == '\n')
      ++end;
    pos = end + 1;
  }
}

CIniFile::Line CIniFile::ParseLine(std::string text) {
  Line line;
  std::string_view t = TrimBlanks(text);
  if (!t.empty() && t.front() == '[') {
    const size_t close = t.find(']');
    line.is_section = true;
    // "[ Main ]" gives "Main"; without a ']' the rest of the line is the name.
    line.section =
        std::string(TrimBlanks(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
  } else if (!t.empty() && t.front() != ';') {
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos) {
      line.is_key = true;
      line.key = std::string(TrimBlanks(t.substr(0, eq)));
      std::string_view v = TrimBlanks(t.substr(eq + 1));
      // One matching pair of quotes is stripped: name = "Bo" gives Bo, while 'x" is kept as is.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      line.value = std::string(v);
    }
  }
  line.text = std::move(text);
  return line;
}

// With duplicate sections the first one wins.
int CIniFile::FindSection(std::string_view section) const {
  const std::string_view name = TrimBlanks(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].is_section && EqualNoCase(lines_[i].section, name)) return int(i);
  return -1;
}

// Every line up to the next header belongs to the section, including comments and blank lines;
// header must be a valid index.
size_t CIniFile::SectionEnd(int header) const {
  size_t i = size_t(header) + 1;
  while (i < lines_.size() && !lines_[i].is_section) ++i;
  return i;
}

// Only the header's own section is searched, and the first matching key wins.
int CIniFile::FindKey(int header, std::string_view key) const {
  const std::string_view name = TrimBlanks(key);
  const size_t end = SectionEnd(header);
  for (size_t i = size_t(header) + 1; i < end; ++i)
    if (lines_[i].is_key && EqualNoCase(lines_[i].key, name)) return int(i);
  return -1;
}

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
  const int header = FindSection(section);
  if (header < 0) return std::nullopt;
  const int line = FindKey(header, key);
  if (line < 0) return std::nullopt;
  // A key with an empty value gives "", not nullopt.
  return lines_[size_t(line)].value;
}

bool CIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) >= 0;
}

bool CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  // The value is written as given, so quotes around it are stripped again when the line is read
  // back.
  const std::string text = std::string(TrimBlanks(key)) + "=" + std::string(value);
  int header = FindSection(section);
  if (header < 0) {
    // A new section goes at the end, after a blank line when the file has lines already.
    if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) lines_.push_back(ParseLine(""));
    lines_.push_back(ParseLine("[" + std::string(TrimBlanks(section)) + "]"));
    lines_.push_back(ParseLine(text));
    return Save();
  }
  const int line = FindKey(header, key);
  if (line >= 0) {
    lines_[size_t(line)] = ParseLine(text);
  } else {
    // After the section's last key, before the blank lines that end it.
    size_t at = SectionEnd(header);
    while (at > size_t(header) + 1 && TrimBlanks(lines_[at - 1].text).empty()) --at;
    lines_.insert(lines_.begin() + ptrdiff_t(at), ParseLine(text));
  }
  return Save();
}

bool CIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const int header = FindSection(section);
  // A missing section or key is success, and the file is not rewritten.
  if (header < 0) return true;
  const int line = FindKey(header, key);
  if (line < 0) return true;
  lines_.erase(lines_.begin() + line);
  return Save();
}

bool CIniFile::DeleteSection(std::string_view section) {
  const int header = FindSection(section);
  if (header < 0) return true;
  // The header and every line up to the next header are removed, comments included.
  lines_.erase(lines_.begin() + header, lines_.begin() + ptrdiff_t(SectionEnd(header)));
  return Save();
}

bool CIniFile::Save() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    // Every line, the last one included, ends with CRLF, whatever endings the file had.
    text += "\r\n";
  }
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Success needs both the full write and a successful close.
  return std::fclose(file) == 0 && written;
}

}  // namespace bk
