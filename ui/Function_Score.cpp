// The highscore functions and actions.
#include <array>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Misc.h"
#include "ui/Function_Dialogs.h"
#include "ui/UI_Family.h"

namespace bk {

namespace {

using namespace args;

// c.data is the family pointer passed at registration in RegisterScoreFunctions.
CDialogFamily& UI(const RFunctionCall& c) {
  return *static_cast<CDialogFamily*>(c.data);
}
std::string Text(const RFunctionCall& c, int i) {
  return ValueToString(c.args[i]);
}

// The question asked by highscore_add_current, with "player" proposed as the name.
constexpr char kNamePrompt[] =
    "You reached a place in the highscore table.\rPlease provide your name.";

// The score is inserted with an empty name; rank 0 means it did not place, and the table is shown
// read-only and not saved. Otherwise rank is 1-based, the name typed at that rank in ShowScores
// replaces the empty one, and only then is the table saved.
void ShowTable(CDialogFamily& ui, int32_t score) {
  CScoreTable::Ranks ranks = ui.LoadScores();
  const int rank = CScoreTable::Insert(ranks, "", score);
  if (rank == 0) {
    ui.ShowScores(ranks, 0, false);
    return;
  }
  ranks[size_t(rank - 1)].name = ui.ShowScores(ranks, rank, true);
  ui.SaveScores(ranks);
}

void F_highscore_show(const RFunctionCall& c, RValue&) {
  ShowTable(UI(c), Int(c, 0));
}
void F_highscore_show_ext(const RFunctionCall& c, RValue&) {
  // The settings are stored in the shared score settings before showing, so later highscore_show
  // calls keep them.
  RScoreSettings& s = UI(c).score_settings;
  s.background = Int(c, 1);
  s.border = Bool(c, 2);
  s.new_color = Int(c, 3);
  s.other_color = Int(c, 4);
  s.font_name = Text(c, 5);
  s.font_size = Int(c, 6);
  ShowTable(UI(c), Int(c, 0));
}
void F_highscore_set_background(const RFunctionCall& c, RValue&) {
  UI(c).score_settings.background = Int(c, 0);
}
void F_highscore_set_border(const RFunctionCall& c, RValue&) {
  UI(c).score_settings.border = Bool(c, 0);
}
void F_highscore_set_font(const RFunctionCall& c, RValue&) {
  RScoreSettings& s = UI(c).score_settings;
  s.font_name = Text(c, 0);
  s.font_size = Int(c, 1);
  s.font_style = Int(c, 2);
}
void F_highscore_set_strings(const RFunctionCall& c, RValue&) {
  RScoreSettings& s = UI(c).score_settings;
  s.caption = Text(c, 0);
  s.nobody = Text(c, 1);
  s.escape_hint = Text(c, 2);
}
void F_highscore_set_colors(const RFunctionCall& c, RValue&) {
  RScoreSettings& s = UI(c).score_settings;
  s.back_color = Int(c, 0);
  s.new_color = Int(c, 1);
  s.other_color = Int(c, 2);
}
void F_highscore_clear(const RFunctionCall& c, RValue&) {
  // Every rank gets the current "nobody" text and a value of 0, and the table is saved at once.
  CScoreTable::Ranks ranks;
  ranks.fill({UI(c).score_settings.nobody, 0});
  UI(c).SaveScores(ranks);
}
void F_highscore_add(const RFunctionCall& c, RValue&) {
  // Saved only when Insert reports a rank other than 0, so a score too low to place leaves the
  // stored table untouched.
  CScoreTable::Ranks ranks = UI(c).LoadScores();
  if (CScoreTable::Insert(ranks, Text(c, 0), Int(c, 1)) != 0) UI(c).SaveScores(ranks);
}
void F_highscore_add_current(const RFunctionCall& c, RValue&) {
  CDialogFamily& ui = UI(c);
  const int32_t score = ui.runtime.g.score;
  CScoreTable::Ranks ranks = ui.LoadScores();
  // The last rank holds the lowest stored value; a score below it returns without asking for a
  // name, while an equal score still asks and Insert decides.
  if (score < ranks[kScoreRanks - 1].value) return;
  const std::string name = ValueToString(
      ui.runtime.AskValueDialog(kNamePrompt, RValue(std::string_view("player")), false));
  if (CScoreTable::Insert(ranks, name, score) != 0) ui.SaveScores(ranks);
}
void F_highscore_value(const RFunctionCall& c, RValue& r) {
  // Ranks run from 1 to kScoreRanks; outside that range the result is left as the call received
  // it.
  const int32_t rank = Int(c, 0);
  if (rank < 1 || rank > kScoreRanks) return;
  r.SetReal(UI(c).LoadScores()[size_t(rank - 1)].value);
}
void F_highscore_name(const RFunctionCall& c, RValue& r) {
  const int32_t rank = Int(c, 0);
  // Set before the range check, so an out-of-range rank gives the empty text.
  r.SetString("");
  if (rank < 1 || rank > kScoreRanks) return;
  r.SetString(UI(c).LoadScores()[size_t(rank - 1)].name);
}

// Calls a drawing function of the graphics family by name.
void Call(const RFunctionCall& c, const char* name, std::initializer_list<RValue> values,
          RValue& result) {
  // If no function of that name is registered, nothing is called and the result is left as it was;
  // the values are copied in order into the argument slots.
  int32_t index = -1;
  if (!FindFunction(c.state, name, index)) return;
  std::array<RValue, kArgumentSlots> args;
  int32_t n = 0;
  for (const RValue& v : values) args[size_t(n++)] = v;
  CallFunction(c.state, index, c.self, c.other, args.data(), n, result);
}

void F_draw_highscore(const RFunctionCall& c, RValue&) {
  const double x1 = Real(c, 0), y1 = Real(c, 1), x2 = Real(c, 2), y2 = Real(c, 3);
  // Ten rows share the height, each rounded to a whole size: y1 0 and y2 200 give a row of 20, so
  // tops at 0, 20, up to 180.
  const double row = double(RoundInt32((y2 - y1) / 10));
  const CScoreTable::Ranks ranks = UI(c).LoadScores();
  for (int r = 0; r < kScoreRanks; ++r) {
    const RScoreEntry& e = ranks[size_t(r)];
    const double top = y1 + r * row;
    // Empty names are drawn as the current "nobody" text.
    const std::string name = e.name.empty() ? UI(c).score_settings.nobody : e.name;
    const std::string value = std::to_string(e.value);
    RValue ignored, width;
    Call(c, "draw_text", {RValue(x1), RValue(top), RValue(std::string_view(name))}, ignored);
    // The value is right-aligned: drawn at x2 minus its measured width, so x2 300 and a width of
    // 40 put it at 260.
    Call(c, "string_width", {RValue(std::string_view(value))}, width);
    Call(c, "draw_text", {RValue(x2 - width.Real()), RValue(top), RValue(std::string_view(value))},
         ignored);
  }
}

// A font argument of an action: "name,size,colour,bold,italic,...".
void ApplyActionFont(RScoreSettings& s, const std::string& font) {
  // An empty font text or empty name leaves all settings unchanged; the third field is not read.
  // "Arial,12,0,1,0" gives name Arial, size 12 and style 1; bold adds 1 and italic 2 when the
  // field is 0.5 or more.
  std::vector<std::string> parts;
  std::stringstream in(font);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  if (parts.empty() || parts[0].empty()) return;
  s.font_name = parts[0];
  double v = 0;
  if (parts.size() > 1 && StringToReal(parts[1], v)) s.font_size = RoundInt32(v);
  int style = 0;
  if (parts.size() > 3 && StringToReal(parts[3], v) && v >= 0.5) style |= 1;
  if (parts.size() > 4 && StringToReal(parts[4], v) && v >= 0.5) style |= 2;
  // The style is always rewritten, so a text without flag fields clears bold and italic.
  s.font_style = style;
}

// (background, 0 no border / 1 border, new colour, other colour, font): the settings, then
// the table with the current score.
void F_action_highscore_show(const RFunctionCall& c, RValue&) {
  RScoreSettings& s = UI(c).score_settings;
  s.background = Int(c, 0);
  // Only exactly 1 turns the border on; 2 gives no border.
  s.border = Int(c, 1) == 1;
  s.new_color = Int(c, 2);
  s.other_color = Int(c, 3);
  ApplyActionFont(s, Text(c, 4));
  // Uses the game's current score, where highscore_show takes the score as an argument.
  ShowTable(UI(c), UI(c).runtime.g.score);
}
// Same effect as highscore_clear; the action just takes no arguments.
void F_action_highscore_clear(const RFunctionCall& c, RValue& r) {
  F_highscore_clear(c, r);
}

// action_highscore is a second name for the same handler as action_highscore_show.
constexpr RFunctionRow kRows[] = {
    {"highscore_show", 1, F_highscore_show},
    {"highscore_show_ext", 7, F_highscore_show_ext},
    {"highscore_set_background", 1, F_highscore_set_background},
    {"highscore_set_border", 1, F_highscore_set_border},
    {"highscore_set_font", 3, F_highscore_set_font},
    {"highscore_set_strings", 3, F_highscore_set_strings},
    {"highscore_set_colors", 3, F_highscore_set_colors},
    {"highscore_clear", 0, F_highscore_clear},
    {"highscore_add", 2, F_highscore_add},
    {"highscore_add_current", 0, F_highscore_add_current},
    {"highscore_value", 1, F_highscore_value},
    {"highscore_name", 1, F_highscore_name},
    {"draw_highscore", 4, F_draw_highscore},
    {"action_highscore_show", 5, F_action_highscore_show},
    {"action_highscore_clear", 0, F_action_highscore_clear},
    {"action_highscore", 5, F_action_highscore_show},
};

}  // namespace

void RegisterScoreFunctions(ScriptState& script, CDialogFamily* family) {
  RegisterFunctions(script, kRows, family);
}

}  // namespace bk
