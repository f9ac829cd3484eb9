// The game loop and the phases of one step, the input handlers, the caption, dialogs, and
// the language host interface.
#include "runtime/Run_Main.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphics/Function_Graphics.h"
#include "platform/Platform_Files.h"
#include "runtime/Action_Draw.h"
#include "runtime/Function_Collision.h"
#include "runtime/Function_Instance.h"
#include "runtime/Function_Interaction.h"
#include "runtime/Function_Resource.h"
#include "runtime/Function_Room_Draw.h"
#include "runtime/Function_Save.h"
#include "runtime/Instance_Collision.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Save.h"
#include "runtime/Variable_BuiltIn.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Constant_BuiltIn.h"
#include "script/Function_Date.h"
#include "script/Function_Dynamic.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Function_Variable.h"

namespace bk {

// Builds the runtime in a fixed order: it moves the input script out of the options, points the
// recorder at the record path and makes itself the script host. It passes the language settings by
// address and sends printed output to stdout. Functions are registered before IndexResources,
// because IndexResources invalidates the dynamic code object that RegisterRuntime creates.
CRuntime::CRuntime(GameFile& game_file, ScriptState& state, RRuntimeOptions opts)
    : game(game_file), res(game_file.resources), script(state), options(std::move(opts)) {
  temporary_ = std::make_unique<CInstance>(&res, 0, 0, 0, 0);
  input.script = CInputScript(std::move(options.input));
  // A moved-from vector is valid but its contents are unspecified; clearing it leaves the options
  // holding no script lines.
  options.input.clear();
  input.recorder.path = options.record_path;
  no_front_.Attach(*this);
  script.SetHost(this);
  const GameSettings& gs = game.settings;
  // The error and uninitialized-variable settings are copied into a member, and the script keeps
  // its address, so they last as long as the runtime does.
  language_ = {gs.DisplayErrors, gs.WriteErrors, gs.AbortOnErrors, gs.UninitializedAsZero};
  script.SetSettings(&language_);
  // Each line is flushed as it is written, so output appears at once even when stdout is a pipe or
  // a file.
  output = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  RegisterRuntime();
  IndexResources();
}

// The rooms are reset while this runtime is still the host. The host is cleared only if it is
// still this runtime, so a runtime that took over as host later is left attached.
CRuntime::~CRuntime() {
  // No events run here: a game still under way is dropped as it is.
  rooms_.Reset();
  if (&script.Host() == this) script.SetHost(nullptr);
}

// Registers every built-in variable, constant and function family with the script state.
void CRuntime::RegisterRuntime() {
  RegisterBuiltinVariables(script);
  RegisterBuiltinConstants(script);
  RegisterMathFunctions(script);
  RegisterStringFunctions(script);
  dynamic_code_ = std::make_unique<CDynamicCode>(platform::HostPath);
  RegisterDynamicFunctions(script, dynamic_code_.get());
  RegisterVariableFunctions(script);
  RegisterDateFunctions(script);
  RegisterRuntimeFunctions(script, *this);
  RegisterInstanceFunctions(script, *this);
  RegisterCollisionFunctions(script);
  RegisterActionFunctions(script, *this);
  RegisterSaveFunctions(script, *this);
  RegisterRoomDrawFunctions(script, *this);
  // The lambda reads front_ each time graphics are needed, so it follows whatever front end is
  // attached at that moment rather than the one present now.
  draw_state_ =
      std::make_unique<RDrawState>(&game.resources, [this] { return front_->Graphics(); });
  RegisterGraphicsFunctions(script, *draw_state_);
  RegisterDrawActionFunctions(script, *this);
  resource_functions_ = std::make_unique<CResourceFunctions>(*this);
  RegisterResourceFunctions(script, *resource_functions_);
  // Added as a family, so its StepEnd runs near the end of every full step, after the end step
  // events.
  AddFamily(resource_functions_.get());
}

// A constant with no matching value, because the value list is shorter, is defined with an empty
// string.
bool CRuntime::DefineConstants() {
  GameResources& r = game.resources;
  // The first constant that fails stops the definition of the rest and the start-up.
  for (size_t i = 0; i < r.constant_names.size(); ++i)
    if (!AddUserConstant(script, r.constant_names[i],
                         i < r.constant_values.size() ? r.constant_values[i] : std::string()))
      return false;
  return true;
}

// Null triggers and triggers already compiled are skipped, so calling this again only compiles
// what is new. The compiled code is stored only after it compiles, so a failed trigger stays
// uncompiled.
bool CRuntime::PrepareTriggers() {
  for (auto& t : game.resources.triggers) {
    if (!t || t->compiled) continue;
    auto code = std::make_shared<CCode>(t->condition, true);
    if (!CompileOrReport(*code, "COMPILATION ERROR in condition of trigger " + t->name))
      return false;
    t->compiled = std::move(code);
  }
  return true;
}

// On failure the heading and the compiler's error text are shown as one message, separated by a
// carriage return.
bool CRuntime::CompileOrReport(CCode& code, const std::string& heading) {
  if (code.Compile(script)) return true;
  ShowError(script, heading + "\r" + script.error.text, true);
  return false;
}

// Scripts without a code object, or whose code is already compiled, are skipped. The first failure
// stops compilation and is reported with the script's name.
bool CRuntime::CompileScripts() {
  GameResources& r = game.resources;
  for (int32_t i = 0; i < r.scripts.Count(); ++i) {
    CScript* s = r.scripts.Get(i);
    if (!s || !s->code || s->code->Compiled()) continue;
    if (!CompileOrReport(*s->code, "COMPILATION ERROR in Script: " + r.scripts.names[size_t(i)]))
      return false;
  }
  return true;
}

// Every moment of every time line is prepared, stopping at the first event that fails.
bool CRuntime::CompileTimeLineActions() {
  GameResources& r = game.resources;
  for (int32_t i = 0; i < r.timelines.Count(); ++i) {
    CTimeLine* tl = r.timelines.Get(i);
    if (!tl) continue;
    for (RMoment& m : tl->moments)
      if (!PrepareEvent(m.event)) return false;
  }
  return true;
}

// Every event of every object is prepared, stopping at the first one that fails.
bool CRuntime::CompileObjectActions() {
  GameResources& r = game.resources;
  for (int32_t i = 0; i < r.objects.Count(); ++i) {
    CObject* o = r.objects.Get(i);
    if (!o) continue;
    for (auto& type : o->events)
      for (CEvent& e : type)
        if (!PrepareEvent(e)) return false;
  }
  return true;
}

// The && chain stops at the first stage that fails. Extensions and constants come first so that
// triggers, scripts and actions compiled afterwards can use them.
bool CRuntime::PrepareCode() {
  return PrepareExtensions() && DefineConstants() && PrepareTriggers() && CompileScripts() &&
         CompileTimeLineActions() && CompileObjectActions();
}

// ---------------------------------------------------------------- the loop

int CRuntime::RunGame() {
  // Runs the start-up events. Steps are then timed from the clock reading taken after any pending
  // change is handled.
  StartGame();
  // A change asked for while the game started is carried out before the first step's time
  // is read, so the time it takes does not shorten the first step.
  bool go_on = !Pending() || HandlePending();
  int64_t last = clock_->time_us();
  int32_t fps_count = 0;
  int64_t fps_reference = last;
  front_->PumpEvents();
  // Each pass runs one step and then sleeps for what remains of the frame. With speed 30 the frame
  // is 1000000/30 = 33333 us, so a step that took 10000 us is followed by a wait of 23333 us.
  while (go_on && !fatal) {
    RunStep();
    // The last step asked for ends the game as game_end does, whatever else is pending.
    if (options.frames >= 0 && step_count >= options.frames) g.pending_room = kPendingEnd;
    int64_t now = clock_->time_us();
    // If the clock went backwards, the reference time is moved back so the elapsed time cannot be
    // negative.
    if (now < last) last = now;
    // The room speed is forced to at least 1, which keeps the frame division from dividing by
    // zero.
    if (rooms_.current && rooms_.current->settings.speed < 1) rooms_.current->settings.speed = 1;
    const int64_t speed = rooms_.current ? rooms_.current->settings.speed : 30;
    const int64_t frame = 1000000 / speed;
    int64_t wait = frame - (now - last);
    // The wait is clamped to between 0 and one second, so a slow step is never made up and a
    // far-off reference never sleeps longer than a second.
    wait = wait < 0 ? 0 : wait > 1000000 ? 1000000 : wait;
    clock_->sleep_us(wait);
    const int64_t previous = last;
    // The next step is timed from the planned end of the wait, not from a fresh clock reading, so
    // small oversleeps are not added up. after_step receives the full step length, including the
    // wait.
    last = now + wait;
    if (after_step) after_step(last - previous);
    if (last < fps_reference) fps_reference = last;
    // The fps value is the number of steps counted since the reference time, taken each time the
    // time reaches a new whole second.
    if (last / 1000000 > fps_reference / 1000000) {
      g.fps = fps_count;
      fps_count = 0;
      fps_reference = last;
    }
    ++fps_count;
    // The frame is presented only when no room change or end is pending, so a frame from a room
    // being left is not shown.
    if (!Pending() && g.automatic_draw) front_->Present();
    if (Pending()) go_on = HandlePending();
    front_->PumpEvents();
  }
  EndGame();
  // The recording is written after the end-of-game events run; a failed save does not change the
  // exit code.
  input.recorder.Save();
  // The exit code is 1 when the game ended fatally, for example through RequestGameEnd.
  return fatal ? 1 : 0;
}

void CRuntime::RunStep() {
  // Scripted input, the joystick poll and the step count advance even when the step does no more.
  // This keeps input script lines tied to step numbers while a dialog is shown or there is no
  // room.
  ApplyScriptedInput();
  PollJoysticks();
  ++step_count;
  // No events run while there is no room or while the information or splash window is up.
  if (!rooms_.current || information_window_shown || splash_window_shown) return;
  if (game.settings.FreezeOnFocusLoss && !front_->WindowActive()) return;
  // Each phase, then the pending-room check that ends the step early.
  auto phase = [this](const char* name) {
    if (after_phase) after_phase(name);
    return !Pending() && rooms_.current;
  };
  SpecialKeys();
  // While the window is not active every key and button state is dropped, so held keys are not
  // reported as held.
  if (!front_->WindowActive()) input.state.Clear();
  // No check here: after Esc the previous positions are still saved, and the step stops
  // at the check after the begin step.
  if (after_phase) after_phase("special keys");
  // Esc only sets the pending end, so the step carries on to the check after the begin step; a
  // load through F6 may leave no room.
  if (!rooms_.current) return;
  // Positions are saved before any event of the step, so a solid collision can put instances back
  // to where they started this step.
  SavePreviousPositions();
  RunTriggers(kTriggerBeginStep);
  PerformListedEvent(kEvStep, kStepBegin);
  if (!phase("begin step")) return;
  RunTimeLines();
  if (!phase("time lines")) return;
  RunAlarms();
  if (!phase("alarms")) return;
  KeyboardEvents();
  if (!phase("keyboard")) return;
  JoystickEvents();
  if (!phase("joystick")) return;
  MouseEvents();
  if (!phase("mouse")) return;
  RunTriggers(kTriggerStep);
  PerformListedEvent(kEvStep, kStepNormal);
  if (!phase("step")) return;
  MoveInstances();
  phase("motion");
  OutsideEvents();
  if (!phase("outside")) return;
  CollisionEvents();
  if (!phase("collision")) return;
  RunTriggers(kTriggerEndStep);
  PerformListedEvent(kEvStep, kStepEnd);
  if (!phase("end step")) return;
  // Each registered family gets its end-of-step turn after the end step events and before
  // destroyed instances are removed.
  for (IRuntimeFamily* family : families_) family->StepEnd(*this);
  // Destroyed instances are removed before drawing, so they are not drawn.
  rooms_.current->RemoveDestroyed();
  if (g.automatic_draw) DrawRoom();
  // Backgrounds scroll after the frame is drawn, so the new offsets show in the next frame.
  for (CBack& b : rooms_.current->settings.backgrounds) {
    b.x += b.horizontal_speed;
    b.y += b.vertical_speed;
  }
  SaveScreenshotsForStep();
  phase("draw");
  Animate();
  ++g.cursor_image;
  // Pressed and released flags are cleared last, after every phase that reads them.
  input.state.ClearStepFlags();
}

// F1 (112), Esc (27), F4 (115), F5 (116), F6 (117) and F9 (120) act only when the game setting
// allows them. keyboard_lastkey is reset so each press is handled once.
void CRuntime::SpecialKeys() {
  const GameSettings& s = game.settings;
  const int32_t key = input.state.keyboard_lastkey;
  if (key == 112 && s.KeyF1) {
    input.state.keyboard_lastkey = 0;
    if (show_information)
      show_information();
    else
      front_->ShowInformation(res.game_information.caption, res.game_information.text);
    // Input is cleared after the information window so keys used while it was open are not
    // reported to the game.
    input.state.Clear();
  } else if (key == 27 && s.KeyEsc) {
    input.state.keyboard_lastkey = 0;
    g.pending_room = kPendingEnd;
  } else if (key == 115 && s.KeyF4) {
    input.state.keyboard_lastkey = 0;
    front_->ToggleFullscreen();
  } else if (key == 116 && s.KeyF5F6) {
    input.state.keyboard_lastkey = 0;
    // F5 saves to the game's key save file, and F6 loads the same file.
    SaveGame(KeySaveFileName(game.game_id));
  } else if (key == 117 && s.KeyF5F6) {
    // At once, not between steps: the rest of this step runs on the loaded state.
    input.state.keyboard_lastkey = 0;
    LoadGame(KeySaveFileName(game.game_id));
  } else if (key == 120 && s.KeyF9) {
    input.state.keyboard_lastkey = 0;
    // Saves to the first file name from screenshot100.png upward that does not exist yet. The
    // error_code overload keeps a failed check from throwing; such a name is treated as free. If
    // every name up to screenshot99999.png exists, nothing is saved.
    for (int n = 100; n < 100000; ++n) {
      std::string name = "screenshot" + std::to_string(n) + ".png";
      std::error_code ec;
      if (std::filesystem::exists(name, ec)) continue;
      front_->SaveScreenshot(name);
      break;
    }
  }
}

// Prefetches the instance kShortPassAhead places ahead of the one being worked on.
void CRuntime::SavePreviousPositions() {
  const CRunRoom& room = *rooms_.current;
  for (int32_t i = 0; i < room.InstanceCount(); ++i) {
    if (CInstance* ahead = room.InstanceAt(i + int32_t(kShortPassAhead)))
      PrefetchInstance<kLinePosition>(ahead);
    CInstance* inst = room.InstanceAt(i);
    inst->xprevious = inst->x;
    inst->yprevious = inst->y;
    // The previous path position is kept within 0 to 1 even when the current one lies outside that
    // range.
    inst->path_positionprevious = std::clamp(inst->path_position, 0.0, 1.0);
  }
}

// Triggers are tried in table order, and each trigger's event number is its index in the table.
// Only triggers with compiled code for this moment run.
void CRuntime::RunTriggers(int32_t moment) {
  for (size_t t = 0; t < res.triggers.size(); ++t) {
    const auto& trigger = res.triggers[t];
    if (!trigger || trigger->moment != moment || !trigger->compiled) continue;
    const bool go_on = ForEachListedInstance(kEvTrigger, int32_t(t), [&](CInstance* inst) {
      RValue result;
      // A condition that fails to run is reported and its error flag cleared, and the pass goes on
      // to the next instance. A real result of 0.5 or more fires the trigger event, for example 1
      // or 0.7.
      if (!Run(script, inst, inst, *trigger->compiled, result)) {
        ShowError(script, "ERROR in trigger " + trigger->name + "\r\n" + script.error.text, false);
        ClearErrorFlag(script);
        return true;
      }
      if (result.IsReal() && result.Real() >= 0.5) PerformEvent(inst, inst, kEvTrigger, int32_t(t));
      return !Pending();
    });
    if (!go_on) return;
  }
}

// A negative alarm is inactive. Otherwise it counts down and fires when it reaches 0, so an alarm
// set to 1 fires in this step. An alarm already at 0 drops to -1 without firing.
void CRuntime::RunAlarms() {
  for (int32_t a = 0; a < kAlarmCount; ++a) {
    const bool go_on = ForEachListedInstance<kLineFlags | kLineAlarms, kShortPassAhead>(
        kEvAlarm, a, [&](CInstance* inst) {
          if (inst->alarm[size_t(a)] < 0) return true;
          if (--inst->alarm[size_t(a)] == 0) PerformEvent(inst, inst, kEvAlarm, a);
          return !Pending();
        });
    if (!go_on) return;
  }
}

// Three event types are handled in turn: keyboard, for keys held or pressed; key press; and key
// release. Codes 8 to 255 are scanned, but only codes up to 128 get their own event. Number 1
// fires when any scanned code was set and number 0 when none was.
void CRuntime::KeyboardEvents() {
  struct Kind {
    int32_t type;
    const std::array<bool, 256>* a;
    const std::array<bool, 256>* b;
  };
  const Kind kinds[] = {{kEvKeyboard, &input.state.key_held, &input.state.key_pressed},
                        {kEvKeyPress, &input.state.key_pressed, nullptr},
                        {kEvKeyRelease, &input.state.key_released, nullptr}};
  for (const Kind& k : kinds) {
    bool any = false;
    for (int32_t code = 8; code < 256; ++code) {
      if (!(*k.a)[size_t(code)] && !(k.b && (*k.b)[size_t(code)])) continue;
      any = true;
      if (code <= 128) PerformListedEvent(k.type, code);
      if (Pending()) return;
    }
    PerformListedEvent(k.type, any ? 1 : 0);
    if (Pending()) return;
  }
}

// Joystick events share the mouse event type, with stick 1 starting at number 16 and stick 2 at
// 31. The axes fire left, right, up and down below 20000 or from 44001 up, around the centre of
// 32767. Button bit b fires base+5+b, so stick 2's third button (bit 2) fires 38.
void CRuntime::JoystickEvents() {
  for (int32_t stick = 0; stick < 2; ++stick) {
    const RInputState::Joystick& j = input.state.joysticks[size_t(stick)];
    if (!j.exists) continue;
    const int32_t base = stick == 0 ? 16 : 31;
    if (j.x < 20000) PerformListedEvent(kEvMouse, base);
    if (j.x >= 44001) PerformListedEvent(kEvMouse, base + 1);
    if (j.y < 20000) PerformListedEvent(kEvMouse, base + 2);
    if (j.y >= 44001) PerformListedEvent(kEvMouse, base + 3);
    for (int32_t b = 0; b < 8; ++b)
      if (j.buttons & (1u << b)) PerformListedEvent(kEvMouse, base + 5 + b);
    // Pending is checked only after a stick's events have all run.
    if (Pending()) return;
  }
}

bool CRuntime::UnderMouse(const CInstance& inst, double mx, double my) const {
  return ContainsPoint(inst, mx, my, true);
}

// The room position is recomputed from the client position each step, after the old one is saved,
// so entering and leaving compare this step with the last. Buttons are indexed 1 to 3.
void CRuntime::MouseEvents() {
  input.state.previous_mouse_x = input.state.mouse_x;
  input.state.previous_mouse_y = input.state.mouse_y;
  front_->ClientToRoom(input.state.client_x, input.state.client_y, input.state.mouse_x,
                       input.state.mouse_y);
  const double mx = input.state.mouse_x, my = input.state.mouse_y;
  const double px = input.state.previous_mouse_x, py = input.state.previous_mouse_y;
  // Each listed instance for which `test` holds.
  auto perform = [&](int32_t number, auto test) {
    ForEachListedInstance(kEvMouse, number, [&](CInstance* inst) {
      if (!test(*inst)) return true;
      PerformEvent(inst, inst, kEvMouse, number);
      return !Pending();
    });
  };
  auto under = [&](const CInstance& i) { return UnderMouse(i, mx, my); };
  auto always = [](const CInstance&) { return true; };
  // While a button is held or pressed, number b-1 fires for instances under the mouse and 49+b
  // fires for every listed instance. With no button down, number 3 fires for instances under the
  // mouse.
  bool any = false;
  for (int32_t b = 1; b <= 3; ++b) {
    if (!input.state.mouse_held[size_t(b)] && !input.state.mouse_pressed[size_t(b)]) continue;
    any = true;
    perform(b - 1, under);
    perform(49 + b, always);
    if (Pending()) return;
  }
  if (!any) perform(3, under);
  // A press fires 3+b under the mouse, 12 and 52+b for all. A release fires 6+b, 13 and 55+b. For
  // example a left press fires 4, 12 and 53.
  for (int32_t b = 1; b <= 3; ++b) {
    if (!input.state.mouse_pressed[size_t(b)]) continue;
    perform(3 + b, under);
    perform(12, always);
    perform(52 + b, always);
    if (Pending()) return;
  }
  for (int32_t b = 1; b <= 3; ++b) {
    if (!input.state.mouse_released[size_t(b)]) continue;
    perform(6 + b, under);
    perform(13, always);
    perform(55 + b, always);
    if (Pending()) return;
  }
  // Number 10 fires when the mouse is over an instance now but was not in the last step; number 11
  // fires in the opposite case.
  perform(10, [&](const CInstance& i) { return under(i) && !UnderMouse(i, px, py); });
  perform(11, [&](const CInstance& i) { return !under(i) && UnderMouse(i, px, py); });
  if (input.state.wheel_up) perform(60, always);
  if (input.state.wheel_down) perform(61, always);
}

// The count is taken once, so instances created during this pass are not moved until the next
// step.
void CRuntime::MoveInstances() {
  const int32_t count = rooms_.current->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = rooms_.current->InstanceAt(i);
    if (!inst) break;
    if (CInstance* ahead = rooms_.current->InstanceAt(i + int32_t(kShortPassAhead))) {
      constexpr uint32_t kLines = kLineFlags | kLinePosition | kLineImage | kLineAlarms;
      if (path_stepper)
        PrefetchInstance<kLines | kLineIndex>(ahead);
      else
        PrefetchInstance<kLines>(ahead);
    }
    // Friction and gravity change the speeds before the path step and the move, so the move uses
    // the updated speeds.
    inst->ApplyFrictionAndGravity();
    // A path step that reports true fires the end of path event for that instance.
    if (path_stepper && inst->path_index >= 0 && path_stepper->PathStep(*inst))
      PerformEvent(inst, inst, kEvOther, kOtherEndOfPath);
    if (inst->hspeed != 0 || inst->vspeed != 0)
      inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
  }
}

// Instances with a mask sprite are tested by their bounding box; the others are tested by their x
// and y point, where outside and boundary agree. In a 640-wide room a box from -5 to 5 is on the
// boundary but not outside; a box from -20 to -10 is both.
void CRuntime::OutsideEvents() {
  const double w = rooms_.current->settings.width, h = rooms_.current->settings.height;
  auto perform = [&](int32_t number, auto test) {
    ForEachListedInstance(kEvOther, number, [&](CInstance* inst) {
      if (!test(*inst)) return true;
      PerformEvent(inst, inst, kEvOther, number);
      return !Pending();
    });
  };
  // Outside: the box (or the point) lies wholly outside the rectangle; boundary: it is not
  // wholly inside.
  auto outside = [](const CInstance& i, double l, double t, double r, double b) {
    if (i.MaskSprite())
      return i.bbox_right < l || i.bbox_left > r || i.bbox_bottom < t || i.bbox_top > b;
    return i.x < l || i.x > r || i.y < t || i.y > b;
  };
  auto boundary = [](const CInstance& i, double l, double t, double r, double b) {
    if (i.MaskSprite())
      return i.bbox_left < l || i.bbox_right > r || i.bbox_top < t || i.bbox_bottom > b;
    return i.x < l || i.x > r || i.y < t || i.y > b;
  };
  perform(kOtherOutside, [&](const CInstance& i) { return outside(i, 0, 0, w, h); });
  if (Pending()) return;
  perform(kOtherBoundary, [&](const CInstance& i) { return boundary(i, 0, 0, w, h); });
  // View events are checked only when views are enabled, and only for visible views, using each
  // view's own rectangle.
  if (Pending() || !rooms_.current->settings.views_enabled) return;
  for (int32_t v = 0; v < kRoomViews; ++v) {
    const CView& view = rooms_.current->settings.views[size_t(v)];
    if (!view.visible) continue;
    const double l = view.view_x, t = view.view_y;
    const double r = l + view.view_width, b = t + view.view_height;
    perform(kOtherOutsideView0 + v, [&](const CInstance& i) { return outside(i, l, t, r, b); });
    if (Pending()) return;
    perform(kOtherBoundaryView0 + v, [&](const CInstance& i) { return boundary(i, l, t, r, b); });
    if (Pending()) return;
  }
}

namespace {
// Restores the position and path position saved at the start of the step.
void PutBack(CInstance& i) {
  i.SetPosition(i.xprevious, i.yprevious);
  i.path_position = i.path_positionprevious;
}
}  // namespace

// Both instances get their collision events, each with the other as the other instance. False
// means a change is pending and the caller must stop.
bool CRuntime::CollisionPairEvents(CInstance* p, CInstance* q) {
  // With a solid one among them both go back to where they were, get their events, then
  // move again, and go back once more if they still meet.
  const bool solid = p->solid || q->solid;
  if (solid) {
    PutBack(*p);
    PutBack(*q);
  }
  PerformEvent(p, q, kEvCollision, q->object_index);
  PerformEvent(q, p, kEvCollision, p->object_index);
  if (Pending()) return false;
  // After the events, solid instances step along their path and move by their speeds again. If
  // they still meet, both are put back.
  if (solid) {
    if (path_stepper) {
      path_stepper->PathStep(*p);
      path_stepper->PathStep(*q);
    }
    p->SetPosition(p->x + p->hspeed, p->y + p->vspeed);
    q->SetPosition(q->x + q->hspeed, q->y + q->vspeed);
    if (CollisionMeet(*p, *q)) {
      PutBack(*p);
      PutBack(*q);
    }
  }
  return true;
}

// Pairs come from the event lists. The instance lists are re-read on each pass because events may
// add or remove instances; a shrunken list ends the loop early, and instances added beyond the
// starting size are not visited. For a pair of the same object, j starts at i so no pair is tried
// in both orders.
void CRuntime::CollisionEvents() {
  // The broad phase (Collision_Grid.cpp) skips the pairs whose boxes do not overlap; this
  // loop tests every pair and is kept as the reference it must agree with.
  if (collision_broad_phase) {
    BroadPhaseCollisionEvents();
    return;
  }
  const std::shared_ptr<const REventLists> lists = EventLists();
  for (const auto& [a, b] : lists->collision_pairs) {
    const size_t pa = rooms_.current->ObjectInstances(a).size();
    for (size_t i = 0; i < pa; ++i) {
      if (i >= rooms_.current->ObjectInstances(a).size()) break;
      CInstance* p = rooms_.current->ObjectInstances(a)[i];
      if (!p->IsLive()) continue;
      const size_t qb = rooms_.current->ObjectInstances(b).size();
      for (size_t j = a == b ? i : 0; j < qb; ++j) {
        if (j >= rooms_.current->ObjectInstances(b).size()) break;
        CInstance* q = rooms_.current->ObjectInstances(b)[j];
        if (!q->IsLive() || !CollisionMeet(*p, *q)) continue;
        if (!CollisionPairEvents(p, q)) return;
      }
    }
  }
}

// The lists are held through a shared_ptr for the whole pass, so the listener vector stays alive
// even if the lists are rebuilt during an event. The binary search relies on that vector being
// sorted.
void CRuntime::Animate() {
  const std::shared_ptr<const REventLists> lists = EventLists();
  const std::vector<int32_t>& listeners = lists->List(kEvOther, kOtherAnimationEnd);
  const int32_t count = rooms_.current->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = rooms_.current->InstanceAt(i);
    if (!inst) break;
    if (CInstance* ahead = rooms_.current->InstanceAt(i + int32_t(kShortPassAhead)))
      PrefetchInstance<kLineFlags | kLineImage>(ahead);
    if (inst->destroyed) continue;
    inst->image_index += inst->image_speed;
    const int32_t n = inst->ImageNumber();
    // The image index wraps by one image count. With 4 images, an index of 3.5 plus a speed of
    // 0.75 gives 4.25, which becomes 0.25 and fires the animation end event.
    if (std::floor(inst->image_index) >= n) {
      inst->image_index -= n;
      if (std::binary_search(listeners.begin(), listeners.end(), inst->object_index))
        PerformEvent(inst, inst, kEvOther, kOtherAnimationEnd);
    }
  }
}

void CRuntime::DrawRoom() {
  if (rooms_.current) draw_frame(*this);
}

// Every screenshot listed for this step is tried. A failure is reported on stderr and does not
// stop the others.
void CRuntime::SaveScreenshotsForStep() {
  for (const auto& [step, path] : options.screenshots) {
    if (step != step_count) continue;
    if (front_->SaveScreenshot(path)) continue;
    std::fprintf(stderr, "Could not save the screenshot %s\n", path.c_str());
  }
}

// The score is added only when it is shown and either was asked for explicitly or is at least 1. A
// caption "Room" with the text "Score: " and a score of 5 reads "Room Score: 5". Health is rounded
// to an integer.
std::string CRuntime::Caption() const {
  std::string c = rooms_.current ? rooms_.current->settings.caption : std::string();
  if (g.show_score && (g.score_shown_explicitly || g.score >= 1))
    c += " " + g.caption_score + std::to_string(g.score);
  if (g.show_lives) c += " " + g.caption_lives + std::to_string(g.lives);
  if (g.show_health) c += " " + g.caption_health + std::to_string(RoundInt32(g.health));
  return c;
}

// No more lives fires only when lives cross from 1 or more to below 1; setting 0 again does not
// fire it again.
void CRuntime::SetLives(int32_t value) {
  const int32_t old = g.lives;
  g.lives = value;
  if (old >= 1 && value < 1) PerformEventAll(kEvOther, kOtherNoMoreLives);
}

// No more health fires only when health crosses from above 0 to 0 or below.
void CRuntime::SetHealth(double value) {
  const double old = g.health;
  g.health = value;
  if (old > 0 && value <= 0) PerformEventAll(kEvOther, kOtherNoMoreHealth);
}

void CRuntime::SetRoomSpeed(double value) {
  // The value is rounded before the check, so 0.4 gives 0 and is refused with an error.
  const int32_t speed = RoundInt32(value);
  if (speed <= 0) {
    ShowError(script, "Trying to set the room speed to a value <= 0.", false);
    return;
  }
  if (rooms_.current) rooms_.current->settings.speed = speed;
}

void CRuntime::ShowSystemCursor(bool show) {
  system_cursor_shown_ = show;
  front_->ShowCursor(show);
}

// ---------------------------------------------------------------- instances

CInstance* CRuntime::CreateInstance(int32_t object, double x, double y) {
  // Without a room nothing is created and null is returned.
  if (!rooms_.current) return nullptr;
  CInstance* inst = rooms_.current->AddInstance(g.last_instance_id, object, x, y);
  // The create event runs before the caller gets the instance.
  PerformEvent(inst, inst, kEvCreate, 0);
  return inst;
}

// The destroy event runs before the flag is set, so the instance is not yet marked destroyed
// during its own event. A second call does nothing, and removal waits for the end of the step.
void CRuntime::DestroyInstance(CInstance* inst) {
  if (!inst || inst->destroyed) return;
  PerformEvent(inst, inst, kEvDestroy, 0);
  inst->destroyed = true;
}

// ---------------------------------------------------------------- host

CScriptInstance* CRuntime::FindInstance(int32_t id) {
  return rooms_.current ? rooms_.current->FindById(id) : nullptr;
}

// For all instances, the visit goes by index over a count taken at the start, skipping instances
// that are not live. A visitor returning false stops the visit. Other targets below 0 or from
// kFirstInstanceId up visit nothing.
void CRuntime::ForEachTarget(int32_t target, InstanceVisitor visit) {
  if (!rooms_.current) return;
  if (target == kOwnerAll) {
    const int32_t count = rooms_.current->InstanceCount();
    for (int32_t i = 0; i < count; ++i) {
      CInstance* inst = rooms_.current->InstanceAt(i);
      if (!inst) break;
      if (inst->IsLive() && !visit(inst)) return;
    }
    return;
  }
  if (target < 0 || target >= kFirstInstanceId) return;
  // A copy: the visitor may create instances of the object.
  const std::vector<CInstance*> list = rooms_.current->DescendantInstances(target);
  for (CInstance* inst : list)
    if (inst->IsLive() && !visit(inst)) return;
}

int32_t CRuntime::ScriptCount() {
  return res.scripts.Count();
}

CCode* CRuntime::ScriptCode(int32_t index) {
  // Indexes from kExtensionScriptBase up name extension functions; lower indexes are game scripts.
  if (index >= kExtensionScriptBase) {
    const size_t e = size_t(index - kExtensionScriptBase);
    return e < extension_functions_.size() ? extension_functions_[e].code.get() : nullptr;
  }
  const CScript* s = res.scripts.Get(index);
  return s ? s->code.get() : nullptr;
}

std::string CRuntime::ScriptName(int32_t index) {
  if (index >= kExtensionScriptBase) {
    const size_t e = size_t(index - kExtensionScriptBase);
    return e < extension_functions_.size() ? extension_functions_[e].name : "<undefined>";
  }
  return res.scripts.Exists(index) ? res.scripts.names[size_t(index)] : "<undefined>";
}

bool CRuntime::ScriptExists(int32_t index) {
  if (index >= kExtensionScriptBase) return ScriptCode(index) != nullptr;
  return res.scripts.Exists(index);
}

// Unknown names give -1.
int32_t CRuntime::FindScript(std::string_view name) {
  auto it = script_ids_.find(name);
  return it == script_ids_.end() ? -1 : it->second;
}

// Sets index only when the name is found.
bool CRuntime::FindResourceName(std::string_view name, int32_t& index) {
  auto it = resource_ids_.find(name);
  if (it == resource_ids_.end()) return false;
  index = it->second;
  return true;
}

namespace {

// Adds the names of a table's existing resources; a name already present keeps its index.
template <class T>
void IndexNames(NameIndex& index, const ResourceTable<T>& table) {
  // emplace leaves an existing entry alone, so the first table indexed wins when a name repeats.
  for (int32_t i = 0; i < table.Count(); ++i)
    if (table.Exists(i) && !table.names[size_t(i)].empty())
      index.emplace(table.names[size_t(i)], i);
}

}  // namespace

// Resource names are indexed in a fixed order, so a name used by both an object and a sprite
// resolves to the object. Triggers are added last, under their constant names.
void CRuntime::IndexResources() {
  GameResources& r = game.resources;
  // A script's code object exists before it compiles, so a script called while the game is
  // still being prepared reports that its code is not compiled yet.
  for (int32_t i = 0; i < r.scripts.Count(); ++i) {
    CScript* s = r.scripts.Get(i);
    if (s && !s->code) s->code = std::make_shared<CCode>(s->source, false);
  }
  // Code compiled at run time may name resources whose indexes changed.
  if (dynamic_code_) dynamic_code_->Invalidate();
  script_ids_.clear();
  IndexNames(script_ids_, r.scripts);
  resource_ids_.clear();
  IndexNames(resource_ids_, r.objects);
  IndexNames(resource_ids_, r.sprites);
  IndexNames(resource_ids_, r.sounds);
  IndexNames(resource_ids_, r.backgrounds);
  IndexNames(resource_ids_, r.paths);
  IndexNames(resource_ids_, r.fonts);
  IndexNames(resource_ids_, r.timelines);
  IndexNames(resource_ids_, r.scripts);
  IndexNames(resource_ids_, r.rooms);
  for (size_t i = 0; i < r.triggers.size(); ++i)
    if (r.triggers[i] && !r.triggers[i]->constant_name.empty())
      resource_ids_.emplace(r.triggers[i]->constant_name, int32_t(i));
}

// Inside a time line the step is the moment number. Event types below 0 leave the context at its
// default kind.
RActionContext CRuntime::ActionContext() {
  RActionContext c;
  if (event.type == kEvTimeLine) {
    c.kind = RActionContext::kTimeLine;
    c.action_index = event.action;
    c.step = event.number;
    c.timeline_name = res.timelines.Exists(event.object) ? res.timelines.names[size_t(event.object)]
                                                         : std::string();
  } else if (event.type >= 0) {
    c.kind = RActionContext::kEvent;
    c.action_index = event.action;
    c.event_name = EventName(res, event.type, event.number);
    c.object_name =
        res.objects.Exists(event.object) ? res.objects.names[size_t(event.object)] : std::string();
  }
  return c;
}

// Marks the run as fatal, so RunGame stops and returns 1.
void CRuntime::RequestGameEnd() {
  fatal = true;
  g.pending_room = kPendingEnd;
}

void CRuntime::ShowMessage(const std::string& text) {
  ShowMessageDialog(text);
}

void CRuntime::Print(const std::string& text) {
  if (output) output(text);
}

// ---------------------------------------------------------------- dialogs

void CRuntime::ShowMessageDialog(const std::string& text) {
  // The window dialog hook is used when set; otherwise the front end shows the message.
  if (window_dialog)
    window_dialog({RDialogRequest::kMessage, text, {}});
  else
    front_->ShowMessage(text);
}

// The hook gets "0" as its default answer, and only an answer of "1" counts as yes; no answer
// means no.
bool CRuntime::AskQuestionDialog(const std::string& text) {
  if (!window_dialog) return front_->AskQuestion(text);
  std::optional<std::string> a = window_dialog({RDialogRequest::kQuestion, text, "0"});
  return a && *a == "1";
}

// A cancelled dialog gives the default value. Text is returned as a string unless a number is
// asked for; text that does not parse as a number also gives the default. The front end's text
// dialog is not given the default.
RValue CRuntime::AskValueDialog(const std::string& text, const RValue& default_value, bool number) {
  const std::optional<std::string> a =
      window_dialog ? window_dialog({number ? RDialogRequest::kNumber : RDialogRequest::kString,
                                     text, ValueToString(default_value)})
                    : front_->AskText(text);
  if (!a) return default_value;
  if (!number) return RValue(std::string_view(*a));
  double v = 0;
  return StringToReal(*a, v) ? RValue(v) : default_value;
}

}  // namespace bk
