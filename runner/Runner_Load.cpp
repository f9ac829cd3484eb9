// Loading the game file and preparing the game.
#include <exception>

#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"
#include "runner/Runner.h"
#include "runtime/Run_Main.h"
#include "sound/Sound_DirectX.h"

namespace bk {

// Without ChangeResolution every value stays -1 and switch_mode stays false, so SetUpDisplay then
// checks the current depth.
DisplayRequest RequestedDisplayMode(const GameSettings& s) {
  DisplayRequest request;
  request.switch_mode = s.ChangeResolution;
  if (s.ChangeResolution) {
    request.depth = SettingsColorDepthBits(s.ColorDepth);
    SettingsResolutionSize(s.Resolution, request.width, request.height);
    request.frequency = SettingsFrequencyHz(s.Frequency);
  }
  return request;
}

bool Runner::LoadGameFile() {
  std::filesystem::path path =
      options.game_path.empty() ? platform::ExecutablePath() : options.game_path;
  // The title is the file name without its extension: games/maze.exe gives maze.
  application_title = path.stem().string();
  CStream file;
  if (options.game_bytes) {
    file = CStream(std::move(*options.game_bytes));
    // The in-memory bytes are taken once; a later call reads the file from disk.
    options.game_bytes.reset();
  } else {
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
      ShowStartupMessage(kMsgCannotRead);
      return false;
    }
    file = CStream(std::move(*bytes));
  }
  ReadHooks hooks;
  hooks.progress = [this](int percent, const char* text) { SetProgress(percent, text); };
  // Once the settings are read, the loading window appears in their look, with its text only when
  // the game's debug flag is set.
  hooks.settings_read = [this] {
    SetProgress(1, "Reading data");
    ShowLoadForm(game.debug_flag);
  };
  // The helper library is written where the game expects it; a name that would leave the
  // temp folder is refused, and without it the display cannot be set up.
  hooks.helper_file = [this](const std::string& name, const CStream& data) {
    return temp_ok && platform::IsContainedName(name) &&
           WriteWholeFile(
               temp.Path() / name,
               std::string_view(reinterpret_cast<const char*>(data.Data()), data.Size()));
  };
  switch (ReadGameFile(file, game, hooks)) {
    case ReadResult::kOk:
      return true;
    case ReadResult::kNotValid:
      ShowStartupMessage(kMsgNotValid);
      return false;
    case ReadResult::kWrongVersion:
      ShowStartupMessage(kMsgWrongVersion);
      return false;
    case ReadResult::kHelper:
      ShowStartupMessage(kMsgD3DX);
      return false;
    case ReadResult::kExtensionLoad:
      // An extension failure shows its own message and then falls through, so the resource-data
      // message follows it.
      ShowStartupMessage(kMsgExtensionLoad);
      break;
    case ReadResult::kResourceData:
      // kResourceData and any result not listed above end with the general resource-data message.
      break;
  }
  ShowStartupMessage(kMsgResourceData);
  return false;
}

namespace {

// One row of the preparation: the progress shown before it runs, its text, the function it runs
// and the message shown if that function fails.
struct PrepareStep {
  int progress;
  const char* text;
  bool (*run)(Runner& runner);
  const char* failure;  // nullptr: the step shows its own messages
};

// Non-fatal problems of the preparation are shown and the start-up goes on.
void ReportPreparationProblem(Runner& runner, const std::string& text) {
  runner.ShowStartupMessage(text);
}

// Writes every included file according to its export kind; never fails.
bool ExtractIncludedFiles(Runner& runner) {
  RExportContext context;
  context.temp_folder = runner.temp.Path();
  // Secure mode comes from the runtime; with no runtime it counts as off.
  context.secure_mode = runner.runtime && runner.runtime->options.secure_mode;
  context.report = [&runner](const std::string& text) { ReportPreparationProblem(runner, text); };
  for (CDataFile& file : runner.game.resources.included_files) ExportIncludedFile(file, context);
  return true;
}

// Writes the packages' library and other files into their folders in the temp folder, then
// defines their constants and prepares their functions.
bool PrepareExtensionPackages(Runner& runner) {
  bool ok = true;
  for (const CExtensionPackage& package : runner.game.resources.extensions) {
    // &= keeps writing the later packages after one fails, so every problem is reported before the
    // step fails.
    ok &= WriteExtensionFiles(package, runner.temp.Path(), [&runner](const std::string& text) {
      ReportPreparationProblem(runner, text);
    });
  }
  // The runtime prepares the extensions only when all package files were written.
  return ok && (!runner.runtime || runner.runtime->PrepareExtensions());
}

// Each step below succeeds on a game that has nothing for it to do.
bool DefineConstants(Runner& r) {
  return !r.runtime || r.runtime->DefineConstants();
}
bool PrepareTriggers(Runner& r) {
  return !r.runtime || r.runtime->PrepareTriggers();
}
bool CompileScripts(Runner& r) {
  return !r.runtime || r.runtime->CompileScripts();
}
bool CompileTimeLineActions(Runner& r) {
  return !r.runtime || r.runtime->CompileTimeLineActions();
}
bool CompileObjectActions(Runner& r) {
  return !r.runtime || r.runtime->CompileObjectActions();
}
bool PrepareSounds(Runner& r) {
  // Without a sound system there is nothing to start, and the step succeeds.
  return !r.sound || r.StartSound();
}
bool PrepareGraphics(Runner& runner) {
  return runner.SetUpDisplay();
}

// PrepareGame runs these rows in order, with progress rising from 50 to 90. Rows with a null
// failure message either show their own messages or fail without a further message.
constexpr PrepareStep kPrepareSteps[] = {
    {50, "Extracting included files", ExtractIncludedFiles, nullptr},
    {55, "Preparing extension pacakges", PrepareExtensionPackages,
     "Failed to prepare extension packages."},
    {60, "Preparing constants", DefineConstants, "Failed to define the constants."},
    {61, "Preparing triggers", PrepareTriggers, "Failed to prepare triggers."},
    {62, "Compiling scripts", CompileScripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", CompileTimeLineActions,
     "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", CompileObjectActions,
     "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", PrepareSounds, "Failed to prepare the sounds."},
    {90, "Preparing graphics", PrepareGraphics, nullptr},
};

}  // namespace

bool Runner::PrepareGame() {
  // The process priority from the settings applies before any preparation step runs.
  platform::ApplyPriority(game.settings.Priority);
  for (const PrepareStep& step : kPrepareSteps) {
    SetProgress(step.progress, step.text);
    lifecycle_trace.push_back(step.text);
    // The first failing step ends the preparation; the loading window stays up until the Runner is
    // destroyed.
    if (!step.run(*this)) {
      if (step.failure) ShowStartupMessage(step.failure);
      return false;
    }
  }
  SetProgress(100, "Ready");
  HideLoadForm();
  return true;
}

bool Runner::SetUpDisplay() {
  DisplayRequest request = RequestedDisplayMode(game.settings);
  // The depth is checked only when the settings keep the current mode. For example, a current
  // depth of 24 brings the colour-mode question: Yes asks for a switch to 16 bits, and No fails
  // the start-up. A headless run without a question_sink always answers No.
  if (request.depth == -1) {
    int32_t depth = current_display_depth();
    if (depth != 16 && depth != 32) {
      if (!AskStartupQuestion(kMsgColorMode)) return false;
      request.depth = 16;
      request.switch_mode = true;
    }
  }
  if (set_up_display_window && !set_up_display_window(*this, request)) {
    // A display failure ends the start-up before ShutDownGame runs, so the sound system is shut
    // down here.
    lifecycle_trace.push_back("shut down sound");
    if (sound) sound->ShutDown();
    return false;
  }
  return true;
}

}  // namespace bk
