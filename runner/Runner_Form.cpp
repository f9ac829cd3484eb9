// The spine of a run: temp folder, start-up, hand-over to the game loop, shut-down.
#include <cstdio>
#include <exception>
#include <iostream>

#include "graphics/Graphics_Main.h"
#include "platform/Platform_Dialogs.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"
#include "resources/DataNew_Class.h"
#include "runner/Runner.h"
#include "runner/Runner_Error_Window.h"
#include "runtime/Function_Resource.h"
#include "runtime/Run_Display.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"
#include "sound/Function_Sound.h"
#include "sound/Sound_Main.h"
#include "system/System_Family.h"

namespace bk {

Runner::Runner(RunnerOptions opts) : options(std::move(opts)) {}

// Teardown runs in reverse order of making. The runtime goes first because it was handed the front
// end, the families, the script state and the sound data. The sound system goes after the sound
// data that points at it. The temp folder is removed last, so it also goes when Run stopped early.
Runner::~Runner() {
  runtime.reset();
  front_end.reset();
  families.clear();
  script.reset();
  error_window.reset();
  sound_data.reset();
  sound.reset();
  HideLoadForm();
  temp.Remove();
}

int Runner::Run() {
  // A game path without a folder part, the empty one included, looks for tempdir.txt in the
  // current folder.
  std::filesystem::path game_dir = options.game_path.has_parent_path()
                                       ? options.game_path.parent_path()
                                       : std::filesystem::path(".");
  temp_ok = temp.SetUp(game_dir);
  // A missing temp folder is reported but does not end the start-up: temp_ok stays false, so
  // helper files are refused and sounds get no temp folder.
  if (!temp_ok) ShowStartupMessage(kTempDirFailedMessage);
  // A failed start-up skips ShutDownGame; the destructor still releases the runtime and the temp
  // folder.
  if (!RunGame()) return exit_status;
  ShutDownGame();
  return exit_status;
}

bool Runner::RunGame() {
  // An exception while loading is taken as a damaged file; an exception from any later stage, the
  // game loop included, gets the general message.
  try {
    if (!LoadGameFile()) {
      exit_status = kExitStartupFailed;
      return false;
    }
  } catch (const std::exception&) {
    ShowStartupMessage(kMsgCorrupted);
    exit_status = kExitStartupFailed;
    return false;
  }
  try {
    if (!MakeRuntime() || !PrepareGame()) {
      exit_status = kExitStartupFailed;
      return false;
    }
    lifecycle_trace.push_back("run game loop");
    running_game_loop_ = true;
    // Without an installed game loop, the start-up alone counts as a normal run.
    exit_status = game_loop ? game_loop(*this) : kExitNormal;
    running_game_loop_ = false;
  } catch (const std::exception&) {
    ShowStartupMessage(kMsgUnexpected);
    // running_game_loop_ tells whether the exception came from the game (kExitFatal) or from
    // making the runtime and preparing it (kExitStartupFailed).
    exit_status = running_game_loop_ ? kExitFatal : kExitStartupFailed;
    running_game_loop_ = false;
    return false;
  }
  return true;
}

bool Runner::MakeRuntime() {
  RRuntimeOptions ro;
  ro.frames = options.frames;
  ro.seed = options.seed;
  for (const auto& [step, path] : options.screenshots)
    ro.screenshots.emplace_back(step, path.string());
  // Only windowed runs record their input to the record file.
  if (!options.headless) ro.record_path = options.record_file.string();
  if (!options.input_file.empty()) {
    std::optional<std::string> text = ReadWholeFile(options.input_file);
    // When the file cannot be read, the message says so; otherwise ParseInputScript fills error
    // with its own reason.
    std::string error = text ? std::string() : "cannot read the file";
    if (!text || !ParseInputScript(*text, ro.input, error)) {
      ShowStartupMessage("Input script " + options.input_file.string() + ": " + error);
      return false;
    }
  }
  std::error_code ec;
  ro.working_directory = std::filesystem::current_path(ec).string();
  ro.temp_directory = temp.Path().string();
  std::filesystem::path program =
      options.game_path.empty() ? platform::ExecutablePath() : options.game_path;
  ro.program_directory = program.parent_path().string();
  // Secure mode comes from the user's preferences unless the command line asks for it.
  platform::CRegistry preferences;
  ro.secure_mode = options.secure || ReadSecureModePreference(preferences);
  ro.save_directory = options.save_dir.string();

  // The old runtime goes before the objects it refers to are replaced below.
  runtime.reset();
  // The sound system starts at the preparation step for sounds (StartSound).
  sound = std::make_unique<CSoundSystem>();
  sound->show_message = [this](const std::string& text) { ShowStartupMessage(text); };
  sound_data = std::make_unique<RSoundFunctionData>();
  sound_data->system = sound.get();
  sound_data->sounds = &game.resources.sounds;
  sound_data->temp = temp_ok ? &temp : nullptr;
  script = std::make_unique<ScriptState>();
  // Headless runs get no error window, so the script state has none to show.
  if (!options.headless) {
    error_window = std::make_unique<CErrorWindow>(application_title);
    script->error_window = error_window.get();
  }
  runtime = std::make_unique<CRuntime>(game, *script, std::move(ro));
  RegisterSoundFunctions(*script, sound_data.get());
  runtime->ResourceFunctions().sound = sound_data.get();
  AddFamilies();
  // Each runtime step moves the sound system on by that step's length, so sound timing follows the
  // runtime's clock.
  runtime->after_step = [this](int64_t microseconds) { sound->Advance(microseconds); };
  return true;
}

bool Runner::StartSound() {
  RSoundOptions sound_options;
  sound_options.headless = options.headless;
  sound_options.capture_path = options.audio_out.string();
  // A failed start is always reported as a capture-file problem, naming the path taken from
  // audio_out.
  if (!sound->Initialise(sound_options)) {
    ShowStartupMessage("Cannot write the sound capture file " + sound_options.capture_path);
    return false;
  }
  sound->SetMasterVolume(1.0);
  PrepareSounds(game.resources.sounds, *sound, temp_ok ? &temp : nullptr);
  return true;
}

int Runner::PlayGame() {
  // The runtime is made here when the start-up has not made it; a failure at this point ends the
  // game as fatal.
  if (!runtime && !MakeRuntime()) return kExitFatal;
  // Headless runs draw offscreen when they can and keep the runtime's virtual clock; a
  // window paces the steps with the real one.
  std::string error;
  std::unique_ptr<CGraphics> graphics =
      CDisplayFrontEnd::OpenGraphics(DisplaySettingsOf(game.settings), application_title,
                                     options.headless, game.settings.ShowCursor, error);
  if (options.headless) {
    // A headless run without a drawing device still plays, only without frames; a window cannot,
    // and its error is shown instead.
    if (!graphics)
      std::fprintf(stderr, "bkrun: no drawing device (%s); frames are not drawn\n", error.c_str());
    front_end = std::make_unique<CHeadlessFrontEnd>(std::move(graphics));
  } else if (!graphics) {
    ShowStartupMessage(error);
    return kExitFatal;
  } else {
    auto window = std::make_unique<CWindowFrontEnd>(std::move(graphics));
    runtime->SetClock(&window->Clock());
    front_end = std::move(window);
  }
  runtime->SetFrontEnd(front_end.get());
  return runtime->RunGame();
}

void Runner::ShutDownGame() {
  // The display closes with the front end.
  lifecycle_trace.push_back("end display");
  lifecycle_trace.push_back("shut down sound");
  if (sound) sound->ShutDown();  // also completes the sound capture file
  lifecycle_trace.push_back("remove included files");
  RExportContext context;
  context.temp_folder = temp.Path();
  // Without a runtime, secure mode counts as off for the removal.
  context.secure_mode = runtime && runtime->options.secure_mode;
  RemoveIncludedFiles(game.resources.included_files, context);
}

void Runner::ShowStartupMessage(const std::string& text) {
  // Every message is recorded for tests before it goes to exactly one of the sink, standard error
  // or a message box.
  messages_shown.push_back(text);
  if (message_sink) {
    message_sink(text);
  } else if (options.headless) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  } else {
    platform::ShowMessageBox(application_title, text);
  }
}

bool Runner::AskStartupQuestion(const std::string& text) {
  messages_shown.push_back(text);
  if (question_sink) return question_sink(text);
  if (options.headless) {
    // Headless dialogs print their text and take the default answer, which is No here.
    std::fprintf(stdout, "%s\n", text.c_str());
    return false;
  }
  return platform::AskYesNoBox(application_title, text);
}

void Runner::ShowLoadForm(bool show_text) {
  GameSettings& s = game.settings;
  platform::LoadWindowLook look;
  look.back_image = std::move(s.LoadBackImage);
  look.transparent = s.LoadTransparent;
  look.alpha = s.LoadAlpha;
  look.show_bar = s.ShowProgressBar;
  // When no bar is shown, the bar images are not handed over, and the resets below discard them.
  if (s.ShowProgressBar) {
    look.bar_back = std::move(s.BarBackImage);
    look.bar_front = std::move(s.BarFrontImage);
  }
  look.scale_bar = s.ScaleProgressBar;
  // Text is shown only together with a progress bar, whatever show_text asks for.
  look.show_text = show_text && s.ShowProgressBar;
  // The images belong to the loading window from here on; the settings keep none.
  s.LoadBackImage.reset();
  s.BarBackImage.reset();
  s.BarFrontImage.reset();
  load_window_ = platform::ShowLoadWindow(std::move(look), options.headless);
  SetProgress(0, "Loading");
}

void Runner::SetProgress(int percent, const std::string& text) {
  // The trace keeps every step even when no loading window exists.
  progress_trace.emplace_back(percent, text);
  if (load_window_) load_window_->SetProgress(percent, text);
}

void Runner::HideLoadForm() {
  // Once the window is gone this does nothing, so both PrepareGame and the destructor may call it.
  if (!load_window_) return;
  load_window_->Hide();
  load_window_.reset();
}

}  // namespace bk
