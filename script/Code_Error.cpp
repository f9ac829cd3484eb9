/*
 * Formats compile and run errors, keeps only the first one per compile or run, and shows, logs and
 * records errors for the user. ReportError turns a position into a line and column and stores the
 * text under a flag, and ClearErrorFlag must reset that flag before the next error can be kept.
 * ShowError picks the window or standard error, appends to the log, sets error_last and
 * error_occurred, and on a fatal error sets aborting and asks the host to end the game. Once
 * aborting is set, later ShowError calls do nothing.
 */
#include "script/Code_Error.h"

#include <cstdio>

#include "script/Code_Main.h"

namespace bk {

std::string FormatCodeError(std::string_view text, bool is_program, int32_t position,
                            std::string_view message) {
  int32_t len = int32_t(text.size());
  // The position is clamped to 1..len, or to 0 for empty text, so the scan below never reads past
  // the end.
  if (position > len) position = len;
  if (position < 1) position = len > 0 ? 1 : 0;
  int32_t line = 1, column = 0;
  for (int32_t i = 0; i < position; ++i) {
    char c = text[size_t(i)];
    if (c == '\r') {
      ++line;
      column = 0;
    } else if (c == '\n') {
      // An LF right after a CR belongs to that line break; a lone LF starts a line itself.
      if (i == 0 || text[size_t(i) - 1] != '\r') {
        ++line;
        column = 0;
      }
    } else {
      ++column;
    }
  }
  std::string out;
  if (is_program) {
    size_t start = 0;
    // The backward search starts at position-2, so a CR at position-1 still ends the echoed line.
    // For "ab\rcd" at position 5 it finds the CR at index 2, and the echoed line is "cd".
    for (int32_t i = position - 2; i >= 0; --i)
      if (text[size_t(i)] == '\r') {
        start = size_t(i) + 1;
        break;
      }
    size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    out = "Error in code at line " + std::to_string(line) + ":\r   ";
    out.append(text.substr(start, end - start));
    out += '\r';
    // The column+1 spaces match the three-space indent of the echoed line, less the caret's own
    // column; a column of 2 puts the caret after three spaces.
    out.append(size_t(column + 1), ' ');
    out += "^\rat position " + std::to_string(column) + ": ";
    out.append(message);
  } else {
    out = "Error in expression:";
    out.append(text);
    out += "\r position " + std::to_string(column) + ": ";
    out.append(message);
  }
  return out;
}

void ReportError(ScriptState& state, const CCode& code, int32_t position,
                 std::string_view message) {
  // While the flag is set, the first error's text is kept and any later error of the same compile
  // or run is dropped.
  if (state.error.flag) return;
  state.error.flag = true;
  state.error.text =
      FormatCodeError(code.Text(), code.Kind() == CCode::kProgram, position, message);
}

void SetErrorText(ScriptState& state, std::string text) {
  state.error.flag = true;
  state.error.text = std::move(text);
}

namespace {

void AppendWindowText(std::string& area, const std::string& text) {
  // The text is appended to everything shown so far, so the window shows every error under a rule
  // line. A CR becomes LF and an LF is dropped, so CRLF ends up as a single LF.
  area += "\n___________________________________________\n";
  for (char c : text) {
    if (c == '\r')
      area += '\n';
    else if (c != '\n')
      area += c;
  }
  area += '\n';
}

void WriteLog(ScriptState& state, const std::string& text) {
  // The first successful write truncates the log and later ones append. log_started is set only
  // after a successful open, so a failed open leaves the next call truncating.
  std::FILE* f = std::fopen(state.log_path.c_str(), state.error.log_started ? "ab" : "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputs("\r\n\r\n\r\n", f);
  std::fclose(f);
  state.error.log_started = true;
}

}  // namespace

void ShowError(ScriptState& state, const std::string& text, bool fatal) {
  // After a fatal error, any further error is neither shown nor logged, so the game can end
  // without a chain of messages.
  if (state.error.aborting) return;
  const RLanguageSettings& settings = state.Settings();
  if (settings.AbortOnErrors) fatal = true;
  if (state.error_window) {
    if (settings.DisplayErrors) {
      AppendWindowText(state.error.window_text, text);
      IErrorWindow::Choice choice = state.error_window->Show(state.error.window_text, fatal);
      // Any choice except kIgnore turns a non-fatal error into a fatal one. With DisplayErrors
      // off, nothing is shown and the fatal value is left unchanged.
      if (!fatal && choice != IErrorWindow::kIgnore) fatal = true;
    }
  } else {
    // Headless: the text (line breaks as LF) to standard error; non-fatal errors go on.
    std::string out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\r') {
        out += '\n';
        // A CR followed by an LF becomes a single LF.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        out += c;
      }
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  if (settings.WriteErrors) WriteLog(state, text);
  // error_last and error_occurred are set even when nothing was shown or logged.
  state.error.last = text;
  state.error.occurred = true;
  if (fatal) {
    state.error.aborting = true;
    state.Host().RequestGameEnd();
  }
}

std::string ActionErrorText(const RActionContext& context, std::string_view text, bool fatal) {
  std::string out = fatal ? "FATAL " : "";
  if (context.kind == RActionContext::kEvent) {
    // action_index is shown counting from 1. A context of any other kind gets only the optional
    // "FATAL " prefix in front of the text.
    out += "ERROR in\r\naction number " + std::to_string(context.action_index + 1) + "\r\nof " +
           context.event_name + "\r\nfor object " + context.object_name + ":\r\n\r\n";
  } else if (context.kind == RActionContext::kTimeLine) {
    out += "ERROR in\r\naction number " + std::to_string(context.action_index + 1) +
           "\r\nat time step " + std::to_string(context.step) + "\r\nof time line " +
           context.timeline_name + ":\r\n\r\n";
  }
  out.append(text);
  return out;
}

void ReportActionError(ScriptState& state, std::string_view text, bool fatal) {
  ShowError(state, ActionErrorText(state.Host().ActionContext(), text, fatal), fatal);
}

void ErrorOccurredGet(ScriptState& state, CScriptInstance*, int32_t, RValue& out) {
  out.SetReal(state.error.occurred ? 1.0 : 0.0);
}

void ErrorOccurredSet(ScriptState& state, CScriptInstance*, int32_t, const RValue& value) {
  // Any value of 0.5 or more counts as true here.
  state.error.occurred = value.Real() >= 0.5;
}

void ErrorLastGet(ScriptState& state, CScriptInstance*, int32_t, RValue& out) {
  out.SetString(state.error.last);
}

void ErrorLastSet(ScriptState& state, CScriptInstance*, int32_t, const RValue& value) {
  state.error.last = value.ToStdString();
}

}  // namespace bk
