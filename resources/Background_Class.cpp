/*
 * Reads and writes a background: a version, then one bitmap through the sprite helpers; Read
 * resets first.
 */
#include "resources/Background_Class.h"

#include "resources/Sprite_Class.h"

namespace bk {

bool CBackground::Read(CStream& s) {
  *this = CBackground();
  if (s.ReadInteger() != kBackgroundVersion) return false;
  ReadStoredBitmap(s, image);
  return true;
}

void CBackground::Write(CStream& s) const {
  s.WriteInteger(kBackgroundVersion);
  WriteStoredBitmap(s, image);
}

}  // namespace bk
