// CRuntime: the running game. It owns the rooms and their instances and the game-wide
// run-time state, implements the language's host interface, and runs the game loop: one
// step after another at the room's speed, each step's phases in their fixed order, room
// changes between steps. What it needs from the outside world (window, drawing, dialogs,
// clock) comes through IGameFrontEnd and IClock; without a front end it runs headless and
// draws nothing. Besides the game-wide values it owns three records: the event being
// performed, the input (state, script and recording) and the rooms' states.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Platform_Clock.h"
#include "platform/Platform_Library.h"
#include "platform/Platform_Window.h"
#include "resources/Game_File.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_FrontEnd.h"
#include "runtime/Run_Global.h"
#include "runtime/Run_Input.h"
#include "script/Script_State.h"

namespace bk {

class CCode;
class CDynamicCode;
class CGraphics;
class CResourceFunctions;
class CRuntime;
struct RDrawState;
struct RRoomDrawing;

// A family of functions on a higher floor (data structures, particles, files ...) that keeps
// game-wide state of its own. The runtime tells it when the game starts and ends and when a
// room is entered, so the family clears its state at the moments the game expects. A family
// outlives the runtime it is added to, or is removed before it goes.
class IRuntimeFamily {
 public:
  virtual ~IRuntimeFamily() = default;
  // Before the library initialisation code runs (also after a restart).
  virtual void GameStart(CRuntime& /*runtime*/) {}
  // After the Game End events and the extensions' finalisation (also before a restart).
  virtual void GameEnd(CRuntime& /*runtime*/) {}
  // A room is entered, before its instances are created or carried in.
  virtual void RoomStart(CRuntime& /*runtime*/) {}
  // Every step after the End Step events, before destroyed instances are removed and the
  // room is drawn (particle systems advance here).
  virtual void StepEnd(CRuntime& /*runtime*/) {}
};

// Moves instances along their paths, once a step in the motion phase and again when a solid
// collision has put an instance back. The family that owns the paths installs itself as the
// runtime's `path_stepper`; without one, instances keep their path fields and do not move.
class IPathStepper {
 public:
  virtual ~IPathStepper() = default;
  // One step along the instance's path; true when it reached an end of the path.
  virtual bool PathStep(CInstance& instance) = 0;
};

struct RRuntimeOptions {
  int64_t frames = -1;
  std::optional<uint32_t> seed;
  std::vector<RInputEvent> input;  // the input script; the runtime takes it over
  std::vector<std::pair<int64_t, std::string>> screenshots;
  std::string record_path;  // the input is recorded here
  std::string working_directory, temp_directory, program_directory;
  bool secure_mode = false;
  // Where saved games with a plain name go when the working folder is not writable.
  std::string save_directory;
};

// Sentinel of the action interpreter: exit, end of list or a pending room change.
constexpr int32_t kActionStop = 10000000;

class CRuntime final : public IScriptHost {
 public:
  // The game and the script state must outlive the runtime. The runtime makes itself the
  // script state's host and registers the built-in variables, constants and functions, so
  // each runtime needs a fresh script state of its own.
  CRuntime(GameFile& game, ScriptState& script, RRuntimeOptions options = {});
  ~CRuntime() override;
  CRuntime(const CRuntime&) = delete;
  CRuntime& operator=(const CRuntime&) = delete;

  // The preparation steps of the start-up, in their order: user constants, triggers,
  // scripts, time line actions, object actions. Each is false after a fatal compile error
  // (already reported); PrepareCode runs them all.
  bool DefineConstants();
  bool PrepareTriggers();
  bool CompileScripts();
  bool CompileTimeLineActions();
  bool CompileObjectActions();
  bool PrepareCode();
  // The extension packages' constants and functions, package by package and file by file:
  // constants defined, library functions listed, script functions compiled. False after
  // the first failure (already reported).
  bool PrepareExtensions();
  // Brings the compiler's view of the resource tables up to date: every script gets its code
  // object (compiled later, by CompileScripts) and the name lookups of scripts and resources
  // are rebuilt. Runs when the runtime is made; call it again whenever a resource is added,
  // renamed or removed.
  void IndexResources();
  // The whole game: start, the loop until the game ends, end. Returns 0, or 1 after a
  // fatal error.
  int RunGame();

  // The front end decides how the game meets the outside world (window or headless); none
  // gives the headless one without drawing.
  void SetFrontEnd(IGameFrontEnd* front) {
    front_ = front ? front : &no_front_;
    front_->Attach(*this);
  }
  void SetClock(IClock* clock) { clock_ = clock ? clock : &virtual_clock_; }
  // Families are told of game start, game end and room entry in the order they were added.
  void AddFamily(IRuntimeFamily* family) { families_.push_back(family); }
  void RemoveFamily(IRuntimeFamily* family) { std::erase(families_, family); }
  IGameFrontEnd& FrontEnd() { return *front_; }
  // Colour, alpha, font and alignment of the drawing functions.
  RDrawState& DrawState() { return *draw_state_; }
  // Views, drawing depth, transitions and tiles of the room drawing (Room_Draw.h).
  RRoomDrawing& RoomDrawing();
  IClock& Clock() { return *clock_; }
  // The resource functions' family (its sound tables are set by the sound system's owner).
  CResourceFunctions& ResourceFunctions() { return *resource_functions_; }

  // Called after each phase of a step with the phase's name (a debug channel; tests use it
  // to look at the state between phases).
  std::function<void(const char* phase)> after_phase;
  // Called once a step, after the wait for the next step, with the step's length in
  // microseconds (the sound mix follows it).
  std::function<void(int64_t microseconds)> after_step;
  // Standard output of the game (show_debug_message, headless dialogs); tests capture it.
  std::function<void(const std::string&)> output;

  GameFile& game;
  const GameResources& res;
  ScriptState& script;
  RRuntimeOptions options;
  RRunGlobals g;
  REventContext event;
  RRunInput input;
  int64_t step_count = 0;  // steps run since the game started
  // The collision phase finds the partners of each instance through a grid over the
  // instances' boxes; off, it tests every pair. Both give the same events in the same order.
  bool collision_broad_phase = true;
  // The placement and collision functions find their candidates through the room's spatial
  // index; off, they walk the whole list. Both give the same answers.
  bool spatial_queries = true;
  IPathStepper* path_stepper = nullptr;  // see IPathStepper
  bool fatal = false;                    // a fatal error ended the game
  // Set while the game-information or the splash window is shown: the steps do nothing
  // until it closes.
  bool information_window_shown = false;
  bool splash_window_shown = false;

  // ---- rooms (Room_Change.cpp) ----
  void StartGame();
  void EndGame();
  void EnterRoom(int32_t index, bool game_start);
  void LeaveRoom(bool game_end);
  CRunRoom* Room() const { return rooms_.current; }
  // The room states by room index (null for a room that is not alive), the current room and
  // the carried instances.
  RRoomStates& Rooms() { return rooms_; }
  const RRoomStates& Rooms() const { return rooms_; }
  bool RoomExists(int32_t index) const { return res.rooms.Exists(index); }
  int32_t RoomOrderPosition(int32_t index) const;
  int32_t RoomPrevious(int32_t index) const;
  int32_t RoomNext(int32_t index) const;
  void RoomGoto(int32_t index);
  void RoomGotoPrevious();
  void RoomGotoNext();
  bool RoomVisited(int32_t index) const;
  // Carries out a pending change between steps. False when the game ends.
  bool HandlePending();

  // ---- saved games (Run_Save.cpp) ----
  // Writes the running state to a file; reads one and, only when all of it is sound, makes
  // it the running state. Failures are reported as non-fatal errors and change nothing.
  bool SaveGame(const std::string& fname);
  bool LoadGame(const std::string& fname);

  // ---- the loop (Run_Main.cpp) ----
  void RunStep();
  bool Pending() const { return g.pending_room != kPendingNone; }
  void DrawRoom();
  std::string Caption() const;
  void SetLives(int32_t value);
  void SetHealth(double value);
  void SetRoomSpeed(double value);
  // Shows or hides the system's mouse cursor; the state is kept without a window too.
  void ShowSystemCursor(bool show);
  bool SystemCursorShown() const { return system_cursor_shown_; }
  void ApplyInputEvent(const RInputEvent& e);
  // Input handlers (window or input script).
  void KeyDown(int32_t code);
  void KeyUp(int32_t code);
  void Character(uint8_t ch);
  void MouseDown(int32_t button);
  void MouseUp(int32_t button);
  void Wheel(int32_t steps);
  void MouseMove(int32_t client_x, int32_t client_y);
  void CloseRequest();
  // Until a key (keyboard_wait, which first forgets the last key) or a mouse button has been
  // pressed: a window is pumped every 50 ms; headless, the input script is applied in order
  // up to that press, or to its end.
  void KeyboardWait();
  void MouseWait();
  // The keyboard as the hardware has it now, whatever the window and the key map.
  bool KeyDirect(int32_t key) const;
  bool NumLock() const;
  void SetNumLock(bool on);
  // Dialogs, as the front end shows them (headless: printed, with the input script's answer
  // or the default).
  void ShowMessageDialog(const std::string& text);
  bool AskQuestionDialog(const std::string& text);
  RValue AskValueDialog(const std::string& text, const RValue& default_value, bool number);
  // A dialog of a window as the runtime asks for it. The dialog family draws it and gives
  // the answer as text: "1" or "0" for a question, the typed text for a value, nothing when
  // the dialog was cancelled. Without the hook the front end's message boxes are used.
  struct RDialogRequest {
    enum Kind { kMessage, kQuestion, kString, kNumber } kind = kMessage;
    std::string text;
    std::string default_answer;
  };
  std::function<std::optional<std::string>(const RDialogRequest&)> window_dialog;
  // Shows the game information (F1); without the hook the front end's box, or the text
  // printed headless.
  std::function<void()> show_information;
  // The input script's next line whatever its step (a modal dialog of a window reads the
  // lines that come while it is open); false when the script has run out.
  bool TakeScriptedInput(RInputEvent& e) {
    const RInputEvent* next = input.script.TakeNext();
    if (next) e = *next;
    return next != nullptr;
  }
  bool ScriptedInputLeft() const { return input.script.Left(); }
  // Records a dialog's answer for the current step, so a recorded session replays headless.
  void RecordAnswer(const std::string& answer);

  // ---- instances ----
  // A new instance with its Create event; null when there is no room.
  CInstance* CreateInstance(int32_t object, double x, double y);
  void DestroyInstance(CInstance* inst);
  CInstance* TemporaryRunInstance() { return temporary_.get(); }

  // ---- events (Event_Main.cpp) ----
  // The per-event object lists and the collision pairs, as one record that is never changed
  // once built: a walk holds the record it started with, so lists rebuilt while it runs (an
  // event added by a script) never free what it reads.
  struct REventLists {
    std::array<std::vector<std::vector<int32_t>>, 12> lists;
    std::vector<std::pair<int32_t, int32_t>> collision_pairs;
    const std::vector<int32_t>& List(int32_t type, int32_t number) const;
  };
  void BuildEventLists();
  // Objects, parents or events changed: the next reader rebuilds the lists, once however
  // many changes came before it.
  void EventListsChanged() {
    event_lists_dirty_ = true;
    ++events_generation_;
  }
  std::shared_ptr<const REventLists> EventLists();
  const std::vector<int32_t>& EventList(int32_t type, int32_t number) {
    return EventLists()->List(type, number);
  }
  const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs() {
    return EventLists()->collision_pairs;
  }
  // The object in o's parent chain that has the event, or -1.
  int32_t FindEventObject(int32_t object, int32_t type, int32_t number) const;
  // The collision event of `object` with `other` or, failing that, with the nearest
  // ancestor of `other` that has one; `number` becomes the object the event names.
  int32_t FindCollisionEvent(int32_t object, int32_t other, int32_t& number) const;
  void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number);
  void PerformEventForObject(CInstance* self, CInstance* other, int32_t object, int32_t type,
                             int32_t number);
  void PerformEventAll(int32_t type, int32_t number);
  // Every live instance of every object in the event's list, object by object.
  void PerformListedEvent(int32_t type, int32_t number);
  // Calls visit(CInstance*) for the instances of the objects listed for the event: object by
  // object in list order, each object's instances in their order. Instances created during
  // the walk wait for the next one (each object's count is taken when its turn comes);
  // instances destroyed or deactivated on the way are skipped. The walk stops, returning
  // false, as soon as visit returns false.
  // How many places ahead the passes over instances fetch the next ones' step fields: the
  // events' passes, whose visits are long, and the short passes of the runtime's own.
  static constexpr size_t kPrefetchAhead = 4;
  static constexpr size_t kShortPassAhead = 16;
  // kLines: the lines of the instance kAhead places ahead to fetch (PrefetchInstance).
  template <uint32_t kLines = kLineFlags | kLinePosition | kLineImage,
            size_t kAhead = kPrefetchAhead, class Visit>
  bool ForEachListedInstance(int32_t type, int32_t number, Visit&& visit);
  void RunTimeLineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);
  void Inherited(CInstance* self, CInstance* other);

  // ---- actions (Event_Action.cpp) ----
  bool PrepareAction(CAction& action);
  int32_t ResolveActionFunction(const std::string& name);
  void RunAction(CInstance* self, CInstance* other, const CAction& action);
  bool RunQuestion(CInstance* self, CInstance* other, const CAction& action);
  int32_t RunActionList(CInstance* self, CInstance* other, const std::vector<CAction>& list,
                        int32_t index);
  void RunActions(CInstance* self, CInstance* other, const std::vector<CAction>& list);
  bool RunLibraryInitCode();
  // Calls the packages' initialisation functions (false when one cannot run: the game does
  // not start) or their finalisation functions.
  bool InitializeExtensions();
  void FinalizeExtensions();

  // ---- IScriptHost ----
  CScriptInstance* FindInstance(int32_t id) override;
  void ForEachTarget(int32_t target, InstanceVisitor visit) override;
  int32_t ScriptCount() override;
  CCode* ScriptCode(int32_t index) override;
  std::string ScriptName(int32_t index) override;
  bool ScriptExists(int32_t index) override;
  int32_t FindScript(std::string_view name) override;
  bool FindResourceName(std::string_view name, int32_t& index) override;
  RActionContext ActionContext() override;
  void RequestGameEnd() override;
  CScriptInstance* TemporaryInstance() override { return temporary_.get(); }
  void ShowMessage(const std::string& text) override;
  int32_t FindExtensionFunction(std::string_view name) override;
  int32_t ExtensionArgumentCount(int32_t index) override;
  bool CallExtensionFunction(int32_t index, CScriptInstance* self, CScriptInstance* other,
                             int32_t argc, const RValue* args, RValue& result) override;

  // Prints a line on the game's standard output.
  void Print(const std::string& text);

 private:
  void RegisterRuntime();
  bool PrepareEvent(CEvent& event);
  // Compiles a unit; a failure shows heading + CR + the error text as a fatal error.
  bool CompileOrReport(CCode& code, const std::string& heading);
  bool RunCreationCode(const std::string& text, CInstance* self, const std::string& compile_msg,
                       const std::string& run_msg);
  int32_t SkipConstruct(const std::vector<CAction>& list, int32_t index) const;
  bool ApplyAction(CInstance* self, CInstance* other, const CAction& action, bool question);
  bool CallActionFunction(CInstance* self, CInstance* other, const CAction& action, RValue& result);
  // Step phases.
  void SpecialKeys();
  void SavePreviousPositions();
  void RunTriggers(int32_t moment);
  void RunTimeLines();
  void RunAlarms();
  void KeyboardEvents();
  void JoystickEvents();
  // Takes the window's joysticks into the input state (and the recording) when they change.
  void PollJoysticks();
  void MouseEvents();
  void MoveInstances();
  void OutsideEvents();
  void CollisionEvents();
  void BroadPhaseCollisionEvents();
  // The collision events of two instances that meet, with the solid put-back around them;
  // false when a room change is pending afterwards.
  bool CollisionPairEvents(CInstance* p, CInstance* q);
  void Animate();
  void ApplyScriptedInput();
  // Waits until done() holds, the front end's way: a window is pumped; headless, the input
  // script's next lines are applied. False when the script ran out first.
  bool WaitForInput(const std::function<bool()>& done);
  void RecordInput(const RInputEvent& e);
  bool UnderMouse(const CInstance& inst, double mx, double my) const;
  void SaveScreenshotsForStep();

  RLanguageSettings language_;  // the game settings the language reads
  CHeadlessFrontEnd no_front_;
  CVirtualClock virtual_clock_;
  IGameFrontEnd* front_ = &no_front_;
  std::vector<IRuntimeFamily*> families_;
  IClock* clock_ = &virtual_clock_;
  std::unique_ptr<CInstance> temporary_;
  std::unique_ptr<RDrawState> draw_state_;
  std::unique_ptr<CDynamicCode> dynamic_code_;  // execute_string's compiled units
  std::shared_ptr<RRoomDrawing> room_drawing_;
  std::unique_ptr<CResourceFunctions> resource_functions_;

  RRoomStates rooms_;
  bool game_started_ = false;
  bool system_cursor_shown_ = true;

  std::shared_ptr<const REventLists> event_lists_ = std::make_shared<REventLists>();
  bool event_lists_dirty_ = false;
  uint64_t events_generation_ = 0;  // counts the changes of events and parents

  // The extension packages' functions in package, file and function order.
  struct RExtensionFunction {
    std::string name;
    int32_t argument_count = 0;
    int32_t kind = 0;             // the file's kind: library or script
    std::unique_ptr<CCode> code;  // script functions, once compiled
    // Library functions whose library and export were found.
    std::shared_ptr<platform::CNativeLibrary> library;
    std::unique_ptr<platform::CNativeCall> native;
  };
  // Loads a package file's library and prepares its functions' calls (from `first` on).
  void PrepareLibraryFunctions(const CExtensionPackage& package, const CExtensionFile& file,
                               size_t first);
  std::vector<RExtensionFunction> extension_functions_;
  NameIndex extension_ids_;  // the first function of a name
  // Built by IndexResources: existing scripts by name, and the resource names in the order
  // in which they hide each other (objects, sprites, sounds, backgrounds, paths, fonts, time
  // lines, scripts, rooms, trigger constants; within a kind the lowest index).
  NameIndex script_ids_;
  NameIndex resource_ids_;
  bool extensions_initialized_ = false;
  // Script functions of the packages are called as scripts numbered from here on.
  static constexpr int32_t kExtensionScriptBase = 1 << 24;
};

template <uint32_t kLines, size_t kAhead, class Visit>
bool CRuntime::ForEachListedInstance(int32_t type, int32_t number, Visit&& visit) {
  if (!rooms_.current) return true;
  const std::shared_ptr<const REventLists> lists = EventLists();
  for (int32_t o : lists->List(type, number)) {
    const size_t count = rooms_.current->ObjectInstances(o).size();
    for (size_t i = 0; i < count; ++i) {
      const auto& list = rooms_.current->ObjectInstances(o);
      if (i >= list.size()) break;
      if (i + kAhead < list.size()) PrefetchInstance<kLines>(list[i + kAhead]);
      CInstance* inst = list[i];
      if (!inst->IsLive()) continue;
      if (!visit(inst)) return false;
    }
  }
  return true;
}

// The display name of an event for error messages.
std::string EventName(const GameResources& res, int32_t type, int32_t number);

}  // namespace bk
