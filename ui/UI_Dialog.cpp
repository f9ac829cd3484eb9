/*
 * Lays out, paints and drives two kinds of modal view, both drawn into a bitmap. CDialogView shows
 * a message with buttons, a text input with OK and Cancel, or a scrolling menu. Its constructor
 * fixes all sizes and boxes, Frame repaints from the current state, and Event changes that state
 * until Finish records an answer. CPageView shows a text, broken into positioned pieces by Layout
 * and drawn from a scroll position, or a centred image. It closes on keys, a click, the close box
 * or a delay.
 */
#include "ui/UI_Dialog.h"

#include <algorithm>
#include <limits>

namespace bk {

namespace {

constexpr int kPad = 12;
constexpr int kGap = 8;
constexpr int kMaxTextWidth = 560;
constexpr int kMaxMenuRows = 20;
constexpr int32_t kButtonFace = 0xE1E1E1;
constexpr int32_t kButtonEdge = 0xADADAD;
constexpr int32_t kFocusEdge = 0xD77800;
constexpr int32_t kFieldEdge = 0x7A7A7A;
constexpr int32_t kSelection = 0xD77800;
constexpr int32_t kSelectionText = 0xFFFFFF;

enum Key { kTab = 9, kEnter = 13, kEscape = 27 };
enum Arrow {
  kPageUp = 33,
  kPageDown = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40
};

CDialogFont FontOf(const RDialogFont& f) {
  return CDialogFont(f.name, f.size, f.style);
}

}  // namespace

CDialogView::CDialogView(const RDialog& dialog, const RMessageSettings& settings,
                         RDialogImages images)
    : dialog_(dialog),
      settings_(settings),
      images_(std::move(images)),
      text_font_(FontOf(settings.text_font)),
      button_font_(FontOf(settings.button_font)),
      input_font_(FontOf(settings.input_font)),
      input_(dialog.input) {
  // The layout below is computed once, so the fonts and the dialog must not change after
  // construction.
  line_height_ = text_font_.LineHeight();
  const int button_height = button_font_.LineHeight() + 10;
  int width = 0, height = 0;
  if (dialog_.kind == RDialog::kMenu) {
    row_height_ = text_font_.LineHeight() + 6;
    // At most 20 rows are shown; longer menus scroll through first_row_.
    visible_rows_ = int(std::min<size_t>(dialog_.items.size(), kMaxMenuRows));
    int widest = 0;
    for (const std::string& item : dialog_.items) widest = std::max(widest, text_font_.Width(item));
    width = std::clamp(widest + 2 * kPad, 160, 800);
    height = visible_rows_ * row_height_ + 2 * list_top_;
  } else {
    // Message text wraps at 560 pixels; the frame can still be wider when buttons or settings ask
    // for it.
    lines_ = BreakLines(dialog_.text, text_font_, kMaxTextWidth);
    int widest = 0;
    for (const std::string& line : lines_) widest = std::max(widest, text_font_.Width(line));
    if (dialog_.kind == RDialog::kInput) {
      button_labels_ = {"OK", "Cancel"};
      button_numbers_ = {1, 2};
      widest = std::max(widest, 300);
    } else {
      for (size_t i = 0; i < dialog_.buttons.size(); ++i) {
        // An empty label takes no button but keeps its slot, so labels {"Yes", "", "No"} give
        // buttons Yes and No with answers 1 and 3.
        if (dialog_.buttons[i].empty()) continue;
        button_labels_.push_back(dialog_.buttons[i]);
        button_numbers_.push_back(int(i) + 1);
      }
    }
    int row = 0;
    for (const std::string& label : button_labels_)
      row += std::max(75, button_font_.Width(label) + 20) + kGap;
    row = std::max(0, row - kGap);
    // The content is at least 216 wide, with 12 pixels of padding on each side.
    width = std::max({widest, row, 216}) + 2 * kPad;
    height = kPad + int(lines_.size()) * line_height_ + kPad;
    if (dialog_.kind == RDialog::kInput) {
      field_ = {kPad, height, width - 2 * kPad, input_font_.LineHeight() + 8};
      height += field_.h + kPad;
    }
    // A background image gives the dialog its size, where the contents fit.
    const TBitmap32* back = images_.background ? &*images_.background : nullptr;
    // A width from the settings replaces the computed one, even when it is smaller. A background
    // image can only widen the dialog.
    if (settings_.width > 0)
      width = settings_.width;
    else if (back)
      width = std::max(width, back->width);
    // A set height or an image height is only a minimum, counted after the button row is added.
    if (settings_.height > 0)
      height = std::max(height + button_height + kPad, settings_.height);
    else if (back)
      height = std::max(height + button_height + kPad, back->height);
    else
      height += button_height + kPad;
    // The width may have changed above, so the field is stretched to the final width.
    field_.w = width - 2 * kPad;
    // Buttons to the right, in their order, above the bottom edge.
    int x = width - kPad - row;
    for (const std::string& label : button_labels_) {
      const int w = std::max(75, button_font_.Width(label) + 20);
      button_boxes_.push_back({x, height - kPad - button_height, w, button_height});
      x += w + kGap;
    }
  }
  // A view with no rows, text or buttons still gets a 1-by-1 bitmap.
  frame_ = TBitmap32(std::max(1, width), std::max(1, height));
}

RBox CDialogView::ItemBox(size_t item) const {
  const int row = int(item) - first_row_;
  // A row scrolled out of view gets an empty box.
  if (row < 0 || row >= visible_rows_) return {};
  return {0, list_top_ + row * row_height_, frame_.width, row_height_};
}

int CDialogView::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < button_boxes_.size(); ++i)
    if (button_boxes_[i].Contains(x, y)) return int(i);
  return -1;
}

int CDialogView::ItemAt(int x, int y) const {
  if (x < 0 || x >= frame_.width || y < list_top_) return -1;
  // Rows are counted down from list_top_; a point below the last visible row hits nothing.
  const int row = (y - list_top_) / row_height_;
  if (row >= visible_rows_) return -1;
  return first_row_ + row;
}

void CDialogView::ScrollTo(int item) {
  const int count = int(dialog_.items.size());
  // Clamps the selection, then scrolls by the least amount that shows it: with 20 visible rows
  // starting at 0, selecting 25 sets first_row_ to 6.
  selected_ = std::clamp(item, 0, std::max(0, count - 1));
  if (selected_ < first_row_) first_row_ = selected_;
  if (selected_ >= first_row_ + visible_rows_) first_row_ = selected_ - visible_rows_ + 1;
}

void CDialogView::Finish(std::optional<std::string> answer) {
  answer_ = std::move(answer);
  done_ = true;
}

void CDialogView::Cancel() {
  // A message dialog answers its escape answer as a number text; inputs and menus give no answer.
  if (dialog_.kind == RDialog::kMessage)
    Finish(std::to_string(dialog_.escape_answer));
  else
    Finish(std::nullopt);
}

void CDialogView::Activate(int button) {
  if (dialog_.kind == RDialog::kMenu) {
    // For a menu the argument is the item index, and the answer is that index as text.
    Finish(std::to_string(button));
  } else if (dialog_.kind == RDialog::kInput) {
    // Index 0 is OK and returns the typed text; any other index cancels.
    if (button == 0)
      Finish(input_);
    else
      Cancel();
  } else if (button >= 0 && size_t(button) < button_numbers_.size()) {
    // A box index maps to the button's 1-based number; an index out of range finishes nothing.
    Finish(std::to_string(button_numbers_[size_t(button)]));
  }
}

void CDialogView::Event(const platform::RDialogEvent& e) {
  using platform::RDialogEvent;
  const bool menu = dialog_.kind == RDialog::kMenu;
  const int buttons = int(button_boxes_.size());
  switch (e.kind) {
    case RDialogEvent::kMouseMove:
      mouse_x_ = e.a;
      mouse_y_ = e.b;
      // Hovering over a menu row selects it.
      if (menu && ItemAt(e.a, e.b) >= 0) selected_ = ItemAt(e.a, e.b);
      break;
    case RDialogEvent::kMouseDown:
      // The target is taken at the last known mouse position, not from the event.
      if (e.a == 1) pressed_ = menu ? ItemAt(mouse_x_, mouse_y_) : ButtonAt(mouse_x_, mouse_y_);
      break;
    case RDialogEvent::kMouseUp:
      if (e.a != 1) break;
      // A click counts only when the release is over the same item or button as the press;
      // dragging away cancels it.
      if (pressed_ >= 0 &&
          pressed_ == (menu ? ItemAt(mouse_x_, mouse_y_) : ButtonAt(mouse_x_, mouse_y_)))
        Activate(pressed_);
      pressed_ = -1;
      break;
    case RDialogEvent::kWheel:
      if (menu) {
        const int last = std::max(0, int(dialog_.items.size()) - visible_rows_);
        // Three rows per wheel step, clamped so the last page stays full; the selection does not
        // move.
        first_row_ = std::clamp(first_row_ - 3 * e.a, 0, last);
      }
      break;
    case RDialogEvent::kChar:
      if (dialog_.kind != RDialog::kInput) break;
      TypeInto(input_, e.a);
      break;
    case RDialogEvent::kKeyDown:
      switch (e.a) {
        case kEnter:
          if (menu)
            Activate(selected_);
          else
            Activate(dialog_.kind == RDialog::kInput ? 0 : focus_);
          break;
        case kEscape:
          Cancel();
          break;
        case kTab:
        case kRight:
          // Focus wraps around the buttons: with 3 buttons, Left from 0 gives (0+3-1)%3 = 2.
          if (!menu && buttons) focus_ = (focus_ + 1) % buttons;
          break;
        case kLeft:
          if (!menu && buttons) focus_ = (focus_ + buttons - 1) % buttons;
          break;
        case kUp:
          if (menu) ScrollTo(selected_ - 1);
          break;
        case kDown:
          if (menu) ScrollTo(selected_ + 1);
          break;
        case kPageUp:
          // Paging moves by one screen of rows, and ScrollTo clamps at both ends.
          if (menu) ScrollTo(selected_ - visible_rows_);
          break;
        case kPageDown:
          if (menu) ScrollTo(selected_ + visible_rows_);
          break;
        case kHome:
          if (menu) ScrollTo(0);
          break;
        case kEnd:
          if (menu) ScrollTo(int(dialog_.items.size()) - 1);
          break;
        default:
          break;
      }
      break;
    case RDialogEvent::kClose:
      Cancel();
      break;
  }
}

const TBitmap32& CDialogView::Frame() {
  TBitmap32& f = frame_;
  FillBox(f, 0, 0, f.width, f.height, dialog_.back_color);
  // Menus are painted without the background image.
  if (images_.background && dialog_.kind != RDialog::kMenu)
    StretchImage(f, 0, 0, f.width, f.height, *images_.background);
  FrameBox(f, 0, 0, f.width, f.height, kButtonEdge);
  if (dialog_.kind == RDialog::kMenu) {
    for (int row = 0; row < visible_rows_; ++row) {
      const int item = first_row_ + row;
      const RBox box = ItemBox(size_t(item));
      const bool chosen = item == selected_;
      if (chosen) FillBox(f, box.x + 1, box.y, box.w - 2, box.h, kSelection);
      text_font_.Draw(f, kPad, box.y + 3, dialog_.items[size_t(item)],
                      chosen ? kSelectionText : settings_.text_font.color);
    }
    return f;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    const int32_t color =
        int(i) == dialog_.marked_line ? dialog_.marked_color : settings_.text_font.color;
    text_font_.Draw(f, kPad, text_top_ + int(i) * line_height_, lines_[i], color);
  }
  if (dialog_.kind == RDialog::kInput) {
    FillBox(f, field_.x, field_.y, field_.w, field_.h, settings_.input_color);
    FrameBox(f, field_.x, field_.y, field_.w, field_.h, kFieldEdge);
    // The end of a long text stays in sight.
    std::string shown = input_;
    while (!shown.empty() && input_font_.Width(shown) > field_.w - 10) shown.erase(0, 1);
    input_font_.Draw(f, field_.x + 4, field_.y + 4, shown, settings_.input_font.color);
    FillBox(f, field_.x + 4 + input_font_.Width(shown), field_.y + 3, 1, field_.h - 6,
            settings_.input_font.color);
  }
  for (size_t i = 0; i < button_boxes_.size(); ++i) {
    const RBox& b = button_boxes_[i];
    // An input dialog always marks OK, the button that Enter triggers.
    const bool focused = dialog_.kind == RDialog::kInput ? i == 0 : int(i) == focus_;
    const bool over = b.Contains(mouse_x_, mouse_y_);
    if (!images_.button.empty()) {
      // Image 2 shows a press with the mouse still over the button, and image 1 shows hover only.
      // With fewer images, the last one stands in: two images show a press with image 1.
      const size_t look = pressed_ == int(i) && over ? 2 : over ? 1 : 0;
      StretchImage(f, b.x, b.y, b.w, b.h,
                   images_.button[std::min(look, images_.button.size() - 1)]);
    } else {
      FillBox(f, b.x, b.y, b.w, b.h, kButtonFace);
      FrameBox(f, b.x, b.y, b.w, b.h, focused ? kFocusEdge : kButtonEdge);
    }
    const std::string& label = button_labels_[i];
    const int32_t color = over ? settings_.mouse_color : settings_.button_font.color;
    // The label is centred across the button and placed 5 pixels below its top.
    button_font_.Draw(f, b.x + (b.w - button_font_.Width(label)) / 2, b.y + 5, label, color);
  }
  return f;
}

// ---------------------------------------------------------------- pages

CPageView::CPageView(const RLook& look, const std::string& text)
    : look_(look), frame_(std::max(1, look.width), std::max(1, look.height)) {
  const RRichStyle plain_style{"Arial", 10};
  std::vector<RRichParagraph> paragraphs;
  auto add_plain = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) paragraphs.push_back({kAlignLeft, {{line, plain_style}}});
  };
  const RRichText rich = ParseRichText(text);
  if (!rich.rich) {
    // Plain text is not wrapped here, since the width is unlimited; Layout wraps it to the page.
    add_plain(BreakLines(text, FontFor(plain_style), std::numeric_limits<int>::max()));
  } else if (!rich.complete) {
    // Rich text that does not parse fully is shown as its plain form, split only at newlines.
    std::vector<std::string> lines{std::string()};
    for (char c : RichTextToPlain(text)) {
      if (c == '\n')
        lines.emplace_back();
      else
        lines.back() += c;
    }
    add_plain(lines);
  } else {
    paragraphs = rich.paragraphs;
  }
  Layout(paragraphs, frame_.width - 2 * kPad);
  PaintText();
}

const CDialogFont& CPageView::FontFor(const RRichStyle& style) {
  const int32_t weight = (style.bold ? 1 : 0) | (style.italic ? 2 : 0);
  // Each font, size and style is created once. The font sits behind a unique_ptr, so the pointers
  // that pieces keep stay valid as more fonts are added.
  std::unique_ptr<CDialogFont>& font = fonts_[{style.font, style.size, weight}];
  if (!font) font = std::make_unique<CDialogFont>(style.font, style.size, weight);
  return *font;
}

void CPageView::Layout(const std::vector<RRichParagraph>& paragraphs, int max_width) {
  const int empty_height = FontFor(RRichStyle{}).LineHeight() + 2;
  for (const RRichParagraph& paragraph : paragraphs) {
    RLine line;
    int x = 0, content_width = 0;
    bool wrapped = false;
    auto finish = [&] {
      // Alignment ignores trailing spaces: a line of 300 in 400 is shifted by 50 when centred and
      // by 100 when right-aligned.
      const int room = std::max(0, max_width - content_width);
      const int shift = paragraph.align == kAlignCentre  ? room / 2
                        : paragraph.align == kAlignRight ? room
                                                         : 0;
      for (RPiece& piece : line.pieces) piece.x += shift;
      // An empty paragraph still takes the height of the default font.
      if (line.height == 0) line.height = empty_height;
      lines_.push_back(std::move(line));
      line = RLine();
      x = content_width = 0;
    };
    for (const RRichRun& run : paragraph.runs) {
      const CDialogFont& font = FontFor(run.style);
      std::string text;
      // Each tab becomes four spaces before measuring.
      for (char c : run.text) text += c == '\t' ? std::string(4, ' ') : std::string(1, c);
      // Words and the spaces between them, each placed as a whole.
      for (size_t at = 0; at < text.size();) {
        const bool space = text[at] == ' ';
        size_t end = at;
        while (end < text.size() && (text[end] == ' ') == space) ++end;
        const std::string token = text.substr(at, end - at);
        at = end;
        const int w = font.Width(token);
        if (space && x == 0 && wrapped) continue;  // a wrapped line starts with its word
        // A word wraps only when something is already on the line, so a word wider than the page
        // stays on a line of its own.
        if (!space && x > 0 && x + w > max_width) {
          finish();
          wrapped = true;
          // Spaces carried to the new line are dropped there as well.
        }
        RPiece* last = line.pieces.empty() ? nullptr : &line.pieces.back();
        // A token joins the previous piece when font, colour and underline match, so a line holds
        // few pieces.
        if (last && last->font == &font && last->color == run.style.color &&
            last->underline == run.style.underline)
          last->text += token;
        else
          line.pieces.push_back({x, token, &font, run.style.color, run.style.underline});
        x += w;
        // Spaces move x but not the content width.
        if (!space) content_width = x;
        line.height = std::max(line.height, font.LineHeight() + 2);
      }
    }
    finish();
  }
}

CPageView::CPageView(const RLook& look, const TBitmap32& image, bool scale)
    : look_(look), frame_(std::max(1, look.width), std::max(1, look.height)) {
  FillBox(frame_, 0, 0, frame_.width, frame_.height, look_.back_color);
  if (image.width <= 0 || image.height <= 0) return;
  // Centred; scaled to fit (keeping its shape) when asked or when it is larger.
  double f = std::min(double(frame_.width) / image.width, double(frame_.height) / image.height);
  // Without scale the factor is at most 1, so a large image shrinks to fit and a small one keeps
  // its size.
  if (!scale) f = std::min(f, 1.0);
  // A frame of 400x300 and an image of 800x300 give f = 0.5, so the image is drawn 400x150 at y =
  // 75.
  const int w = std::max(1, int(image.width * f)), h = std::max(1, int(image.height * f));
  const int x0 = (frame_.width - w) / 2, y0 = (frame_.height - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame_.At(x0 + x, y0 + y) =
          image.At(std::min(image.width - 1, int(x / f)), std::min(image.height - 1, int(y / f))) |
          0xFF000000u;
}

void CPageView::PaintText() {
  FillBox(frame_, 0, 0, frame_.width, frame_.height, look_.back_color);
  int y = kPad;
  // Drawing starts at the scrolled line and stops once a line would begin below the frame.
  for (size_t i = size_t(first_line_); i < lines_.size() && y <= frame_.height; ++i) {
    const RLine& line = lines_[i];
    for (const RPiece& piece : line.pieces) {
      // Pieces of one line share its bottom edge.
      const int top = y + line.height - 2 - piece.font->LineHeight();
      piece.font->Draw(frame_, kPad + piece.x, top, piece.text, piece.color);
      if (piece.underline)
        FillBox(frame_, kPad + piece.x, y + line.height - 1, piece.font->Width(piece.text), 1,
                piece.color);
    }
    y += line.height;
  }
}

bool CPageView::Done() const {
  if (done_) return true;
  if (look_.delay_ms <= 0) return false;
  // Closes by itself once delay_ms has passed since start_; a delay of 0 or less never closes.
  return std::chrono::steady_clock::now() - start_ >= std::chrono::milliseconds(look_.delay_ms);
}

void CPageView::Event(const platform::RDialogEvent& e) {
  using platform::RDialogEvent;
  switch (e.kind) {
    case RDialogEvent::kClose:
      if (look_.close_box) done_ = true;
      break;
    case RDialogEvent::kKeyDown:
      // Escape always closes. Any other key closes only when the look allows it, so Up and Down
      // scroll only when keys do not close the page.
      if (e.a == kEscape || (look_.stop_key && !look_.escape_only)) {
        done_ = true;
      } else if (!lines_.empty() && (e.a == kDown || e.a == kUp)) {
        // Scrolling stops with the last line at the top, not at the last full page.
        first_line_ = std::clamp(first_line_ + (e.a == kDown ? 1 : -1), 0, int(lines_.size()) - 1);
        PaintText();
      }
      break;
    case RDialogEvent::kMouseDown:
      if (look_.stop_mouse && !look_.escape_only) done_ = true;
      break;
    case RDialogEvent::kWheel:
      if (!lines_.empty()) {
        // The wheel scrolls three lines per step.
        first_line_ = std::clamp(first_line_ - 3 * e.a, 0, int(lines_.size()) - 1);
        PaintText();
      }
      break;
    default:
      break;
  }
}

}  // namespace bk
