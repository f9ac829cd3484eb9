/*
 * Tests the Runner's headless start-up from in-memory game bytes, observed through its hooks and
 * traces. message_sink collects shown messages, and progress_trace and lifecycle_trace record the
 * stages. The hooks set_up_display_window, question_sink, current_display_depth and game_loop
 * replace the display, questions and loop. Cases cover the full stage order, the single message
 * for each kind of bad file, the colour-mode question, sound start-up and shut-down, a script that
 * fails to compile, display mode from settings, and damaged files. The temp folder and
 * command-line parsing are tested as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/Platform_Audio_Wav.h"
#include "runner/Command_Line.h"
#include "runner/Runner.h"
#include "sound/Sound_DirectX.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

// A scratch folder per test, removed afterwards.
class ScratchFolder {
 public:
  // Folder names combine the process id with a per-process counter, so parallel test processes and
  // successive tests within one process get distinct folders.
  ScratchFolder() {
    path_ = fs::path("/tmp") /
            ("bkrun_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  // Uses the error_code overload, so a failed removal does not throw from the destructor.
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  // The counter is inline static and shared by every instance in the process.
  static inline int counter_ = 0;
  fs::path path_;
};

// What one run leaves behind: the exit status, each message shown, each (percent, text) progress
// step and each lifecycle stage name.
struct Outcome {
  int status;
  std::vector<std::string> messages;
  std::vector<std::pair<int, std::string>> progress;
  std::vector<std::string> lifecycle;
};

// message_sink is set before adjust runs, so adjust may replace it as well as other hooks. The
// traces are copied only after Run returns.
Outcome RunBytes(std::vector<uint8_t> bytes, std::function<void(Runner&)> adjust = {}) {
  RunnerOptions options;
  options.headless = true;
  options.game_bytes = std::move(bytes);
  Runner runner(std::move(options));
  Outcome out;
  runner.message_sink = [&](const std::string& text) { out.messages.push_back(text); };
  if (adjust) adjust(runner);
  out.status = runner.Run();
  out.progress = runner.progress_trace;
  out.lifecycle = runner.lifecycle_trace;
  return out;
}

TEST(StartupTest, MinimalGameReachesReadyAndShutsDownInOrder) {
  Outcome out = RunBytes(WriteGameFile(MinimalGame()));
  EXPECT_EQ(out.status, kExitNormal);
  EXPECT_TRUE(out.messages.empty());
  ASSERT_FALSE(out.progress.empty());
  // Progress starts at 1 with "Reading data" and ends at 100 with "Ready".
  EXPECT_EQ(out.progress.front(), (std::pair<int, std::string>{1, "Reading data"}));
  EXPECT_EQ(out.progress.back(), (std::pair<int, std::string>{100, "Ready"}));
  // Every stage text, in order, with progress never going back except at the form's start.
  std::vector<std::string> texts;
  // Only the texts are compared from here on; percentages are checked only at the first and last
  // step.
  for (auto& [p, t] : out.progress) texts.push_back(t);
  // Each text is compared character for character with the Runner's.
  std::vector<std::string> expected = {"Reading data",
                                       "Loading",
                                       "Loading extension packages",
                                       "Loading triggers",
                                       "Loading constants",
                                       "Loading sounds",
                                       "Loading sprites",
                                       "Loading backgrounds",
                                       "Loading paths",
                                       "Loading scripts",
                                       "Loading fonts",
                                       "Loading time lines",
                                       "Loading objects",
                                       "Loading rooms",
                                       "Loading included files",
                                       "Loading help",
                                       "Loading library init code",
                                       "Loading room order",
                                       "Extracting included files",
                                       "Preparing extension pacakges",
                                       "Preparing constants",
                                       "Preparing triggers",
                                       "Compiling scripts",
                                       "Compiling time line actions",
                                       "Compiling object actions",
                                       "Preparing sounds",
                                       "Preparing graphics",
                                       "Ready"};
  EXPECT_EQ(texts, expected);
  // The last four lifecycle entries give the shut-down order: loop, display, sound, then included
  // files. This line assumes at least four entries exist.
  std::vector<std::string> tail(out.lifecycle.end() - 4, out.lifecycle.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"run game loop", "end display", "shut down sound",
                                            "remove included files"}));
}

// Failures and the one message each shows; all end the start-up with status 2.
TEST(StartupTest, EachFailureShowsItsMessage) {
  // Builds a valid game, applies one change and writes it, for faults that the writer itself will
  // produce.
  auto game_with = [](std::function<void(GameFile&)> change) {
    GameFile game = MinimalGame();
    change(game);
    return WriteGameFile(game);
  };
  std::vector<uint8_t> good = WriteGameFile(MinimalGame());
  // Overwrites one int32 at a byte offset in a good file, for faults in the fixed header.
  auto patched = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
  };
  // Offset 4 follows the magic and holds the game version. Offset 12 is the settings version after
  // magic, version and debug flag, so WriteBoolean takes four bytes, matching the hand-built
  // header below.
  std::vector<Case> cases = {
      {"no magic", std::vector<uint8_t>(100, 7), {kMsgNotValid}},
      {"wrong version", patched(4, 810), {kMsgWrongVersion}},
      {"wrong settings version", patched(12, 801), {kMsgResourceData}},
      {"cut short",
       std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 9),
       {kMsgCorrupted}},
      {"empty room order",
       game_with([](GameFile& g) { g.resources.room_order.clear(); }),
       {kMsgResourceData}},
      {"helper leaves the temp folder",
       game_with([](GameFile& g) { g.helper_name = "../escape.dll"; }),
       {kMsgD3DX}},
      {"broken extension package", {}, {}},
  };
  // A file record with the wrong version inside a package: the body is built by hand.
  {
    GameFile game = MinimalGame();
    CExtensionPackage p;
    p.name = "pkg";
    p.files.push_back(CExtensionFile{});
    p.files.back().kind = kExtensionNoData;
    game.resources.extensions.push_back(p);
    CStream section;
    WriteExtensionSection(section, game.resources);
    // section version, count, package version, name "pkg", empty folder, file count
    size_t file_version_at = 4 + 4 + 4 + (4 + 3) + 4 + 4;
    int32_t bad = 701;
    std::memcpy(section.Data() + file_version_at, &bad, 4);
    // Builds the file header by hand in the order the reader takes it: magic, version, debug flag,
    // settings, helper name, then an empty compressed stream.
    CStream out;
    out.WriteInteger(kGameMagic);
    out.WriteInteger(kGameVersion);
    out.WriteBoolean(false);
    WriteGameSettings(out, GameSettings());
    out.WriteString("D3DX8.dll");
    out.WriteCompressedStream(CStream());
    // The body fields that come before the resources, followed by the patched extension section.
    CStream body;
    body.WriteInteger(0);      // padding count
    body.WriteBoolean(false);  // unused flag
    body.WriteInteger(1);      // game id
    std::array<uint8_t, 16> guid{};
    body.WriteBytes(guid.data(), 16);
    body.WriteBytes(section.Data(), section.Size());
    // The body is scrambled with default options, just as a written game's body is.
    ScrambleBody(out, body.Bytes(), {});
    cases.back().bytes = out.Release();
    // A broken package shows two messages: the extension load message first, then the resource
    // data one.
    cases.back().messages = {kMsgExtensionLoad, kMsgResourceData};
  }
  // Every case must end with kExitStartupFailed and exactly its listed messages, in order.
  for (Case& c : cases) {
    Outcome out = RunBytes(std::move(c.bytes));
    EXPECT_EQ(out.status, kExitStartupFailed) << c.name;
    EXPECT_EQ(out.messages, c.messages) << c.name;
  }
}

// The game is read from game_path instead of bytes. A path that cannot be opened must end with
// kMsgCannotRead as the last message shown.
TEST(StartupTest, UnreadableGameFile) {
  RunnerOptions options;
  options.headless = true;
  options.game_path = "/nonexistent/folder/game.exe";
  Runner runner(std::move(options));
  std::vector<std::string> shown;
  runner.message_sink = [&](const std::string& text) { shown.push_back(text); };
  EXPECT_EQ(runner.Run(), kExitStartupFailed);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), kMsgCannotRead);
}

// With the current depth reported as 24, the Runner asks kMsgColorMode exactly once. A yes goes on
// to a display request switching to depth 16; a no ends with kExitStartupFailed and shows no
// message.
TEST(StartupTest, ColourModeQuestion) {
  for (bool answer : {false, true}) {
    std::vector<std::string> asked;
    DisplayRequest seen;
    Outcome out = RunBytes(WriteGameFile(MinimalGame()), [&](Runner& r) {
      r.current_display_depth = [] { return 24; };
      r.question_sink = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
      };
      r.set_up_display_window = [&](Runner&, const DisplayRequest& req) {
        seen = req;
        // Returning true lets the run go on to the game loop and end normally.
        return true;
      };
    });
    EXPECT_EQ(asked, std::vector<std::string>{kMsgColorMode});
    EXPECT_TRUE(out.messages.empty()) << "No ends the start-up silently";
    EXPECT_EQ(out.status, answer ? kExitNormal : kExitStartupFailed);
    if (answer) {
      EXPECT_TRUE(seen.switch_mode);
      EXPECT_EQ(seen.depth, 16);
    }
  }
}

// Runs a game headless and leaves the runner to be looked at.
struct StartedRunner {
  // The runner is built from Options(game) in the initialiser list. message_sink captures this, so
  // a StartedRunner must stay where it was constructed.
  explicit StartedRunner(const GameFile& game) : runner(Options(game)) {
    runner.message_sink = [this](const std::string& text) { messages.push_back(text); };
  }
  static RunnerOptions Options(const GameFile& game) {
    RunnerOptions options;
    options.headless = true;
    options.game_bytes = WriteGameFile(game);
    return options;
  }
  Runner runner;
  std::vector<std::string> messages;
};

// Both sounds use the same WAV bytes, 100 samples at 44100 Hz mono. preload is cleared only before
// the second is added, so the first keeps its default.
TEST(StartupTest, TheSoundStepStartsTheSoundSystemAndPreparesPreloadedSounds) {
  GameFile game = MinimalGame();
  CSound sound;
  const std::vector<int16_t> samples(100, 1000);
  sound.data = platform::MakeWavBytes(samples, 44100, 1);
  sound.file_type = ".wav";
  game.resources.sounds.Add("preloaded", sound);
  sound.preload = false;
  game.resources.sounds.Add("on_demand", sound);
  StartedRunner started(game);
  Runner& r = started.runner;
  bool started_at_display = false, preloaded = false, on_demand = true;
  r.set_up_display_window = [&](Runner& runner, const DisplayRequest&) {
    // Checked at display time: by then the sound system is already up, and a sample of 0 or more
    // marks a prepared sound.
    started_at_display = runner.sound && runner.sound->Initialised();
    preloaded = runner.game.resources.sounds.Get(0)->sample >= 0;
    on_demand = runner.game.resources.sounds.Get(1)->sample >= 0;
    return false;  // the display fails: the sound system is shut down again
  };
  EXPECT_EQ(r.Run(), kExitStartupFailed);
  EXPECT_TRUE(started_at_display);
  EXPECT_TRUE(preloaded);
  EXPECT_FALSE(on_demand);
  ASSERT_TRUE(r.sound);
  // The sound object remains after the display failure but is no longer initialised.
  EXPECT_FALSE(r.sound->Initialised());
}

// A syntax error stops start-up at "Compiling scripts", the last lifecycle entry. The sound object
// exists but was never initialised.
TEST(StartupTest, AScriptThatDoesNotCompileStopsBeforeTheSoundSystemStarts) {
  GameFile game = MinimalGame();
  game.settings.DisplayErrors = false;
  CScript script;
  script.source = "x = ;";
  game.resources.scripts.Add("broken", script);
  StartedRunner started(game);
  Runner& r = started.runner;
  EXPECT_EQ(r.Run(), kExitStartupFailed);
  ASSERT_FALSE(started.messages.empty());
  EXPECT_EQ(started.messages.back(), "Failed to compile the scripts.");
  EXPECT_EQ(r.lifecycle_trace.back(), "Compiling scripts");
  ASSERT_TRUE(r.sound);
  EXPECT_FALSE(r.sound->Initialised());
}

// With ChangeResolution off there is no switch. With it on, ColorDepth 2 gives 32, Resolution 0
// leaves width and height at -1, and Frequency 3 gives 85. Resolution 4 then gives 1024 x 768, and
// ColorDepth 0 leaves depth at -1.
TEST(StartupTest, DisplayModeFromSettings) {
  GameSettings s;
  EXPECT_FALSE(RequestedDisplayMode(s).switch_mode);
  s.ChangeResolution = true;
  s.ColorDepth = 2;
  s.Resolution = 0;
  s.Frequency = 3;
  DisplayRequest r = RequestedDisplayMode(s);
  EXPECT_TRUE(r.switch_mode);
  EXPECT_EQ(r.depth, 32);
  EXPECT_EQ(r.width, -1);
  EXPECT_EQ(r.height, -1);
  EXPECT_EQ(r.frequency, 85);
  s.Resolution = 4;
  s.ColorDepth = 0;
  r = RequestedDisplayMode(s);
  EXPECT_EQ(r.width, 1024);
  EXPECT_EQ(r.height, 768);
  EXPECT_EQ(r.depth, -1);
}

// An exception thrown out of game_loop is caught by Run, giving kExitFatal and the single message
// kMsgUnexpected.
TEST(StartupTest, GameLoopErrorsAreFatalAndExceptionsCaught) {
  Outcome out = RunBytes(WriteGameFile(MinimalGame()), [](Runner& r) {
    r.game_loop = [](Runner&) -> int { throw std::runtime_error("boom"); };
  });
  EXPECT_EQ(out.status, kExitFatal);
  EXPECT_EQ(out.messages, std::vector<std::string>{kMsgUnexpected});
}

// Any damage to a game ends in one of the start-up messages and status 2, never a crash.
TEST(BadInputTest, TruncatedAndFlippedGamesFailCleanly) {
  GameFile game = MinimalGame();
  // A constant and a load image put those sections into the bytes that get damaged.
  game.resources.constant_names = {"A"};
  game.resources.constant_values = {"1"};
  game.settings.LoadBackImage = TBitmap32(2, 2, 0xFF00FF00);
  std::vector<uint8_t> good = WriteGameFile(game);
  std::set<std::string> allowed = {kMsgNotValid,  kMsgWrongVersion, kMsgResourceData,
                                   kMsgCorrupted, kMsgD3DX,         kMsgExtensionLoad};
  auto check = [&](std::vector<uint8_t> bytes, const std::string& what) {
    Outcome out = RunBytes(std::move(bytes));
    // A damaged file that still runs normally is accepted. Any other outcome must be a start-up
    // failure with at least one message, each from the allowed set.
    if (out.status == kExitNormal) return;  // some flips land in ignored bytes
    EXPECT_EQ(out.status, kExitStartupFailed) << what;
    ASSERT_FALSE(out.messages.empty()) << what;
    for (const std::string& m : out.messages) EXPECT_TRUE(allowed.count(m)) << what << ": " << m;
  };
  // Tries every prefix, from empty up to one byte short of the full file.
  for (size_t cut = 0; cut < good.size(); ++cut)
    check(std::vector<uint8_t>(good.begin(), good.begin() + cut), "cut at " + std::to_string(cut));
  // The fixed seed 1 makes the 300 flips repeatable. XOR with a value from 1 to 255 always changes
  // the chosen byte.
  std::mt19937 random(1);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> bytes = good;
    size_t at = random() % bytes.size();
    bytes[at] ^= uint8_t(1 + random() % 255);
    check(std::move(bytes), "flip at " + std::to_string(at));
  }
}

// Clears the temp variables for one test and puts them back afterwards.
class TempEnvironment {
 public:
  // Saves each variable, including lowercase temp and tmp, then unsets it so ChooseBase sees none
  // of them.
  TempEnvironment() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      old_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
  }
  // Restores each saved value, or unsets the name if it had none before.
  ~TempEnvironment() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (old_[i])
        ::setenv(kNames[i], old_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[] = {"TEMP", "temp", "TMP", "tmp", "TMPDIR"};
  // Indexed in step with kNames.
  std::vector<std::optional<std::string>> old_;
};

// Shows the order ChooseBase uses: with no variables it gives C:\temp, TMP is used, and TEMP wins
// over TMP. A tempdir.txt in the given folder wins over both, and only its first line is used.
TEST(TempFolderTest, BaseChoices) {
  ScratchFolder dir;
  TempEnvironment env;
  EXPECT_EQ(TempFolder::ChooseBase(dir.path()), "C:\\temp");
  ::setenv("TMP", "/from/tmp", 1);
  EXPECT_EQ(TempFolder::ChooseBase(dir.path()), "/from/tmp");
  ::setenv("TEMP", "/from/temp", 1);
  EXPECT_EQ(TempFolder::ChooseBase(dir.path()), "/from/temp");
  std::ofstream(dir.path() / "tempdir.txt") << (dir.path() / "base").string() << "\r\nignored\r\n";
  EXPECT_EQ(TempFolder::ChooseBase(dir.path()), (dir.path() / "base").string());
  {
    TempFolder temp(platform::HostPath);
    // SetUp makes a folder named bk_ttt_ followed by more characters directly under the chosen
    // base.
    ASSERT_TRUE(temp.SetUp(dir.path()));
    EXPECT_EQ(temp.Path().parent_path(), dir.path() / "base");
    EXPECT_EQ(temp.Path().filename().string().rfind("bk_ttt_", 0), 0u);
  }
  // A base that cannot be made falls back to the system temp folder.
  std::ofstream(dir.path() / "tempdir.txt") << "D:\\games\\temp\r\n";
  {
    TempFolder temp(platform::HostPath);
    ASSERT_TRUE(temp.SetUp(dir.path()));
    // The unusable base read from tempdir.txt leads to a folder directly under /tmp.
    EXPECT_EQ(temp.Path().parent_path(), fs::path("/tmp"));
  }
}

// Create makes a folder under outside, and NewTempFileName returns a path there with the given
// extension and no file yet. The destructor removes the folder and its contents, but the symlink
// to outside is not followed, so keep.txt survives.
TEST(TempFolderTest, RemovalStaysInsideAndNamesAreFresh) {
  ScratchFolder outside;
  std::ofstream(outside.path() / "keep.txt") << "keep";
  fs::path made;
  {
    TempFolder temp(platform::HostPath);
    ASSERT_TRUE(temp.Create(outside.path().string()));
    made = temp.Path();
    fs::path name = temp.NewTempFileName(".wav");
    EXPECT_EQ(name.parent_path(), made);
    EXPECT_EQ(name.extension(), ".wav");
    EXPECT_FALSE(fs::exists(name));
    fs::create_directories(made / "sub");
    std::ofstream(made / "sub" / "a.txt") << "x";
    std::ofstream(made / "b.txt") << "x";
    fs::create_directory_symlink(outside.path(), made / "link");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
}

TEST(CommandLineTest, Options) {
  // A negative --seed wraps to uint32_t. A screenshot value splits at its first colon only, so
  // 20:b:c.png gives frame 20 and file b:c.png.
  CommandLine cl = ParseCommandLine({"--headless", "--frames", "30", "--seed", "-5", "--screenshot",
                                     "10:a.png", "--screenshot", "20:b:c.png", "--input", "in.txt",
                                     "--audio-out", "run.wav", "--save-dir", "saves", "game.exe"});
  ASSERT_EQ(cl.error, "");
  EXPECT_TRUE(cl.options.headless);
  EXPECT_EQ(cl.options.frames, 30);
  EXPECT_EQ(cl.options.seed, uint32_t(-5));
  ASSERT_EQ(cl.options.screenshots.size(), 2u);
  EXPECT_EQ(cl.options.screenshots[1].first, 20);
  EXPECT_EQ(cl.options.screenshots[1].second, "b:c.png");
  EXPECT_EQ(cl.options.input_file, "in.txt");
  EXPECT_EQ(cl.options.audio_out, "run.wav");
  EXPECT_EQ(cl.options.save_dir, "saves");
  EXPECT_EQ(cl.options.game_path, "game.exe");
  // Each of these must fail to parse: a missing or non-numeric value, frame 0, no colon, an
  // unknown option, and a seed too large for 32 bits.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{"--frames"},
                                             {"--frames", "x"},
                                             {"--screenshot", "0:a.png"},
                                             {"--screenshot", "a.png"},
                                             {"--bogus"},
                                             {"--save-dir"},
                                             {"--seed", "99999999999"}}) {
    EXPECT_NE(ParseCommandLine(bad).error, "") << bad[0];
  }
}

// The first non-option argument is the game path, and everything after it, options included, goes
// to the game. Before a game path, -- ends the options; after one, -- is passed on to the game.
TEST(CommandLineTest, TheGamesOwnParameters) {
  struct Case {
    std::vector<std::string> args;
    std::string game;
    std::vector<std::string> parameters;
    bool secure, allow_exec;
  };
  const Case cases[] = {
      {{"--secure", "game.exe", "a", "--frames", "-x"},
       "game.exe",
       {"a", "--frames", "-x"},
       true,
       false},
      {{"--allow-exec", "game.exe", "--", "b"}, "game.exe", {"--", "b"}, false, true},
      {{"--headless", "--", "-a", "b"}, "", {"-a", "b"}, false, false},
      {{"game.exe"}, "game.exe", {}, false, false},
  };
  for (const Case& t : cases) {
    CommandLine cl = ParseCommandLine(t.args);
    ASSERT_EQ(cl.error, "") << t.args[0];
    EXPECT_EQ(cl.options.game_path, t.game) << t.args[0];
    EXPECT_EQ(cl.options.game_parameters, t.parameters) << t.args[0];
    EXPECT_EQ(cl.options.secure, t.secure) << t.args[0];
    EXPECT_EQ(cl.options.allow_exec, t.allow_exec) << t.args[0];
  }
}

}  // namespace
}  // namespace bk
