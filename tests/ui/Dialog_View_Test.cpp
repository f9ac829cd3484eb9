// The window dialogs without a window: typed into, clicked and scrolled through their input.
#include <gtest/gtest.h>

#include "ui/UI_Dialog.h"

namespace bk {
namespace {

using platform::RDialogEvent;

RDialogEvent Key(int vk) {
  return {RDialogEvent::kKeyDown, vk};
}
void Type(CDialogView& view, const std::string& text) {
  for (unsigned char c : text) view.Event({RDialogEvent::kChar, c});
}
void Click(CDialogView& view, const RBox& box) {
  view.Event({RDialogEvent::kMouseMove, box.x + box.w / 2, box.y + box.h / 2});
  view.Event({RDialogEvent::kMouseDown, 1});
  view.Event({RDialogEvent::kMouseUp, 1});
}

RDialog Input(const std::string& start) {
  RDialog d;
  d.kind = RDialog::kInput;
  d.text = "Name?";
  d.input = start;
  return d;
}
RDialog Menu(size_t count) {
  RDialog d;
  d.kind = RDialog::kMenu;
  for (size_t i = 0; i < count; ++i) d.items.push_back("item " + std::to_string(i));
  return d;
}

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

TEST(DialogView, InputCancelledByEscapeTheCancelButtonOrTheCloseBox) {
  for (int way = 0; way < 3; ++way) {
    CDialogView view(Input("abc"), RMessageSettings{});
    Type(view, "zz");
    if (way == 0) view.Event(Key(27));
    if (way == 1) Click(view, view.Buttons().at(1));
    if (way == 2) view.Event({RDialogEvent::kClose});
    ASSERT_TRUE(view.Done()) << way;
    EXPECT_FALSE(view.Answer()) << way;
  }
}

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
    const RBox a = view.Buttons()[0], b = view.Buttons()[1];
    view.Event({RDialogEvent::kMouseMove, a.x + 2, a.y + 2});
    view.Event({RDialogEvent::kMouseDown, 1});
    view.Event({RDialogEvent::kMouseMove, b.x + 2, b.y + 2});
    view.Event({RDialogEvent::kMouseUp, 1});
    EXPECT_FALSE(view.Done());
  }
}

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
  for (uint32_t p : f.pixels) green += (p & 0xFFFFFF) == 0x00FF00;
  EXPECT_GT(green, 1000);
}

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
