/*
 * Connects the dialog family to the runtime and shows its dialogs. The constructor installs the
 * runtime's window-dialog and game-information hooks. Messages, questions, value prompts and the
 * highscore table are built as an RDialog and sent through Ask. Ask either prints the dialog to
 * the headless front end and takes its answer, or runs a modal window and records the answer. The
 * game information and splash screens build a window look from the family's settings and set a
 * runtime flag while their window is open. In debug mode the runtime's output hook is wrapped so
 * that messages also reach the debugger, which is refreshed after each step and opened by F12.
 */
#include "ui/UI_Family.h"

#include <algorithm>

#include "graphics/Graphics_Main.h"
#include "script/Script_State.h"
#include "ui/Function_Dialogs.h"
#include "ui/UI_Debug.h"
#include "ui/UI_Window.h"

namespace bk {

// scores_ is built from *registry, which works because registry is declared before scores_ and so
// is already set, to a default registry when none is passed.
CDialogFamily::CDialogFamily(CRuntime& rt, bool windowed_dialogs,
                             std::unique_ptr<platform::CRegistry> reg)
    : runtime(rt),
      windowed(windowed_dialogs),
      registry(reg ? std::move(reg) : std::make_unique<platform::CRegistry>()),
      information_text(rt.res.game_information.text),
      scores_(*registry, rt.game.game_id) {
  // Only a windowed family takes over the runtime's dialogs; the hooks capture this, so they point
  // at the family for as long as the runtime uses them.
  if (windowed)
    runtime.window_dialog = [this](const CRuntime::RDialogRequest& r) {
      return AskRuntimeDialog(r);
    };
  runtime.show_information = [this] { ShowInformation(); };
  if (windowed && runtime.game.debug_flag) EnableDebugger();
}

// The runtime goes first (the Runner destroys it before its families), so the hooks are
// left alone here.
CDialogFamily::~CDialogFamily() = default;

void CDialogFamily::Register(ScriptState& script) {
  RegisterDialogFunctions(script, this);
  RegisterSplashFunctions(script, this);
  RegisterScoreFunctions(script, this);
}

void CDialogFamily::EnableDebugger() {
  // A second call returns here, because wrapping the output hook again would add every message to
  // the list twice.
  if (debugger) return;
  debugger = std::make_shared<CDebugger>();
  // The game's output carries the messages; the hook holds the list itself, not the family.
  auto print = std::move(runtime.output);
  runtime.output = [print, list = debugger](const std::string& text) {
    if (print) print(text);
    list->AddMessage(text);
  };
}

void CDialogFamily::StepEnd(CRuntime& rt) {
  if (!debugger) return;
  // Watches are refreshed even without a window; only opening the window needs one.
  debugger->Refresh(rt.script, rt.TemporaryRunInstance());
  constexpr int kF12 = 123;
  if (windowed && rt.input.state.key_pressed[kF12]) ShowDebugWindow();
}

void CDialogFamily::ShowDebugWindow() {
  if (!debugger) return;
  // The instance running when the window opens is captured, so every watch added from the window
  // is evaluated against that instance.
  CScriptInstance* self = runtime.TemporaryRunInstance();
  RunDebugWindow(*this, *debugger, [this, self](const std::string& expression) {
    debugger->AddWatch(runtime.script, self, expression);
  });
  // Keys held when the window opened are not left down for the game.
  runtime.input.state.Clear();
}

std::string CDialogFamily::WindowCaption() const {
  // The message settings' caption comes first; without one, the runtime's caption is used only
  // when there is a graphics front end, otherwise the caption is empty.
  if (!message.caption.empty()) return message.caption;
  return runtime.FrontEnd().Graphics() ? runtime.Caption() : std::string();
}

std::optional<std::string> CDialogFamily::Ask(const RDialog& dialog) {
  if (!windowed) {
    std::string printed = dialog.text;
    if (dialog.kind == RDialog::kMenu) {
      // Menu items are appended with "|" before each one, except before the first item when the
      // text is empty: text "Pick" with items a and b prints "Pick|a|b", and empty text prints
      // "a|b".
      for (size_t i = 0; i < dialog.items.size(); ++i)
        printed += (i || !printed.empty() ? "|" : "") + dialog.items[i];
    }
    return runtime.FrontEnd().AskText(printed);
  }
  std::optional<std::string> answer = RunDialogWindow(*this, dialog);
  // Only windowed answers are recorded for replay, and a cancelled dialog records nothing.
  if (answer) runtime.RecordAnswer(*answer);
  return answer;
}

std::optional<std::string> CDialogFamily::AskRuntimeDialog(const CRuntime::RDialogRequest& r) {
  RDialog d;
  d.caption = WindowCaption();
  d.text = r.text;
  switch (r.kind) {
    case CRuntime::RDialogRequest::kMessage:
      d.buttons = {"OK"};
      d.escape_answer = 1;
      // A message always answers nothing; Escape answers 1, the same as its one OK button.
      Ask(d);
      return std::nullopt;
    case CRuntime::RDialogRequest::kQuestion: {
      d.buttons = {"Yes", "No"};
      d.escape_answer = 2;
      std::optional<std::string> a = Ask(d);
      // Only Yes, button 1, gives "1"; No, Escape (which answers 2) and a cancelled window all
      // give "0".
      return std::string(a && *a == "1" ? "1" : "0");
    }
    case CRuntime::RDialogRequest::kString:
    case CRuntime::RDialogRequest::kNumber:
      d.kind = RDialog::kInput;
      d.input = r.default_answer;
      // String and number prompts share the input kind; the number flag makes the field accept a
      // number only.
      d.number = r.kind == CRuntime::RDialogRequest::kNumber;
      return Ask(d);
  }
  return std::nullopt;
}

void CDialogFamily::ShowInformation() {
  if (!windowed) {
    runtime.Print(RichTextToPlain(information_text));
    return;
  }
  const GameInformation& info = runtime.res.game_information;
  RWindowLook look;
  look.caption = info.caption;
  look.back_color = info.background_color;
  look.x = info.left;
  look.y = info.top;
  look.width = info.width;
  look.height = info.height;
  look.border = info.show_border;
  look.escape_only = true;
  std::optional<RScreenArea> game, desktop;
  ScreenAreas(game, desktop);
  // A known desktop size caps the window: an information window 1024 wide on an 800-wide desktop
  // becomes 800 wide.
  if (desktop && desktop->w > 0 && desktop->h > 0) {
    look.width = std::min(look.width, desktop->w);
    look.height = std::min(look.height, desktop->h);
  }
  // Shown in the game window: over its client area, which the game's frame no longer shows.
  if (info.in_game_window && game && game->w > 0 && game->h > 0) {
    look.x = game->x;
    look.y = game->y;
    look.width = game->w;
    look.height = game->h;
    look.border = false;
  }
  // The flag is set only while the modal ShowTextWindow call runs.
  runtime.information_window_shown = true;
  ShowTextWindow(*this, look, information_text);
  runtime.information_window_shown = false;
  runtime.input.state.Clear();
}

void CDialogFamily::ScreenAreas(std::optional<RScreenArea>& game,
                                std::optional<RScreenArea>& desktop) {
  // Without graphics both areas stay empty, and the checks in the callers then keep the settings'
  // own place and size.
  if (CGraphics* g = runtime.FrontEnd().Graphics()) {
    game = RScreenArea{g->window.x(), g->window.y(), g->window.width(), g->window.height()};
    desktop = RScreenArea{0, 0, g->window.desktop_width(), g->window.desktop_height()};
  }
}

RWindowLook CDialogFamily::SplashLook(int32_t delay_ms, bool& adapt) {
  std::optional<RScreenArea> game, desktop;
  ScreenAreas(game, desktop);
  RWindowLook look = SplashWindowLook(splash, game, desktop, adapt);
  look.delay_ms = delay_ms;
  return look;
}

void CDialogFamily::ShowSplashText(const std::string& text, int32_t delay_ms) {
  if (!windowed) {
    runtime.Print(RichTextToPlain(text));
    return;
  }
  // A text splash starts with adapt cleared, while an image splash starts from the splash
  // settings.
  bool adapt = false;
  RWindowLook look = SplashLook(delay_ms, adapt);
  // A colour of 0 gives a text splash a white page; an image splash keeps 0 as it is.
  look.back_color = splash.color == 0 ? 0xFFFFFF : splash.color;
  runtime.splash_window_shown = true;
  ShowTextWindow(*this, look, text);
  runtime.splash_window_shown = false;
}

void CDialogFamily::ShowSplashImage(const std::string& file, int32_t delay_ms) {
  if (!windowed) {
    runtime.Print(file);
    return;
  }
  bool adapt = splash.adapt;
  RWindowLook look = SplashLook(delay_ms, adapt);
  look.back_color = splash.color;
  runtime.splash_window_shown = true;
  ShowImageWindow(*this, look, file, adapt, splash.scale != 0);
  runtime.splash_window_shown = false;
}

void CDialogFamily::PlayVideo(const std::string& file) {
  // No video decoder is part of the runner: say so once and go on.
  if (video_message_shown_) return;
  // The flag is set before the message is shown, so each family shows it at most once.
  video_message_shown_ = true;
  runtime.ShowMessageDialog("Videos cannot be played by this runner; \"" + file + "\" is skipped.");
}

std::string CDialogFamily::ShowScores(const CScoreTable::Ranks& ranks, int marked, bool edit) {
  RDialog d;
  d.caption = score_settings.caption;
  for (int r = 0; r < kScoreRanks; ++r) {
    const RScoreEntry& e = ranks[size_t(r)];
    // An empty name shows the nobody label, except on the marked rank, where the player's name is
    // about to be typed.
    const std::string name = e.name.empty() && r + 1 != marked ? score_settings.nobody : e.name;
    d.text += std::to_string(r + 1) + ". " + name + "  " + std::to_string(e.value) + "\n";
  }
  if (windowed) d.text += score_settings.escape_hint;
  // marked counts ranks from 1, while marked_line indexes text lines from 0, so marked 0 gives -1,
  // no marked line.
  d.marked_line = marked - 1;
  d.marked_color = score_settings.new_color;
  d.back_color = score_settings.back_color;
  d.border = score_settings.border;
  RMessageSettings look;
  look.background = score_settings.background;
  look.text_font = {score_settings.font_name, score_settings.font_size, score_settings.other_color,
                    score_settings.font_style};
  look.button_font = look.input_font = look.text_font;
  // The text in the input field is drawn in colour 0, whatever colour the table's text uses.
  look.input_font.color = 0;
  d.settings = look;
  if (edit) {
    d.kind = RDialog::kInput;
    d.text = "You reached place " + std::to_string(marked) + ".\n" + d.text;
    // The added first line moves every rank down one line, so the marked rank's line index is
    // marked rather than marked - 1.
    d.marked_line = marked;
    std::optional<std::string> name = Ask(d);
    // A cancelled entry gives an empty name.
    return name ? *name : std::string();
  }
  d.buttons = {"OK"};
  d.escape_answer = 1;
  Ask(d);
  return {};
}

std::vector<std::string> SplitMenu(const std::string& menu) {
  std::vector<std::string> items;
  // Empty input gives no items; otherwise there is one more item than there are bars, so "a||b"
  // gives "a", "" and "b".
  if (menu.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t bar = menu.find('|', start);
    // When no bar is left, bar - start is very large and substr takes the rest of the string.
    items.push_back(menu.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

}  // namespace bk
