// Every dialog headless: its text printed, then the scripted answer or its default.
#include <gtest/gtest.h>

#include <fstream>

#include "UI_Fixture.h"

namespace bk {
namespace {

// Reuses the UITest fixture unchanged, so each test builds its UI with MakeUI and reads printed
// lines from out.
class DialogHeadlessTest : public UITest {};

// Each case wraps one dialog call in string(), so numbers compare as text, and queues at most one
// answer. A bad answer leaves the default: "3" on the three-item menu, "-1" and "two" all give 1.
// Without an answer, show_message_ext gives the number of its first non-empty button: 1 for "Yes",
// "", "Quit", but 2 for "", "Maybe", "Quit".
TEST_F(DialogHeadlessTest, AnswersAndDefaults) {
  const struct {
    const char* code;
    const char* answer;  // null: no answer
    const char* result;  // the result as string() writes it
    // The one line the dialog must print; get_open_filename with "broken" prints only "Open file",
    // and the "odd" half-pair is dropped from the save list.
    const char* printed;
  } cases[] = {
      {"show_message_ext(\"Go?\", \"Yes\", \"\", \"Quit\")", nullptr, "1", "Go?"},
      {"show_message_ext(\"Go?\", \"\", \"Maybe\", \"Quit\")", nullptr, "2", "Go?"},
      {"show_message_ext(\"Go?\", \"Yes\", \"\", \"Quit\")", "3", "3", "Go?"},
      {"show_message_ext(\"Go?\", \"Yes\", \"\", \"Quit\")", "0", "0", "Go?"},
      {"show_menu(\"a|b|c\", 1)", nullptr, "1", "a|b|c"},
      {"show_menu(\"a|b|c\", 1)", "2", "2", "a|b|c"},
      {"show_menu(\"a|b|c\", 1)", "3", "1", "a|b|c"},
      {"show_menu(\"a|b|c\", 1)", "-1", "1", "a|b|c"},
      {"show_menu(\"a|b|c\", 1)", "two", "1", "a|b|c"},
      {"show_menu(\"\", 4)", nullptr, "4", ""},
      {"show_menu_pos(10, 20, \"x|y\", 0)", "1", "1", "x|y"},
      {"show_question(\"Sure?\")", nullptr, "0", "Sure?"},
      {"show_question(\"Sure?\")", "1", "1", "Sure?"},
      {"get_integer(\"How many?\", 7)", nullptr, "7", "How many?"},
      {"get_integer(\"How many?\", 7)", "12", "12", "How many?"},
      {"get_string(\"Name?\", \"abc\")", "Bob", "Bob", "Name?"},
      {"get_color(255)", nullptr, "255", "Colour (blue, green, red as $BBGGRR):"},
      {"get_color(255)", "$FF0000", "16711680", "Colour (blue, green, red as $BBGGRR):"},
      {"get_color(255)", "65280", "65280", "Colour (blue, green, red as $BBGGRR):"},
      {"get_open_filename(\"Text|*.txt|All|*.*\", \"a.txt\")", nullptr, "a.txt",
       "Open file: Text (*.txt), All (*.*)"},
      {"get_open_filename(\"broken\", \"\")", "b.txt", "b.txt", "Open file"},
      {"get_save_filename(\"Saves|*.sav|odd\", \"s.sav\")", "t.sav", "t.sav",
       "Save file: Saves (*.sav)"},
      {"get_directory(\"games\")", nullptr, "games", "Select folder"},
      {"get_directory_alt(\"Where?\", \"data\")", "other", "other", "Select folder: Where?"},
  };
  MakeUI();
  for (const auto& c : cases) {
    // Cleared for each case so the size check counts only this dialog's own printed line.
    out.clear();
    // Cases without an answer queue nothing, so the call returns the default given in its code.
    if (c.answer) Answer(c.answer);
    EXPECT_EQ(Text(std::string("return string(") + c.code + ");"), c.result) << c.code;
    ASSERT_EQ(out.size(), 1u) << c.code;
    EXPECT_EQ(out[0], c.printed) << c.code;
  }
}

// In a 10000-item menu "9999" is the last valid index and is taken. The second call finds the
// queue empty and returns its default, -1, which shows that an answer is used up once read.
TEST_F(DialogHeadlessTest, HugeMenuTakesItsAnswer) {
  MakeUI();
  std::string menu;
  // Builds "0|1|...|9999", with a bar only between items.
  for (int i = 0; i < 10000; ++i) menu += (i ? "|" : "") + std::to_string(i);
  Answer("9999");
  Exec("global.m = \"" + menu + "\";");
  EXPECT_EQ(Real("return show_menu(global.m, -1);"), 9999);
  EXPECT_EQ(Real("return show_menu(global.m, -1);"), -1);
}

// Queued answers are read first in, first out: get_string takes "first", show_menu takes "1", and
// the script joins them into "first1".
TEST_F(DialogHeadlessTest, AnswersAreTakenInOrder) {
  MakeUI();
  Answer("first");
  Answer("1");
  EXPECT_EQ(Text("return get_string(\"a\", \"\") + string(show_menu(\"p|q\", 0));"), "first1");
}

TEST_F(DialogHeadlessTest, SettingsAreKept) {
  MakeUI();
  // Only some of the values set here are read back below; message_position sets x to 5, and
  // message_alpha is given 2.
  Exec(
      "message_text_font(\"Courier\", 14, c_red, 1); message_caption(false, \"Cap\");"
      "message_position(5, 6); message_size(300, 200); message_alpha(2);"
      "splash_set_size(320, 240); splash_set_caption(\"S\"); highscore_set_colors(1, 2, 3);");
  EXPECT_EQ(family->message.text_font.name, "Courier");
  EXPECT_EQ(family->message.text_font.size, 14);
  EXPECT_EQ(family->message.text_font.style, 1);
  EXPECT_FALSE(family->message.show_caption);
  EXPECT_EQ(family->message.caption, "Cap");
  EXPECT_EQ(family->message.x, 5);
  EXPECT_EQ(family->message.height, 200);
  // message_alpha(2) reads back as 1.0, so the stored alpha is held at one.
  EXPECT_EQ(family->message.alpha, 1.0);
  EXPECT_EQ(family->splash.width, 320);
  EXPECT_EQ(family->score_settings.other_color, 3);
}

// show_info prints the information's plain text, with the paragraph mark as a newline. A missing
// splash image prints its path, and the web splash prints its address. After load_info, a second
// show_info prints the loaded text.
TEST_F(DialogHeadlessTest, InformationAndSplashesPrint) {
  Res().game_information.text = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Hello\\b0\\par World}";
  MakeUI();
  // Each ofstream is a temporary, so it is closed and flushed at the end of its statement, before
  // any script reads the file.
  std::ofstream(folder / "splash.txt") << "Splash text";
  std::ofstream(folder / "info.rtf") << "{\\rtf1 Loaded\\par}";
  const std::string dir = folder.path().string() + "/";
  out.clear();
  Exec("show_info();");
  Exec("splash_show_text(\"" + dir + "splash.txt\", 100);");
  Exec("splash_show_image(\"" + dir + "missing.png\", 100);");
  Exec("splash_show_web(\"http://example.com\", 100);");
  Exec("load_info(\"" + dir + "info.rtf\"); show_info();");
  EXPECT_EQ(out, (std::vector<std::string>{"Hello\nWorld", "Splash text", dir + "missing.png",
                                           "http://example.com", "Loaded"}));
}

// Two video calls print a single line, and that line names the first file.
TEST_F(DialogHeadlessTest, VideosSayOnceThatTheyCannotPlay) {
  MakeUI();
  out.clear();
  Exec("show_video(\"a.avi\", true, false); splash_show_video(\"b.avi\", false);");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("a.avi"), std::string::npos);
}

// show_error with false leaves nothing pending in the runtime; with true it leaves an error
// pending whose last message holds the text.
TEST_F(DialogHeadlessTest, ShowErrorGoesThroughTheErrorPath) {
  MakeUI();
  Exec("show_error(\"Bad thing\", false);");
  EXPECT_FALSE(rt->Pending());
  Exec("show_error(\"Worse thing\", true);");
  EXPECT_TRUE(rt->Pending());
  EXPECT_NE(state->error.last.find("Worse thing"), std::string::npos);
}

}  // namespace
}  // namespace bk
