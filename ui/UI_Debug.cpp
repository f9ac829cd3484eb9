/*
 * Holds the debug messages and the watches, and draws both in a modal view. Each compile or
 * evaluation of a watch runs inside a CQuietErrors scope, which swaps in copied error settings and
 * a CWatchErrors window and restores the script state when the scope ends. The error text is read
 * inside that scope, before the restore. CDebugView only reads the debugger through a const
 * reference and changes it through the add and remove callbacks.
 */
#include "ui/UI_Debug.h"

#include <algorithm>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Function_Misc.h"
#include "ui/UI_Dialog.h"

namespace bk {

namespace {

// One line of an error text, as a row shows it.
std::string OneLine(const std::string& text) {
  // Each CR or LF becomes at most one space, so "a\r\nb" becomes "a b", and trailing spaces are
  // trimmed.
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Takes the errors that functions show while a watch is evaluated: the first is kept for
// the watch's row, and none opens the error window or ends the game.
class CWatchErrors final : public IErrorWindow {
 public:
  Choice Show(std::string& message_area, bool) override {
    // The area holds a separator line in front of the text.
    const size_t start = message_area.find_first_not_of("\n_");
    if (first.empty() && start != std::string::npos) first = message_area.substr(start);
    // The area is emptied whether or not its text was kept, so only the first error reaches the
    // row.
    message_area.clear();
    return kIgnore;
  }
  std::string first;
};

// Puts the language's error state and error settings aside while watches are evaluated and
// brings them back afterwards.
class CQuietErrors {
 public:
  explicit CQuietErrors(ScriptState& state)
      : state_(state),
        saved_(state.error),
        settings_(&state.Settings()),
        window_(state.error_window) {
    // The original settings are copied, and only the three error flags differ in the copy put in
    // place.
    quiet_ = *settings_;
    quiet_.DisplayErrors = true;
    quiet_.WriteErrors = false;
    quiet_.AbortOnErrors = false;
    state.SetSettings(&quiet_);
    // Points at this object's own member, so the destructor puts the old window back before that
    // member is destroyed.
    state.error_window = &errors;
    state.error.window_text.clear();
  }
  ~CQuietErrors() {
    const bool aborting = state_.error.aborting;  // a fatal error has ended the game
    state_.error = saved_;
    // An abort flag raised during the watch outlives the restore, while every other field of the
    // error state reverts.
    state_.error.aborting = saved_.aborting || aborting;
    state_.error_window = window_;
    state_.SetSettings(settings_);
  }
  CWatchErrors errors;

 private:
  ScriptState& state_;
  RErrorState saved_;
  const RLanguageSettings* settings_;
  RLanguageSettings quiet_;
  IErrorWindow* window_;
};

constexpr int kWidth = 600, kHeight = 440, kPad = 8;
constexpr int32_t kBack = 0xFFFFFF, kHeadBack = 0xE1E1E1, kEdge = 0xADADAD;
constexpr int32_t kErrorColor = 0x0000C0, kSelection = 0xD77800, kSelectionText = 0xFFFFFF;
enum Key { kEnter = 13, kEscape = 27, kUp = 38, kDown = 40, kDelete = 46 };
constexpr int kF12 = 123;

}  // namespace

void CDebugger::AddMessage(const std::string& text) {
  messages_.push_back(text);
  while (messages_.size() > kMaxDebugMessages) messages_.pop_front();
}

void CDebugger::AddWatch(ScriptState& state, CScriptInstance* self, const std::string& expression) {
  if (expression.find_first_not_of(" \t") == std::string::npos) return;
  RWatch watch;
  watch.expression = expression;
  {
    // The braces end this scope before Evaluate opens its own. The compile error text is read
    // while the scope is open, because the destructor restores the saved error state.
    CQuietErrors quiet(state);
    auto code = std::make_shared<CCode>(expression, true);
    ClearErrorFlag(state);
    if (code->Compile(state))
      watch.code = std::move(code);
    else
      watch.error = OneLine(state.error.text);
  }
  if (watch.code) Evaluate(state, self, watch);
  watches_.push_back(std::move(watch));
}

void CDebugger::RemoveWatch(size_t index) {
  if (index < watches_.size()) watches_.erase(watches_.begin() + std::ptrdiff_t(index));
}

void CDebugger::Refresh(ScriptState& state, CScriptInstance* self) {
  for (RWatch& watch : watches_)
    if (watch.code) Evaluate(state, self, watch);
}

void CDebugger::Evaluate(ScriptState& state, CScriptInstance* self, RWatch& watch) {
  CQuietErrors quiet(state);
  RValue result;
  // The watch's instance serves as both self and other.
  const bool ok = Run(state, self, self, *watch.code, result);
  if (!ok) {
    watch.value.clear();
    watch.error = OneLine(state.error.text);
  } else if (!quiet.errors.first.empty()) {
    watch.value = ValueToString(result);
    watch.error = OneLine(quiet.errors.first);
  } else {
    watch.value = ValueToString(result);
    watch.error.clear();
  }
}

// ---------------------------------------------------------------- the window

CDebugView::CDebugView(const CDebugger& debugger, std::function<void(const std::string&)> add,
                       std::function<void(size_t)> remove)
    : debugger_(debugger),
      add_(std::move(add)),
      remove_(std::move(remove)),
      frame_(kWidth, kHeight) {}

std::vector<std::string> CDebugView::MessageRows() const {
  return {debugger_.Messages().begin(), debugger_.Messages().end()};
}

std::vector<std::string> CDebugView::WatchRows() const {
  std::vector<std::string> rows;
  for (const CDebugger::RWatch& w : debugger_.Watches())
    rows.push_back(w.expression + (w.error.empty() ? " = " + w.value : "  (" + w.error + ")"));
  return rows;
}

const TBitmap32& CDebugView::Frame() {
  TBitmap32& f = frame_;
  const int lh = font_.LineHeight() + 2;
  FillBox(f, 0, 0, f.width, f.height, kBack);
  // The messages fill the top half, newest at the bottom.
  const int messages_bottom = f.height / 2;
  FillBox(f, 0, 0, f.width, lh + 4, kHeadBack);
  font_.Draw(f, kPad, 2, "Messages", 0);
  const std::deque<std::string>& messages = debugger_.Messages();
  // Rows that fit below the header band, at least one: a half height of 220 and lh 16 give
  // (220-16-6)/16 = 12.
  const int rows = std::max(1, (messages_bottom - lh - 6) / lh);
  // The clamp is written back, so scrolling past the oldest message is undone at the next paint.
  // With 30 messages and 12 rows the scroll stays within 0..18, and 0 draws messages 18..29.
  message_scroll_ = std::clamp(message_scroll_, 0, std::max(0, int(messages.size()) - rows));
  const int last = int(messages.size()) - message_scroll_;
  const int first = std::max(0, last - rows);
  for (int i = first; i < last; ++i)
    font_.Draw(f, kPad, lh + 6 + (i - first) * lh, messages[size_t(i)], 0);
  // The watches below, then the field that adds one.
  const int watch_top = messages_bottom;
  FillBox(f, 0, watch_top, f.width, lh + 4, kHeadBack);
  FrameBox(f, 0, watch_top, f.width, 1, kEdge);
  font_.Draw(f, kPad, watch_top + 2, "Watches (Enter adds, Delete removes)", 0);
  const std::vector<std::string> watch_rows = WatchRows();
  const int field_top = f.height - lh - 2 * kPad;
  for (size_t i = 0; i < watch_rows.size(); ++i) {
    const int y = watch_top + lh + 6 + int(i) * lh;
    // Rows that would reach the input field are not drawn.
    if (y + lh > field_top) break;
    const bool chosen = int(i) == selected_;
    if (chosen) FillBox(f, 1, y - 1, f.width - 2, lh, kSelection);
    const int32_t color = chosen                                 ? kSelectionText
                          : debugger_.Watches()[i].error.empty() ? 0
                                                                 : kErrorColor;
    font_.Draw(f, kPad, y, watch_rows[i], color);
  }
  FillBox(f, kPad, field_top, f.width - 2 * kPad, lh + 6, 0xFFFFFF);
  FrameBox(f, kPad, field_top, f.width - 2 * kPad, lh + 6, 0x7A7A7A);
  std::string shown = input_;
  while (!shown.empty() && font_.Width(shown) > f.width - 4 * kPad) shown.erase(0, 1);
  font_.Draw(f, kPad + 4, field_top + 3, shown, 0);
  FillBox(f, kPad + 4 + font_.Width(shown), field_top + 2, 1, lh + 2, 0);
  FrameBox(f, 0, 0, f.width, f.height, kEdge);
  return f;
}

void CDebugView::Event(const platform::RDialogEvent& e) {
  using platform::RDialogEvent;
  const int watches = int(debugger_.Watches().size());
  switch (e.kind) {
    case RDialogEvent::kClose:
      done_ = true;
      break;
    case RDialogEvent::kWheel:
      // Only the lower bound is kept here; Frame clamps the upper one.
      message_scroll_ = std::max(0, message_scroll_ + 3 * e.a);
      break;
    case RDialogEvent::kChar:
      TypeInto(input_, e.a);
      break;
    case RDialogEvent::kKeyDown:
      switch (e.a) {
        case kEscape:
        case kF12:
          done_ = true;
          break;
        case kEnter:
          if (add_) add_(input_);
          // The field empties even when no add callback is set.
          input_.clear();
          break;
        case kUp:
          // The selection starts at -1, so the first Up or Down selects row 0.
          if (watches) selected_ = std::max(0, selected_ - 1);
          break;
        case kDown:
          if (watches) selected_ = std::min(watches - 1, selected_ + 1);
          break;
        case kDelete:
          if (selected_ >= 0 && selected_ < watches && remove_) {
            remove_(size_t(selected_));
            // Reads the size again after the callback, so the selection moves to the new last row,
            // or to -1 once the list is empty.
            selected_ = std::min(selected_, int(debugger_.Watches().size()) - 1);
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace bk
