// Rich text as the game information and text splash screens store it: paragraphs of runs,
// each run with its font, size, weight, slant, underline and colour, each paragraph with its
// alignment. The reader knows the control words that change these and leaves out groups
// whose text is not part of the document (tables of fonts' other names, pictures, document
// information and any group marked as skippable).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bk {

struct RRichStyle {
  std::string font = "Arial";
  int32_t size = 12;  // points
  bool bold = false, italic = false, underline = false;
  int32_t color = 0;  // 0xBBGGRR
  bool operator==(const RRichStyle&) const = default;
};

struct RRichRun {
  std::string text;
  RRichStyle style;
  bool operator==(const RRichRun&) const = default;
};

enum RRichAlign : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignJustify = 3 };

struct RRichParagraph {
  int32_t align = kAlignLeft;
  std::vector<RRichRun> runs;  // none for an empty line
  bool operator==(const RRichParagraph&) const = default;
};

struct RRichText {
  bool rich = false;      // the text began as rich text does
  bool complete = false;  // its groups closed exactly at its end
  std::vector<RRichParagraph> paragraphs;
};

// Reads rich text. Text that is not rich text comes back as one paragraph with rich false;
// a damaged document is read as far as it goes, with complete false, and is best shown as
// plain text.
RRichText ParseRichText(const std::string& text);

}  // namespace bk
