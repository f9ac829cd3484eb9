/*
 * Reads and writes a path's connection kind, closed flag, precision and its points, three reals
 * each, in the same order both ways.
 */
#include "resources/Path_Class.h"

namespace bk {

bool CPath::Read(CStream& s) {
  *this = CPath();
  if (s.ReadInteger() != kPathVersion) return false;
  kind = s.ReadInteger();
  closed = s.ReadBoolean();
  precision = s.ReadInteger();
  int32_t count = s.ReadCount(24);
  points.resize(size_t(count));
  for (RPathPoint& p : points) {
    p.x = s.ReadReal();
    p.y = s.ReadReal();
    p.speed = s.ReadReal();
  }
  return true;
}

void CPath::Write(CStream& s) const {
  s.WriteInteger(kPathVersion);
  s.WriteInteger(kind);
  s.WriteBoolean(closed);
  s.WriteInteger(precision);
  s.WriteInteger(PointCount());
  for (const RPathPoint& p : points) {
    s.WriteReal(p.x);
    s.WriteReal(p.y);
    s.WriteReal(p.speed);
  }
}

}  // namespace bk
