// Sounds: the sound file's bytes as stored, kept until the sound system prepares them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kSoundVersion = 800;

enum SoundKind : int32_t {
  kSoundNormal = 0,
  kSoundBackground = 1,
  kSound3D = 2,
  kSoundMultimedia = 3
};

class CSound {
 public:
  int32_t kind = kSoundNormal;
  std::string file_type;                     // the source file's extension with its dot
  std::string file_name;                     // the source file's name without folder
  std::optional<std::vector<uint8_t>> data;  // the file's bytes until prepared
  bool preload = true;
  int32_t effects = 0;
  double volume = 1;
  double pan = 0;
  int32_t sample = -1;    // the sound system's id once prepared
  std::string temp_file;  // multimedia sounds: the file written into the temp folder

  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
