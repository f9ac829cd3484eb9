// Actions: one step of an event's action list, either a call of a built-in action function
// by name or a block of code, with up to 8 arguments as entered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "support/Support_Stream.h"

namespace bk {

class CCode;
constexpr int32_t kActionVersion = 440;
constexpr int32_t kActionArgumentSlots = 8;

enum ActionKind : int32_t { kActionSetVariable = 6, kActionCode = 7 };
enum ActionExecution : int32_t { kExecuteNothing = 0, kExecuteFunction = 1, kExecuteCode = 2 };

class CAction {
 public:
  int32_t library_id = 0;
  int32_t action_id = 0;
  int32_t kind = 0;
  bool use_relative = false;
  bool is_question = false;
  bool use_applies_to = false;
  int32_t execution_type = kExecuteNothing;
  std::string function_name;  // as stored; resolved to function when the game is prepared
  int32_t function = -1;
  std::string code;
  int32_t argument_count = 0;
  std::array<int32_t, kActionArgumentSlots> argument_kinds{};
  int32_t stored_kinds = kActionArgumentSlots;  // how many kinds the record lists
  int32_t applies_to = 0;                       // -1 self, -2 other, or an object index
  bool relative = false;
  std::array<std::string, kActionArgumentSlots> arguments;
  int32_t stored_arguments = kActionArgumentSlots;  // how many values the record lists
  bool not_flag = false;                            // a condition's result is inverted
  // Compiled when the game is prepared: the code block and each argument.
  std::shared_ptr<CCode> compiled_code;
  std::array<std::shared_ptr<CCode>, kActionArgumentSlots> compiled_arguments;

  // A code action as the run-time functions add it: the code in argument 0.
  static CAction CodeAction(std::string code_text);

  enum class ReadResult { kOk, kWrongVersion, kReject };
  // A wrong version leaves the action at its defaults having read only the version, and the
  // list goes on; counts beyond the 8 slots reject the record.
  ReadResult Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
