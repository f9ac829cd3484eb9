// The window dialogs without a window: typed into, clicked and scrolled through their input.
#include <gtest/gtest.h>

#include "ui/UI_Dialog.h"
#include "ui/UI_Window.h"

namespace bk {
namespace {

using platform::RDialogEvent;

// Wraps a key code as a key-down event.
RDialogEvent Key(int vk) {
  return {RDialogEvent::kKeyDown, vk};
}
// Sends each byte as a char event; going through unsigned char keeps bytes above 127 from becoming
// negative codes.
void Type(CDialogView& view, const std::string& text) {
  for (unsigned char c : text) view.Event({RDialogEvent::kChar, c});
}
// Moves the pointer to the box's centre, then presses and releases button 1 there. For a box at
// 10, 20 sized 60 by 24, that is 40, 32.
void Click(CDialogView& view, const RBox& box) {
  view.Event({RDialogEvent::kMouseMove, box.x + box.w / 2, box.y + box.h / 2});
  view.Event({RDialogEvent::kMouseDown, 1});
  view.Event({RDialogEvent::kMouseUp, 1});
}

// An input dialog with "Name?" as its prompt and start already in the field.
RDialog Input(const std::string& start) {
  RDialog d;
  d.kind = RDialog::kInput;
  d.text = "Name?";
  d.input = start;
  return d;
}
// A menu of count items named "item 0", "item 1" and so on.
RDialog Menu(size_t count) {
  RDialog d;
  d.kind = RDialog::kMenu;
  for (size_t i = 0; i < count; ++i) d.items.push_back("item " + std::to_string(i));
  return d;
}

// Two backspaces on "abc" leave "a"; then "x" is added, \x01 is dropped and "y" is added, giving
// "axy". Key(13) then finishes with that text as the answer.
TEST(DialogView, InputIsTypedIntoAndConfirmed) {
  CDialogView view(Input("abc"), RMessageSettings{});
  Type(view,
       "\x08\x08"
       "x\x01y");  // control characters other than backspace are ignored
  EXPECT_EQ(view.InputText(), "axy");
  EXPECT_FALSE(view.Done());
  view.Event(Key(13));
  ASSERT_TRUE(view.Done());
  EXPECT_EQ(view.Answer(), "axy");
}

// All three ways finish with no answer, even though "zz" was typed into the field.
TEST(DialogView, InputCancelledByEscapeTheCancelButtonOrTheCloseBox) {
  for (int way = 0; way < 3; ++way) {
    CDialogView view(Input("abc"), RMessageSettings{});
    Type(view, "zz");
    if (way == 0) view.Event(Key(27));
    // The second button box; at() throws if the view made fewer than two.
    if (way == 1) Click(view, view.Buttons().at(1));
    if (way == 2) view.Event({RDialogEvent::kClose});
    ASSERT_TRUE(view.Done()) << way;
    EXPECT_FALSE(view.Answer()) << way;
  }
}

// The empty label gets no box, so two buttons remain, but answers keep the label's place in the
// list: the second box answers "3". Key(27) answers escape_answer, "0".
TEST(DialogView, MessageButtonsAnswerTheirPlace) {
  RDialog d;
  d.text = "Choose#carefully";  // "#" breaks the line
  d.buttons = {"One", "", "Three"};
  d.escape_answer = 0;
  {
    CDialogView view(d, RMessageSettings{});
    ASSERT_EQ(view.Buttons().size(), 2u);
    Click(view, view.Buttons()[1]);
    EXPECT_EQ(view.Answer(), "3");
  }
  {
    CDialogView view(d, RMessageSettings{});
    view.Event(Key(39));  // focus moves to the next button
    view.Event(Key(13));
    EXPECT_EQ(view.Answer(), "3");
  }
  {
    CDialogView view(d, RMessageSettings{});
    view.Event(Key(27));
    EXPECT_EQ(view.Answer(), "0");
  }
  {
    // Pressing on one button and letting go over another chooses nothing.
    CDialogView view(d, RMessageSettings{});
    // Copies of both boxes, taken before any event.
    const RBox a = view.Buttons()[0], b = view.Buttons()[1];
    view.Event({RDialogEvent::kMouseMove, a.x + 2, a.y + 2});
    view.Event({RDialogEvent::kMouseDown, 1});
    view.Event({RDialogEvent::kMouseMove, b.x + 2, b.y + 2});
    view.Event({RDialogEvent::kMouseUp, 1});
    EXPECT_FALSE(view.Done());
  }
}

// A menu answers the item's zero-based index: clicking item 2 gives "2". Down, down, up nets one
// step below the first item, so the answer is "1".
TEST(DialogView, MenuIsClickedOrChosenByKeys) {
  {
    CDialogView view(Menu(4), RMessageSettings{});
    Click(view, view.ItemBox(2));
    EXPECT_EQ(view.Answer(), "2");
  }
  {
    CDialogView view(Menu(4), RMessageSettings{});
    view.Event(Key(40));
    view.Event(Key(40));
    view.Event(Key(38));
    view.Event(Key(13));
    EXPECT_EQ(view.Answer(), "1");
  }
  {
    CDialogView view(Menu(4), RMessageSettings{});
    view.Event(Key(27));
    ASSERT_TRUE(view.Done());
    EXPECT_FALSE(view.Answer());
  }
}

// With 10000 items the frame stays under 1000 pixels high, so most items are off the page and item
// 500 has a zero-height box. Key(35) selects item 9999 and scrolls it into view, which puts 9998
// beside it on the page so it can be clicked.
TEST(DialogView, HugeMenuScrollsAndStaysSmall) {
  CDialogView view(Menu(10000), RMessageSettings{});
  const TBitmap32& frame = view.Frame();
  EXPECT_LT(frame.height, 1000);
  EXPECT_EQ(view.ItemBox(500).h, 0);  // out of sight
  view.Event(Key(35));
  EXPECT_EQ(view.Selected(), 9999);
  EXPECT_GT(view.ItemBox(9999).h, 0);
  Click(view, view.ItemBox(9998));
  EXPECT_EQ(view.Answer(), "9998");
}

// Width and height in the settings fix the frame size. An input dialog with input_color set must
// have more than 1000 pixels of exactly that colour.
TEST(DialogView, SettingsShapeTheWindow) {
  RMessageSettings s;
  s.width = 500;
  s.height = 300;
  RDialog d;
  d.text = "Hi";
  d.buttons = {"OK"};
  CDialogView view(d, s);
  const TBitmap32& frame = view.Frame();
  EXPECT_EQ(frame.width, 500);
  EXPECT_EQ(frame.height, 300);
  // The input field is painted in the input colour.
  s = {};
  s.input_color = 0x00FF00;
  CDialogView input(Input(""), s);
  const TBitmap32& f = input.Frame();
  int green = 0;
  // The mask drops the top byte so only the colour compares; each match adds a bool, 1 or 0.
  for (uint32_t p : f.pixels) green += (p & 0xFFFFFF) == 0x00FF00;
  EXPECT_GT(green, 1000);
}

// By default a mouse press ends the page. With escape_only, only Key(27) does. With delay_ms set
// to 1, the page ends on time alone.
TEST(PageView, EndsByTimeKeyMouseOrEscapeOnly) {
  CPageView::RLook look;
  look.width = 100;
  look.height = 80;
  {
    CPageView page(look, "text");
    EXPECT_FALSE(page.Done());
    page.Event({RDialogEvent::kMouseDown, 1});
    EXPECT_TRUE(page.Done());
  }
  look.escape_only = true;
  {
    CPageView page(look, "text");
    page.Event({RDialogEvent::kMouseDown, 1});
    page.Event(Key(65));
    EXPECT_FALSE(page.Done());
    page.Event(Key(27));
    EXPECT_TRUE(page.Done());
  }
  look.escape_only = false;
  look.delay_ms = 1;
  {
    CPageView page(look, TBitmap32(10, 10, 0xFFFF0000u), true);
    // The five-second bound keeps the busy wait from hanging the test if the page never ends by
    // itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!page.Done() && std::chrono::steady_clock::now() < until) {
    }
    EXPECT_TRUE(page.Done());
    // The image is stretched over the page, keeping its shape.
    EXPECT_EQ(page.Frame().At(50, 40) & 0xFFFFFF, 0xFF0000u);
  }
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// 0xAARRGGBB pixels of one opaque colour given as 0xBBGGRR.
TBitmap32 Solid(int w, int h, int32_t color) {
  // Every pixel of the w by h bitmap is set to PixelOf(color).
  return TBitmap32(w, h, PixelOf(color));
}

TEST(DialogView, BackgroundAndButtonImagesDrawTheMessage) {
  RDialog d;
  d.text = "Hi";
  d.buttons = {"OK"};
  RDialogImages images;
  images.background = Solid(400, 300, 0x0000FF);
  images.button = {Solid(8, 8, 0x00FF00), Solid(8, 8, 0xFF0000), Solid(8, 8, 0x00FFFF)};
  CDialogView view(d, RMessageSettings{}, images);
  const TBitmap32& f = view.Frame();
  // The dialog takes the image's size, and the image fills it (inside the edge).
  EXPECT_EQ(f.width, 400);
  EXPECT_EQ(f.height, 300);
  EXPECT_EQ(f.At(3, 3), PixelOf(0x0000FF));
  // The button shows its first image, the second under the mouse, the third pressed.
  const RBox b = view.Buttons().at(0);
  // Reads Frame() anew on each call, so it shows the button as drawn after the latest event; b.x +
  // 1 is just inside the button.
  auto corner = [&] { return view.Frame().At(b.x + 1, b.y + 1); };
  EXPECT_EQ(corner(), PixelOf(0x00FF00));
  view.Event({platform::RDialogEvent::kMouseMove, b.x + 2, b.y + 2});
  EXPECT_EQ(corner(), PixelOf(0xFF0000));
  view.Event({platform::RDialogEvent::kMouseDown, 1});
  EXPECT_EQ(corner(), PixelOf(0x00FFFF));
  // A sprite of one image stands for every state; an image smaller than the contents
  // leaves the dialog the contents' size.
  images.background = Solid(10, 10, 0x0000FF);
  // One button image is left, so the check below expects the hover state to draw that same green
  // image.
  images.button.resize(1);
  CDialogView small(d, RMessageSettings{}, images);
  const TBitmap32& g = small.Frame();
  // The 10 by 10 background is smaller than the contents, so the frame is wider than 100.
  EXPECT_GT(g.width, 100);
  small.Event(
      {platform::RDialogEvent::kMouseMove, small.Buttons()[0].x + 2, small.Buttons()[0].y + 2});
  EXPECT_EQ(small.Frame().At(small.Buttons()[0].x + 1, small.Buttons()[0].y + 1),
            PixelOf(0x00FF00));
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// The two area cases expect x and y of -1 with the set size, a border and adapt left true. Taking
// the game or desktop area gives no border and turns adapt false. When known is false, both areas
// are nullopt, so even a main_window splash gets its own window.
TEST(SplashWindow, ShownInTheGameWindowOrFullScreenTakesThatArea) {
  const RScreenArea game{100, 50, 640, 480}, desktop{0, 0, 1920, 1080};
  const struct {
    bool main, fullscreen, known;
    RScreenArea area;
    bool border, adapt;
  } cases[] = {
      {false, false, true, {-1, -1, 300, 200}, true, true},  // its own window as set
      {true, false, true, game, false, false},
      {true, true, true, game, false, false},  // in the game window, full screen means nothing
      {false, true, true, desktop, false, false},
      {true, false, false, {-1, -1, 300, 200}, true, true},  // no window to be in
  };
  for (const auto& c : cases) {
    RSplashSettings s;
    s.main_window = c.main;
    s.fullscreen = c.fullscreen;
    s.width = 300;
    s.height = 200;
    s.close_button = false;
    // Passed by reference and written by the call; it comes back false when the splash takes the
    // game or desktop area.
    bool adapt = true;
    const RWindowLook look =
        SplashWindowLook(s, c.known ? std::optional(game) : std::nullopt,
                         c.known ? std::optional(desktop) : std::nullopt, adapt);
    // Labels each failure with the two flags, such as "10" for main_window without fullscreen.
    const std::string name = std::to_string(c.main) + std::to_string(c.fullscreen);
    EXPECT_EQ(look.x, c.area.x) << name;
    EXPECT_EQ(look.y, c.area.y) << name;
    EXPECT_EQ(look.width, c.area.w) << name;
    EXPECT_EQ(look.height, c.area.h) << name;
    EXPECT_EQ(look.border, c.border) << name;
    EXPECT_EQ(adapt, c.adapt) << name;
    EXPECT_FALSE(look.close_box) << name;
  }
}

// A close event ends the page only when close_box is set, while Key(27) ends it in both cases.
TEST(SplashWindow, WithoutACloseButtonTheCloseBoxDoesNothing) {
  for (bool close_box : {true, false}) {
    CPageView::RLook look;
    look.close_box = close_box;
    CPageView page(look, "text");
    page.Event({platform::RDialogEvent::kClose});
    EXPECT_EQ(page.Done(), close_box);
    page.Event({platform::RDialogEvent::kKeyDown, 27});
    EXPECT_TRUE(page.Done());
  }
}

}  // namespace
}  // namespace bk
