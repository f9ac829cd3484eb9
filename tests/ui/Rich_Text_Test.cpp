// The game information's rich text: styled runs, plain text and how a page lays it out.
#include <gtest/gtest.h>

#include "ui/UI_Dialog.h"
#include "ui/UI_Family.h"
#include "ui/UI_Rich_Text.h"

namespace bk {
namespace {

TEST(RichText, PlainTextOfCommonDocuments) {
  const struct {
    std::string rtf;
    std::string plain;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
       "\\f0\\fs24\\cf1\\b Title\\b0\\par\\pard\\qc Centred \\i text\\i0\\par}",
       "Title\nCentred text"},
      {"{\\rtf1 caf\\'e9 \\{braces\\} back\\\\slash\\tab x}", "caf\xe9 {braces} back\\slash\tx"},
      {"{\\rtf1 a{\\*\\generator Writer;}b{\\pict 0123abcd}c}", "abc"},
      {"not rich text at all", "not rich text at all"},
      // Damaged documents: unbalanced groups, a cut escape, a lone backslash.
      {"{\\rtf1 open {group\\par", "open group"},
      {"{\\rtf1 end}}} more", "end more"},
      {"{\\rtf1 cut \\'", "cut "},
      {"{\\rtf1 x\\", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(RichTextToPlain(c.rtf), c.plain) << c.rtf;
}

RRichStyle Style(const std::string& font, int32_t size, bool bold = false, bool italic = false,
                 int32_t color = 0, bool underline = false) {
  return {font, size, bold, italic, underline, color};
}

constexpr char kTables[] =
    "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New "
    "Roman;}{\\f2{\\*\\panose 0}Courier New;}}{\\colortbl "
    ";\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";

TEST(RichText, RunsCarryTheirStyles) {
  using P = RRichParagraph;
  const RRichStyle base = Style("Times New Roman", 12);  // the default font, 24 half points
  const struct {
    std::string body;  // after the tables, before the closing brace
    std::vector<P> paragraphs;
  } cases[] = {
      {"plain\\par", {P{kAlignLeft, {{"plain", base}}}}},
      {"\\f0\\fs32 big \\b bold\\b0  \\i it\\i0\\par",
       {P{kAlignLeft,
          {{"big ", Style("Arial", 16)},
           {"bold", Style("Arial", 16, true)},
           {" ", Style("Arial", 16)},  // the space after \\b0 ends the word
           {"it", Style("Arial", 16, false, true)}}}}},
      {"\\cf1 red\\cf2 blue\\cf0 auto\\cf9 unknown",
       {P{kAlignLeft,
          {{"red", Style("Times New Roman", 12, false, false, 0x0000FF)},
           {"blue", Style("Times New Roman", 12, false, false, 0xFF8000)},
           {"autounknown", base}}}}},
      {"\\qc centre\\par right\\qr\\par\\pard left\\par\\qj j",
       {P{kAlignCentre, {{"centre", base}}}, P{kAlignRight, {{"right", base}}},
        P{kAlignLeft, {{"left", base}}}, P{kAlignJustify, {{"j", base}}}}},
      // Groups keep their styles to themselves; \\plain resets the character styles.
      {"a{\\b\\ul b}c\\f2\\b\\fs40 d\\plain e",
       {P{kAlignLeft,
          {{"a", base},
           {"b", Style("Times New Roman", 12, true, false, 0, true)},
           {"c", base},
           {"d", Style("Courier New", 20, true)},
           {"e", base}}}}},
      // An empty line stays; the last paragraph mark ends the text.
      {"one\\par\\par two\\line three\\par\\par",
       {P{kAlignLeft, {{"one", base}}}, P{}, P{kAlignLeft, {{"two", base}}},
        P{kAlignLeft, {{"three", base}}}}},
      // Unicode characters with their stand-ins skipped, symbols, escapes.
      {"\\u233?\\uc2\\u8364\\'80x y\\emdash\\~\\'41", {P{kAlignLeft, {{"\xe9? y\x97 A", base}}}}},
  };
  for (const auto& c : cases) {
    const RRichText rich = ParseRichText(kTables + c.body + "}");
    EXPECT_TRUE(rich.rich);
    EXPECT_TRUE(rich.complete) << c.body;
    EXPECT_EQ(rich.paragraphs, c.paragraphs) << c.body;
  }
}

TEST(RichText, DamagedOrPlainDocumentsAreMarked) {
  const struct {
    std::string text;
    bool rich, complete;
  } cases[] = {
      {"{\\rtf1 fine}", true, true},         {"{\\rtf1 fine}\r\n", true, true},
      {"{\\rtf1 open {group}", true, false}, {"{\\rtf1 closed} then more", true, false},
      {"{\\rtf1 cut \\'4}", true, false},    {"plain text {\\rtf1}", false, false},
  };
  for (const auto& c : cases) {
    const RRichText rich = ParseRichText(c.text);
    EXPECT_EQ(rich.rich, c.rich) << c.text;
    EXPECT_EQ(rich.complete, c.complete) << c.text;
  }
  // Plain text comes back whole, as one paragraph.
  EXPECT_EQ(ParseRichText("a\nb").paragraphs.at(0).runs.at(0).text, "a\nb");
}

TEST(RichText, PagesAlignAndWrapTheirLines) {
  CPageView::RLook look;
  look.width = 300;
  look.height = 200;
  const std::string text = std::string(kTables) +
                           "\\ql left\\par\\qc mid\\par\\qr right\\par\\pard\\fs20 " +
                           std::string(60, 'w') + " word word word word word word word}";
  CPageView page(look, text);
  const std::vector<CPageView::RLine>& lines = page.Lines();
  ASSERT_GE(lines.size(), 5u);
  const int width = 300 - 2 * 12;
  auto right_edge = [](const CPageView::RLine& line) {
    const CPageView::RPiece& p = line.pieces.back();
    return p.x + p.font->Width(p.text);
  };
  EXPECT_EQ(lines[0].pieces.at(0).x, 0);
  EXPECT_NEAR(lines[1].pieces.at(0).x, (width - right_edge(lines[1]) + lines[1].pieces[0].x) / 2,
              1);
  EXPECT_EQ(right_edge(lines[2]), width);
  // A word wider than the page stays whole on a line of its own; the rest wraps at spaces
  // and no wrapped line starts with a space.
  EXPECT_EQ(lines[3].pieces.at(0).text, std::string(60, 'w') + " ");
  for (size_t i = 4; i < lines.size(); ++i) {
    ASSERT_FALSE(lines[i].pieces.empty());
    EXPECT_NE(lines[i].pieces[0].text[0], ' ');
    EXPECT_LE(lines[i].pieces[0].font->Width(lines[i].pieces[0].text), width + 20);
  }
  // A damaged document is laid out as its plain text, in the page's own font.
  CPageView damaged(look, "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs40 big\\par small");
  ASSERT_EQ(damaged.Lines().size(), 2u);
  EXPECT_EQ(damaged.Lines()[0].pieces.at(0).text, "big");
  EXPECT_EQ(damaged.Lines()[1].pieces.at(0).text, "small");
}

TEST(MenuString, SplitsAtBars) {
  EXPECT_EQ(SplitMenu(""), std::vector<std::string>{});
  EXPECT_EQ(SplitMenu("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(SplitMenu("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace bk
