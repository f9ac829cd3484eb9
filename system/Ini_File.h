// An INI file: sections of "key=value" lines. Names of sections and keys compare without
// regard to case; values are read without the blanks around them and without one pair of
// enclosing quotes. Every change is written to the file at once, keeping the other lines
// (comments included) as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

class CIniFile {
 public:
  // Reads the file when it exists; a missing file is an empty INI file.
  explicit CIniFile(std::filesystem::path path);

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const {
    return Read(section, key).has_value();
  }
  // Each change returns false when the file could not be written.
  bool Write(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Line {
    std::string text;
    std::string section;  // the name of a "[section]" line
    std::string key;      // the key of a "key=value" line
    std::string value;    // its value as read
    bool is_section = false;
    bool is_key = false;
  };
  // The index of the section's header line, or -1.
  int FindSection(std::string_view section) const;
  // The index of the key's line in the section starting at `header`, or -1.
  int FindKey(int header, std::string_view key) const;
  // The index after the section's last line.
  size_t SectionEnd(int header) const;
  static Line ParseLine(std::string text);
  bool Save() const;

  std::filesystem::path path_;
  std::vector<Line> lines_;
};

}  // namespace bk
