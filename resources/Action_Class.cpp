/*
 * Reads and writes one action record in the stream's field order, and builds the code actions the
 * run-time functions add. Read first resets the action to its defaults, so a wrong version leaves
 * it at those defaults. The kinds and the argument values each carry their own count, limited to
 * the 8 slots, and Write puts the same counts back.
 */
#include "resources/Action_Class.h"

#include <algorithm>

namespace bk {

CAction CAction::CodeAction(std::string code_text) {
  CAction a;
  a.kind = kActionCode;
  a.execution_type = kExecuteCode;
  // The code goes into argument 0, not into the code field; execution type kExecuteCode marks the
  // action as code to run.
  a.arguments[0] = std::move(code_text);
  return a;
}

CAction::ReadResult CAction::Read(CStream& s) {
  *this = CAction();
  if (s.ReadInteger() != kActionVersion) return ReadResult::kWrongVersion;
  library_id = s.ReadInteger();
  action_id = s.ReadInteger();
  kind = s.ReadInteger();
  use_relative = s.ReadBoolean();
  is_question = s.ReadBoolean();
  use_applies_to = s.ReadBoolean();
  execution_type = s.ReadInteger();
  function_name = s.ReadString();
  code = s.ReadString();
  argument_count = s.ReadInteger();
  // Each count is checked before its loop, so indexing into the 8-slot arrays stays in range. A
  // count of 9 rejects the record at once, leaving the later fields unread.
  if (argument_count < 0 || argument_count > kActionArgumentSlots) return ReadResult::kReject;
  int32_t kinds = s.ReadInteger();
  if (kinds < 0 || kinds > kActionArgumentSlots) return ReadResult::kReject;
  stored_kinds = kinds;
  for (int32_t i = 0; i < kinds; ++i) argument_kinds[size_t(i)] = s.ReadInteger();
  applies_to = s.ReadInteger();
  relative = s.ReadBoolean();
  int32_t values = s.ReadInteger();
  if (values < 0 || values > kActionArgumentSlots) return ReadResult::kReject;
  stored_arguments = values;
  for (int32_t i = 0; i < values; ++i) arguments[size_t(i)] = s.ReadString();
  not_flag = s.ReadBoolean();
  return ReadResult::kOk;
}

void CAction::Write(CStream& s) const {
  s.WriteInteger(kActionVersion);
  s.WriteInteger(library_id);
  s.WriteInteger(action_id);
  s.WriteInteger(kind);
  s.WriteBoolean(use_relative);
  s.WriteBoolean(is_question);
  s.WriteBoolean(use_applies_to);
  s.WriteInteger(execution_type);
  s.WriteString(function_name);
  s.WriteString(code);
  s.WriteInteger(argument_count);
  // The clamp keeps the written count equal to the number of entries written after it, even when
  // stored_kinds holds a value outside 0..8; a default action lists all 8.
  int32_t kinds = std::clamp(stored_kinds, 0, kActionArgumentSlots);
  s.WriteInteger(kinds);
  for (int32_t i = 0; i < kinds; ++i) s.WriteInteger(argument_kinds[size_t(i)]);
  s.WriteInteger(applies_to);
  s.WriteBoolean(relative);
  int32_t values = std::clamp(stored_arguments, 0, kActionArgumentSlots);
  s.WriteInteger(values);
  for (int32_t i = 0; i < values; ++i) s.WriteString(arguments[size_t(i)]);
  s.WriteBoolean(not_flag);
}

}  // namespace bk
