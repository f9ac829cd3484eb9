/*
 * Reads and writes a time line: its version, the moment count, then each moment's step and event
 * record. Read returns false at the first event that fails, with moments already sized to the
 * count.
 */
#include "resources/TimeLine_Class.h"

namespace bk {

bool CTimeLine::Read(CStream& s) {
  moments.clear();
  if (s.ReadInteger() != kTimeLineVersion) return false;
  int32_t count = s.ReadCount(12);  // step, event version and action count
  moments.resize(size_t(count));
  for (RMoment& moment : moments) {
    moment.step = s.ReadInteger();
    if (!moment.event.Read(s)) return false;
  }
  return true;
}

void CTimeLine::Write(CStream& s) const {
  s.WriteInteger(kTimeLineVersion);
  s.WriteInteger(MomentCount());
  for (const RMoment& moment : moments) {
    s.WriteInteger(moment.step);
    moment.event.Write(s);
  }
}

}  // namespace bk
