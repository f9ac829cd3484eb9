/*
 * Reads and writes a trigger record field by field. Read resets the trigger first, so compiled
 * code, which is never stored, is dropped on every read.
 */
#include "resources/Trigger_Class.h"

namespace bk {

bool CTrigger::Read(CStream& s) {
  *this = CTrigger();
  if (s.ReadInteger() != kTriggerVersion) return false;
  name = s.ReadString();
  condition = s.ReadString();
  moment = s.ReadInteger();
  constant_name = s.ReadString();
  return true;
}

void CTrigger::Write(CStream& s) const {
  s.WriteInteger(kTriggerVersion);
  s.WriteString(name);
  s.WriteString(condition);
  s.WriteInteger(moment);
  s.WriteString(constant_name);
}

}  // namespace bk
