// Runner: one game context, from start-up through the game to shut-down. Every piece of
// process-wide state of a running game belongs to a Runner or to records it owns, so tests
// can run several games one after another in one process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform_Files.h"
#include "resources/Game_File.h"
#include "support/Support_File.h"

namespace bk {

namespace platform {
class LoadWindow;
}
class ScriptState;
class CRuntime;
class IGameFrontEnd;
class IErrorWindow;
class IRuntimeFamily;
class CSoundSystem;
struct RSoundFunctionData;

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitStartupFailed = 2;
inline constexpr int kExitBadCommandLine = 64;

struct RunnerOptions {
  bool headless = false;
  std::filesystem::path game_path;                 // empty: the running program itself
  std::optional<std::vector<uint8_t>> game_bytes;  // a game file given in memory (tests)
  int64_t frames = -1;                             // end the game after this step
  std::filesystem::path input_file;
  std::filesystem::path record_file;
  std::vector<std::pair<int64_t, std::filesystem::path>> screenshots;
  std::optional<uint32_t> seed;
  std::filesystem::path audio_out;           // headless: mix the whole run into this WAV file
  bool secure = false;                       // secure mode whatever the user's preferences say
  bool allow_exec = false;                   // headless: let the game start programs
  std::filesystem::path save_dir;            // plain save names when the folder is read-only
  std::vector<std::string> game_parameters;  // the game's own command-line parameters
};

// The display mode the settings ask for at start; -1 leaves a value unchanged.
struct DisplayRequest {
  bool switch_mode = false;
  int32_t depth = -1;
  int32_t width = -1;
  int32_t height = -1;
  int32_t frequency = -1;
};
// Maps the display settings; with the current depth neither 16 nor 32 the colour-mode
// question is due, and a Yes switches to 16 bits.
DisplayRequest RequestedDisplayMode(const GameSettings& settings);

// Start-up failure messages.
inline constexpr char kMsgCannotRead[] = "Error: Cannot read the game file.";
inline constexpr char kMsgNotValid[] = "Error: Not a valid game file.";
inline constexpr char kMsgWrongVersion[] = "Error: Wrong version number.";
inline constexpr char kMsgResourceData[] = "Error: Error in resource data.";
inline constexpr char kMsgD3DX[] = "Error: Failed to initialize D3DX.";
inline constexpr char kMsgCorrupted[] = "Failed to load the game data. File seems corrupted.";
inline constexpr char kMsgUnexpected[] = "Unexpected error occured when running the game.";
inline constexpr char kMsgExtensionLoad[] = "Error in loading extension packages.";
inline constexpr char kMsgColorMode[] =
    "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color "
    "mode?";

class Runner {
 public:
  explicit Runner(RunnerOptions options);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // The whole life of the game: start-up, the game, shut-down. Returns the exit status.
  int Run();

  // The stages of the start-up, in the order Run calls them.
  bool RunGame();
  bool LoadGameFile();  // header, settings, helper file and every body section
  bool PrepareGame();
  bool SetUpDisplay();
  // The preparation step for sounds: starts the sound system (the capture file of a
  // headless run included), sets the master volume to 1 and prepares the preloaded sounds.
  bool StartSound();
  void ShutDownGame();
  // The language state and the runtime of the loaded game, made between loading and the
  // preparation (whose steps compile the game's code into them). False for an input
  // script that cannot be read.
  bool MakeRuntime();
  // Makes the families of functions above the runtime (Runner_Families.cpp), registers
  // their functions and hands them to the runtime.
  void AddFamilies();
  // The game itself: the window, then the game loop until the game ends. Returns
  // kExitNormal or kExitFatal. bkrun installs it as game_loop.
  int PlayGame();

  // A start-up message: a message box in a window, standard error when headless.
  void ShowStartupMessage(const std::string& text);
  bool AskStartupQuestion(const std::string& text);
  void ShowLoadForm(bool show_text);
  void SetProgress(int percent, const std::string& text);
  void HideLoadForm();

  RunnerOptions options;
  std::string application_title;
  GameFile game;  // the header, the settings and every resource table
  TempFolder temp{platform::HostPath};
  bool temp_ok = false;
  int exit_status = kExitNormal;

  // Seams that later stages fill in and tests replace. Each default succeeds.
  std::function<bool(Runner&, const DisplayRequest&)> set_up_display_window;
  std::function<int32_t()> current_display_depth = [] { return 32; };
  std::function<int(Runner&)> game_loop;                 // returns kExitNormal or kExitFatal
  std::function<void(const std::string&)> message_sink;  // replaces the dialog or stderr
  std::function<bool(const std::string&)> question_sink;

  // What the start-up did, for tests and the loading debug channel.
  std::vector<std::pair<int, std::string>> progress_trace;
  std::vector<std::string> lifecycle_trace;
  std::vector<std::string> messages_shown;

  // The running game, made by PlayGame; destroyed in reverse order (the runtime first).
  std::unique_ptr<CSoundSystem> sound;
  std::unique_ptr<RSoundFunctionData> sound_data;
  std::unique_ptr<IErrorWindow> error_window;
  std::unique_ptr<ScriptState> script;
  std::vector<std::unique_ptr<IRuntimeFamily>> families;
  std::unique_ptr<IGameFrontEnd> front_end;
  std::unique_ptr<CRuntime> runtime;

 private:
  std::unique_ptr<platform::LoadWindow> load_window_;
  bool running_game_loop_ = false;
};

}  // namespace bk
