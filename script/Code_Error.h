// The single error path of the language: compile and run errors are recorded
// once per compile or run by ReportError; ShowError displays, logs and records an error and
// may end the game; ReportActionError puts the current action context in front.
#pragma once

#include <string>
#include <string_view>

#include "script/Script_State.h"

namespace bk {

class CCode;

inline void ClearErrorFlag(ScriptState& state) {
  state.error.flag = false;
}

// The formatted compile/run error text for a unit's plain text.
std::string FormatCodeError(std::string_view text, bool is_program, int32_t position,
                            std::string_view message);

// Records the first error of a compile or run (later ones are ignored while the flag is set).
void ReportError(ScriptState& state, const CCode& code, int32_t position, std::string_view message);
// Records an error with an already formatted text (used for the stacked "In script" text).
void SetErrorText(ScriptState& state, std::string text);

// Shows, logs and records an error. A fatal error (or any error when the user aborts, or
// under AbortOnErrors) sets aborting and asks the host to end the game. Headless (no error
// window): the text goes to standard error and non-fatal errors are ignored.
void ShowError(ScriptState& state, const std::string& text, bool fatal);

// The "ERROR in" text for an action context (without ShowError).
std::string ActionErrorText(const RActionContext& context, std::string_view text, bool fatal);
// ShowError with the host's current action context put in front.
void ReportActionError(ScriptState& state, std::string_view text, bool fatal);

// Getters and setters of the built-in variables `error_occurred` and `error_last`, for the
// runtime's table of built-in variables.
void ErrorOccurredGet(ScriptState& state, CScriptInstance* inst, int32_t index, RValue& out);
void ErrorOccurredSet(ScriptState& state, CScriptInstance* inst, int32_t index,
                      const RValue& value);
void ErrorLastGet(ScriptState& state, CScriptInstance* inst, int32_t index, RValue& out);
void ErrorLastSet(ScriptState& state, CScriptInstance* inst, int32_t index, const RValue& value);

}  // namespace bk
