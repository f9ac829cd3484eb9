// The sound functions as scripts call them.
#include <gtest/gtest.h>

#include "script/Script_TestSupport.h"
#include "sound/Function_Sound.h"
#include "sound/Sound_TestSupport.h"

using namespace bk;
using namespace bk::test;

namespace {

// Scripts reach this fixture's sounds by index: "tone" is index 0 and has kind 0, and "music" is
// index 1 and has kind 1. Neither is preloaded, so each gets its sample only when a script first
// uses it.
struct SoundScript : ScriptFixture {
  HeadlessSound audio{"functions"};
  ResourceTable<CSound> sounds;
  RSoundFunctionData data;

  SoundScript() {
    settings.WriteErrors = false;
    state.SetSettings(&settings);
    // The sound functions receive a pointer to data, so data must live as long as the registered
    // state.
    data = {&audio.system, &sounds, nullptr};
    RegisterSoundFunctions(state, &data);
    RegisterSoundConstants(state);
    CSound tone;
    tone.kind = 0;
    tone.file_type = ".wav";
    // One second of the constant value 500, mono, at 44100 Hz.
    tone.data = ConstantWav(500, 44100);
    tone.preload = false;
    sounds.Add("tone", tone);
    // A copy of tone that differs only in kind.
    CSound music = tone;
    music.kind = 1;
    sounds.Add("music", music);
  }
  // Reads the sample id stored in the table entry and returns that sample's engine channel. It is
  // only valid once the sound has a sample, that is, after a script has used it.
  int32_t Channel(int32_t index) { return audio.system.Sample(sounds.Get(index)->sample)->channel; }
};

}  // namespace

TEST(SoundFunctions, PlayStopAndQuestions) {
  SoundScript f;
  // -1 marks an entry that has no sample yet.
  EXPECT_EQ(f.sounds.Get(0)->sample, -1);  // not preloaded: made at first use
  EXPECT_EQ(f.Real("sound_play(0); return sound_isplaying(0)"), 1);
  EXPECT_GE(f.sounds.Get(0)->sample, 0);
  EXPECT_EQ(f.Real("sound_stop(0); return sound_isplaying(0)"), 0);
  // For index 1 the action forms behave like play, stop and isplaying.
  EXPECT_EQ(f.Real("action_sound(1, true); return action_if_sound(1)"), 1);
  EXPECT_EQ(f.Real("action_end_sound(1); return action_if_sound(1)"), 0);
  // sound_stop_all stops the normal sound and the looping music alike, so the sum is 0.
  EXPECT_EQ(f.Real("sound_loop(0); sound_loop(1); sound_stop_all();"
                   "return sound_isplaying(0) + sound_isplaying(1)"),
            0);
  EXPECT_FALSE(f.state.error.occurred);
}

TEST(SoundFunctions, MissingSoundIsReportedExceptByIsPlaying) {
  SoundScript f;
  // Asking about a missing index, 7 or -1, is not an error and gives 0.
  EXPECT_EQ(f.Real("return sound_isplaying(7) + sound_isplaying(-1)"), 0);
  EXPECT_FALSE(f.state.error.occurred);
  for (const char* call : {"sound_play(7)",
                           "sound_loop(7)",
                           "sound_stop(-1)",
                           "sound_volume(7, 1)",
                           "sound_fade(7, 1, 10)",
                           "sound_pan(7, 0)",
                           "sound_effect_set(7, 1)",
                           "sound_effect_chorus(7, 50, 10, 25, 1.1, 1, 16, 3)",
                           "sound_effect_compressor(7, 0, 10, 200, -20, 3, 4)",
                           "sound_effect_echo(7, 50, 50, 500, 500, 0)",
                           "sound_effect_flanger(7, 50, 100, -50, 0.25, 1, 2, 2)",
                           "sound_effect_gargle(7, 20, 0)",
                           "sound_effect_equalizer(7, 8000, 12, 0)",
                           "sound_effect_reverb(7, 0, 0, 1000, 0.001)",
                           "sound_3d_set_sound_position(7, 0, 0, 0)",
                           "sound_3d_set_sound_velocity(7, 0, 0, 0)",
                           "sound_3d_set_sound_distance(7, 1, 10)",
                           "sound_3d_set_sound_cone(7, 0, 0, 1, 90, 180, -500)",
                           "action_sound(7, 0)",
                           "action_end_sound(7)",
                           "action_if_sound(7)"}) {
    // Clearing the flag and the message first means each check sees only the error from its own
    // call.
    f.state.error.occurred = false;
    f.state.error.last.clear();
    f.Run(call);
    EXPECT_TRUE(f.state.error.occurred) << call;
    // Every other function given a missing index reports kMsgSoundDoesNotExist.
    EXPECT_NE(f.state.error.last.find(kMsgSoundDoesNotExist), std::string::npos) << call;
  }
}

TEST(SoundFunctions, LevelsEffectsAndConstants) {
  SoundScript f;
  // Volume 0.5 becomes round(0.5 * 9600) - 9600 = -4800. Global volume 2 is capped at +1000, and
  // tempo 0 is raised to 0.01.
  f.Run("sound_volume(0, 0.5); sound_global_volume(2); sound_background_tempo(0);");
  auto& engine = f.audio.system.engine();
  EXPECT_EQ(engine.Volume(f.Channel(0)), -4800);
  EXPECT_EQ(engine.MasterVolume(), 1000);
  EXPECT_EQ(engine.MasterTempo(), 0.01);
  f.Run("sound_global_volume(0)");
  EXPECT_EQ(engine.MasterVolume(), -10000);
  f.Run("sound_effect_set(0, se_equalizer)");
  // se_equalizer alone places two effects on the channel.
  EXPECT_EQ(engine.EffectCount(f.Channel(0)), 2);
  f.Run(
      "sound_effect_set(0, se_chorus | se_echo | se_flanger | se_gargle | se_reverb"
      " | se_compressor)");
  // The six other flags give six effects.
  EXPECT_EQ(engine.EffectCount(f.Channel(0)), 6);
  f.Run("sound_effect_set(0, se_none)");
  EXPECT_EQ(engine.EffectCount(f.Channel(0)), 0);
  // A fade runs on the mix clock: half way after half the time.
  f.Run("sound_volume(0, 1); sound_fade(0, 0, 1000)");
  // The fade runs from 0 to SampleVolume(0) = -9600 over 1000 ms. At 500 ms it is half way, -4800.
  f.audio.Milliseconds(500);
  EXPECT_EQ(engine.Volume(f.Channel(0)), -4800);
  EXPECT_FALSE(f.state.error.occurred);
}

TEST(SoundFunctions, NoCdDriveAndNoMci) {
  SoundScript f;
  // With no CD drive, cd_init raises no error and every query returns 0.
  EXPECT_EQ(f.Real("cd_init(); return cd_present() + cd_number() + cd_playing() + cd_paused()"
                   " + cd_track() + cd_length() + cd_track_length(1) + cd_position()"
                   " + cd_track_position()"),
            0);
  // The CD commands do nothing and report no error.
  EXPECT_EQ(f.Real("cd_play(1, 2); cd_stop(); cd_pause(); cd_resume(); cd_set_position(0);"
                   " cd_set_track_position(0); cd_open_door(); cd_close_door(); return 0"),
            0);
  // MCI_command returns an empty string and reports no error.
  EXPECT_EQ(f.Str("return MCI_command(\"open cdaudio\")"), "");
  EXPECT_FALSE(f.state.error.occurred);
}

TEST(SoundFunctions, ArgumentCountsAreExact) {
  SoundScript f;
  // Each call has one argument too many or too few, and each yields an error message.
  for (const char* call : {"sound_play()", "sound_play(0, 1)", "sound_fade(0, 1)",
                           "sound_effect_chorus(0, 1, 2, 3, 4, 5, 6)", "sound_stop_all(1)",
                           "sound_3d_set_sound_cone(0, 1, 2, 3, 4, 5)", "MCI_command()"})
    EXPECT_NE(f.Message(call), "") << call;
}
