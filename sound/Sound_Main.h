// Sound resources meet the sound system: preparing a sound makes its sample, on demand or
// for every preloaded sound while the game is prepared.
//
// Preparing: kinds 0 to 2 load their stored bytes into the mixer; when that fails the sound
// becomes kind 3. A kind-3 sound writes its bytes to a temp file (with its stored
// extension) once, forgets them, and the multimedia player plays that file. A made sample
// then gets the sound's effects, volume (no fade) and pan.
#pragma once

#include <cstdint>
#include <string>

#include "resources/Resource_Slot.h"
#include "resources/Sound_Class.h"
#include "sound/Sound_DirectX.h"
#include "support/Support_File.h"

namespace bk {

// The extension a temp file gets from a stored file type: the dot and the letters and
// digits that follow it, so that no stored value can make the name leave the temp folder.
std::string TempFileExtension(const std::string& file_type);

// temp may be null (then a kind-3 sound without a temp file stays silent).
void PrepareSound(CSound& sound, CSoundSystem& system, TempFolder* temp);
void PrepareSoundIfPreload(CSound& sound, CSoundSystem& system, TempFolder* temp);
// The sound's sample, prepared now when it has none; -1 when none can be made.
int32_t GetSoundSample(CSound& sound, CSoundSystem& system, TempFolder* temp);
void FreeSoundSample(CSound& sound, CSoundSystem& system);
// Prepares every preloaded sound of the table, in index order.
void PrepareSounds(ResourceTable<CSound>& sounds, CSoundSystem& system, TempFolder* temp);

}  // namespace bk
