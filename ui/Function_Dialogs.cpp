// Message boxes with buttons, error messages, menus, colour, file and folder choosers, and
// the settings of the message boxes.
#include "ui/Function_Dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Misc.h"
#include "ui/UI_Family.h"

namespace bk {

namespace {

using namespace args;

// c.data is the family pointer given to RegisterFunctions at registration, so every handler in
// this table reaches the same family.
CDialogFamily& UI(const RFunctionCall& c) {
  return *static_cast<CDialogFamily*>(c.data);
}
// Converts argument i to text, so a number passed where a label is expected still yields a string.
std::string Text(const RFunctionCall& c, int i) {
  return ValueToString(c.args[i]);
}
// An answer as a whole number; nothing when it is not one.
std::optional<int32_t> AnswerNumber(const std::optional<std::string>& answer) {
  // Rounds a numeric answer, e.g. "2.6" gives 3; no answer or text that is not a number gives
  // nothing.
  double v = 0;
  if (!answer || !StringToReal(*answer, v)) return std::nullopt;
  return RoundInt32(v);
}

// Arguments are the message, then up to three button labels.
void F_show_message_ext(const RFunctionCall& c, RValue& r) {
  RDialog d;
  d.caption = UI(c).WindowCaption();
  d.text = Text(c, 0);
  // Empty labels leave their button out; the answer stays the button's place.
  std::vector<int32_t> numbers;
  // Every label is pushed, empty ones too, so a button keeps its place 1 to 3; numbers collects
  // only the places with text. Labels "", "Yes", "No" give numbers {2, 3}.
  for (int i = 1; i <= 3; ++i) {
    d.buttons.push_back(Text(c, i));
    if (!d.buttons.back().empty()) numbers.push_back(i);
  }
  // With all three labels empty a single OK button is shown, and its answer is 1.
  if (numbers.empty()) {
    d.buttons = {"OK"};
    numbers.push_back(1);
  }
  d.escape_answer = 0;
  std::optional<int32_t> chosen = AnswerNumber(UI(c).Ask(d));
  if (!chosen) {
    // Headless without an answer the first button is taken, as Enter would.
    r.SetReal(!UI(c).windowed ? numbers.front() : 0);
    return;
  }
  // Answers 0 to 3 are returned as given; anything else falls back to the first labelled place, so
  // an answer of 7 in the example gives 2.
  r.SetReal(*chosen >= 0 && *chosen <= 3 ? *chosen : numbers.front());
}

void F_show_error(const RFunctionCall& c, RValue&) {
  ShowError(c.state, Text(c, 0), Bool(c, 1));
}

// Shared by show_menu and show_menu_pos; x and y of -1 come from show_menu, which passes no
// position.
int32_t Menu(const RFunctionCall& c, const std::string& menu, int32_t def, int32_t x, int32_t y) {
  RDialog d;
  d.kind = RDialog::kMenu;
  d.caption = UI(c).WindowCaption();
  d.items = SplitMenu(menu);
  d.x = x;
  d.y = y;
  // A menu text that splits into no items is not asked: headless it is printed as it stands, and
  // either way the default comes back.
  if (d.items.empty()) {
    if (!UI(c).windowed) UI(c).runtime.Print(menu);
    return def;
  }
  std::optional<int32_t> chosen = AnswerNumber(UI(c).Ask(d));
  // The answer is a 0-based item index; with three items, 0 to 2 are returned and 3, -1 or no
  // answer give the default.
  if (!chosen || *chosen < 0 || size_t(*chosen) >= d.items.size()) return def;
  return *chosen;
}

void F_show_menu(const RFunctionCall& c, RValue& r) {
  // show_menu reads text and default from arguments 0 and 1; show_menu_pos reads x and y from 0
  // and 1, then text and default from 2 and 3.
  r.SetReal(Menu(c, Text(c, 0), Int(c, 1), -1, -1));
}
void F_show_menu_pos(const RFunctionCall& c, RValue& r) {
  r.SetReal(Menu(c, Text(c, 2), Int(c, 3), Int(c, 0), Int(c, 1)));
}

// A colour typed as a number (decimal, or hexadecimal after "$" as 0xBBGGRR).
void F_get_color(const RFunctionCall& c, RValue& r) {
  const int32_t def = Int(c, 0);
  RDialog d;
  d.kind = RDialog::kInput;
  d.caption = UI(c).WindowCaption();
  d.text = "Colour (blue, green, red as $BBGGRR):";
  char buf[16];
  // The default is proposed in the same "$" form the parser reads back, using only its low 24
  // bits: 255 is shown as "$0000FF".
  std::snprintf(buf, sizeof buf, "$%06X", unsigned(def) & 0xFFFFFFu);
  d.input = buf;
  std::optional<std::string> a = UI(c).Ask(d);
  // Set before asking, so a missing answer or any unreadable one leaves the default as the result.
  r.SetReal(def);
  if (!a) return;
  // After "$" the whole rest must be hexadecimal and at least one digit must follow: "$FF" gives
  // 255, "$" alone or "$FG" keeps the default.
  if (!a->empty() && (*a)[0] == '$') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(a->c_str() + 1, &end, 16);
    if (end && *end == 0 && a->size() > 1) r.SetReal(double(v & 0xFFFFFF));
    return;
  }
  // Without "$" the answer is read as a decimal number, rounded and masked to 24 bits; non-numbers
  // keep the default.
  if (std::optional<int32_t> v = AnswerNumber(a)) r.SetReal(*v & 0xFFFFFF);
}

// The descriptions and patterns of a filter "text|*.ext|text|*.a;*.b"; a description
// without its pattern is left out.
std::string DescribeFilter(const std::string& filter) {
  // Parts are taken in pairs: "Images|*.png|Text|*.txt" gives "Images (*.png), Text (*.txt)"; with
  // an odd count the last description has no pattern and is dropped.
  std::vector<std::string> parts = SplitMenu(filter);
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!out.empty()) out += ", ";
    out += parts[i] + " (" + parts[i + 1] + ")";
  }
  return out;
}

std::string FileDialog(const RFunctionCall& c, const std::string& heading,
                       const std::string& detail, const std::string& start) {
  RDialog d;
  d.kind = RDialog::kInput;
  d.caption = heading;
  // A folder chooser with no detail shows the heading alone; otherwise the heading is followed by
  // ": " and the detail.
  d.text = detail.empty() ? heading : heading + ": " + detail;
  d.input = start;
  std::optional<std::string> a = UI(c).Ask(d);
  // Headless without an answer the proposed name stands; a cancelled window gives "".
  if (!a) {
    if (!UI(c).windowed) return start;
    UI(c).runtime.RecordAnswer("");
    return {};
  }
  return *a;
}

void F_get_open_filename(const RFunctionCall& c, RValue& r) {
  r.SetString(FileDialog(c, "Open file", DescribeFilter(Text(c, 0)), Text(c, 1)));
}
void F_get_save_filename(const RFunctionCall& c, RValue& r) {
  r.SetString(FileDialog(c, "Save file", DescribeFilter(Text(c, 0)), Text(c, 1)));
}
void F_get_directory(const RFunctionCall& c, RValue& r) {
  r.SetString(FileDialog(c, "Select folder", "", Text(c, 0)));
}
void F_get_directory_alt(const RFunctionCall& c, RValue& r) {
  r.SetString(FileDialog(c, "Select folder", Text(c, 0), Text(c, 1)));
}

// ---- message settings
RDialogFont FontArgs(const RFunctionCall& c) {
  // Takes arguments 0 to 3 in order: the text of argument 0, then three whole numbers.
  return {Text(c, 0), Int(c, 1), Int(c, 2), Int(c, 3)};
}
void F_message_background(const RFunctionCall& c, RValue&) {
  UI(c).message.background = Int(c, 0);
}
void F_message_alpha(const RFunctionCall& c, RValue&) {
  // The opacity is kept within 0 to 1, so 1.5 is stored as 1 and -0.2 as 0.
  UI(c).message.alpha = std::clamp(Real(c, 0), 0.0, 1.0);
}
void F_message_button(const RFunctionCall& c, RValue&) {
  UI(c).message.button_sprite = Int(c, 0);
}
void F_message_text_font(const RFunctionCall& c, RValue&) {
  UI(c).message.text_font = FontArgs(c);
}
void F_message_button_font(const RFunctionCall& c, RValue&) {
  UI(c).message.button_font = FontArgs(c);
}
void F_message_input_font(const RFunctionCall& c, RValue&) {
  UI(c).message.input_font = FontArgs(c);
}
void F_message_mouse_color(const RFunctionCall& c, RValue&) {
  UI(c).message.mouse_color = Int(c, 0);
}
void F_message_input_color(const RFunctionCall& c, RValue&) {
  UI(c).message.input_color = Int(c, 0);
}
void F_message_caption(const RFunctionCall& c, RValue&) {
  UI(c).message.show_caption = Bool(c, 0);
  UI(c).message.caption = Text(c, 1);
}
void F_message_position(const RFunctionCall& c, RValue&) {
  UI(c).message.x = Int(c, 0);
  UI(c).message.y = Int(c, 1);
}
void F_message_size(const RFunctionCall& c, RValue&) {
  UI(c).message.width = Int(c, 0);
  UI(c).message.height = Int(c, 1);
}

// Each row gives the script name, the argument count matching the highest index its handler reads
// plus one, and the handler.
constexpr RFunctionRow kRows[] = {
    {"show_message_ext", 4, F_show_message_ext},
    {"show_error", 2, F_show_error},
    {"show_menu", 2, F_show_menu},
    {"show_menu_pos", 4, F_show_menu_pos},
    {"get_color", 1, F_get_color},
    {"get_open_filename", 2, F_get_open_filename},
    {"get_save_filename", 2, F_get_save_filename},
    {"get_directory", 1, F_get_directory},
    {"get_directory_alt", 2, F_get_directory_alt},
    {"message_background", 1, F_message_background},
    {"message_alpha", 1, F_message_alpha},
    {"message_button", 1, F_message_button},
    {"message_text_font", 4, F_message_text_font},
    {"message_button_font", 4, F_message_button_font},
    {"message_input_font", 4, F_message_input_font},
    {"message_mouse_color", 1, F_message_mouse_color},
    {"message_input_color", 1, F_message_input_color},
    {"message_caption", 2, F_message_caption},
    {"message_position", 2, F_message_position},
    {"message_size", 2, F_message_size},
};

}  // namespace

// The family pointer passed here is what UI() reads back from each call's data.
void RegisterDialogFunctions(ScriptState& script, CDialogFamily* family) {
  RegisterFunctions(script, kRows, family);
}

}  // namespace bk
