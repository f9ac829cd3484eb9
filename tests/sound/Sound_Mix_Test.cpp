// The mix as heard through the capture file: timing, loops, background music, volume, pan,
// fades, effects, 3-D placement and MIDI.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Platform_Audio_Midi.h"
#include "sound/Sound_TestSupport.h"

using namespace bk;
using namespace bk::test;

namespace {

// The first frame whose left sample is not 0, or -1.
int64_t FirstSound(const std::vector<int16_t>& lr) {
  for (size_t f = 0; f < lr.size() / 2; ++f)
    if (lr[2 * f] != 0) return int64_t(f);
  return -1;
}

}  // namespace

TEST(SoundMix, SoundStartsAtTheStepThatPlayedIt) {
  // Steps of a room at speed 30: 33333 microseconds each, a fraction of a frame left over
  // every step. The capture holds exactly the frames of the elapsed time.
  auto run = [](int play_step) {
    HeadlessSound h("start" + std::to_string(play_step));
    const int32_t s = h.Load(ConstantWav(1000, 44100), 0);
    for (int step = 1; step <= 10; ++step) {
      if (step == play_step) h.system.Play(s, false);
      h.system.Advance(33333);
    }
    return h.Capture();
  };
  const std::vector<int16_t> a = run(4);
  ASSERT_EQ(a.size() / 2, size_t(333330LL * 44100 / 1000000));
  EXPECT_EQ(FirstSound(a), 3LL * 33333 * 44100 / 1000000);
  EXPECT_EQ(a[2 * 4409], 1000);
  EXPECT_EQ(a[2 * 4409 + 1], 1000);  // mono plays on both sides
  // The same calls give the same file, sample for sample.
  EXPECT_EQ(run(4), a);
  EXPECT_EQ(FirstSound(run(7)), 6LL * 33333 * 44100 / 1000000);
}

TEST(SoundMix, LoopingSoundRepeatsAndOnceSoundEnds) {
  HeadlessSound h("loop");
  const int32_t looped = h.Load(RampWav(300), 0);
  h.system.Play(looped, true);
  h.Milliseconds(100);  // 4410 frames: the 300-frame sound 14.7 times
  EXPECT_TRUE(h.system.IsPlaying(looped));
  h.system.Stop(looped);
  EXPECT_FALSE(h.system.IsPlaying(looped));
  const int32_t once = h.Load(RampWav(300), 0);
  h.system.Play(once, false);
  h.Milliseconds(10);
  EXPECT_FALSE(h.system.IsPlaying(once));
  const std::vector<int16_t> lr = h.Capture();
  ASSERT_EQ(lr.size(), size_t(2 * 4851));
  for (size_t f = 0; f < 4410; ++f) ASSERT_EQ(lr[2 * f], int16_t(100 * (f % 300 + 1))) << f;
  for (size_t f = 0; f < 441; ++f)
    ASSERT_EQ(lr[2 * (4410 + f)], f < 300 ? int16_t(100 * (f + 1)) : 0) << f;
}

TEST(SoundMix, BackgroundMusicReplacesWhileNormalSoundsMix) {
  HeadlessSound h("background");
  const int32_t music1 = h.Load(ConstantWav(1000, 44100), 1);
  const int32_t music2 = h.Load(ConstantWav(3000, 44100), 1);
  const int32_t effect1 = h.Load(ConstantWav(200, 44100), 0);
  const int32_t effect2 = h.Load(ConstantWav(30, 44100), 0);
  h.system.Play(music1, true);
  h.Milliseconds(10);
  h.system.Play(music2, true);
  EXPECT_FALSE(h.system.IsPlaying(music1));
  EXPECT_TRUE(h.system.IsPlaying(music2));
  h.Milliseconds(10);
  h.system.Play(effect1, false);
  h.system.Play(effect2, false);
  EXPECT_TRUE(h.system.IsPlaying(effect1));
  EXPECT_TRUE(h.system.IsPlaying(effect2));
  h.Milliseconds(10);
  // The same normal sound played again plays twice over.
  h.system.Play(effect2, false);
  h.Milliseconds(10);
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_EQ(lr[2 * 100], 1000);
  EXPECT_EQ(lr[2 * 500], 3000);
  EXPECT_EQ(lr[2 * 1000], 3230);
  EXPECT_EQ(lr[2 * 1400], 3260);
}

TEST(SoundMix, VolumeLawAndPanLaw) {
  HeadlessSound h("levels");
  const int32_t full = h.Load(SineWav(1000, 0.5, 44100), 0);
  const int32_t half = h.Load(SineWav(1000, 0.5, 44100), 0);
  const int32_t right = h.Load(SineWav(1000, 0.5, 44100), 0);
  const int32_t half_right = h.Load(SineWav(1000, 0.5, 44100), 0);
  h.system.SetVolume(half, 0.5, 0);
  h.system.SetPan(right, 1);
  h.system.SetPan(half_right, 0.5);
  for (int32_t s : {full, half, right, half_right}) {
    h.system.Play(s, false);
    h.Milliseconds(200);
    h.system.Stop(s);
  }
  const std::vector<int16_t> lr = h.Capture();
  const double r_full = Rms(lr, 0, 0, 8820);
  EXPECT_NEAR(Rms(lr, 1, 0, 8820), r_full, 1e-9);
  // 0.5 is round(0.5 * 9600) - 9600 = -4800 hundredths: -48 dB.
  EXPECT_NEAR(Db(Rms(lr, 0, 8820, 17640) / r_full), -48.0, 0.1);
  EXPECT_NEAR(Db(Rms(lr, 1, 8820, 17640) / r_full), -48.0, 0.1);
  // Pan 1: the left side is attenuated by 100 dB, silence; the right keeps full level.
  EXPECT_EQ(Rms(lr, 0, 17640, 26460), 0.0);
  EXPECT_NEAR(Rms(lr, 1, 17640, 26460), r_full, 1e-9);
  // Pan 0.5: the left side 50 dB down.
  EXPECT_NEAR(Db(Rms(lr, 0, 26460, 35280) / r_full), -50.0, 0.5);
  EXPECT_NEAR(Rms(lr, 1, 26460, 35280), r_full, 1e-9);
}

TEST(SoundMix, FadeReachesItsTargetInTheGivenTime) {
  HeadlessSound h("fade");
  const int32_t s = h.Load(ConstantWav(16000, 44100 * 3), 0);
  h.system.Play(s, false);
  h.system.SetVolume(s, 0.5, 1000);  // 0 to -4800 over one second, linear in decibels
  h.Milliseconds(1500);
  const std::vector<int16_t> lr = h.Capture();
  const double target = 16000 * std::pow(10.0, -4800 / 2000.0);
  EXPECT_EQ(lr[0], 16000);
  EXPECT_NEAR(lr[2 * 22050], 16000 * std::pow(10.0, -2400 / 2000.0), 1.0);  // half way
  EXPECT_GT(lr[2 * 44000], target);
  EXPECT_NEAR(lr[2 * 44100], target, 0.6);
  EXPECT_NEAR(lr[2 * 60000], target, 0.6);
}

TEST(SoundMix, MasterVolumeIsAGainOnEverything) {
  HeadlessSound h("master");
  const int32_t s = h.Load(ConstantWav(1000, 44100), 0);
  h.system.SetMasterVolume(1);  // +1000: +10 dB
  h.system.Play(s, false);
  h.Milliseconds(10);
  h.system.SetMasterVolume(0);  // silence
  h.Milliseconds(10);
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_EQ(lr[0], int16_t(std::lround(1000 * std::pow(10.0, 0.5))));
  EXPECT_EQ(lr[2 * 500], 0);
}

// Every effect bit changes what is heard; 0 leaves the sound exactly as it was.
TEST(SoundMix, EachEffectChangesTheSignalAndNoneLeavesIt) {
  auto render = [](int32_t bits, bool boost_equalizer) {
    HeadlessSound h("fx" + std::to_string(bits));
    const int32_t s = h.Load(SineWav(440, 0.3, 44100), 0);
    if (bits >= 0) h.system.SetEffects(s, bits);
    // The equaliser's default band is flat; give it a gain to hear it.
    if (boost_equalizer) h.system.SetEqualizer(s, {440, 12, 15});
    h.system.Play(s, false);
    h.Milliseconds(500);
    return h.Capture();
  };
  const std::vector<int16_t> dry = render(-1, false);
  EXPECT_EQ(render(0, false), dry);
  for (int32_t bit : {1, 2, 4, 8, 16, 32, 64, 128, 256}) {
    const std::vector<int16_t> wet = render(bit, bit == 64);
    ASSERT_EQ(wet.size(), dry.size());
    double diff = 0;
    for (size_t i = 0; i < dry.size(); ++i) diff += std::fabs(double(wet[i]) - dry[i]);
    EXPECT_GT(diff / double(dry.size()), 50.0) << "effect bit " << bit;
  }
}

TEST(SoundMix, EffectListOrderAndParameters) {
  HeadlessSound h("fxlist");
  const int32_t s = h.Load(SineWav(440, 0.3, 4410), 0);
  const int32_t channel = h.system.Sample(s)->channel;
  auto& engine = h.system.engine();
  h.system.SetEffects(s, 64);
  EXPECT_EQ(engine.EffectCount(channel), 2);  // two equalisers
  h.system.SetEffects(s, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256);
  EXPECT_EQ(engine.EffectCount(channel), 10);
  h.system.SetEffects(s, 0);
  EXPECT_EQ(engine.EffectCount(channel), 0);
  // Parameters out of range are refused as a whole.
  auto echo = platform::MakeEffect(platform::EffectType::kEcho, 44100);
  EXPECT_TRUE(platform::SetEcho(*echo, {50, 50, 100, 100, 1}));
  EXPECT_FALSE(platform::SetEcho(*echo, {50, 50, 0, 100, 0}));    // left delay below 1 ms
  EXPECT_FALSE(platform::SetEcho(*echo, {50, 50, 100, 100, 2}));  // pan delay 0 or 1
  EXPECT_FALSE(platform::SetChorus(*echo, {}));                   // not a chorus
  auto flanger = platform::MakeEffect(platform::EffectType::kFlanger, 44100);
  EXPECT_FALSE(platform::SetChorus(*flanger, {50, 10, 25, 1.1f, 1, 16, 3}));  // delay above 4
}

TEST(SoundMix, EqualizerParametersChangeTheFirstOfTheTwo) {
  // Bit 64 puts two equalisers on the channel; the parameters reach the first only, so a
  // 15 dB boost at the tone's frequency is heard once, not twice.
  HeadlessSound h("eq");
  const int32_t dry = h.Load(SineWav(1000, 0.01, 44100), 0);
  const int32_t wet = h.Load(SineWav(1000, 0.01, 44100), 0);
  h.system.SetEffects(wet, kSoundEffectEqualizer);
  h.system.SetEqualizer(wet, {1000, 12, 15});
  h.system.Play(dry, false);
  h.Milliseconds(200);
  h.system.Stop(dry);
  h.system.Play(wet, false);
  h.Milliseconds(200);
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_NEAR(Db(Rms(lr, 0, 11025, 17640) / Rms(lr, 0, 2205, 8820)), 15.0, 0.3);
}

TEST(SoundMix, ThreeDimensionalDistanceAndSide) {
  HeadlessSound h("3d");
  const int32_t near = h.Load(ConstantWav(8000, 44100), 2);
  const int32_t far = h.Load(ConstantWav(8000, 44100), 2);
  const int32_t side = h.Load(ConstantWav(8000, 44100), 2);
  h.system.Set3DPosition(near, 0, 0, 1);
  h.system.Set3DPosition(far, 0, 0, 4);  // four times the minimum distance: a quarter
  h.system.Set3DPosition(side, 5, 0, 0);
  h.system.Set3DDistance(side, 5, 100);
  // Values that are not numbers are refused and leave the settings as they were.
  h.system.Set3DPosition(near, std::nan(""), 0, 0);
  h.system.Set3DDistance(side, 5, std::nan(""));
  EXPECT_EQ(h.system.engine().Settings3D(h.system.Sample(near)->channel)->position.z, 1);
  EXPECT_EQ(h.system.engine().Settings3D(h.system.Sample(side)->channel)->max_distance, 100);
  for (int32_t s : {near, far, side}) {
    h.system.Play(s, false);
    h.Milliseconds(10);
    h.system.Stop(s);
  }
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_EQ(lr[2 * 100], 8000);
  EXPECT_EQ(lr[2 * 100 + 1], 8000);
  EXPECT_EQ(lr[2 * 541], 2000);
  EXPECT_EQ(lr[2 * 982], 0);  // fully to the right
  EXPECT_EQ(lr[2 * 982 + 1], 8000);
}

TEST(SoundMix, ThreeDimensionalCone) {
  // A source one unit in front of the listener; its cone faces towards or away from it,
  // or 67.5 degrees off, half way between the inside (90) and outside (180) cone angles.
  auto level = [](double ox, double oz) {
    HeadlessSound h("cone");
    const int32_t s = h.Load(ConstantWav(8000, 4410), 2);
    h.system.Set3DPosition(s, 0, 0, 1);
    h.system.Set3DCone(s, ox, 0, oz, 90, 180, -2000);
    h.system.Play(s, false);
    h.Milliseconds(10);
    return h.Capture()[2 * 100];
  };
  EXPECT_EQ(level(0, -1), 8000);  // facing the listener
  EXPECT_EQ(level(0, 1), 800);    // facing away: the outside volume, -20 dB
  EXPECT_EQ(
      level(std::sin(67.5 * std::numbers::pi / 180), -std::cos(67.5 * std::numbers::pi / 180)),
      int16_t(std::lround(8000 * std::pow(10.0, -1000 / 2000.0))));
}

TEST(SoundMix, ThreeDimensionalVelocityShiftsThePitch) {
  // Counts the rising zero crossings of a 1000 Hz tone over a tenth of a second.
  auto crossings = [](double velocity) {
    HeadlessSound h("doppler");
    const int32_t s = h.Load(SineWav(1000, 0.5, 44100), 2);
    h.system.Set3DPosition(s, 0, 0, 1);
    h.system.Set3DVelocity(s, 0, 0, velocity);
    h.system.Play(s, false);
    h.Milliseconds(100);
    const std::vector<int16_t> lr = h.Capture();
    int n = 0;
    for (size_t f = 1; f < lr.size() / 2; ++f) n += lr[2 * f - 2] < 0 && lr[2 * f] >= 0;
    return n;
  };
  EXPECT_NEAR(crossings(0), 100, 1);
  EXPECT_NEAR(crossings(343.3), 50, 1);     // moving away at the speed of sound: an octave down
  EXPECT_NEAR(crossings(-171.65), 200, 1);  // coming closer at half of it: an octave up
}

TEST(SoundMix, MidiSoundProducesSound) {
  platform::CMidiLibrary probe;
  if (!probe.Available()) GTEST_SKIP() << "no MIDI synthesiser or sound font installed";
  // One track: piano, middle C for half a second at 120 beats a minute.
  const std::vector<uint8_t> bytes = {'M',  'T', 'h',  'd',  0,    0,    0,    6,   0,   0,
                                      0,    1,   0,    96,   'M',  'T',  'r',  'k', 0,   0,
                                      0,    15,  0x00, 0xC0, 0x00, 0x00, 0x90, 60,  100, 0x60,
                                      0x80, 60,  0,    0x00, 0xFF, 0x2F, 0x00};
  HeadlessSound h("midi");
  const int32_t s = h.Load(bytes, 1);
  ASSERT_GE(s, 0);
  EXPECT_EQ(h.system.Sample(s)->kind, 1);
  h.system.Play(s, false);
  h.Milliseconds(300);
  EXPECT_TRUE(h.system.IsPlaying(s));  // the note is held for half a second
  h.Milliseconds(5700);                // the piano's release takes a few seconds
  EXPECT_FALSE(h.system.IsPlaying(s));
  const std::vector<int16_t> lr = h.Capture();
  EXPECT_GT(Rms(lr, 0, 0, 22050), 100.0);
  EXPECT_EQ(Rms(lr, 0, 6 * 44100 - 4410, 6 * 44100), 0.0);
}
