/*
 * Turns a sound resource into a playable sample of the sound system, from its bytes in memory or
 * through a temp file, and gives any sample made the sound's effects, volume and pan. PrepareSound
 * does the work, and the preload, get and free helpers decide when it runs; a negative sample
 * means the sound has none yet.
 */
#include "sound/Sound_Main.h"

#include <cctype>
#include <string_view>

#include "platform/Platform_Files.h"

namespace bk {

// Keeps at most 15 letters or digits after the last dot, so "music.mp3" gives ".mp3", while "wav"
// (no dot) or "x." (nothing after the dot) gives an empty string.
std::string TempFileExtension(const std::string& file_type) {
  const size_t dot = file_type.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = ".";
  for (size_t i = dot + 1; i < file_type.size() && ext.size() < 16; ++i) {
    const unsigned char c = static_cast<unsigned char>(file_type[i]);
    if (std::isalnum(c)) ext += char(c);
  }
  return ext.size() > 1 ? ext : std::string();
}

void PrepareSound(CSound& sound, CSoundSystem& system, TempFolder* temp) {
  if (sound.kind >= 0 && sound.kind <= 2 && sound.data) {
    sound.sample = system.LoadFromMemory(*sound.data, sound.kind);
    // Switching to kind 3 lets this same call go on to try the temp-file path below.
    if (sound.sample < 0) sound.kind = 3;
  }
  if (sound.kind == 3) {
    if (sound.data && temp) {
      const std::filesystem::path name = temp->NewTempFileName(TempFileExtension(sound.file_type));
      const std::string_view bytes(reinterpret_cast<const char*>(sound.data->data()),
                                   sound.data->size());
      if (WriteWholeFile(name, bytes)) {
        sound.temp_file = name.string();
        // Dropping the bytes after a successful write means a later call loads the existing temp
        // file and does not write another.
        sound.data.reset();
      }
    }
    if (!sound.temp_file.empty()) sound.sample = system.LoadFromFile(sound.temp_file, 3);
  }
  if (sound.sample >= 0) {
    if (sound.effects > 0) system.SetEffects(sound.sample, sound.effects);
    system.SetVolume(sound.sample, sound.volume, 0);
    system.SetPan(sound.sample, sound.pan);
  }
}

void PrepareSoundIfPreload(CSound& sound, CSoundSystem& system, TempFolder* temp) {
  if (sound.preload && sound.sample < 0) PrepareSound(sound, system, temp);
}

int32_t GetSoundSample(CSound& sound, CSoundSystem& system, TempFolder* temp) {
  if (sound.sample < 0) PrepareSound(sound, system, temp);
  return sound.sample;
}

void FreeSoundSample(CSound& sound, CSoundSystem& system) {
  system.FreeSample(sound.sample);
  sound.sample = -1;
}

void PrepareSounds(ResourceTable<CSound>& sounds, CSoundSystem& system, TempFolder* temp) {
  for (int32_t i = 0; i < sounds.Count(); ++i)
    if (CSound* s = sounds.Get(i)) PrepareSoundIfPreload(*s, system, temp);
}

}  // namespace bk
