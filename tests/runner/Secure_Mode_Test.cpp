// Secure mode for a run: from the user's preferences in the registry or from --secure, and in
// force where the start-up checks it; the game's own parameters reach its functions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/Platform_Registry.h"
#include "runner/Runner.h"
#include "runtime/Run_Main.h"
#include "support/Test_Folder.h"
#include "system/System_Family.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

TEST(SecureModeTest, PreferencesOrTheCommandLineTurnItOn) {
  test::TestFolder folder;
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  GameFile game = MinimalGame();
  CDataFile inc;
  inc.file_name = "sub/inc.txt";
  inc.data_present = inc.data_stored = true;
  inc.data = {'x'};
  inc.export_kind = kExportWorking;
  game.resources.included_files.push_back(inc);
  struct Case {
    bool option;
    int warning;  // -1: no preference stored
    bool secure;
  };
  const Case cases[] = {
      {false, -1, false}, {true, -1, true}, {false, 1, true}, {true, 0, true}, {false, 0, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.option) + " " + std::to_string(t.warning));
    fs::remove_all(folder / "config");
    if (t.warning >= 0) {
      platform::CRegistry registry;
      platform::RegistryValue v;
      v.is_string = false;
      v.real = t.warning;
      ASSERT_TRUE(registry.Write(platform::RegistryRoot::kCurrentUser,
                                 "Software\\Brovik\\Version 8\\Preferences", "Warning", v));
    }
    RunnerOptions options;
    options.headless = true;
    options.secure = t.option;
    options.game_parameters = {"-level", "2"};
    options.game_bytes = WriteGameFile(game);
    Runner runner(std::move(options));
    std::vector<std::string> messages;
    runner.message_sink = [&](const std::string& text) { messages.push_back(text); };
    // The included file would go to a sub-folder of the working folder: refused in secure mode.
    runner.game_loop = [](Runner&) { return kExitNormal; };
    fs::create_directories(folder / "work" / "sub");
    const fs::path previous = fs::current_path();
    fs::current_path(folder / "work");
    EXPECT_EQ(runner.Run(), kExitNormal);
    fs::current_path(previous);
    ASSERT_TRUE(runner.runtime);
    EXPECT_EQ(runner.runtime->options.secure_mode, t.secure);
    EXPECT_EQ(fs::exists(folder / "work" / "sub" / "inc.txt"), !t.secure);
    EXPECT_EQ(messages.size(), t.secure ? 1u : 0u);
    fs::remove_all(folder / "work");
    // Parameter 0 is the program, then the game's own.
    CSystemFamily* system = nullptr;
    for (const auto& family : runner.families)
      if (auto* found = dynamic_cast<CSystemFamily*>(family.get())) system = found;
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->options.parameters.size(), 3u);
    EXPECT_EQ(system->options.parameters[1], "-level");
  }
}

}  // namespace
}  // namespace bk
