// Whole runs through the runner: the same seed and input give the same output and the same
// frames; a recorded session replays to the same state; exit statuses.
#include <filesystem>
#include <fstream>

#include "Runtime_Fixture.h"
#include "runner/Runner.h"

namespace bk {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HeadlessTest : public RuntimeTest {
 protected:
  // The output depends on the random generator: instances start with random speeds, spawn up to 20
  // copies, and bounce at the room edges. Instance 100001 prints its position and the instance
  // count at each end step, and pressing space prints x.
  void BuildRandomGame() {
    const int32_t spr = AddSprite(8, 8, 4, 4, {0, 0, 7, 7});
    const int32_t a = AddObject("a");
    Res().objects.Get(a)->sprite = spr;
    Room(0).width = 160;
    Room(0).height = 120;
    AddCode(a, kEvCreate, 0, "hspeed = random(4) - 2; vspeed = random(4) - 2");
    AddCode(a, kEvStep, kStepNormal,
            "if (floor(random(8)) == 0 && instance_number(a) < 20) instance_create(random(160), "
            "random(120), a);"
            "if (x < 0 || x > room_width) hspeed = -hspeed; if (y < 0 || y > room_height) vspeed = "
            "-vspeed");
    AddCode(a, kEvKeyPress, 32, "show_debug_message('space at ' + string(x))");
    AddCode(a, kEvStep, kStepEnd,
            "if (id == 100001) show_debug_message(string(x) + ',' + string(y) + ' ' + "
            "string(instance_count))");
    Place(0, a, 80, 60, 100001);
  }

  // Runs the game file through the runner; returns the exit status and fills `stdout_text`.
  int RunThroughRunner(const std::string& input_text, const fs::path& shot) {
    const fs::path input_path = folder / "input.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // runner reads it.
    std::ofstream(input_path) << input_text;
    RunnerOptions options;
    options.headless = true;
    options.game_bytes = WriteGameFile(game);
    // The frame count and seed are fixed so that two runs with the same input can be compared byte
    // for byte.
    options.frames = 40;
    options.seed = 7;
    options.input_file = input_path;
    options.screenshots.emplace_back(30, shot);
    Runner runner(std::move(options));
    runner.game_loop = [](Runner& r) { return r.PlayGame(); };
    // The runner prints debug messages to stdout, which gtest captures here as the run's whole
    // output.
    testing::internal::CaptureStdout();
    const int status = runner.Run();
    stdout_text = testing::internal::GetCapturedStdout();
    return status;
  }
  std::string stdout_text;
};

TEST_F(HeadlessTest, SameSeedAndInputGiveSameOutputAndFrames) {
  BuildRandomGame();
  // One input event per line: step, action, key code. Space goes down at step 5, up at step 6 and
  // down again at step 20.
  const std::string input = "5 key_down 32\n6 key_up 32\n20 key_down 32\n";
  const fs::path shot1 = folder / "shot1.png";
  const fs::path shot2 = folder / "shot2.png";
  // Removes the files from earlier runs so that the existence check below only sees what this run
  // wrote.
  fs::remove(shot1);
  fs::remove(shot2);
  ASSERT_EQ(RunThroughRunner(input, shot1), kExitNormal);
  const std::string first = stdout_text;
  ASSERT_EQ(RunThroughRunner(input, shot2), kExitNormal);
  EXPECT_EQ(stdout_text, first);
  EXPECT_NE(first.find("space at"), std::string::npos);
  if (!fs::exists(shot1)) GTEST_SKIP() << "no drawing device in this environment";
  const std::string png = ReadFile(shot1);
  // More than 8 bytes means there is more than the PNG signature.
  EXPECT_GT(png.size(), 8u);
  EXPECT_EQ(png, ReadFile(shot2));
}

TEST_F(HeadlessTest, SoundAndCollisionFunctionsAreThere) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvOther, kOtherGameStart,
          "show_debug_message(string(sound_isplaying(0)) + ' ' + string(place_free(0, 0)))");
  Place(0, a, 0, 0, 100001);
  const fs::path shot = folder / "unused.png";
  EXPECT_EQ(RunThroughRunner("", shot), kExitNormal);
  EXPECT_EQ(stdout_text, "0 1\n");
}

TEST_F(HeadlessTest, CompileErrorFailsTheStartUp) {
  CScript s;
  // A syntax error in a script fails the start-up before any event prints.
  s.source = "x = = 1";
  Res().scripts.Add("broken", s);
  const fs::path shot = folder / "unused.png";
  EXPECT_EQ(RunThroughRunner("", shot), kExitStartupFailed);
  EXPECT_EQ(stdout_text, "");
}

// A bad constant stops the definition of the ones after it and the start-up.
TEST_F(HeadlessTest, BadConstantStopsTheStartUp) {
  // "9lives" begins with a digit and is refused, so LATER is never defined and no Game Start event
  // prints.
  Res().constant_names = {"GOOD", "9lives", "LATER"};
  Res().constant_values = {"1", "2", "3"};
  const int32_t a = AddObject("a");
  AddCode(a, kEvOther, kOtherGameStart, "show_debug_message('started')");
  Place(0, a, 0, 0, 100001);
  const fs::path shot = folder / "unused.png";
  EXPECT_EQ(RunThroughRunner("", shot), kExitStartupFailed);
  EXPECT_EQ(stdout_text.find("started"), std::string::npos);
}

TEST_F(HeadlessTest, FatalErrorEndsWithStatusOneAndBadInputScriptIsRefused) {
  const int32_t a = AddObject("a");
  AddCode(a, kEvStep, kStepNormal, "show_debug_message('step'); room_goto(99)");
  Place(0, a, 0, 0, 100001);
  const fs::path shot = folder / "unused.png";
  // room_goto(99) names no room: the first step prints, then the run ends with the fatal status.
  EXPECT_EQ(RunThroughRunner("", shot), kExitFatal);
  EXPECT_EQ(stdout_text, "step\n");
  // "jump" is not an input action, so the script is refused before the game starts and nothing
  // prints.
  EXPECT_EQ(RunThroughRunner("3 jump 4\n", shot), kExitStartupFailed);
  EXPECT_EQ(stdout_text, "");
}

// A front end that plays a person at the keyboard: input arrives between steps.
class LiveInput : public IGameFrontEnd {
 public:
  // Holds a reference to the caller's pointer, so it always acts on the runtime that pointer names
  // at the time.
  explicit LiveInput(CRuntime*& rt) : rt_(rt) {}
  void PumpEvents() override {
    // Input is injected by step count; at step 6 it moves the mouse to 12,34, types q and holds
    // key 39.
    const int64_t step = rt_->step_count;
    if (step == 3) rt_->KeyDown(32);
    if (step == 4) rt_->KeyUp(32);
    if (step == 6) {
      rt_->MouseMove(12, 34);
      rt_->Character('q');
      rt_->KeyDown(39);
    }
  }

 private:
  CRuntime*& rt_;
};

TEST_F(HeadlessTest, RecordedSessionReplaysToTheSameState) {
  BuildRandomGame();
  // Object index 0 is the object "a" that BuildRandomGame made first.
  const int32_t a = 0;
  AddCode(a, kEvKeyboard, 39,
          "if (id == 100001) show_debug_message('right ' + keyboard_string + string(mouse_x))");
  const fs::path record = folder / "record.txt";
  RRuntimeOptions live;
  live.frames = 12;
  live.seed = 3;
  live.record_path = record.string();
  state = std::make_unique<ScriptState>();
  rt = std::make_unique<CRuntime>(game, *state, live);
  // LiveInput keeps a reference to a pointer, so a named pointer variable has to outlive it.
  CRuntime* raw = rt.get();
  LiveInput front(raw);
  rt->SetFrontEnd(&front);
  rt->output = [this](const std::string& line) { out.push_back(line); };
  ASSERT_TRUE(rt->PrepareCode());
  ASSERT_EQ(rt->RunGame(), 0);
  const std::vector<std::string> live_out = out;
  rt.reset();

  std::string error;
  ASSERT_TRUE(ParseInputScript(ReadFile(record), input, error)) << error;
  // The recording holds the five injected events: key down, key up, mouse move, character and the
  // second key down.
  EXPECT_EQ(input.size(), 5u);
  out.clear();
  RRuntimeOptions replay;
  replay.frames = 12;
  replay.seed = 3;
  replay.input = input;
  state = std::make_unique<ScriptState>();
  rt = std::make_unique<CRuntime>(game, *state, replay);
  rt->output = [this](const std::string& line) { out.push_back(line); };
  ASSERT_TRUE(rt->PrepareCode());
  ASSERT_EQ(rt->RunGame(), 0);
  EXPECT_EQ(out, live_out);
  // The held key prints keyboard_string "q" and mouse_x 12, which the replayed input reproduces.
  EXPECT_NE(Output().find("right q12"), std::string::npos);
}

}  // namespace
}  // namespace bk
