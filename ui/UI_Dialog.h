// The runner's own dialogs as a window shows them: a message with buttons, a text field
// with OK and Cancel, a menu list, and a page of text or an image for the splash screens
// and the game information. Each lays itself out from its contents and the message
// settings, paints itself into a bitmap and answers keyboard and mouse input, so it can be
// driven and checked without a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Platform_Dialogs.h"
#include "ui/UI_Family.h"
#include "ui/UI_Paint.h"
#include "ui/UI_Rich_Text.h"

namespace bk {

struct RBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A typed character into a one-line text field: backspace (8) takes the last character
// away, other control characters are ignored.
inline void TypeInto(std::string& text, int32_t character) {
  if (character == 8) {
    if (!text.empty()) text.pop_back();
  } else if (character >= 32 && character < 256) {
    text += char(character);
  }
}

// The images the message settings name, taken from the game's resources.
struct RDialogImages {
  std::optional<TBitmap32> background;  // stretched behind the dialog, which is at least its size
  // The button's look: not pressed, under the mouse, pressed (fewer images: the last stands in).
  std::vector<TBitmap32> button;
};

class CDialogView final : public platform::IModalDialog {
 public:
  CDialogView(const RDialog& dialog, const RMessageSettings& settings, RDialogImages images = {});

  const TBitmap32& Frame() override;
  void Event(const platform::RDialogEvent& e) override;
  bool Done() const override { return done_; }
  void Idle() override {
    if (idle) idle(*this);
  }
  // Ends the dialog with this answer (an `answer` line of the input script).
  void Finish(std::optional<std::string> answer);
  const std::optional<std::string>& Answer() const { return answer_; }

  // Geometry, for input that clicks.
  const std::vector<RBox>& Buttons() const { return button_boxes_; }
  // The box of a menu item, as shown now (empty when scrolled out of sight).
  RBox ItemBox(size_t item) const;
  int Selected() const { return selected_; }
  const std::string& InputText() const { return input_; }

  std::function<void(CDialogView&)> idle;

 private:
  void Activate(int button);
  void Cancel();
  void ScrollTo(int item);
  int ButtonAt(int x, int y) const;
  int ItemAt(int x, int y) const;

  RDialog dialog_;
  RMessageSettings settings_;
  RDialogImages images_;
  CDialogFont text_font_, button_font_, input_font_;
  std::vector<std::string> lines_;
  std::vector<std::string> button_labels_;
  std::vector<int> button_numbers_;  // the answer of each shown button
  std::vector<RBox> button_boxes_;
  RBox field_;
  int line_height_ = 16, row_height_ = 20, text_top_ = 12, list_top_ = 4;
  int visible_rows_ = 0, first_row_ = 0;
  int selected_ = 0, focus_ = 0, pressed_ = -1;
  int mouse_x_ = -1, mouse_y_ = -1;
  std::string input_;
  TBitmap32 frame_;
  bool done_ = false;
  std::optional<std::string> answer_;
};

// A page of text or an image, shown until its time is up, the player interrupts it, or the
// window is closed. Text that is rich text keeps its fonts, sizes, styles, colours and
// alignment; a damaged rich text is shown as its plain text.
class CPageView final : public platform::IModalDialog {
 public:
  struct RLook {
    int32_t back_color = 0xFFFFFF;
    int width = 640, height = 480;
    int32_t delay_ms = 0;  // 0 or less: until the player ends it
    bool stop_key = true, stop_mouse = true;
    bool escape_only = false;  // only Escape (and the close box) ends it
    bool close_box = true;     // the window's close box ends it
  };
  // One piece of a laid-out line: text in one font and colour, x from the text's left edge.
  struct RPiece {
    int x = 0;
    std::string text;
    const CDialogFont* font = nullptr;
    int32_t color = 0;
    bool underline = false;
  };
  struct RLine {
    int height = 0;
    std::vector<RPiece> pieces;
  };

  CPageView(const RLook& look, const std::string& text);
  CPageView(const RLook& look, const TBitmap32& image, bool scale);

  const TBitmap32& Frame() override { return frame_; }
  void Event(const platform::RDialogEvent& e) override;
  bool Done() const override;
  void Idle() override {
    if (idle) idle(*this);
  }
  void Finish() { done_ = true; }
  const std::vector<RLine>& Lines() const { return lines_; }
  std::function<void(CPageView&)> idle;

 private:
  const CDialogFont& FontFor(const RRichStyle& style);
  void Layout(const std::vector<RRichParagraph>& paragraphs, int max_width);
  void PaintText();

  RLook look_;
  std::map<std::tuple<std::string, int32_t, int32_t>, std::unique_ptr<CDialogFont>> fonts_;
  std::vector<RLine> lines_;
  int first_line_ = 0;
  TBitmap32 frame_;
  bool done_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace bk
