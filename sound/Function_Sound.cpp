/*
 * Binds the script's sound, sound-action, CD and MCI function names to handlers that forward to
 * the CSoundSystem named in the RSoundFunctionData given at registration. Each handler reaches
 * that record through the call's data pointer. Handlers that take a sound index first resolve it
 * through SampleOf, which looks the sound up in the resource table and prepares its sample, and
 * then act only on a non-negative sample id. Master volume, tempo and search directory skip the
 * lookup and need only a system. The CD and MCI names are bound to handlers that change no state.
 */
#include "sound/Function_Sound.h"

#include <cmath>

#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "sound/Sound_Main.h"

namespace bk {

namespace {

using namespace args;

// The call's data pointer is the record passed to RegisterSoundFunctions, so this cast holds only
// for handlers registered from kSoundRows.
RSoundFunctionData& Data(const RFunctionCall& c) {
  return *static_cast<RSoundFunctionData*>(c.data);
}

// The sample of the sound named by argument 0, prepared on demand; -1 after reporting a
// missing sound (or when no sample can be made).
int32_t SampleOf(const RFunctionCall& c, bool report = true) {
  RSoundFunctionData& d = Data(c);
  // Either pointer of the record may be null; a missing table or system is treated like a missing
  // sound, so every caller below can test the result's sign alone.
  CSound* sound = d.sounds ? d.sounds->Get(Int(c, 0)) : nullptr;
  if (!sound || !d.system) {
    if (report) ReportActionError(c.state, kMsgSoundDoesNotExist, false);
    return -2;
  }
  // The temp folder may be null; GetSoundSample receives it as it is and makes the sample on first
  // use, so the first call on a sound can load it.
  return GetSoundSample(*sound, *d.system, d.temp);
}

void F_sound_play(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  // A negative id means the lookup already reported the error (or had nothing to play), so the
  // handler just returns.
  if (s >= 0) Data(c).system->Play(s, false);
}
void F_sound_loop(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->Play(s, true);
}
void F_sound_stop(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->Stop(s);
}
void F_sound_stop_all(const RFunctionCall& c, RValue&) {
  if (Data(c).system) Data(c).system->StopAll();
}
void F_sound_isplaying(const RFunctionCall& c, RValue& r) {
  // Passing false keeps this query silent, so an unknown sound simply gives 0 instead of a
  // message.
  const int32_t s = SampleOf(c, false);
  r.SetReal(s >= 0 && Data(c).system->IsPlaying(s) ? 1 : 0);
}
void F_sound_volume(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  // A fade time of 0 is passed for a plain volume change; sound_fade below sends the same call
  // with argument 2 as the fade time in milliseconds.
  if (s >= 0) Data(c).system->SetVolume(s, Real(c, 1), 0);
}
void F_sound_fade(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetVolume(s, Real(c, 1), Int(c, 2));
}
void F_sound_pan(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  // The pan value is passed on unchanged; CSoundSystem scales it, so 0.5 becomes 5000, and ignores
  // it for a 3-D sample.
  if (s >= 0) Data(c).system->SetPan(s, Real(c, 1));
}
void F_sound_background_tempo(const RFunctionCall& c, RValue&) {
  if (Data(c).system) Data(c).system->SetBackgroundTempo(Real(c, 0));
}
void F_sound_global_volume(const RFunctionCall& c, RValue&) {
  if (Data(c).system) Data(c).system->SetMasterVolume(Real(c, 0));
}
void F_sound_set_search_directory(const RFunctionCall& c, RValue&) {
  if (Data(c).system) Data(c).system->SetSearchDirectory(std::string(String(c, 0)));
}
void F_sound_effect_set(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetEffects(s, Int(c, 1));
}
platform::RChorusParams ChorusArgs(const RFunctionCall& c) {
  // Reads the seven values at argument indices 1 to 7 in this order, so chorus and flanger share
  // one layout and must stay in step with RChorusParams.
  return {Float(c, 1), Float(c, 2), Float(c, 3), Float(c, 4), Int(c, 5), Float(c, 6), Int(c, 7)};
}
void F_sound_effect_chorus(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetChorus(s, ChorusArgs(c));
}
void F_sound_effect_flanger(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetFlanger(s, ChorusArgs(c));
}
void F_sound_effect_compressor(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0)
    Data(c).system->SetCompressor(
        s, {Float(c, 1), Float(c, 2), Float(c, 3), Float(c, 4), Float(c, 5), Float(c, 6)});
}
void F_sound_effect_echo(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0)
    Data(c).system->SetEcho(s, {Float(c, 1), Float(c, 2), Float(c, 3), Float(c, 4), Int(c, 5)});
}
void F_sound_effect_gargle(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetGargle(s, {Int(c, 1), Int(c, 2)});
}
void F_sound_effect_equalizer(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetEqualizer(s, {Float(c, 1), Float(c, 2), Float(c, 3)});
}
void F_sound_effect_reverb(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->SetReverb(s, {Float(c, 1), Float(c, 2), Float(c, 3), Float(c, 4)});
}
void F_sound_3d_set_sound_position(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->Set3DPosition(s, Real(c, 1), Real(c, 2), Real(c, 3));
}
void F_sound_3d_set_sound_velocity(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->Set3DVelocity(s, Real(c, 1), Real(c, 2), Real(c, 3));
}
void F_sound_3d_set_sound_distance(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0) Data(c).system->Set3DDistance(s, Real(c, 1), Real(c, 2));
}
void F_sound_3d_set_sound_cone(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  if (s >= 0)
    Data(c).system->Set3DCone(s, Real(c, 1), Real(c, 2), Real(c, 3), Int(c, 4), Int(c, 5),
                              Int(c, 6));
}

// The sound actions: play (looping when the second argument is true), stop, and the
// question whether the sound plays.
void F_action_sound(const RFunctionCall& c, RValue&) {
  const int32_t s = SampleOf(c);
  // Argument 1 is read as a real and compared with 0.5: a value of 1 loops, while 0.4 plays once.
  if (s >= 0) Data(c).system->Play(s, Real(c, 1) >= 0.5);
}
void F_action_end_sound(const RFunctionCall& c, RValue& r) {
  // Delegates to sound_stop, so a missing sound is reported in the same way.
  F_sound_stop(c, r);
}
void F_action_if_sound(const RFunctionCall& c, RValue& r) {
  // Unlike sound_isplaying, this one reports a missing sound before answering 0.
  const int32_t s = SampleOf(c);
  r.SetReal(s >= 0 && Data(c).system->IsPlaying(s) ? 1 : 0);
}

// No CD drive: every query answers 0 (false) and every command does nothing.
void F_no_cd(const RFunctionCall&, RValue&) {}
void F_MCI_command(const RFunctionCall&, RValue& r) {
  // The only handler here that writes a result: the empty string.
  r.SetString("");
}

// Each row holds a script name, the argument count and a handler; the count is one more than the
// highest index the handler reads, for example 8 for sound_effect_chorus (the sound plus indices 1
// to 7).
constexpr RFunctionRow kSoundRows[] = {
    {"sound_play", 1, F_sound_play},
    {"sound_loop", 1, F_sound_loop},
    {"sound_stop", 1, F_sound_stop},
    {"sound_stop_all", 0, F_sound_stop_all},
    {"sound_isplaying", 1, F_sound_isplaying},
    {"sound_volume", 2, F_sound_volume},
    {"sound_fade", 3, F_sound_fade},
    {"sound_pan", 2, F_sound_pan},
    {"sound_background_tempo", 1, F_sound_background_tempo},
    {"sound_global_volume", 1, F_sound_global_volume},
    {"sound_set_search_directory", 1, F_sound_set_search_directory},
    {"sound_effect_set", 2, F_sound_effect_set},
    {"sound_effect_chorus", 8, F_sound_effect_chorus},
    {"sound_effect_compressor", 7, F_sound_effect_compressor},
    {"sound_effect_echo", 6, F_sound_effect_echo},
    {"sound_effect_flanger", 8, F_sound_effect_flanger},
    {"sound_effect_gargle", 3, F_sound_effect_gargle},
    {"sound_effect_equalizer", 4, F_sound_effect_equalizer},
    {"sound_effect_reverb", 5, F_sound_effect_reverb},
    {"sound_3d_set_sound_position", 4, F_sound_3d_set_sound_position},
    {"sound_3d_set_sound_velocity", 4, F_sound_3d_set_sound_velocity},
    {"sound_3d_set_sound_distance", 3, F_sound_3d_set_sound_distance},
    {"sound_3d_set_sound_cone", 7, F_sound_3d_set_sound_cone},
    {"action_sound", 2, F_action_sound},
    {"action_end_sound", 1, F_action_end_sound},
    {"action_if_sound", 1, F_action_if_sound},
    {"cd_init", 0, F_no_cd},
    {"cd_present", 0, F_no_cd},
    {"cd_number", 0, F_no_cd},
    {"cd_playing", 0, F_no_cd},
    {"cd_paused", 0, F_no_cd},
    {"cd_track", 0, F_no_cd},
    {"cd_length", 0, F_no_cd},
    {"cd_track_length", 1, F_no_cd},
    {"cd_position", 0, F_no_cd},
    {"cd_track_position", 0, F_no_cd},
    {"cd_play", 2, F_no_cd},
    {"cd_stop", 0, F_no_cd},
    {"cd_pause", 0, F_no_cd},
    {"cd_resume", 0, F_no_cd},
    {"cd_set_position", 1, F_no_cd},
    {"cd_set_track_position", 1, F_no_cd},
    {"cd_open_door", 0, F_no_cd},
    {"cd_close_door", 0, F_no_cd},
    {"action_cd_play", 2, F_no_cd},
    {"action_cd_stop", 0, F_no_cd},
    {"action_cd_pause", 0, F_no_cd},
    {"action_cd_resume", 0, F_no_cd},
    {"action_cd_present", 0, F_no_cd},
    {"action_cd_playing", 0, F_no_cd},
    {"MCI_command", 1, F_MCI_command},
};

}  // namespace

void RegisterSoundFunctions(ScriptState& state, RSoundFunctionData* data) {
  // The same pointer becomes each row's call data, which Data() casts back, so it must stay alive
  // as long as the state.
  RegisterFunctions(state, kSoundRows, data);
}

void RegisterSoundConstants(ScriptState& state) {
  static constexpr std::pair<const char*, int32_t> kConstants[] = {
      {"se_none", kSoundEffectNone},
      {"se_chorus", kSoundEffectChorus},
      {"se_echo", kSoundEffectEcho},
      {"se_flanger", kSoundEffectFlanger},
      {"se_gargle", kSoundEffectGargle},
      {"se_reverb", kSoundEffectReverb},
      {"se_compressor", kSoundEffectCompressor},
      {"se_equalizer", kSoundEffectEqualizer}};
  // Each effect bit is stored as a real constant, so se_echo gives 2.0 and can be combined with
  // the others into a sound_effect_set mask.
  for (const auto& [name, value] : kConstants) AddConstant(state, name, RValue(double(value)));
}

}  // namespace bk
