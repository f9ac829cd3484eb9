// The user-interface family: message boxes, questions, menus, file and colour choosers, the
// splash screens, the game information and the highscore table, with the settings games give
// them; the settings last for the whole run, across restarts. In a window every dialog is modal and
// drawn by the runner itself; headless its text is printed and it takes the input script's next
// `answer`, or its default.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform_Registry.h"
#include "runtime/Run_Main.h"
#include "ui/Run_Score.h"

namespace bk {

class ScriptState;
class CDebugger;
struct RWindowLook;
struct RScreenArea;

// A font as the message settings give it.
struct RDialogFont {
  std::string name = "Arial";
  int32_t size = 10;
  int32_t color = 0;
  int32_t style = 0;  // 1 bold, 2 italic, 3 both
};

struct RMessageSettings {
  int32_t background = -1;  // a background resource behind the text, -1 none
  double alpha = 1.0;
  int32_t button_sprite = -1;
  RDialogFont text_font;
  RDialogFont button_font;
  RDialogFont input_font;
  int32_t mouse_color = 0x0000FF;  // a button's text under the mouse
  int32_t input_color = 0xFFFFFF;  // the input field's background
  bool show_caption = true;
  std::string caption;              // empty: the window's caption
  int32_t x = -1, y = -1;           // -1 centred
  int32_t width = -1, height = -1;  // -1 as the contents need
};

struct RSplashSettings {
  bool main_window = false;  // shown in the game window rather than a window of its own
  int32_t scale = 0;         // images: 0 as they are, else stretched to fit
  bool cursor = true;
  int32_t color = 0;
  std::string caption;
  bool fullscreen = false;
  bool border = true;
  int32_t width = 640, height = 480;
  int32_t x = -1, y = -1;
  bool adapt = true;  // the window takes an image's size
  bool top = false;
  bool interrupt = true;
  bool stop_key = true;
  bool stop_mouse = true;
  bool close_button = true;
};

// One dialog as the family shows it.
struct RDialog {
  enum Kind { kMessage, kInput, kMenu } kind = kMessage;
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // kMessage: their labels; the answer is 1 + the index
  std::string input;                 // kInput: the field's first text
  bool number = false;               // kInput: only a number is accepted
  std::vector<std::string> items;    // kMenu
  int32_t x = -1, y = -1;            // kMenu: where it opens, -1 centred
  int32_t escape_answer = 0;         // kMessage: what Escape answers
  int32_t marked_line = -1;          // a line of the text in its own colour
  int32_t marked_color = 255;
  int32_t back_color = 0xF0F0F0;
  // Settings of its own in place of the message settings (the highscore table's look).
  std::optional<RMessageSettings> settings;
  bool border = true;
};

class CDialogFamily final : public IRuntimeFamily {
 public:
  // `windowed`: dialogs are drawn in windows of their own; otherwise they go to the runtime's
  // (headless) front end, printed and answered from the input script. `registry` null: the
  // user's own registry folder.
  explicit CDialogFamily(CRuntime& runtime, bool windowed = false,
                         std::unique_ptr<platform::CRegistry> registry = nullptr);
  ~CDialogFamily() override;
  void Register(ScriptState& script);

  // Shows a dialog and gives its answer: in a window what the player chose (nothing when
  // cancelled, and the answer is recorded for replay); headless the text is printed and
  // the next scripted answer taken, if there is one.
  std::optional<std::string> Ask(const RDialog& dialog);
  // Shows a runtime dialog (message, question, value) in the window.
  std::optional<std::string> AskRuntimeDialog(const CRuntime::RDialogRequest& request);

  // The game information: its text printed headless, its window otherwise.
  void ShowInformation();
  // A splash screen of text, of an image file, or a note for what cannot be shown.
  void ShowSplashText(const std::string& text, int32_t delay_ms);
  void ShowSplashImage(const std::string& file, int32_t delay_ms);
  // Videos: played when the machine can, otherwise a message, once a run.
  void PlayVideo(const std::string& file);

  CScoreTable::Ranks LoadScores() { return scores_.Load(score_settings.nobody); }
  void SaveScores(const CScoreTable::Ranks& ranks) { scores_.Save(ranks); }
  // Shows the table with the given rank marked (0 none) and, when `edit`, the player's
  // name typed into it; returns that name.
  std::string ShowScores(const CScoreTable::Ranks& ranks, int marked, bool edit);

  std::string WindowCaption() const;

  // Debug mode: the messages of show_debug_message are kept for the debug window and the
  // watches are evaluated every step; F12 opens the window. Made for a game in debug mode
  // played in a window (headless runs only print the messages).
  void EnableDebugger();
  void StepEnd(CRuntime& runtime) override;
  void ShowDebugWindow();

  CRuntime& runtime;
  const bool windowed;
  std::unique_ptr<platform::CRegistry> registry;
  RMessageSettings message;
  RSplashSettings splash;
  RScoreSettings score_settings;
  std::string information_text;         // the game information's rich text (load_info replaces it)
  std::shared_ptr<CDebugger> debugger;  // null unless in debug mode

 private:
  // A splash window's look and place; clears `adapt` when the place fixes its size.
  RWindowLook SplashLook(int32_t delay_ms, bool& adapt);
  // The game window's client area and the desktop, where there is a window.
  void ScreenAreas(std::optional<RScreenArea>& game, std::optional<RScreenArea>& desktop);

  CScoreTable scores_;
  bool video_message_shown_ = false;
};

// The plain text of rich text: paragraphs as line breaks, control words and groups of
// fonts, colours and pictures left out. Text that is not rich text comes back as it is.
std::string RichTextToPlain(const std::string& rtf);

// A menu string: its items, separated by "|".
std::vector<std::string> SplitMenu(const std::string& menu);

}  // namespace bk
