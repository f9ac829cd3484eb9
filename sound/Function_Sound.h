// The sound functions of the script language: playing, stopping, volume, pan, fades,
// effects and 3-D settings of sound resources, the master volume and tempo, the sound
// actions, and the CD and MCI functions. There is no CD drive here: the CD functions and
// MCI_command answer as a system without one (0, false, the empty string) and do nothing.
//
// Each function taking a sound index reports "Sound does not exist." (non-fatal) for an
// index with no sound and does nothing, except sound_isplaying, which gives 0 silently.
// Each one prepares its sound first when the sound has no sample yet.
#pragma once

#include "resources/Resource_Slot.h"
#include "resources/Sound_Class.h"
#include "script/Script_State.h"
#include "sound/Sound_DirectX.h"
#include "support/Support_File.h"

namespace bk {

inline constexpr char kMsgSoundDoesNotExist[] = "Sound does not exist.";

// What the sound functions act on; the Runner owns all three and the record itself.
struct RSoundFunctionData {
  CSoundSystem* system = nullptr;
  ResourceTable<CSound>* sounds = nullptr;
  TempFolder* temp = nullptr;  // may be null
};

// Registers the functions with `data` as their family data; data must outlive the state.
void RegisterSoundFunctions(ScriptState& state, RSoundFunctionData* data);
// se_none, se_chorus, se_echo, se_flanger, se_gargle, se_reverb, se_compressor,
// se_equalizer.
void RegisterSoundConstants(ScriptState& state);

}  // namespace bk
