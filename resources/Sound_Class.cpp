/*
 * Reads and writes a sound record in one fixed field order. The file's bytes follow only behind a
 * boolean flag. The sample id and temp file are never stored.
 */
#include "resources/Sound_Class.h"

namespace bk {

bool CSound::Read(CStream& s) {
  *this = CSound();
  if (s.ReadInteger() != kSoundVersion) return false;
  kind = s.ReadInteger();
  file_type = s.ReadString();
  file_name = s.ReadString();
  // A false flag leaves data empty, and Write reproduces the flag from has_value.
  if (s.ReadBoolean()) data = s.ReadStream().Release();
  effects = s.ReadInteger();
  volume = s.ReadReal();
  pan = s.ReadReal();
  preload = s.ReadBoolean();
  return true;
}

void CSound::Write(CStream& s) const {
  s.WriteInteger(kSoundVersion);
  s.WriteInteger(kind);
  s.WriteString(file_type);
  s.WriteString(file_name);
  s.WriteBoolean(data.has_value());
  if (data) s.WriteStream(CStream(*data));
  s.WriteInteger(effects);
  s.WriteReal(volume);
  s.WriteReal(pan);
  s.WriteBoolean(preload);
}

}  // namespace bk
