#include "resources/Event_Class.h"

namespace bk {

bool CEvent::Read(CStream& s) {
  actions.clear();
  if (s.ReadInteger() != kEventVersion) return false;
  int32_t count = s.ReadCount(4);
  for (int32_t i = 0; i < count; ++i) {
    CAction& action = actions.emplace_back();
    // An action of another version keeps its defaults and the list goes on.
    if (action.Read(s) == CAction::ReadResult::kReject) return false;
  }
  return true;
}

void CEvent::Write(CStream& s) const {
  s.WriteInteger(kEventVersion);
  s.WriteInteger(ActionCount());
  for (const CAction& action : actions) action.Write(s);
}

}  // namespace bk
