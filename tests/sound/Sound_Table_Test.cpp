// The sample table: kinds and their fall-backs, the multimedia player, sound preparation
// and the level laws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "sound/Sound_Main.h"
#include "sound/Sound_TestSupport.h"

using namespace bk;
using namespace bk::test;

namespace {

// Writes bytes raw to p, replacing any file already there; a failure to open the file goes
// unreported.
void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file whose whole path has exactly `length` characters.
std::filesystem::path PathOfLength(const std::string& tag, size_t length) {
  // length must exceed p.size() + 4, or the size_t subtraction wraps. For example, a 40-character
  // temp path with length 126 gets 82 x's and then ".wav", giving 126 characters.
  std::string p = TempPath(tag).string();
  p += std::string(length - p.size() - 4, 'x') + ".wav";
  return p;
}

// file_name follows the type, for example "a.mid". preload keeps its default.
CSound SoundWith(std::vector<uint8_t> data, int32_t kind, const std::string& type = ".wav") {
  CSound s;
  s.kind = kind;
  s.file_type = type;
  s.file_name = "a" + type;
  s.data = std::move(data);
  return s;
}

}  // namespace

TEST(SoundTable, LevelLaws) {
  struct Case {
    double v;
    int32_t sample, master;
  };
  // Sample levels are round(v * 9600) - 9600 with no clamp, so 2 gives 9600 and -1 gives -19200.
  // Master levels stay between -10000 and +1000, and 0.5 gives -4500.
  for (const Case& c : {Case{1, 0, 1000}, Case{0.5, -4800, -4500}, Case{0, -9600, -10000},
                        Case{2, 9600, 1000}, Case{-1, -19200, -10000}}) {
    EXPECT_EQ(SampleVolume(c.v), c.sample) << c.v;
    EXPECT_EQ(MasterVolumeLevel(c.v), c.master) << c.v;
  }
  HeadlessSound h("laws");
  // A tempo of 1000 becomes 100, and 0 is raised to 0.01.
  h.system.SetBackgroundTempo(0);
  EXPECT_EQ(h.system.engine().MasterTempo(), 0.01);
  h.system.SetBackgroundTempo(1000);
  EXPECT_EQ(h.system.engine().MasterTempo(), 100);
  // Ten frames of the value 1, enough for a channel to exist.
  const int32_t s = h.Load(ConstantWav(1, 10), 0);
  h.system.SetVolume(s, 0.5, 0);
  EXPECT_EQ(h.system.engine().Volume(h.system.Sample(s)->channel), -4800);
}

TEST(SoundTable, DeviceOrNoDevice) {
  // With the dummy driver a window gets a device; with a driver that does not exist it gets
  // none, says so once, and every sample becomes a multimedia one.
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // getenv's pointer may not survive setenv, so the value is copied first.
  const std::string saved = old ? old : "";
  for (const char* driver : {"dummy", "no_such_driver"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    CSoundSystem system;
    std::vector<std::string> messages;
    system.show_message = [&](const std::string& m) { messages.push_back(m); };
    // Default options are not headless, so the driver decides whether a device opens.
    system.Initialise(RSoundOptions{});
    const bool device = std::string(driver) == "dummy";
    EXPECT_EQ(system.HasPerformance(), device) << driver;
    EXPECT_EQ(messages,
              device ? std::vector<std::string>{} : std::vector<std::string>{kMsgNoSoundDevice});
    const int32_t id = system.AllocateSample(1);
    // With no device, a sample allocated as kind 1 becomes kind 3.
    EXPECT_EQ(system.Sample(id)->kind, device ? 1 : 3);
    // Loading from memory needs a device; without one it returns -1.
    EXPECT_EQ(system.LoadFromMemory(ConstantWav(5, 100), 0) >= 0, device);
    if (device) {
      const int32_t s = system.LoadFromMemory(ConstantWav(5, 44100), 0);
      system.Play(s, false);
      // 20000 microseconds is 20 ms, far short of the one-second sound.
      system.Advance(20000);
      EXPECT_TRUE(system.IsPlaying(s));
    }
    system.ShutDown();
  }
  // Restores the variable, or removes it if it was unset, so later tests see the original driver.
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundTable, RejectedDataBecomesAMultimediaSoundFromATempFile) {
  HeadlessSound h("reject");
  TempFolder temp;
  ASSERT_TRUE(temp.Create(std::filesystem::temp_directory_path().string()));
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
  CSound sound = SoundWith(junk, 0, ".mid");
  sound.volume = 0.5;
  // The bytes do not decode. PrepareSound therefore writes them to a file in temp with the stored
  // extension, drops data and gives the sound kind 3 with a sample that reads that file.
  PrepareSound(sound, h.system, &temp);
  EXPECT_EQ(sound.kind, 3);
  EXPECT_FALSE(sound.data.has_value());
  ASSERT_GE(sound.sample, 0);
  const RSoundSample* sample = h.system.Sample(sound.sample);
  EXPECT_EQ(sample->kind, 3);
  EXPECT_EQ(sample->file_name, sound.temp_file);
  EXPECT_EQ(std::filesystem::path(sound.temp_file).extension(), ".mid");
  EXPECT_EQ(std::filesystem::path(sound.temp_file).parent_path(), temp.Path());
  std::vector<uint8_t> written;
  ASSERT_TRUE(platform::ReadAudioFile(sound.temp_file, written));
  EXPECT_EQ(written, junk);
  // The player opens the file; it cannot play it, and says nothing.
  h.system.Play(sound.sample, false);
  // Play opens the temp file in the player even though it cannot play it.
  EXPECT_EQ(h.system.PlayerFile(), sound.temp_file);
  EXPECT_FALSE(h.system.IsPlaying(sound.sample));
  EXPECT_TRUE(h.messages.empty());
}

TEST(SoundTable, StoredFileTypeCannotLeaveTheTempFolder) {
  struct Case {
    const char* type;
    const char* ext;
  };
  for (const Case& c :
       {Case{".wav", ".wav"}, Case{".OGG", ".OGG"}, Case{"", ""}, Case{".", ""},
        Case{"/../../evil.sh", ".sh"}, Case{".w/a\\v", ".wav"}, Case{"..\\..\\x", ".x"}}) {
    // Slashes and backslashes are dropped and only the text from the last dot is kept. So
    // "/../../evil.sh" becomes ".sh", ".w/a\\v" becomes ".wav" and a lone "." gives an empty
    // extension.
    EXPECT_EQ(TempFileExtension(c.type), c.ext) << c.type;
  }
}

TEST(SoundTable, MultimediaPlayerOneFileAndNameLength) {
  HeadlessSound h("player");
  // A 126-character path plays; a 127-character path is refused.
  const std::filesystem::path ok = PathOfLength("p126", 126);
  const std::filesystem::path too_long = PathOfLength("p127", 127);
  const std::filesystem::path other = TempPath("other.wav");
  for (const auto& p : {ok, too_long, other}) WriteBytes(p, ConstantWav(700, 44100));
  const int32_t a = h.system.LoadFromFile(ok.string(), 3);
  const int32_t b = h.system.LoadFromFile(too_long.string(), 3);
  const int32_t c = h.system.LoadFromFile(other.string(), 3);
  // A file that does not exist cannot be loaded and gives -1.
  EXPECT_EQ(h.system.LoadFromFile(TempPath("missing.wav").string(), 3), -1);
  h.system.Play(b, false);
  // The length is checked at Play, not at load, and the message appears once.
  EXPECT_EQ(h.messages, std::vector<std::string>{kMsgMusicNameTooLong});
  EXPECT_FALSE(h.system.IsPlaying(b));
  h.system.Play(a, true);
  EXPECT_TRUE(h.system.IsPlaying(a));
  h.Milliseconds(10);
  // Stopping a sample whose file the player does not have open changes nothing.
  h.system.Stop(c);
  EXPECT_TRUE(h.system.IsPlaying(a));
  // The player has one file open: the next one replaces it.
  h.system.Play(c, false);
  EXPECT_FALSE(h.system.IsPlaying(a));
  EXPECT_TRUE(h.system.IsPlaying(c));
  // Volume and pan do not reach the player.
  h.system.SetVolume(c, 0, 0);
  h.system.SetPan(c, 1);
  h.Milliseconds(10);
  const std::vector<int16_t> lr = h.Capture();
  // The player ignores volume 0 and pan 1: both sides keep 700.
  EXPECT_EQ(lr[2 * 100], 700);
  EXPECT_EQ(lr[2 * 600], 700);
  EXPECT_EQ(lr[2 * 600 + 1], 700);
  // The capture file is removed by HeadlessSound's destructor, and these files here.
  for (const auto& p : {ok, too_long, other}) std::filesystem::remove(p);
}

TEST(SoundTable, PreloadAndPreparationOnDemand) {
  HeadlessSound h("preload");
  ResourceTable<CSound> sounds;
  sounds.Add("now", SoundWith(ConstantWav(100, 441), 0));
  CSound later = SoundWith(ConstantWav(100, 441), 2);
  later.preload = false;
  later.effects = kSoundEffectEcho | kSoundEffectEqualizer;
  sounds.Add("later", later);
  // Slot 2 holds no sound, and PrepareSounds must skip it.
  sounds.Resize(3);  // an empty slot
  PrepareSounds(sounds, h.system, nullptr);
  EXPECT_GE(sounds.Get(0)->sample, 0);
  // With preload false, the sound gets no sample until it is asked for.
  EXPECT_EQ(sounds.Get(1)->sample, -1);
  const int32_t s = GetSoundSample(*sounds.Get(1), h.system, nullptr);
  ASSERT_GE(s, 0);
  EXPECT_EQ(h.system.Sample(s)->kind, 2);
  // Echo adds one effect and the equaliser adds two, giving 3.
  EXPECT_EQ(h.system.engine().EffectCount(h.system.Sample(s)->channel), 3);
  // A second call reuses the sample stored in the entry.
  EXPECT_EQ(GetSoundSample(*sounds.Get(1), h.system, nullptr), s);
  FreeSoundSample(*sounds.Get(1), h.system);
  EXPECT_EQ(sounds.Get(1)->sample, -1);
  // The entry goes back to -1, and Sample returns nullptr for the freed id.
  EXPECT_EQ(h.system.Sample(s), nullptr);
  // A freed slot is taken by the next sample.
  EXPECT_EQ(h.system.AllocateSample(0), s);
}

TEST(SoundTable, CaptureIntoAFolderThatDoesNotExistFails) {
  CSoundSystem system;
  RSoundOptions o;
  o.headless = true;
  o.capture_path = TempPath("no_such_folder/out.wav").string();
  // Initialise fails when the capture file cannot be created in a folder that does not exist.
  EXPECT_FALSE(system.Initialise(o));
  // Sounds still play on the virtual clock.
  const int32_t s = system.LoadFromMemory(ConstantWav(5, 44100), 0);
  system.Play(s, false);
  system.Advance(10000);
  EXPECT_TRUE(system.IsPlaying(s));
  o.capture_path.clear();
  // Initialising again without a capture path succeeds and clears the sample table.
  EXPECT_TRUE(system.Initialise(o));
  EXPECT_EQ(system.Sample(s), nullptr);  // a new run starts with an empty table
}
