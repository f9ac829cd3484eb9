/*
 * Reads and writes a script record as its version then its source; Read drops any compiled code,
 * so the script must be compiled afresh.
 */
#include "resources/Script_Class.h"

namespace bk {

bool CScript::Read(CStream& s) {
  code.reset();
  if (s.ReadInteger() != kScriptVersion) return false;
  source = s.ReadString();
  return true;
}

void CScript::Write(CStream& s) const {
  s.WriteInteger(kScriptVersion);
  s.WriteString(source);
}

}  // namespace bk
