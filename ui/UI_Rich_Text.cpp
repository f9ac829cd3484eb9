// Reading rich text into styled runs, and its plain text for the game information printed
// headless.
#include "ui/UI_Rich_Text.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>

#include "ui/UI_Family.h"

namespace bk {

namespace {

// Gives -1 for a character that is not a hex digit, which makes a \' escape count as broken.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Groups whose text is not part of the document.
bool SkippedDestination(std::string_view word) {
  // These words are recognised only as the first control word of a group, where they make the
  // group skipped.
  static constexpr std::string_view kSkipped[] = {
      "info",      "pict",      "object",      "header",
      "footer",    "listtable", "stylesheet",  "listoverridetable",
      "generator", "themedata", "latentstyles"};
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

// Characters that control words stand for, in the Windows Latin-1 code page.
char SymbolOf(std::string_view word) {
  static constexpr std::pair<std::string_view, char> kSymbols[] = {
      {"emdash", '\x97'}, {"endash", '\x96'},    {"bullet", '\x95'},    {"lquote", '\x91'},
      {"rquote", '\x92'}, {"ldblquote", '\x93'}, {"rdblquote", '\x94'}, {"tab", '\t'}};
  for (const auto& [name, c] : kSymbols)
    if (word == name) return c;
  return 0;
}

enum Destination { kText, kFontTable, kColorTable, kSkip };

// What a group sets; a closing brace brings back the enclosing group's.
struct RGroupState {
  Destination destination = kText;
  int32_t font = -1;  // -1: the default font
  int32_t half_points = 24;
  bool bold = false, italic = false, underline = false;
  int32_t color = 0;  // index into the colour table, 0 the automatic colour
  int32_t align = kAlignLeft;
  int32_t unicode_skip = 1;  // characters that stand in for each \u character
};

// Reads the source once, left to right, with a stack of group states. Characters in text groups
// become styled runs in the current paragraph, while font and colour table groups fill the lookup
// maps that later runs use. The reader keeps a reference to the source string, so it must not
// outlive that string.
class CRichReader {
 public:
  explicit CRichReader(const std::string& text) : src_(text) {}

  RRichText Read() {
    RRichText out;
    out.rich = true;
    std::vector<RGroupState> groups;
    // The base state covers text outside any group; the pop at the closing brace never removes it.
    groups.emplace_back();
    int depth = 0;
    bool closed_early = false;  // text or groups after the document's last brace
    const size_t n = src_.size();
    for (size_t i = 0; i < n; ++i) {
      const char c = src_[i];
      // Any character other than white space after the outer group has closed marks the text
      // incomplete; i > 0 lets the opening brace itself pass.
      if (depth == 0 && i > 0 && c != '\r' && c != '\n' && c != ' ') closed_early = true;
      if (c == '{') {
        // A new group starts as a copy of its enclosing group, so formatting is inherited and
        // restored at its closing brace.
        groups.push_back(groups.back());
        ++depth;
        group_start_ = true;
        continue;
      }
      if (c == '}') {
        if (groups.size() > 1) groups.pop_back();
        if (depth > 0) --depth;
        group_start_ = false;
        continue;
      }
      RGroupState& g = groups.back();
      if (c == '\\') {
        // A backslash as the last character is dropped and reading stops.
        if (i + 1 >= n) break;
        i = ControlAt(i, g);
        group_start_ = false;
        continue;
      }
      group_start_ = false;
      // Raw line breaks are not text; only \par and \line end a paragraph.
      if (c == '\r' || c == '\n') continue;
      Character(g, c);
    }
    // Ends a last paragraph that has no mark, then drops empty paragraphs at the end.
    EndParagraph(groups.back(), true);
    while (!paragraphs_.empty() && paragraphs_.back().runs.empty()) paragraphs_.pop_back();
    out.complete = depth == 0 && !closed_early && !cut_;
    out.paragraphs = std::move(paragraphs_);
    return out;
  }

 private:
  // Reads the control word or symbol at i; returns the index of its last character.
  size_t ControlAt(size_t i, RGroupState& g) {
    const size_t n = src_.size();
    const char d = src_[i + 1];
    // An escaped backslash or brace is a literal character.
    if (d == '\\' || d == '{' || d == '}') {
      Character(g, d);
      return i + 1;
    }
    if (d == '\'') {
      // \' with two hex digits gives one byte: \'4a gives 4*16 + 10 = 74.
      if (i + 3 < n && Hex(src_[i + 2]) >= 0 && Hex(src_[i + 3]) >= 0) {
        Character(g, char(Hex(src_[i + 2]) * 16 + Hex(src_[i + 3])));
        return i + 3;
      }
      // A \' that is cut short or has bad digits adds no character and marks the text incomplete.
      cut_ = true;
      return i + 1;
    }
    if (d == '*') {
      g.destination = kSkip;
      return i + 1;
    }
    if (!std::isalpha(static_cast<unsigned char>(d))) {
      if (d == '~') Character(g, ' ');
      if (d == '_') Character(g, '-');
      return i + 1;  // other symbols, such as the optional hyphen, show nothing
    }
    size_t j = i + 1;
    while (j < n && std::isalpha(static_cast<unsigned char>(src_[j]))) ++j;
    const std::string word = src_.substr(i + 1, j - i - 1);
    bool has_value = false;
    int32_t value = 0;
    // Reads the parameter: an optional minus and then digits. A run longer than 10 characters is
    // consumed but ignored, and a lone "-" is not a value.
    if (j < n && (src_[j] == '-' || std::isdigit(static_cast<unsigned char>(src_[j])))) {
      const size_t start = j++;
      while (j < n && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
      if (j - start <= 10) {
        value = int32_t(std::strtol(src_.c_str() + start, nullptr, 10));
        has_value = src_[start] != '-' || j - start > 1;
      }
    }
    // One space after a control word only ends the word, so it is consumed and not shown.
    if (j < n && src_[j] == ' ') ++j;
    Word(g, word, has_value, value);
    // Returns the index of the word's last character, because the caller's loop then steps past
    // it.
    return j - 1;
  }

  void Word(RGroupState& g, const std::string& word, bool has_value, int32_t value) {
    // A toggle with no value or a nonzero value turns on, so \b and \b1 set bold and \b0 clears
    // it.
    const bool on = !has_value || value != 0;
    if (group_start_) {
      if (word == "fonttbl") g.destination = kFontTable;
      if (word == "colortbl") g.destination = kColorTable;
      if (SkippedDestination(word)) g.destination = kSkip;
    }
    if (g.destination == kFontTable) {
      // \f with a number starts a new font table entry; the entry's name arrives as characters
      // until ';'.
      if (word == "f" && has_value) {
        font_number_ = value;
        font_name_.clear();
      }
      return;
    }
    if (g.destination == kColorTable) {
      // Each component keeps only its low byte; the colour is packed when its ';' arrives.
      if (word == "red") red_ = value & 0xFF;
      if (word == "green") green_ = value & 0xFF;
      if (word == "blue") blue_ = value & 0xFF;
      return;
    }
    if (g.destination == kSkip) return;
    if (word == "par" || word == "line") {
      EndParagraph(g, false);
    } else if (word == "pard") {
      g.align = kAlignLeft;
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
      g.align = word == "ql"   ? kAlignLeft
                : word == "qc" ? kAlignCentre
                : word == "qr" ? kAlignRight
                               : kAlignJustify;
    } else if (word == "plain") {
      g.font = -1;
      g.half_points = 24;
      g.bold = g.italic = g.underline = false;
      g.color = 0;
    } else if (word == "b") {
      g.bold = on;
    } else if (word == "i") {
      g.italic = on;
    } else if (word == "ul") {
      g.underline = on;
    } else if (word == "ulnone") {
      g.underline = false;
    } else if (word == "f" && has_value) {
      g.font = value;
    } else if (word == "deff" && has_value) {
      default_font_ = value;
    } else if (word == "fs" && has_value && value > 0) {
      // \fs counts half points, so \fs24 becomes 12 points when a run's style is built.
      g.half_points = value;
    } else if (word == "cf" && has_value) {
      g.color = value;
    } else if (word == "uc" && has_value && value >= 0) {
      g.unicode_skip = value;
    } else if (word == "u" && has_value) {
      const int32_t code = value < 0 ? value + 65536 : value;
      Character(g, code < 256 ? char(code) : '?');
      skip_ = g.unicode_skip;
    } else if (char symbol = SymbolOf(word)) {
      Character(g, symbol);
    }
  }

  void Character(RGroupState& g, char c) {
    if (g.destination == kSkip) return;
    // Every character that reaches this point counts toward the skip, including those from \'
    // escapes.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (g.destination == kFontTable) {
      // ';' ends a font entry with trailing spaces trimmed; leading spaces never get in, and an
      // entry with no number or name is not stored.
      if (c == ';') {
        while (!font_name_.empty() && font_name_.back() == ' ') font_name_.pop_back();
        if (font_number_ >= 0 && !font_name_.empty()) fonts_[font_number_] = font_name_;
        font_name_.clear();
      } else if (!(c == ' ' && font_name_.empty())) {
        font_name_ += c;
      }
      return;
    }
    if (g.destination == kColorTable) {
      if (c == ';') {
        // Packed as 0xBBGGRR: \red255\green0\blue0; gives 0x0000FF.
        colors_.push_back(red_ | green_ << 8 | blue_ << 16);
        red_ = green_ = blue_ = 0;
      }
      return;
    }
    RRichStyle style;
    // Uses the group's font, or the \deff font when the group has none; a number missing from the
    // table leaves the style's default font.
    const auto font = fonts_.find(g.font >= 0 ? g.font : default_font_);
    if (font != fonts_.end()) style.font = font->second;
    style.size = std::max(1, g.half_points / 2);
    style.bold = g.bold;
    style.italic = g.italic;
    style.underline = g.underline;
    // Entry 0 of the colour table is the automatic colour.
    if (g.color > 0 && size_t(g.color) < colors_.size()) style.color = colors_[size_t(g.color)];
    current_.align = g.align;
    std::vector<RRichRun>& runs = current_.runs;
    // A new run starts only when the style changes, so neighbouring characters of the same style
    // share one run.
    if (runs.empty() || !(runs.back().style == style)) runs.push_back({std::string(), style});
    runs.back().text += c;
  }

  // The alignment in force at the paragraph mark holds for the whole paragraph; a last
  // paragraph without a mark keeps the one of its text.
  void EndParagraph(const RGroupState& g, bool last) {
    if (!last) current_.align = g.align;
    // A paragraph mark always adds a paragraph, even an empty one, which keeps blank lines; the
    // last paragraph is added only if it has text.
    if (!last || !current_.runs.empty()) paragraphs_.push_back(std::move(current_));
    current_ = RRichParagraph();
  }

  const std::string& src_;
  std::vector<RRichParagraph> paragraphs_;
  RRichParagraph current_;
  std::map<int32_t, std::string> fonts_;
  std::vector<int32_t> colors_;
  int32_t default_font_ = 0;
  int32_t font_number_ = -1;
  std::string font_name_;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
  int32_t skip_ = 0;
  bool group_start_ = false;
  bool cut_ = false;
};

}  // namespace

RRichText ParseRichText(const std::string& text) {
  // Only text that begins with "{\rtf" is parsed; any other text becomes one left-aligned
  // paragraph in the default style, with rich left false.
  if (text.rfind("{\\rtf", 0) != 0) {
    RRichText plain;
    plain.paragraphs.push_back({kAlignLeft, {{text, RRichStyle{}}}});
    return plain;
  }
  return CRichReader(text).Read();
}

std::string RichTextToPlain(const std::string& rtf) {
  const RRichText rich = ParseRichText(rtf);
  if (!rich.rich) return rtf;
  std::string out;
  for (size_t p = 0; p < rich.paragraphs.size(); ++p) {
    // Paragraphs are joined by '\n', with no break after the last one.
    if (p) out += '\n';
    for (const RRichRun& run : rich.paragraphs[p].runs) out += run.text;
  }
  return out;
}

}  // namespace bk
