// The debug window of a game run in debug mode: the messages the game sends with
// show_debug_message and a list of watched expressions, each compiled once and evaluated
// every step. A watch that does not compile or fails to evaluate shows the error's text in
// its row; the game goes on either way. The window lays itself out, paints itself into a
// bitmap and answers keyboard and mouse input, so it can be driven and checked without a
// window.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_Dialogs.h"
#include "script/Script_State.h"
#include "ui/UI_Paint.h"

namespace bk {

class CCode;

// Older messages drop out past this many.
constexpr size_t kMaxDebugMessages = 1000;

class CDebugger {
 public:
  struct RWatch {
    std::string expression;
    std::shared_ptr<CCode> code;  // null when it did not compile
    std::string value;            // the value as `string` writes it, after the last refresh
    std::string error;            // the compile or run error of the last try, empty when none
  };

  void AddMessage(const std::string& text);
  const std::deque<std::string>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }

  // Compiles the expression with the game's names and evaluates it at once. Blank text adds
  // nothing.
  void AddWatch(ScriptState& state, CScriptInstance* self, const std::string& expression);
  void RemoveWatch(size_t index);
  const std::vector<RWatch>& Watches() const { return watches_; }
  // Evaluates every watch for self (also as other). The language's error state is left as
  // it was found, so a failing watch is invisible to the game.
  void Refresh(ScriptState& state, CScriptInstance* self);

 private:
  void Evaluate(ScriptState& state, CScriptInstance* self, RWatch& watch);

  std::deque<std::string> messages_;
  std::vector<RWatch> watches_;
};

// The window's contents: the latest messages at the top, the watches below them (the
// selected one can be removed with Delete), and a field at the bottom in which Enter adds
// the typed expression as a watch. Escape, F12 or the close box close it.
class CDebugView final : public platform::IModalDialog {
 public:
  // add and remove change the debugger (with the game's script state at hand).
  CDebugView(const CDebugger& debugger, std::function<void(const std::string&)> add,
             std::function<void(size_t)> remove);

  const TBitmap32& Frame() override;
  void Event(const platform::RDialogEvent& e) override;
  bool Done() const override { return done_; }
  void Idle() override {
    if (idle) idle(*this);
  }
  void Finish() { done_ = true; }
  int Selected() const { return selected_; }
  const std::string& InputText() const { return input_; }
  // The text of every row as painted: messages, then watches.
  std::vector<std::string> MessageRows() const;
  std::vector<std::string> WatchRows() const;

  std::function<void(CDebugView&)> idle;

 private:
  const CDebugger& debugger_;
  std::function<void(const std::string&)> add_;
  std::function<void(size_t)> remove_;
  CDialogFont font_{"Courier New", 10, 0};
  TBitmap32 frame_;
  int selected_ = -1;
  int message_scroll_ = 0;  // lines scrolled back from the newest message
  std::string input_;
  bool done_ = false;
};

}  // namespace bk
