// Runtime script functions and action functions.
#include "runtime/Function_Interaction.h"

#include <cmath>

#include "platform/Platform_System.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"

namespace bk {

namespace {

using namespace args;

// Each call's data must point to a CRuntime, which is the pointer handed to RegisterFunctions at
// the end of this file; every F_ function below reaches the runtime through this cast.
CRuntime& RT(const RFunctionCall& c) {
  return *static_cast<CRuntime*>(c.data);
}
// Self and Other can be null, for instance when no instance is running the code, so the functions
// that touch instance fields check them first.
CInstance* Self(const RFunctionCall& c) {
  return static_cast<CInstance*>(c.self);
}
CInstance* Other(const RFunctionCall& c) {
  return static_cast<CInstance*>(c.other);
}
// The relative flag belongs to the event currently running, not to the call, so it is read from
// the runtime each time.
bool Relative(const RFunctionCall& c) {
  return RT(c).event.argument_relative;
}
// A value, or the current one plus it when the action is relative.
double Rel(const RFunctionCall& c, double current, double value) {
  return Relative(c) ? current + value : value;
}
// The comparison of the if_ actions: 1 smaller, 2 larger, anything else equal.
bool Compare(double a, double b, int32_t op) {
  return op == 1 ? a < b : op == 2 ? a > b : a == b;
}

// ---- output and dialogs
void F_show_debug_message(const RFunctionCall& c, RValue&) {
  // The argument is turned into text with ValueToString, so a real prints as a number and a string
  // prints as it is.
  RT(c).Print(ValueToString(c.args[0]));
}
void F_show_message(const RFunctionCall& c, RValue&) {
  RT(c).ShowMessageDialog(ValueToString(c.args[0]));
}
void F_show_question(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).AskQuestionDialog(ValueToString(c.args[0])));
}
void F_get_integer(const RFunctionCall& c, RValue& r) {
  // The second argument is the default shown in the dialog; get_integer reads it as a real and
  // passes true, while get_string reads it as a string and passes false.
  r = RT(c).AskValueDialog(ValueToString(c.args[0]), RValue(Real(c, 1)), true);
}
void F_get_string(const RFunctionCall& c, RValue& r) {
  r = RT(c).AskValueDialog(ValueToString(c.args[0]), RValue(String(c, 1)), false);
}

// ---- rooms and the game
void F_room_goto(const RFunctionCall& c, RValue&) {
  RT(c).RoomGoto(Int(c, 0));
}
void F_room_goto_previous(const RFunctionCall& c, RValue&) {
  RT(c).RoomGotoPrevious();
}
void F_room_goto_next(const RFunctionCall& c, RValue&) {
  RT(c).RoomGotoNext();
}
void F_room_restart(const RFunctionCall& c, RValue&) {
  // A restart is a move to the room that is already current.
  RT(c).RoomGoto(RT(c).g.room);
}
void F_room_previous(const RFunctionCall& c, RValue& r) {
  r.SetReal(RT(c).RoomPrevious(Int(c, 0)));
}
void F_room_next(const RFunctionCall& c, RValue& r) {
  r.SetReal(RT(c).RoomNext(Int(c, 0)));
}
void F_game_end(const RFunctionCall& c, RValue&) {
  // This only records the request in the globals; the game keeps running through the rest of the
  // current call.
  RT(c).g.pending_room = kPendingEnd;
}
void F_game_restart(const RFunctionCall& c, RValue&) {
  RT(c).g.pending_room = kPendingRestart;
}
void F_game_load(const RFunctionCall& c, RValue&) {
  // The file name is stored before the pending flag is set, so that whatever handles kPendingLoad
  // finds the name already there.
  RT(c).g.load_file_name = std::string(String(c, 0));
  RT(c).g.pending_room = kPendingLoad;
}

// ---- events
void F_event_perform(const RFunctionCall& c, RValue&) {
  // Events run on an instance, so without a self the call does nothing.
  if (!Self(c)) return;
  // The event runs for the caller's own object, with the event type and number taken from the two
  // arguments.
  RT(c).PerformEventForObject(Self(c), Other(c), Self(c)->object_index, Int(c, 0), Int(c, 1));
}
void F_event_perform_object(const RFunctionCall& c, RValue&) {
  if (!Self(c)) return;
  // Unlike event_perform, the object whose event runs comes from the first argument, while the
  // instance is still the caller.
  RT(c).PerformEventForObject(Self(c), Other(c), Int(c, 0), Int(c, 1), Int(c, 2));
}
void F_event_user(const RFunctionCall& c, RValue&) {
  if (!Self(c)) return;
  // User events are numbered from kOtherUser0, so event_user(2) runs the other-event kOtherUser0 +
  // 2.
  RT(c).PerformEventForObject(Self(c), Other(c), Self(c)->object_index, kEvOther,
                              kOtherUser0 + Int(c, 0));
}
void F_event_inherited(const RFunctionCall& c, RValue&) {
  RT(c).Inherited(Self(c), Other(c));
}

// ---- instances
void F_instance_create(const RFunctionCall& c, RValue& r) {
  CRuntime& rt = RT(c);
  const int32_t obj = Int(c, 2);
  // The object is checked before anything is created; a bad index reports an action error and
  // leaves the result unset.
  if (!rt.res.objects.Exists(obj)) {
    ReportActionError(c.state, "Creating instance for non-existing object: " + std::to_string(obj),
                      false);
    return;
  }
  CInstance* inst = rt.CreateInstance(obj, Real(c, 0), Real(c, 1));
  // The new id is returned only when creation succeeded; otherwise the result keeps the value it
  // had on entry.
  if (inst) r.SetReal(inst->id);
}
void F_instance_destroy(const RFunctionCall& c, RValue&) {
  RT(c).DestroyInstance(Self(c));
}
// Counts the live instances an object, an id or `all` denotes.
int32_t CountTargets(const RFunctionCall& c, int32_t target) {
  CRuntime& rt = RT(c);
  // Self and other count as one only if they are present and still live, so a destroyed instance
  // counts as zero.
  if (target == kOwnerSelf) return Self(c) && Self(c)->IsLive() ? 1 : 0;
  if (target == kOwnerOther) return Other(c) && Other(c)->IsLive() ? 1 : 0;
  // Values at or above kFirstInstanceId are instance ids and give at most one; lower values are
  // handed to ForEachTarget, which covers objects and all.
  if (target >= kFirstInstanceId) {
    CScriptInstance* inst = rt.FindInstance(target);
    return inst && inst->IsLive() ? 1 : 0;
  }
  int32_t n = 0;
  // The callback counts each instance it is given and always returns true.
  auto count = [&n](CScriptInstance*) {
    ++n;
    return true;
  };
  rt.ForEachTarget(target, count);
  return n;
}
void F_instance_number(const RFunctionCall& c, RValue& r) {
  r.SetReal(CountTargets(c, Int(c, 0)));
}
void F_instance_exists(const RFunctionCall& c, RValue& r) {
  // An instance exists when the count for the target is above zero, so a destroyed self or other
  // is reported as missing.
  r.SetBool(CountTargets(c, Int(c, 0)) > 0);
}
void F_io_clear(const RFunctionCall& c, RValue&) {
  // Events are pumped first and the input state is cleared after them, so the clear comes last.
  RT(c).FrontEnd().PumpEvents();
  RT(c).input.state.Clear();
}
void F_keyboard_wait(const RFunctionCall& c, RValue&) {
  RT(c).KeyboardWait();
}
void F_mouse_wait(const RFunctionCall& c, RValue&) {
  RT(c).MouseWait();
}
void F_keyboard_check_direct(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).KeyDirect(Int(c, 0)));
}
void F_keyboard_get_numlock(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).NumLock());
}
void F_keyboard_set_numlock(const RFunctionCall& c, RValue&) {
  // Like the other boolean arguments here, a real of 0.5 or more means true.
  RT(c).SetNumLock(Real(c, 0) >= 0.5);
}
void F_keyboard_check(const RFunctionCall& c, RValue& r) {
  const int32_t k = Int(c, 0);
  const auto& held = RT(c).input.state.key_held;
  // Keys 0 and 1 are not real keys: 1 asks whether any key is held and 0 whether none is, found by
  // scanning codes 1 to 255.
  if (k == 0 || k == 1) {
    bool any = false;
    for (int i = 1; i < 256; ++i) any = any || held[size_t(i)];
    r.SetBool(k == 1 ? any : !any);
    return;
  }
  // Other codes must lie from 2 to 255; anything outside that range gives false without reading
  // the array. For example, keyboard_check(65) returns key_held[65], and keyboard_check(300)
  // returns false.
  r.SetBool(k > 1 && k < 256 && held[size_t(k)]);
}
void F_mouse_check_button(const RFunctionCall& c, RValue& r) {
  const int32_t b = Int(c, 0);
  const auto& held = RT(c).input.state.mouse_held;
  // Button -1 means any of buttons 1 to 3 and 0 means none of them; 1 to 3 read that button, and
  // any other value gives false.
  if (b == -1)
    r.SetBool(held[1] || held[2] || held[3]);
  else if (b == 0)
    r.SetBool(!(held[1] || held[2] || held[3]));
  else
    r.SetBool(b >= 1 && b <= 3 && held[size_t(b)]);
}
void F_motion_set(const RFunctionCall& c, RValue&) {
  if (!Self(c)) return;
  // Direction is set before speed.
  Self(c)->SetDirection(Real(c, 0));
  Self(c)->SetSpeed(Real(c, 1));
}
void F_motion_add(const RFunctionCall& c, RValue&) {
  if (Self(c)) Self(c)->MotionAdd(Real(c, 0), Real(c, 1));
}

// An instance that has left the room by more than margin on a checked axis is moved across by the
// room size plus twice the margin. For example, with width 640 and margin 10, x = -15 becomes -15
// + 660 = 645. There is only one shift per call, so a position more than one such span outside
// stays outside.
void MoveWrap(CRuntime& rt, CInstance* s, bool hor, bool vert, double margin) {
  // Without an instance or a current room there are no bounds to wrap against.
  if (!s || !rt.Room()) return;
  const double w = rt.Room()->settings.width, h = rt.Room()->settings.height;
  double x = s->x, y = s->y;
  if (hor) {
    if (x < -margin)
      x += w + 2 * margin;
    else if (x > w + margin)
      x -= w + 2 * margin;
  }
  if (vert) {
    if (y < -margin)
      y += h + 2 * margin;
    else if (y > h + margin)
      y -= h + 2 * margin;
  }
  // Both axes are worked out on copies and written back with one SetPosition call.
  s->SetPosition(x, y);
}
void F_move_wrap(const RFunctionCall& c, RValue&) {
  MoveWrap(RT(c), Self(c), Real(c, 0) >= 0.5, Real(c, 1) >= 0.5, Real(c, 2));
}

// Each row gives the script name, the number of arguments and the handler; the handlers read their
// arguments by index within that count.
constexpr RFunctionRow kRuntimeRows[] = {
    {"show_debug_message", 1, F_show_debug_message},
    {"show_message", 1, F_show_message},
    {"show_question", 1, F_show_question},
    {"get_integer", 2, F_get_integer},
    {"get_string", 2, F_get_string},
    {"room_goto", 1, F_room_goto},
    {"room_goto_previous", 0, F_room_goto_previous},
    {"room_goto_next", 0, F_room_goto_next},
    {"room_restart", 0, F_room_restart},
    {"room_previous", 1, F_room_previous},
    {"room_next", 1, F_room_next},
    {"game_end", 0, F_game_end},
    {"game_restart", 0, F_game_restart},
    {"game_load", 1, F_game_load},
    {"event_perform", 2, F_event_perform},
    {"event_perform_object", 3, F_event_perform_object},
    {"event_user", 1, F_event_user},
    {"event_inherited", 0, F_event_inherited},
    {"instance_create", 3, F_instance_create},
    {"instance_destroy", 0, F_instance_destroy},
    {"instance_number", 1, F_instance_number},
    {"instance_exists", 1, F_instance_exists},
    {"io_clear", 0, F_io_clear},
    {"keyboard_wait", 0, F_keyboard_wait},
    {"mouse_wait", 0, F_mouse_wait},
    {"keyboard_check_direct", 1, F_keyboard_check_direct},
    {"keyboard_get_numlock", 0, F_keyboard_get_numlock},
    {"keyboard_set_numlock", 1, F_keyboard_set_numlock},
    {"keyboard_check", 1, F_keyboard_check},
    {"mouse_check_button", 1, F_mouse_check_button},
    {"motion_set", 2, F_motion_set},
    {"motion_add", 2, F_motion_add},
    {"move_wrap", 3, F_move_wrap},
};

// ---------------------------------------------------------------- action functions

void F_action_move(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  const std::string_view dirs = String(c, 0);
  // The string is a 3 by 3 grid of '1' and '0' flags, one for each direction, so any other length
  // is rejected as an error.
  if (dirs.size() != 9) {
    ReportActionError(c.state, "Wrong argument to action_move().", false);
    return;
  }
  // The check for at least one '1' is what lets the retry loop below end; with no direction
  // allowed, nothing changes.
  if (dirs.find('1') == std::string_view::npos || !s) return;
  // The speed is set first, added to the current speed when relative, and is then replaced by 0 if
  // the centre cell is drawn.
  s->SetSpeed(Rel(c, s->speed, Real(c, 1)));
  int32_t k;
  // Random cells are drawn until one is marked '1'. For example, "000000010" allows only k = 7,
  // which gives direction 90.
  do k = RandomBelow(c.state, 9);
  while (dirs[size_t(k)] != '1');
  // The cells run from the bottom row up: 0 to 2 are 225, 270 and 315, then 180, the centre, 0,
  // and the top row 135, 90 and 45.
  static constexpr double kDirections[] = {225, 270, 315, 180, -1, 0, 135, 90, 45};
  // The centre cell stops the instance: both direction and speed become 0.
  if (k == 4) {
    s->SetDirection(0);
    s->SetSpeed(0);
  } else {
    s->SetDirection(kDirections[k]);
  }
}
void F_action_set_motion(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  if (Relative(c)) {
    // When relative, the given direction and speed are added as a motion vector instead of
    // replacing the current motion.
    s->MotionAdd(Real(c, 0), Real(c, 1));
  } else {
    s->SetDirection(Real(c, 0));
    s->SetSpeed(Real(c, 1));
  }
}
void F_action_set_hspeed(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetHspeed(Rel(c, s->hspeed, Real(c, 0)));
}
void F_action_set_vspeed(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetVspeed(Rel(c, s->vspeed, Real(c, 0)));
}
void F_action_set_gravity(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // Gravity direction and strength are both added to their current values when relative.
  s->gravity_direction = Rel(c, s->gravity_direction, Real(c, 0));
  s->gravity = Rel(c, s->gravity, Real(c, 1));
}
void F_action_set_friction(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->friction = Rel(c, s->friction, Real(c, 0));
}
void F_action_move_point(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // The target is absolute, or an offset from the instance's position when relative.
  const double tx = Rel(c, s->x, Real(c, 0)), ty = Rel(c, s->y, Real(c, 1));
  // The components are set to the vector toward the target first, so the motion points at it
  // before the given speed is applied.
  s->SetHspeed(tx - s->x);
  s->SetVspeed(ty - s->y);
  s->SetSpeed(Real(c, 2));
}
void F_action_move_to(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetPosition(Rel(c, s->x, Real(c, 0)), Rel(c, s->y, Real(c, 1)));
}
void F_action_move_start(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetPosition(s->xstart, s->ystart);
}
void F_action_snap(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  double x = s->x, y = s->y;
  // Each axis goes to the nearest multiple of its grid size. For example, grid 32 and x = 47 give
  // 47/32 = 1.47, which rounds to 1, so x becomes 32. A grid size of 0 or less leaves that axis
  // unchanged and avoids dividing by it.
  if (Real(c, 0) > 0) x = Real(c, 0) * double(RoundReal(x / Real(c, 0)));
  if (Real(c, 1) > 0) y = Real(c, 1) * double(RoundReal(y / Real(c, 1)));
  s->SetPosition(x, y);
}
void F_action_wrap(const RFunctionCall& c, RValue&) {
  const int32_t d = Int(c, 0);
  // 0 wraps horizontally, 1 vertically and 2 both, with no margin; any other value changes
  // nothing.
  MoveWrap(RT(c), Self(c), d == 0 || d == 2, d == 1 || d == 2, 0);
}
void F_action_reverse_xdir(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetHspeed(-s->hspeed);
}
void F_action_reverse_ydir(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetVspeed(-s->vspeed);
}
void F_action_kill_object(const RFunctionCall& c, RValue&) {
  RT(c).DestroyInstance(Self(c));
}
// This is shared by both create actions; the speed and direction are applied only when motion is
// true.
void CreateRelative(const RFunctionCall& c, double speed, double direction, bool motion) {
  CRuntime& rt = RT(c);
  const int32_t obj = Int(c, 0);
  if (!rt.res.objects.Exists(obj)) {
    ReportActionError(c.state, "Creating instance for non-existing object: " + std::to_string(obj),
                      false);
    return;
  }
  double x = Real(c, 1), y = Real(c, 2);
  // A relative position is an offset from the caller, and it is applied only when a caller exists.
  if (Relative(c) && Self(c)) {
    x += Self(c)->x;
    y += Self(c)->y;
  }
  CInstance* inst = rt.CreateInstance(obj, x, y);
  if (inst && motion) {
    // Speed is set before direction on the new instance.
    inst->SetSpeed(speed);
    inst->SetDirection(direction);
  }
}
void F_action_create_object(const RFunctionCall& c, RValue&) {
  CreateRelative(c, 0, 0, false);
}
void F_action_create_object_motion(const RFunctionCall& c, RValue&) {
  CreateRelative(c, Real(c, 3), Real(c, 4), true);
}
void F_action_another_room(const RFunctionCall& c, RValue&) {
  // The transition kind is stored before the room change is requested, so the change finds it
  // already set.
  RT(c).g.transition_kind = Int(c, 1);
  RT(c).RoomGoto(Int(c, 0));
}
void F_action_current_room(const RFunctionCall& c, RValue&) {
  RT(c).g.transition_kind = Int(c, 0);
  RT(c).RoomGoto(RT(c).g.room);
}
void F_action_previous_room(const RFunctionCall& c, RValue&) {
  RT(c).g.transition_kind = Int(c, 0);
  RT(c).RoomGotoPrevious();
}
void F_action_next_room(const RFunctionCall& c, RValue&) {
  RT(c).g.transition_kind = Int(c, 0);
  RT(c).RoomGotoNext();
}
void F_action_if_previous_room(const RFunctionCall& c, RValue& r) {
  // RoomPrevious and RoomNext give a negative value when there is no such room, so the test is
  // whether the result is 0 or more.
  r.SetBool(RT(c).RoomPrevious(RT(c).g.room) >= 0);
}
void F_action_if_next_room(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).RoomNext(RT(c).g.room) >= 0);
}
void F_action_set_alarm(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  const int32_t a = Int(c, 1);
  // Alarm numbers outside 0 to kAlarmCount - 1 are ignored, so the array is never indexed out of
  // range.
  if (!s || a < 0 || a >= kAlarmCount) return;
  const int32_t steps = Int(c, 0);
  // A relative change adds only to an alarm already counting (0 or more); an inactive alarm, which
  // is negative, is set outright. For example, alarm 10 plus 5 gives 15, but -1 plus 5 gives 5.
  if (Relative(c) && s->alarm[size_t(a)] >= 0)
    s->alarm[size_t(a)] += steps;
  else
    s->alarm[size_t(a)] = steps;
}
void F_action_sleep(const RFunctionCall& c, RValue&) {
  // The argument is in milliseconds, and sleep_us takes microseconds, so 500 becomes 500000.
  RT(c).Clock().sleep_us(int64_t(Real(c, 0) * 1000));
}
void F_action_set_timeline(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  s->timeline_index = Int(c, 0);
  s->timeline_position = Real(c, 1);
  // Setting a timeline here also starts it, whereas action_timeline_set leaves that to its third
  // argument.
  s->timeline_running = true;
}
void F_action_timeline_set(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  s->timeline_index = Int(c, 0);
  s->timeline_position = Real(c, 1);
  // A third argument of 0 starts the timeline at once, and a fourth argument of 1 turns on
  // looping.
  s->timeline_running = Int(c, 2) == 0;
  s->timeline_loop = Int(c, 3) == 1;
}
void F_action_timeline_start(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->timeline_running = true;
}
void F_action_timeline_pause(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->timeline_running = false;
}
void F_action_timeline_stop(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) {
    s->timeline_running = false;
    // Stopping also rewinds to position 0; pausing leaves the position where it is.
    s->timeline_position = 0;
  }
}
void F_action_set_timeline_position(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->timeline_position = Rel(c, s->timeline_position, Real(c, 0));
}
void F_action_set_timeline_speed(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->timeline_speed = Rel(c, s->timeline_speed, Real(c, 0));
}
void F_action_message(const RFunctionCall& c, RValue&) {
  RT(c).ShowMessageDialog(ValueToString(c.args[0]));
}
void F_action_show_info(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  // A show_information callback set on the runtime takes precedence; otherwise the front end shows
  // the game information's caption and text.
  if (rt.show_information)
    rt.show_information();
  else
    rt.FrontEnd().ShowInformation(rt.res.game_information.caption, rt.res.game_information.text);
}
void F_action_end_game(const RFunctionCall& c, RValue&) {
  RT(c).g.pending_room = kPendingEnd;
}
void F_action_restart_game(const RFunctionCall& c, RValue&) {
  RT(c).g.pending_room = kPendingRestart;
}
void F_action_if(const RFunctionCall& c, RValue& r) {
  r.SetBool(Real(c, 0) >= 0.5);
}
void F_action_if_number(const RFunctionCall& c, RValue& r) {
  // This counts instances the same way as instance_number and compares that count with the second
  // argument, using the operator in the third.
  r.SetBool(Compare(CountTargets(c, Int(c, 0)), Real(c, 1), Int(c, 2)));
}
void F_action_if_question(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).AskQuestionDialog(ValueToString(c.args[0])));
}
void F_action_if_dice(const RFunctionCall& c, RValue& r) {
  const double sides = Real(c, 0);
  // A die with one side or fewer always succeeds, and RandomBelow is not called.
  if (sides <= 1) {
    r.SetBool(true);
    return;
  }
  // The chance is 1000 in round(1000 * sides). For example, 6 sides draw from 6000 values, of
  // which 1000 pass, giving 1/6; 2.5 sides give 1000/2500, or 40%.
  r.SetBool(RandomBelow(c.state, RoundInt32(1000 * sides)) < 1000);
}
void F_action_if_mouse(const RFunctionCall& c, RValue& r) {
  // This uses mouse_check_button's argument codes, so -1 means any button and 0 means none.
  F_mouse_check_button(c, r);
}
void F_action_if_variable(const RFunctionCall& c, RValue& r) {
  const RValue& a = c.args[0];
  const RValue& b = c.args[1];
  // A real and a string cannot be compared, so mixed kinds report an error and give false.
  if (a.Kind() != b.Kind()) {
    ReportActionError(c.state, "Cannot compare arguments.", false);
    r.SetBool(false);
    return;
  }
  const int32_t op = Int(c, 2);
  int cmp;
  if (a.IsReal()) {
    // Both sides are folded into -1, 0 or 1, reals by the sign of their difference and strings by
    // std::string::compare, so one operator test serves both kinds.
    const double d = a.Real() - b.Real();
    cmp = d < 0 ? -1 : d > 0 ? 1 : 0;
  } else {
    const int k = a.String().compare(b.String());
    cmp = k < 0 ? -1 : k > 0 ? 1 : 0;
  }
  r.SetBool(op == 1 ? cmp < 0 : op == 2 ? cmp > 0 : cmp == 0);
}
void F_action_execute_script(const RFunctionCall& c, RValue& r) {
  // Argument 0 picks the script, and arguments 1 to 5 are passed on as its five arguments, with
  // the caller's self and other.
  CallScript(c.state, Int(c, 0), c.self, c.other, c.args + 1, 5, r);
}
void F_action_inherited(const RFunctionCall& c, RValue&) {
  RT(c).Inherited(Self(c), Other(c));
}
void F_action_set_score(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  // Score is kept as an integer, so the new value is rounded; for example, 10 plus 2.6 relative
  // gives 13.
  rt.g.score = RoundInt32(Rel(c, rt.g.score, Real(c, 0)));
}
void F_action_if_score(const RFunctionCall& c, RValue& r) {
  r.SetBool(Compare(RT(c).g.score, Real(c, 0), Int(c, 1)));
}
void F_action_set_life(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  // Lives are rounded like the score but set through SetLives, not written straight to the
  // globals; health goes through SetHealth and is not rounded.
  rt.SetLives(RoundInt32(Rel(c, rt.g.lives, Real(c, 0))));
}
void F_action_if_life(const RFunctionCall& c, RValue& r) {
  r.SetBool(Compare(RT(c).g.lives, Real(c, 0), Int(c, 1)));
}
void F_action_set_health(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  rt.SetHealth(Rel(c, rt.g.health, Real(c, 0)));
}
void F_action_if_health(const RFunctionCall& c, RValue& r) {
  r.SetBool(Compare(RT(c).g.health, Real(c, 0), Int(c, 1)));
}
// The sprite with its sub-image (-1 keeps the current one) and animation speed.
void F_action_sprite_set(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // The sprite is set first, and an explicit sub-image is written after it.
  s->SetSprite(Int(c, 0));
  if (Int(c, 1) != -1) s->image_index = Real(c, 1);
  s->image_speed = Real(c, 2);
}
// Scales and angle; mirroring: 0 none, 1 horizontal, 2 vertical, 3 both.
void F_action_sprite_transform(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  const int32_t mirror = Int(c, 3);
  // Mirroring negates the scale on its axis. For example, mirror 3 with scales 2 and 1 gives -2
  // and -1.
  s->SetXscale(mirror == 1 || mirror == 3 ? -Real(c, 0) : Real(c, 0));
  s->SetYscale(mirror == 2 || mirror == 3 ? -Real(c, 1) : Real(c, 1));
  s->SetAngle(Real(c, 2));
}
void F_action_sprite_color(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // The colour argument is read as an int and stored bit for bit as an unsigned blend value.
  s->image_blend = uint32_t(Int(c, 0));
  s->image_alpha = Real(c, 1);
}
// The cursor sprite (-1 none) and whether the system's cursor shows (0 hide, 1 show).
void F_action_set_cursor(const RFunctionCall& c, RValue&) {
  RT(c).g.cursor_sprite = Int(c, 0);
  // The cursor sprite and the system cursor are set on their own, so both can be shown at once.
  RT(c).ShowSystemCursor(Real(c, 1) >= 0.5);
}
// A window hands the address to the desktop's default handler; headless it is printed.
void F_action_webpage(const RFunctionCall& c, RValue&) {
  RT(c).FrontEnd().OpenAddress(ValueToString(c.args[0]));
}
void F_action_set_caption(const RFunctionCall& c, RValue&) {
  RRunGlobals& g = RT(c).g;
  // Each of score, lives and health has a show flag (0.5 or more means shown) followed by its
  // caption text.
  g.show_score = Real(c, 0) >= 0.5;
  g.caption_score = std::string(String(c, 1));
  g.show_lives = Real(c, 2) >= 0.5;
  g.caption_lives = std::string(String(c, 3));
  g.show_health = Real(c, 4) >= 0.5;
  g.caption_health = std::string(String(c, 5));
  // This records that the caption settings came from this action.
  g.score_shown_explicitly = true;
}

// This table follows the same row layout as kRuntimeRows, and action_set_sprite shares its handler
// with action_sprite_set.
constexpr RFunctionRow kActionRows[] = {
    {"action_move", 2, F_action_move},
    {"action_set_motion", 2, F_action_set_motion},
    {"action_set_hspeed", 1, F_action_set_hspeed},
    {"action_set_vspeed", 1, F_action_set_vspeed},
    {"action_set_gravity", 2, F_action_set_gravity},
    {"action_set_friction", 1, F_action_set_friction},
    {"action_move_point", 3, F_action_move_point},
    {"action_move_to", 2, F_action_move_to},
    {"action_move_start", 0, F_action_move_start},
    {"action_snap", 2, F_action_snap},
    {"action_wrap", 1, F_action_wrap},
    {"action_reverse_xdir", 0, F_action_reverse_xdir},
    {"action_reverse_ydir", 0, F_action_reverse_ydir},
    {"action_kill_object", 0, F_action_kill_object},
    {"action_create_object", 3, F_action_create_object},
    {"action_create_object_motion", 5, F_action_create_object_motion},
    {"action_another_room", 2, F_action_another_room},
    {"action_current_room", 1, F_action_current_room},
    {"action_previous_room", 1, F_action_previous_room},
    {"action_next_room", 1, F_action_next_room},
    {"action_if_previous_room", 0, F_action_if_previous_room},
    {"action_if_next_room", 0, F_action_if_next_room},
    {"action_set_alarm", 2, F_action_set_alarm},
    {"action_sleep", 2, F_action_sleep},
    {"action_set_timeline", 2, F_action_set_timeline},
    {"action_timeline_set", 4, F_action_timeline_set},
    {"action_timeline_start", 0, F_action_timeline_start},
    {"action_timeline_pause", 0, F_action_timeline_pause},
    {"action_timeline_stop", 0, F_action_timeline_stop},
    {"action_set_timeline_position", 1, F_action_set_timeline_position},
    {"action_set_timeline_speed", 1, F_action_set_timeline_speed},
    {"action_message", 1, F_action_message},
    {"action_show_info", 0, F_action_show_info},
    {"action_end_game", 0, F_action_end_game},
    {"action_restart_game", 0, F_action_restart_game},
    {"action_if", 1, F_action_if},
    {"action_if_number", 3, F_action_if_number},
    {"action_if_question", 1, F_action_if_question},
    {"action_if_dice", 1, F_action_if_dice},
    {"action_if_mouse", 1, F_action_if_mouse},
    {"action_execute_script", 6, F_action_execute_script},
    {"action_inherited", 0, F_action_inherited},
    {"action_if_variable", 3, F_action_if_variable},
    {"action_set_score", 1, F_action_set_score},
    {"action_if_score", 2, F_action_if_score},
    {"action_set_life", 1, F_action_set_life},
    {"action_if_life", 2, F_action_if_life},
    {"action_set_health", 1, F_action_set_health},
    {"action_if_health", 2, F_action_if_health},
    {"action_set_caption", 6, F_action_set_caption},
    {"action_sprite_set", 3, F_action_sprite_set},
    {"action_set_sprite", 3, F_action_sprite_set},  // the older form, same arguments
    {"action_sprite_transform", 4, F_action_sprite_transform},
    {"action_sprite_color", 2, F_action_sprite_color},
    {"action_set_cursor", 2, F_action_set_cursor},
    {"action_webpage", 1, F_action_webpage},
};

}  // namespace

void RegisterRuntimeFunctions(ScriptState& state, CRuntime& runtime) {
  // The runtime's address is passed as the data of every row, which is what RT casts back in each
  // handler.
  RegisterFunctions(state, kRuntimeRows, &runtime);
}

void RegisterActionFunctions(ScriptState& state, CRuntime& runtime) {
  // The action table is registered with the same runtime data as the runtime functions, so each
  // handler reaches the runtime through RT.
  RegisterFunctions(state, kActionRows, &runtime);
}

}  // namespace bk
