/*
 * Looks up and creates object events and reads and writes the object record. Read resets the
 * object, reads the fixed fields, then reads number and event pairs for each event type up to the
 * stored highest, stopping a type at a negative number and creating slots through GetEvent. Write
 * emits all twelve types with every slot they hold.
 */
#include "resources/Object_Class.h"

namespace bk {

CEvent* CObject::GetEvent(int32_t type, int32_t number) {
  if (type < 0 || type >= kEventTypes || number < 0) return nullptr;
  std::vector<CEvent>& list = events[size_t(type)];
  // Growing to number + 1 fills every lower number with default events: asking for number 3 on an
  // empty list leaves four events.
  if (list.size() < size_t(number) + 1) list.resize(size_t(number) + 1);
  return &list[size_t(number)];
}

const CEvent* CObject::FindEvent(int32_t type, int32_t number) const {
  if (type < 0 || type >= kEventTypes || number < 0) return nullptr;
  const std::vector<CEvent>& list = events[size_t(type)];
  return size_t(number) < list.size() ? &list[size_t(number)] : nullptr;
}

bool CObject::Read(CStream& s, int32_t number_limit) {
  *this = CObject();
  if (s.ReadInteger() != kObjectVersion) return false;
  sprite = s.ReadInteger();
  solid = s.ReadBoolean();
  visible = s.ReadBoolean();
  depth = s.ReadInteger();
  persistent = s.ReadBoolean();
  parent = s.ReadInteger();
  mask = s.ReadInteger();
  int32_t highest = s.ReadInteger();
  if (highest >= kEventTypes) return false;
  for (int32_t type = 0; type <= highest; ++type) {
    for (;;) {
      int32_t number = s.ReadInteger();
      if (number < 0) break;
      // Collision and trigger events name objects and triggers; the others are key codes
      // and small numbers.
      bool indexed = type == kCollisionEventType || type == kTriggerEventType;
      // Checked before GetEvent so a damaged number cannot grow the event list to a huge size.
      if (number >= (indexed ? number_limit : kMinEventNumberLimit)) return false;
      if (!GetEvent(type, number)->Read(s)) return false;
    }
  }
  return true;
}

void CObject::Write(CStream& s) const {
  s.WriteInteger(kObjectVersion);
  s.WriteInteger(sprite);
  s.WriteBoolean(solid);
  s.WriteBoolean(visible);
  s.WriteInteger(depth);
  s.WriteBoolean(persistent);
  s.WriteInteger(parent);
  s.WriteInteger(mask);
  // The highest type is always written as 11, so the reader walks all twelve lists; each list ends
  // with -1.
  s.WriteInteger(kEventTypes - 1);
  for (const std::vector<CEvent>& list : events) {
    for (size_t n = 0; n < list.size(); ++n) {
      // Every slot is written with its index, including default events created on demand for lower
      // numbers.
      s.WriteInteger(int32_t(n));
      list[n].Write(s);
    }
    s.WriteInteger(-1);
  }
}

}  // namespace bk
