// A game whose code names every function of dynamic code, variables by name, external
// functions, dates, the clipboard and the program functions, each with its argument count,
// gets past compiling its scripts: the Runner registers them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/Game_File.h"
#include "runner/Runner.h"

namespace bk {
namespace {

// One function name and the number of zero arguments its generated call passes.
struct Named {
  const char* name;
  int count;
};

// Each entry becomes one call with exactly count arguments. If a count disagrees with what the
// Runner registers for that name, compiling the generated script fails.
constexpr Named kFunctions[] = {
    {"execute_string", 1},
    {"execute_file", 1},
    {"variable_global_exists", 1},
    {"variable_global_get", 1},
    {"variable_global_array_get", 2},
    {"variable_global_array2_get", 3},
    {"variable_global_set", 2},
    {"variable_global_array_set", 3},
    {"variable_global_array2_set", 4},
    {"variable_local_exists", 1},
    {"variable_local_get", 1},
    {"variable_local_array_get", 2},
    {"variable_local_array2_get", 3},
    {"variable_local_set", 2},
    {"variable_local_array_set", 3},
    {"variable_local_array2_set", 4},
    {"event_perform", 2},
    {"event_user", 1},
    {"event_perform_object", 3},
    {"event_inherited", 0},
    {"external_define", 5},
    {"external_call", 1},
    {"external_free", 1},
    {"external_define0", 4},
    {"external_define1", 5},
    {"external_define2", 6},
    {"external_define3", 7},
    {"external_define4", 8},
    {"external_define5", 3},
    {"external_define6", 3},
    {"external_define7", 3},
    {"external_define8", 3},
    {"external_call0", 1},
    {"external_call1", 2},
    {"external_call2", 3},
    {"external_call3", 4},
    {"external_call4", 5},
    {"external_call5", 6},
    {"external_call6", 7},
    {"external_call7", 8},
    {"external_call8", 9},
    {"window_handle", 0},
    {"show_debug_message", 1},
    {"set_program_priority", 1},
    {"set_application_title", 1},
    {"clipboard_has_text", 0},
    {"clipboard_get_text", 0},
    {"clipboard_set_text", 1},
    {"date_current_datetime", 0},
    {"date_current_date", 0},
    {"date_current_time", 0},
    {"date_create_datetime", 6},
    {"date_create_date", 3},
    {"date_create_time", 3},
    {"date_valid_datetime", 6},
    {"date_valid_date", 3},
    {"date_valid_time", 3},
    {"date_inc_year", 2},
    {"date_inc_month", 2},
    {"date_inc_week", 2},
    {"date_inc_day", 2},
    {"date_inc_hour", 2},
    {"date_inc_minute", 2},
    {"date_inc_second", 2},
    {"date_get_year", 1},
    {"date_get_month", 1},
    {"date_get_week", 1},
    {"date_get_day", 1},
    {"date_get_hour", 1},
    {"date_get_minute", 1},
    {"date_get_second", 1},
    {"date_get_weekday", 1},
    {"date_get_day_of_year", 1},
    {"date_get_hour_of_year", 1},
    {"date_get_minute_of_year", 1},
    {"date_get_second_of_year", 1},
    {"date_year_span", 2},
    {"date_month_span", 2},
    {"date_week_span", 2},
    {"date_day_span", 2},
    {"date_hour_span", 2},
    {"date_minute_span", 2},
    {"date_second_span", 2},
    {"date_compare_datetime", 2},
    {"date_compare_date", 2},
    {"date_compare_time", 2},
    {"date_date_of", 1},
    {"date_time_of", 1},
    {"date_datetime_string", 1},
    {"date_date_string", 1},
    {"date_time_string", 1},
    {"date_days_in_month", 1},
    {"date_days_in_year", 1},
    {"date_leap_year", 1},
    {"date_is_today", 1},
};

// Builds one script that calls every listed function and runs it through the full start-up,
// headless.
TEST(DynamicFunctionsStartupTest, EveryFunctionIsKnownWithItsArgumentCount) {
  GameFile game = MinimalGame();
  game.settings.DisplayErrors = false;
  // The calls sit inside if (false), so nothing executes and only compiling matters. For example,
  // {"date_create_date", 3} becomes the line date_create_date(0, 0, 0);.
  std::string code = "if (false) {\n";
  for (const Named& f : kFunctions) {
    code += std::string(f.name) + "(";
    // The first argument is written without a comma and later ones with ", 0"; a count of zero
    // gives name();.
    for (int i = 0; i < f.count; ++i) code += i ? ", 0" : "0";
    code += ");\n";
  }
  code += "}";
  CScript script;
  script.source = code;
  game.resources.scripts.Add("names_everything", script);
  RunnerOptions options;
  options.headless = true;
  // The game is handed over as bytes in memory, so no file is read.
  options.game_bytes = WriteGameFile(game);
  Runner runner(std::move(options));
  std::vector<std::string> messages;
  runner.message_sink = [&](const std::string& text) { messages.push_back(text); };
  bool compiled = false;
  // The display hook serves as a probe: reaching it means compiling finished. Returning false then
  // ends the start-up there.
  runner.set_up_display_window = [&](Runner&, const DisplayRequest&) {
    compiled = true;  // reached only after every script compiled
    return false;
  };
  // The status of Run is not checked, because the display hook makes the start-up fail on purpose.
  runner.Run();
  EXPECT_TRUE(compiled);
  // Any collected message that mentions compile fails the test and is printed.
  for (const std::string& m : messages) EXPECT_EQ(m.find("compile"), std::string::npos) << m;
}

}  // namespace
}  // namespace bk
