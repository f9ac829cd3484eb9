// Splash screens and their settings, the game information and videos, as functions and as
// actions.
#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Misc.h"
#include "support/Support_File.h"
#include "ui/Function_Dialogs.h"
#include "ui/UI_Family.h"

namespace bk {

namespace {

using namespace args;

// c.data is the family pointer passed to RegisterFunctions in RegisterSplashFunctions.
CDialogFamily& UI(const RFunctionCall& c) {
  return *static_cast<CDialogFamily*>(c.data);
}
std::string Text(const RFunctionCall& c, int i) {
  return ValueToString(c.args[i]);
}
// The text of a file the game names; nothing when it cannot be read.
std::optional<std::string> ReadGameFile(const std::string& name) {
  // A name for which GameFilePath gives no path, and a file that cannot be read, both yield
  // nothing.
  std::optional<std::filesystem::path> path = platform::GameFilePath(name);
  if (!path) return std::nullopt;
  return ReadWholeFile(*path);
}
// A splash delay in milliseconds; 0 or less waits for the player.
int32_t Delay(const RFunctionCall& c, int i) {
  return Int(c, i);
}

// An unreadable file is reported through a message dialog and nothing is shown; load_info reports
// the same case as an action error instead.
void SplashText(const RFunctionCall& c, const std::string& file, int32_t delay) {
  std::optional<std::string> text = ReadGameFile(file);
  if (!text) {
    UI(c).runtime.ShowMessageDialog("Cannot open the file " + file);
    return;
  }
  UI(c).ShowSplashText(*text, delay);
}
void F_splash_show_text(const RFunctionCall& c, RValue&) {
  SplashText(c, Text(c, 0), Delay(c, 1));
}
void F_splash_show_image(const RFunctionCall& c, RValue&) {
  // The image name is passed to the family as given, without resolving it through GameFilePath.
  UI(c).ShowSplashImage(Text(c, 0), Delay(c, 1));
}
// A web page opens in the desktop's browser; headless the address is printed.
void SplashWeb(const RFunctionCall& c, const std::string& address) {
  // Nothing is opened headless, so tests see the address in the printed output.
  if (!UI(c).windowed)
    UI(c).runtime.Print(address);
  else
    platform::OpenWithDesktop(address);
}
void F_splash_show_web(const RFunctionCall& c, RValue&) {
  SplashWeb(c, Text(c, 0));
}
void F_splash_show_video(const RFunctionCall& c, RValue&) {
  UI(c).PlayVideo(Text(c, 0));
}

// These setters only store into the shared splash settings; nothing is shown or redrawn here.
void F_splash_set_main(const RFunctionCall& c, RValue&) {
  UI(c).splash.main_window = Bool(c, 0);
}
void F_splash_set_scale(const RFunctionCall& c, RValue&) {
  UI(c).splash.scale = Int(c, 0);
}
void F_splash_set_cursor(const RFunctionCall& c, RValue&) {
  UI(c).splash.cursor = Bool(c, 0);
}
void F_splash_set_color(const RFunctionCall& c, RValue&) {
  UI(c).splash.color = Int(c, 0);
}
void F_splash_set_caption(const RFunctionCall& c, RValue&) {
  UI(c).splash.caption = Text(c, 0);
}
void F_splash_set_fullscreen(const RFunctionCall& c, RValue&) {
  UI(c).splash.fullscreen = Bool(c, 0);
}
void F_splash_set_border(const RFunctionCall& c, RValue&) {
  UI(c).splash.border = Bool(c, 0);
}
void F_splash_set_size(const RFunctionCall& c, RValue&) {
  // Width and height are set together, in argument order.
  UI(c).splash.width = Int(c, 0);
  UI(c).splash.height = Int(c, 1);
}
void F_splash_set_position(const RFunctionCall& c, RValue&) {
  UI(c).splash.x = Int(c, 0);
  UI(c).splash.y = Int(c, 1);
}
void F_splash_set_adapt(const RFunctionCall& c, RValue&) {
  UI(c).splash.adapt = Bool(c, 0);
}
void F_splash_set_top(const RFunctionCall& c, RValue&) {
  UI(c).splash.top = Bool(c, 0);
}
void F_splash_set_interrupt(const RFunctionCall& c, RValue&) {
  UI(c).splash.interrupt = Bool(c, 0);
}
void F_splash_set_stop_key(const RFunctionCall& c, RValue&) {
  UI(c).splash.stop_key = Bool(c, 0);
}
void F_splash_set_stop_mouse(const RFunctionCall& c, RValue&) {
  UI(c).splash.stop_mouse = Bool(c, 0);
}
void F_splash_set_close_button(const RFunctionCall& c, RValue&) {
  UI(c).splash.close_button = Bool(c, 0);
}

// The actions show until the player interrupts them.
void F_action_splash_text(const RFunctionCall& c, RValue&) {
  // A delay of 0, by the rule on Delay, keeps the text up until the player interrupts it.
  SplashText(c, Text(c, 0), 0);
}
void F_action_splash_image(const RFunctionCall& c, RValue&) {
  // Same as splash_show_image with a delay of 0.
  UI(c).ShowSplashImage(Text(c, 0), 0);
}
void F_action_splash_web(const RFunctionCall& c, RValue&) {
  SplashWeb(c, Text(c, 0));
}
void F_action_splash_video(const RFunctionCall& c, RValue&) {
  UI(c).PlayVideo(Text(c, 0));
}
// (0 game window / 1 own window, caption, full screen, border, stay on top, interruptable)
void F_action_splash_settings(const RFunctionCall& c, RValue&) {
  RSplashSettings& s = UI(c).splash;
  // The first argument is inverted: 0 (game window) sets main_window true, 1 (own window) sets it
  // false.
  s.main_window = Int(c, 0) == 0;
  s.caption = Text(c, 1);
  s.fullscreen = Bool(c, 2);
  s.border = Bool(c, 3);
  s.top = Bool(c, 4);
  s.interrupt = Bool(c, 5);
}

void F_show_info(const RFunctionCall& c, RValue&) {
  UI(c).ShowInformation();
}
void F_load_info(const RFunctionCall& c, RValue&) {
  // The stored information text is replaced only when the file reads; on failure an action error
  // is reported and the previous text stays.
  const std::string name = Text(c, 0);
  std::optional<std::string> text = ReadGameFile(name);
  if (!text) {
    ReportActionError(c.state, "Cannot open the file " + name, false);
    return;
  }
  UI(c).information_text = *text;
}
// (file, full screen, loop)
void F_show_video(const RFunctionCall& c, RValue&) {
  UI(c).PlayVideo(Text(c, 0));
}

// show_video and action_show_video share one handler, as do the splash web and video functions
// with their action forms.
constexpr RFunctionRow kRows[] = {
    {"splash_show_text", 2, F_splash_show_text},
    {"splash_show_image", 2, F_splash_show_image},
    {"splash_show_web", 2, F_splash_show_web},
    {"splash_show_video", 2, F_splash_show_video},
    {"splash_set_main", 1, F_splash_set_main},
    {"splash_set_scale", 1, F_splash_set_scale},
    {"splash_set_cursor", 1, F_splash_set_cursor},
    {"splash_set_color", 1, F_splash_set_color},
    {"splash_set_caption", 1, F_splash_set_caption},
    {"splash_set_fullscreen", 1, F_splash_set_fullscreen},
    {"splash_set_border", 1, F_splash_set_border},
    {"splash_set_size", 2, F_splash_set_size},
    {"splash_set_position", 2, F_splash_set_position},
    {"splash_set_adapt", 1, F_splash_set_adapt},
    {"splash_set_top", 1, F_splash_set_top},
    {"splash_set_interrupt", 1, F_splash_set_interrupt},
    {"splash_set_stop_key", 1, F_splash_set_stop_key},
    {"splash_set_stop_mouse", 1, F_splash_set_stop_mouse},
    {"splash_set_close_button", 1, F_splash_set_close_button},
    {"action_splash_text", 1, F_action_splash_text},
    {"action_splash_image", 1, F_action_splash_image},
    {"action_splash_web", 1, F_action_splash_web},
    {"action_splash_video", 2, F_action_splash_video},
    {"action_splash_settings", 6, F_action_splash_settings},
    {"action_show_video", 3, F_show_video},
    {"show_info", 0, F_show_info},
    {"load_info", 1, F_load_info},
    {"show_video", 3, F_show_video},
};

}  // namespace

// The family pointer passed here is what UI() reads back from each call's data.
void RegisterSplashFunctions(ScriptState& script, CDialogFamily* family) {
  RegisterFunctions(script, kRows, family);
}

}  // namespace bk
