// Saving and loading inside a running game: the deferred load after the step, the F5 and
// F6 keys, the actions, no events on load, the window's size, the messages of secure mode
// and of failed writes, the old file kept when a write is cut off, and the save folder.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "Save_Fixture.h"

namespace bk {
namespace {

namespace fs = std::filesystem;
class SaveFlowTest : public SaveTest {
 protected:
  void KeyAt(int64_t step, int32_t key) {
    input.push_back(Ev(RInputEvent::kKeyDown, key));
    input.back().step = step;
  }
};

TEST_F(SaveFlowTest, GameLoadWaitsForTheStepsEndAndRunsNoEvents) {
  const std::string name = File("step.sav");
  AddCode(a, kEvCreate, 0, "show_debug_message('create')");
  AddCode(a, kEvOther, kOtherGameStart, "show_debug_message('game start')");
  AddCode(a, kEvOther, kOtherRoomStart, "show_debug_message('room start')");
  AddCode(a, kEvStep, kStepNormal,
          "if (id != 100001) exit; x += 1; if (x == 12) game_save('" + name +
              "'); if (x == 14) { game_load('" + name +
              "'); show_debug_message('requested ' + string(keyboard_lastkey)) }");
  AddCode(a, kEvStep, kStepEnd, "if (id == 100001) show_debug_message('end ' + string(x))");
  KeyAt(4, 65);
  EXPECT_EQ(Play(6), 0);
  // The request lets the event finish, then ends the step as any room change does; the load
  // follows with the keys cleared. No Create, Game Start or Room Start runs for it, and
  // step 5 goes on from the saved x.
  EXPECT_EQ(Output(", "),
            "create, game start, room start, end 11, end 12, end 13, requested 65, end 13, "
            "requested 0");
}

TEST_F(SaveFlowTest, TheActionsSaveAndLoadLikeTheFunctions) {
  const std::string name = File("action.sav");
  AddCode(a, kEvStep, kStepNormal,
          "if (id != 100001) exit; x += 1; if (x == 11) action_save_game('" + name +
              "'); if (x == 13) action_load_game('" + name + "'); show_debug_message(x)");
  EXPECT_EQ(Play(5), 0);
  EXPECT_EQ(Output(), "11 12 13 12 13");
}

TEST_F(SaveFlowTest, F5SavesAndF6LoadsAtOnceFromTheKeyFile) {
  game.game_id = 990017;
  const std::string key_file = KeySaveFileName(game.game_id);
  EXPECT_EQ(key_file, "_save990017.sav");
  fs::remove(key_file);
  AddCode(a, kEvStep, kStepNormal, "if (id == 100001) { x += 1; show_debug_message(x) }");
  KeyAt(2, 116);
  KeyAt(4, 117);
  EXPECT_EQ(Play(5), 0);
  // F5 before step 2 saves x = 11; F6 before step 4 loads it and step 4 runs on it.
  EXPECT_EQ(Output(), "11 12 13 12 13");
  EXPECT_TRUE(fs::exists(key_file));
  fs::remove(key_file);

  game.settings.KeyF5F6 = false;
  out.clear();
  EXPECT_EQ(Play(5), 0);
  EXPECT_EQ(Output(), "11 12 13 14 15");
  EXPECT_FALSE(fs::exists(key_file));
}

class SizeFront : public IGameFrontEnd {
 public:
  void SetRoomSize(int w, int h, bool) override { sizes.emplace_back(w, h); }
  std::vector<std::pair<int, int>> sizes;
};

TEST_F(SaveFlowTest, TheWindowTakesTheLoadedRoomsSize) {
  SizeFront front;
  Make();
  rt->SetFrontEnd(&front);
  rt->StartGame();
  Goto(r2);
  ASSERT_TRUE(rt->SaveGame(File("size.sav")));
  Goto(r1);
  front.sizes.clear();
  ASSERT_TRUE(rt->LoadGame(File("size.sav")));
  ASSERT_FALSE(front.sizes.empty());
  EXPECT_EQ(front.sizes.back(), std::make_pair(800, 600));
  rt->SetFrontEnd(nullptr);
}

TEST_F(SaveFlowTest, SecureModeRefusesNamesWithFolders) {
  Start();
  rt->options.secure_mode = true;
  fs::create_directories(folder / "sub");
  struct Case {
    std::string name;
    bool written;
  } cases[] = {
      {"plain_secure.sav", true},
      {(folder / "sub" / "x.sav").string(), false},
      {"C:\\games\\x.sav", false},
      {"sub\\x.sav", false},
  };
  for (const Case& c : cases) {
    state->error.last.clear();
    EXPECT_EQ(rt->SaveGame(c.name), c.written) << c.name;
    EXPECT_EQ(state->error.last, c.written ? "" : kMsgSaveSecure + c.name) << c.name;
  }
  EXPECT_TRUE(fs::exists("plain_secure.sav"));
  EXPECT_FALSE(fs::exists(folder / "sub" / "x.sav"));
  fs::remove("plain_secure.sav");
}

TEST_F(SaveFlowTest, AFailedWriteSaysSo) {
  Start();
  fs::create_directories(folder / "taken.sav" / "inside");  // a folder where the file would go
  const std::string name = File("taken.sav");
  EXPECT_FALSE(rt->SaveGame(name));
  EXPECT_EQ(state->error.last, kMsgSaveFailed + name);
  const std::string nowhere = File("missing/x.sav");
  EXPECT_FALSE(rt->SaveGame(nowhere));
  EXPECT_EQ(state->error.last, kMsgSaveFailed + nowhere);
}

TEST_F(SaveFlowTest, AWriteCutOffLeavesTheOldFileWhole) {
  Start();
  const std::string name = File("old.sav");
  ASSERT_TRUE(rt->SaveGame(name));
  const std::vector<uint8_t> old = ReadBytes(name);
  // A bigger state, then a disk that takes no more than the old file's size.
  Exec("for (i = 0; i < 2000; i += 1) global.big[i] = 'padding padding'; return 0");
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  small.rlim_cur = old.size() + 64;
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = rt->SaveGame(name);
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, handler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(state->error.last, kMsgSaveFailed + name);
  EXPECT_EQ(ReadBytes(name), old);
  for (const auto& entry : fs::directory_iterator(folder.path()))  // no half-written file left
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(SaveFlowTest, PlainNamesUseTheSaveFolderWhenTheWorkingFolderIsReadOnly) {
  Start();
  rt->options.save_directory = (folder / "saves").string();
  fs::create_directories(folder / "saves");
  const std::string name = "in_save_dir_" + std::to_string(getpid()) + ".sav";
  // A file only in the save folder is found by a load.
  ASSERT_TRUE(rt->SaveGame(File("saves/" + name)));
  EXPECT_EQ(*SavedGamePath(*rt, name, true), folder / "saves" / name);
  EXPECT_EQ(*SavedGamePath(*rt, name, false), fs::path(name));
  EXPECT_EQ(*SavedGamePath(*rt, "sub/x.sav", false), fs::path("sub/x.sav"));

  const fs::path cwd = fs::current_path();
  fs::create_directories(folder / "readonly");
  fs::current_path(folder / "readonly");
  fs::permissions(folder / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const bool writable = access(".", W_OK) == 0;  // root writes anyway
  if (!writable) {
    EXPECT_EQ(*SavedGamePath(*rt, name, false), folder / "saves" / name);
    EXPECT_TRUE(rt->SaveGame(name));
  }
  fs::permissions(folder / "readonly", fs::perms::owner_all);
  fs::current_path(cwd);
  if (writable) GTEST_SKIP() << "the working folder cannot be made read-only for this user";
}

}  // namespace
}  // namespace bk
