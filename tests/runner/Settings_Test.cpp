/*
 * Tests the settings block and extension package readers against their writers. A fresh
 * GameSettings holds non-zero defaults, and ReadGameSettings resets its target to those defaults
 * before reading. The bar images are stored only when ShowProgressBar is set, and a changed
 * version makes the read fail. ReadExtensionPackage is shown to trim function names, fill a blank
 * external name from the name, and read argument type 1 and result type 7 back as 2. It also
 * splits script text at #define lines and fails on a changed version.
 */
#include <gtest/gtest.h>

#include "resources/Extension_Class.h"
#include "resources/Game_Settings.h"

namespace bk {
namespace {

TEST(SettingsTest, DefaultsBeforeTheBlockIsRead) {
  GameSettings s;
  EXPECT_TRUE(s.ShowCursor);
  EXPECT_EQ(s.Scaling, 100);
  EXPECT_EQ(s.WindowColor, 0xFFFFFF);
  EXPECT_TRUE(s.NoScreenSaver);
  EXPECT_TRUE(s.CloseAsEsc);
  EXPECT_TRUE(s.ShowProgressBar);
  EXPECT_EQ(s.LoadAlpha, 255);
  EXPECT_TRUE(s.ScaleProgressBar);
  EXPECT_TRUE(s.DisplayErrors);
  EXPECT_FALSE(s.UninitializedAsZero);
}

TEST(SettingsTest, BarImagesAreStoredOnlyWithTheProgressBar) {
  TBitmap32 back(4, 2, 0xFF102030), front(4, 2, 0xFF405060), load(8, 8, 0xFF000000);
  for (bool bar : {true, false}) {
    GameSettings s;
    s.ShowProgressBar = bar;
    s.BarBackImage = back;
    s.BarFrontImage = front;
    s.LoadBackImage = load;
    s.Priority = 2;
    s.FreezeOnFocusLoss = true;
    s.LoadAlpha = 254;
    s.UninitializedAsZero = true;
    CStream stream;
    WriteGameSettings(stream, s);
    stream.Seek(0);
    GameSettings back_read;
    back_read.Scaling = 7;  // reset to defaults by the reader
    ASSERT_TRUE(ReadGameSettings(stream, back_read));
    // The reader must consume exactly what the writer produced, in both the bar and the no-bar
    // layouts.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back_read.ShowProgressBar, bar);
    // With the bar off, the images were set but not stored, so they read back empty.
    EXPECT_EQ(back_read.BarBackImage.has_value(), bar);
    EXPECT_EQ(back_read.BarFrontImage.has_value(), bar);
    ASSERT_TRUE(back_read.LoadBackImage);
    EXPECT_EQ(*back_read.LoadBackImage, load);
    if (bar) {
      EXPECT_EQ(*back_read.BarFrontImage, front);
    }
    EXPECT_EQ(back_read.Scaling, 100);
    EXPECT_EQ(back_read.Priority, 2);
    EXPECT_TRUE(back_read.FreezeOnFocusLoss);
    EXPECT_EQ(back_read.LoadAlpha, 254);
    EXPECT_TRUE(back_read.UninitializedAsZero);
  }
}

TEST(SettingsTest, WrongVersionFails) {
  CStream stream;
  WriteGameSettings(stream, GameSettings());
  // Only the lowest byte of the leading version integer is overwritten.
  stream.Data()[0] = 0x21;  // 801
  stream.Seek(0);
  GameSettings s;
  EXPECT_FALSE(ReadGameSettings(stream, s));
}

TEST(ExtensionPackageTest, RoundTripWithObscuredDataAndScriptPieces) {
  CExtensionPackage p;
  p.name = "Tools";
  p.folder_name = "tools";
  // A non-zero data seed exercises the obscured file data; the content check below shows it is
  // restored.
  p.data_seed = 987654;
  CExtensionFile lib;
  lib.file_name = "tools.so";
  lib.kind = kExtensionLibrary;
  // Library content must come back byte for byte.
  lib.content = {0x7F, 'E', 'L', 'F', 0, 0, 1};
  CExtensionFunction wide;
  // Leading and trailing spaces are trimmed from the name, and an external name made only of
  // spaces reads back as the trimmed name.
  wide.name = "  wide ";
  wide.external_name = " ";
  wide.argument_count = 5;
  wide.argument_types.fill(1);
  wide.result_type = 7;
  lib.functions.push_back(wide);
  CExtensionFile script;
  script.file_name = "tools.bks";
  script.kind = kExtensionScript;
  // Text before the first #define belongs to no function. The lines end in a mix of \r\n, \n and a
  // lone \r, and the second name carries extra spaces.
  std::string text =
      "ignored\r\n#define first\r\na = 1\r\n\r\nb = 2\n#define  second \rreturn 3\r\n";
  script.content.assign(text.begin(), text.end());
  script.functions.resize(2);
  script.functions[0].name = "first";
  script.functions[1].name = "second";
  script.constants.push_back({"TOOLS_MAX", "10"});
  CExtensionFile none;
  none.file_name = "readme.txt";
  none.kind = kExtensionNoData;
  p.files = {lib, script, none};

  CStream body;
  WriteExtensionPackage(body, p);
  body.Seek(0);
  CExtensionPackage back;
  ASSERT_TRUE(ReadExtensionPackage(body, back));
  EXPECT_EQ(body.Position(), body.Size());
  ASSERT_EQ(back.files.size(), 3u);
  EXPECT_EQ(back.files[0].content, lib.content);
  const CExtensionFunction& f = back.files[0].functions[0];
  EXPECT_EQ(f.name, "wide");
  EXPECT_EQ(f.external_name, "wide");
  EXPECT_EQ(f.result_type, 2);
  for (int32_t type : f.argument_types) EXPECT_EQ(type, 2);
  // The body keeps its inner blank line but loses the line end before the next #define.
  EXPECT_EQ(back.files[1].functions[0].code, "a = 1\r\n\r\nb = 2");
  EXPECT_EQ(back.files[1].functions[1].code, "return 3");
  EXPECT_EQ(back.files[1].constants[0].value, "10");
  // A no-data file reads back with empty content.
  EXPECT_TRUE(back.files[2].content.empty());
}

TEST(ExtensionPackageTest, WrongVersionsFail) {
  CExtensionPackage p;
  p.name = "x";
  CStream body;
  WriteExtensionPackage(body, p);
  // Again, only the lowest byte of the package version is changed.
  body.Data()[0] = 0xBD;  // 701
  body.Seek(0);
  CExtensionPackage back;
  EXPECT_FALSE(ReadExtensionPackage(body, back));
}

}  // namespace
}  // namespace bk
