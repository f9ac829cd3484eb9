/*
 * Implements execute_string and execute_file and the compile cache of CDynamicCode behind them.
 * Each call takes a text (for a file, its contents with line ends made into CRs) and passes its
 * remaining arguments to Execute. Execute swaps them into the argument slots, gets the unit from
 * Compiled (cache hit or a fresh compile) and runs it for the caller's self and other. The
 * CDynamicCode instance reaches every call through the call's data pointer given at registration.
 */
#include "script/Function_Dynamic.h"

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Scope.h"

namespace bk {

namespace {

// First line of the compile error message; Compiled puts a CR between it and the compiler's text.
constexpr char kHeadingString[] = "COMPILATION ERROR in string to be executed";
constexpr char kHeadingFile[] = "COMPILATION ERROR in file to be executed";
constexpr char kMsgNoFile[] = "Trying to execute non-existing file.";

// Bounds of the cache: a game that builds a new string every step must not grow it forever.
constexpr size_t kMaxCachedUnits = 512;
constexpr size_t kMaxCachedBytes = size_t(4) << 20;

// c.data is the CDynamicCode pointer passed to RegisterDynamicFunctions.
CDynamicCode& Dynamic(const RFunctionCall& c) {
  return *static_cast<CDynamicCode*>(c.data);
}

void F_execute_string(const RFunctionCall& c, RValue& r) {
  // With no arguments nothing runs and r is left as it came.
  if (c.argc <= 0) return;
  const std::string text = c.args[0].ToStdString();
  // Arguments after the text become the run code's own arguments.
  Dynamic(c).Execute(c, text, c.args + 1, c.argc - 1, kHeadingString, r);
}

void F_execute_file(const RFunctionCall& c, RValue& r) {
  if (c.argc <= 0) return;
  CDynamicCode& d = Dynamic(c);
  const std::string name = c.args[0].ToStdString();
  std::optional<std::string> contents;
  // An empty name, a path the host function rejects and an unreadable file all leave contents
  // empty and end in the same non-fatal error.
  if (!name.empty()) {
    if (HostPathFn to_host = d.HostPathFunction()) {
      if (std::optional<std::filesystem::path> host = to_host(name))
        contents = ReadWholeFile(*host);
    } else {
      contents = ReadWholeFile(name);
    }
  }
  if (!contents) {
    ReportActionError(c.state, kMsgNoFile, false);
    return;
  }
  Dynamic(c).Execute(c, JoinLinesWithCR(*contents), c.args + 1, c.argc - 1, kHeadingFile, r);
}

constexpr RFunctionRow kDynamicRows[] = {
    {"execute_string", -1, F_execute_string},
    {"execute_file", -1, F_execute_file},
};

}  // namespace

// CRLF, a lone CR and a lone LF each become one CR, and a last line without a line end gets one:
// "a\r\nb\nc" gives "a\rb\rc\r", and "" gives "". Reserving one extra byte covers that added CR.
std::string JoinLinesWithCR(std::string_view contents) {
  std::string out;
  out.reserve(contents.size() + 1);
  size_t i = 0;
  while (i < contents.size()) {
    size_t end = contents.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = contents.size();
    out.append(contents.substr(i, end - i));
    out.push_back('\r');
    if (end < contents.size() && contents[end] == '\r' && end + 1 < contents.size() &&
        contents[end + 1] == '\n')
      ++end;
    i = end + 1;
  }
  return out;
}

// The text itself is the cache key, so any one-character change compiles a new unit.
std::shared_ptr<const CCode> CDynamicCode::Compiled(ScriptState& state, std::string_view text,
                                                    const char* heading) {
  auto it = cache_.find(std::string(text));
  if (it != cache_.end()) return it->second;
  auto code = std::make_shared<CCode>(text, false);
  if (!code->Compile(state)) {
    // Units that fail are not kept: the error is shown again at every call.
    ShowError(state, std::string(heading) + "\r" + state.error.text, false);
    // Clearing the flag lets the calling script go on after the message.
    ClearErrorFlag(state);
    return nullptr;
  }
  // When either bound would be passed, the whole cache is emptied rather than one entry: with 512
  // units stored, the next new text leaves just that one. Only text bytes are counted, not
  // compiled size.
  if (cache_.size() >= kMaxCachedUnits || cached_bytes_ + text.size() > kMaxCachedBytes)
    Invalidate();
  cached_bytes_ += text.size();
  cache_.emplace(std::string(text), code);
  return code;
}

void CDynamicCode::Execute(const RFunctionCall& c, std::string_view text, const RValue* args,
                           int32_t argc, const char* heading, RValue& result) {
  ScriptState& state = c.state;
  // The caller's slots come back afterwards; the slots after the given values are the real 0.
  ArgumentScope arguments(state, args, argc < 0 ? 0 : argc, false);
  // Held for the whole run: the code may empty the cache (running other strings) meanwhile.
  std::shared_ptr<const CCode> code = Compiled(state, text, heading);
  if (!code) return;
  RunReporting(state, c.self, c.other, *code, result);
}

void RegisterDynamicFunctions(ScriptState& state, CDynamicCode* code) {
  RegisterFunctions(state, kDynamicRows, code);
}

}  // namespace bk
