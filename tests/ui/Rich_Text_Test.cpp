// The game information's rich text as plain text.
#include <gtest/gtest.h>

#include "ui/UI_Family.h"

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

TEST(MenuString, SplitsAtBars) {
  EXPECT_EQ(SplitMenu(""), std::vector<std::string>{});
  EXPECT_EQ(SplitMenu("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(SplitMenu("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace bk
