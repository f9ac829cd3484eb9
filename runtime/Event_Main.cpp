// Event lookup through the parent chain, the per-event object lists, performing events,
// time line moments and the event names used in error messages.
#include <algorithm>

#include "runtime/Run_Main.h"
#include "script/Code_Main.h"
#include "script/Code_Scope.h"

namespace bk {

namespace {
// The current event (type, number, owner and action) while an event's actions run; the
// performing event's come back whichever way the run ends.
class CurrentEventScope {
 public:
  // saved_ copies the whole context before the body overwrites type, number and object, because
  // members are initialised in declaration order (event_, then saved_) and both run before the
  // body.
  CurrentEventScope(REventContext& event, int32_t type, int32_t number, int32_t object)
      : event_(event), saved_(event) {
    event.type = type;
    event.number = number;
    event.object = object;
  }
  // Restores action as well, which the constructor leaves untouched, so an action position changed
  // during the run also returns to the performing event's.
  ~CurrentEventScope() {
    event_.type = saved_.type;
    event_.number = saved_.number;
    event_.object = saved_.object;
    event_.action = saved_.action;
  }
  // Copying is deleted because two scopes holding the same saved context would each write it back,
  // and the later restore could undo the earlier one.
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;

 private:
  // The live context being changed; the scope must not outlive it.
  REventContext& event_;
  // A full snapshot of the context, though only type, number, object and action are written back.
  const REventContext saved_;
};
}  // namespace

namespace {

// List returns this by reference for any type or number it has no list for, so callers always get
// a valid, empty vector.
const std::vector<int32_t> kNoObjects;

// Named keys are matched first, then the digit, letter, keypad and function ranges. For example 65
// gives "A-key", 98 gives "Keypad 2" and 113 gives "F2"; anything else gives "<unknown>".
std::string KeyName(int32_t k) {
  switch (k) {
    case 0:
      return "<no key>";
    case 1:
      return "<any key>";
    case 8:
      return "<Backspace>";
    case 9:
      return "<Tab>";
    case 13:
      return "<Enter>";
    case 16:
      return "<Shift>";
    case 17:
      return "<Ctrl>";
    case 18:
      return "<Alt>";
    case 27:
      return "<Escape>";
    case 32:
      return "<Space>";
    case 33:
      return "<Page Up>";
    case 34:
      return "<Page Down>";
    case 35:
      return "<End>";
    case 36:
      return "<Home>";
    case 37:
      return "<Left>";
    case 38:
      return "<Up>";
    case 39:
      return "<Right>";
    case 40:
      return "<Down>";
    case 45:
      return "<Insert>";
    case 46:
      return "<Delete>";
    case 106:
      return "Keypad *";
    case 107:
      return "Keypad +";
    case 109:
      return "Keypad -";
    case 110:
      return "Keypad .";
    case 111:
      return "Keypad /";
    default:
      break;
  }
  // The code itself is the character, so 55 becomes "7-key" and 90 becomes "Z-key".
  if ((k >= 48 && k <= 57) || (k >= 65 && k <= 90)) return std::string(1, char(k)) + "-key";
  if (k >= 96 && k <= 105) return "Keypad " + std::to_string(k - 96);
  // 112 gives "F1" and 123 gives "F12".
  if (k >= 112 && k <= 123) return "F" + std::to_string(k - 111);
  return "<unknown>";
}

// Numbers 0 to 11 index the first table. Each joystick block starts at base (16 or 31):
// base..base+3 are directions and base+5..base+12 are buttons 1 to 8. For example 36 is 31+5,
// giving "Joystick 2 Button 1", while 20 (16+4) matches nothing and gives "<unknown>".
std::string MouseName(int32_t n) {
  static const char* const kFirst[] = {"Left Button",     "Right Button",  "Middle Button",
                                       "No Button",       "Left Pressed",  "Right Pressed",
                                       "Middle Pressed",  "Left Released", "Right Released",
                                       "Middle Released", "Mouse Enter",   "Mouse Leave"};
  static const char* const kDirs[] = {"Left", "Right", "Up", "Down"};
  static const char* const kButtons[] = {"Left", "Right", "Middle"};
  // The range check keeps n inside the 12-entry table.
  if (n >= 0 && n <= 11) return kFirst[n];
  for (int stick = 1; stick <= 2; ++stick) {
    int base = stick == 1 ? 16 : 31;
    std::string prefix = "Joystick " + std::to_string(stick) + " ";
    if (n >= base && n <= base + 3) return prefix + kDirs[n - base];
    if (n >= base + 5 && n <= base + 12) return prefix + "Button " + std::to_string(n - base - 4);
  }
  // The three Glob blocks each index kButtons from their own start, so 54 gives "Glob Right
  // Pressed".
  if (n >= 50 && n <= 52) return std::string("Glob ") + kButtons[n - 50] + " Button";
  if (n >= 53 && n <= 55) return std::string("Glob ") + kButtons[n - 53] + " Pressed";
  if (n >= 56 && n <= 58) return std::string("Glob ") + kButtons[n - 56] + " Released";
  if (n == 60) return "Mouse Wheel Up";
  if (n == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

// 0 to 9 come from the table, 10 to 25 become "User Defined 0" to "User Defined 15" (12 gives
// "User Defined 2"), and 42 gives "Outside View 2".
std::string OtherName(int32_t n) {
  static const char* const kFirst[] = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
      "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
  if (n >= 0 && n <= 9) return kFirst[n];
  if (n >= 10 && n <= 25) return "User Defined " + std::to_string(n - 10);
  if (n == 30) return "Close Button";
  if (n >= 40 && n <= 47) return "Outside View " + std::to_string(n - 40);
  if (n >= 50 && n <= 57) return "Boundary View " + std::to_string(n - 50);
  return "<unknown>";
}

// The highest event number each type's object list covers (-1: no list).
int32_t ListLimit(int32_t type, int32_t triggers) {
  // A type's list has limit+1 entries, for numbers 0..limit. With no triggers the trigger limit is
  // -1, so no list is built. Collision events fall to the default and use collision_pairs instead.
  switch (type) {
    case kEvCreate:
    case kEvDestroy:
    case kEvDraw:
      return 0;
    case kEvAlarm:
      return 12;
    case kEvStep:
      return 16;
    case kEvKeyboard:
    case kEvMouse:
    case kEvOther:
    case kEvKeyPress:
    case kEvKeyRelease:
      return 128;
    case kEvTrigger:
      return triggers - 1;
    default:
      return -1;
  }
}

}  // namespace

// Out-of-range numbers yield "<unknown>" pieces or empty names rather than failing, since this
// text only feeds error messages.
std::string EventName(const GameResources& res, int32_t type, int32_t number) {
  switch (type) {
    case kEvCreate:
      return "Create Event";
    case kEvDestroy:
      return "Destroy Event";
    case kEvAlarm:
      return "Alarm Event for alarm " + std::to_string(number);
    case kEvStep: {
      // Number 0 gives an empty kind, so the result starts with a space: " Step Event".
      const char* kind = number == 0   ? ""
                         : number == 1 ? "Begin"
                         : number == 2 ? "End"
                                       : "<unknown>";
      return std::string(kind) + " Step Event";
    }
    case kEvCollision: {
      // The unsigned cast turns a negative number into a huge one, so a single comparison rejects
      // both negative and too-large indexes: -1 yields an empty name.
      std::string name = uint32_t(number) < res.objects.names.size()
                             ? res.objects.names[size_t(number)]
                             : std::string();
      return "Collision Event with object " + name;
    }
    case kEvKeyboard:
      return "Keyboard Event for " + KeyName(number) + " Key";
    case kEvMouse:
      return "Mouse Event for " + MouseName(number);
    case kEvOther:
      return "Other Event: " + OtherName(number);
    case kEvDraw:
      return "Draw Event";
    case kEvKeyPress:
      return "Key Press Event for " + KeyName(number) + " Key";
    case kEvKeyRelease:
      return "Key Release Event for " + KeyName(number) + " Key";
    case kEvTrigger: {
      // A null trigger entry also gives an empty name instead of being dereferenced.
      std::string name = uint32_t(number) < res.triggers.size() && res.triggers[size_t(number)]
                             ? res.triggers[size_t(number)]->name
                             : std::string();
      return "Trigger Event: " + name;
    }
    default:
      return "<Unknown Event>";
  }
}

// For each numbered event, every existing object that performs it (its own event or an ancestor's
// with actions) is listed in index order. The result is built in a fresh object and swapped in
// whole, so a snapshot handed out earlier by EventLists stays unchanged.
void CRuntime::BuildEventLists() {
  auto built = std::make_shared<REventLists>();
  const int32_t objects = res.objects.Count();
  const int32_t triggers = int32_t(res.triggers.size());
  for (int32_t type = 0; type < kEventTypes; ++type) {
    auto& lists = built->lists[size_t(type)];
    const int32_t limit = ListLimit(type, triggers);
    // Types without a list keep an empty vector of lists, so List returns kNoObjects for them.
    if (limit < 0) continue;
    // Sized so that event number n indexes directly.
    lists.resize(size_t(limit) + 1);
    for (int32_t number = 0; number <= limit; ++number)
      for (int32_t o = 0; o < objects; ++o)
        if (res.objects.Exists(o) && FindEventObject(o, type, number) >= 0)
          lists[size_t(number)].push_back(o);
  }
  // Unordered pairs (a <= b) where either object has a collision event with the other,
  // counting events with the other's ancestors, which its collisions also perform.
  for (int32_t a = 0; a < objects; ++a) {
    if (!res.objects.Exists(a)) continue;
    // Starting at b = a visits each unordered pair once, including an object paired with itself.
    for (int32_t b = a; b < objects; ++b) {
      if (!res.objects.Exists(b)) continue;
      // Only the out-parameter slot is needed here; the matched number is discarded.
      int32_t number = 0;
      if (FindCollisionEvent(a, b, number) >= 0 || FindCollisionEvent(b, a, number) >= 0)
        built->collision_pairs.emplace_back(a, b);
    }
  }
  // Replaces rather than edits the lists, so readers holding the old pointer are unaffected.
  event_lists_ = std::move(built);
  event_lists_dirty_ = false;
}

// Rebuilds lazily on the first request after the lists were marked dirty; the returned shared
// pointer keeps that build alive even if a later call replaces it.
std::shared_ptr<const CRuntime::REventLists> CRuntime::EventLists() {
  if (event_lists_dirty_) BuildEventLists();
  return event_lists_;
}

// Tries object's collision event with other, then with other's parent, and so on up the chain;
// FindEventObject in turn walks object's own chain. For example, if A handles a collision with P
// and B's parent is P, then c=B finds nothing, c=P succeeds, and number becomes P. number is left
// unchanged on -1.
int32_t CRuntime::FindCollisionEvent(int32_t object, int32_t other, int32_t& number) const {
  const int32_t count = res.objects.Count();
  // At most count+1 steps, so a parent cycle ends the walk.
  for (int32_t steps = 0, c = other; steps <= count; ++steps) {
    const int32_t found = FindEventObject(object, kEvCollision, c);
    if (found >= 0) {
      number = c;
      return found;
    }
    const CObject* cobj = res.objects.Get(c);
    // The walk stops at a missing object or a parent that does not exist.
    if (!cobj || !res.objects.Exists(cobj->parent)) return -1;
    c = cobj->parent;
  }
  return -1;
}

// The type is range-checked before indexing; the unsigned cast makes negative numbers fail the
// size test.
const std::vector<int32_t>& CRuntime::REventLists::List(int32_t type, int32_t number) const {
  if (type < 0 || type >= kEventTypes) return kNoObjects;
  const auto& lists = this->lists[size_t(type)];
  return uint32_t(number) < lists.size() ? lists[size_t(number)] : kNoObjects;
}

namespace {
// The event with actions that an instance of object performs: its own or its nearest
// ancestor's, and which object that is (-1 and null for none). Bounded by the object count
// so that a parent cycle in a damaged game cannot hang.
const CEvent* OwnedEvent(const ResourceTable<CObject>& objects, int32_t object, int32_t type,
                         int32_t number, int32_t& owner) {
  // Set first so every failing path reports -1.
  owner = -1;
  // count+1 steps cover any acyclic chain and cut off a cycle.
  for (int32_t steps = 0, o = object, count = objects.Count(); steps <= count; ++steps) {
    const CObject* obj = objects.Get(o);
    // A missing object, such as one past the end of the chain, means no event.
    if (!obj) return nullptr;
    const CEvent* e = obj->FindEvent(type, number);
    // An event with no actions is passed over, so an empty event in a child does not hide its
    // parent's.
    if (e && e->ActionCount() > 0) {
      owner = o;
      return e;
    }
    o = obj->parent;
  }
  return nullptr;
}
}  // namespace

// Only the owner is kept; it is -1 when neither the object nor any ancestor has the event with
// actions.
int32_t CRuntime::FindEventObject(int32_t object, int32_t type, int32_t number) const {
  int32_t owner;
  OwnedEvent(res.objects, object, type, number, owner);
  return owner;
}

// Does nothing while Pending() holds or self is null; otherwise uses the instance's own object as
// the start of the chain.
void CRuntime::PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number) {
  if (Pending() || !self) return;
  PerformEventForObject(self, other, self->object_index, type, number);
}

void CRuntime::PerformEventForObject(CInstance* self, CInstance* other, int32_t object,
                                     int32_t type, int32_t number) {
  // A collision with a descendant also performs an event with one of its ancestors.
  int32_t found;
  const CEvent* event;
  if (type == kEvCollision) {
    // number is both the other object and the out-parameter, so afterwards it names the ancestor
    // that matched. FindEvent and the current event then use that number.
    found = FindCollisionEvent(object, number, number);
    if (found < 0) return;
    // found came from an object OwnedEvent could read, so Get returns non-null here.
    event = res.objects.Get(found)->FindEvent(type, number);
  } else {
    event = OwnedEvent(res.objects, object, type, number, found);
    if (!event) return;
  }
  // Records found as the owner so that Inherited can continue from found's parent.
  CurrentEventScope current(this->event, type, number, found);
  RunActions(self, other, event->actions);
}

// Runs the current event as defined by the owner's parent. Time lines are excluded because their
// event.object holds a time line index, not an object.
void CRuntime::Inherited(CInstance* self, CInstance* other) {
  const CObject* owner = res.objects.Get(event.object);
  if (!owner || !res.objects.Exists(owner->parent) || event.type == kEvTimeLine) return;
  PerformEventForObject(self, other, owner->parent, event.type, event.number);
}

// The count is read once, so instances added during the pass are not visited. A null entry ends
// the pass, and it stops as soon as Pending() holds.
void CRuntime::PerformEventAll(int32_t type, int32_t number) {
  if (Pending() || !rooms_.current) return;
  const int32_t count = rooms_.current->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = rooms_.current->InstanceAt(i);
    if (!inst) break;
    if (inst->destroyed) continue;
    PerformEvent(inst, inst, type, number);
    if (Pending()) return;
  }
}

void CRuntime::PerformListedEvent(int32_t type, int32_t number) {
  // Collisions take the plain per-instance path; ForEachListedInstance stops when the callback
  // returns false.
  if (type == kEvCollision) {
    ForEachListedInstance(type, number, [&](CInstance* inst) {
      PerformEvent(inst, inst, type, number);
      return !Pending();
    });
    return;
  }
  // What PerformEvent does for each instance, with the event an object's instances perform
  // found once for the object, and again when events or parents change on the way.
  int32_t object = -1, found = -1;
  uint64_t generation = 0;
  const CEvent* owned = nullptr;
  ForEachListedInstance(type, number, [&](CInstance* inst) {
    if (Pending()) return false;
    // A new object, or a change counted by events_generation_, triggers a fresh lookup.
    if (inst->object_index != object || generation != events_generation_) {
      object = inst->object_index;
      generation = events_generation_;
      owned = OwnedEvent(res.objects, object, type, number, found);
    }
    if (owned) {
      // One scope per instance, so each run starts from the performing event's context.
      CurrentEventScope current(event, type, number, found);
      RunActions(inst, inst, owned->actions);
    }
    return !Pending();
  });
}

// Returns silently for an unknown time line, an out-of-range moment, or while Pending() holds. The
// current event's number is the moment's step and its object is the time line index.
void CRuntime::RunTimeLineMoment(CInstance* self, CInstance* other, int32_t timeline,
                                 int32_t moment) {
  const CTimeLine* tl = res.timelines.Get(timeline);
  if (!tl || moment < 0 || moment >= tl->MomentCount() || Pending()) return;
  const RMoment& m = tl->moments[size_t(moment)];
  CurrentEventScope current(event, kEvTimeLine, m.step, timeline);
  RunActions(self, other, m.event.actions);
}

// For each running instance with non-zero speed, the instance advances its position and runs every
// moment it passes. Moving forward, steps in [old, new) run; for steps 0, 5, 10 at position 4 with
// speed 2, h=1 and m=2, so only step 5 runs.
void CRuntime::RunTimeLines() {
  if (!rooms_.current || res.timelines.Count() == 0) return;
  const int32_t count = rooms_.current->InstanceCount();
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = rooms_.current->InstanceAt(i);
    if (!inst) break;
    if (inst->destroyed || !inst->timeline_running || inst->timeline_speed == 0) continue;
    const int32_t index = inst->timeline_index;
    const CTimeLine* tl = res.timelines.Get(index);
    if (!tl || tl->MomentCount() == 0) continue;
    // n is read before any moment runs; the moments themselves are reached through a reference to
    // the live vector.
    const int32_t n = tl->MomentCount();
    const auto& ms = tl->moments;
    if (inst->timeline_speed > 0) {
      auto first_at_or_after = [&](double pos) {
        int32_t k = 0;
        while (k < n && ms[size_t(k)].step < pos) ++k;
        return k;
      };
      int32_t h = first_at_or_after(inst->timeline_position);
      inst->timeline_position += inst->timeline_speed;
      int32_t m = first_at_or_after(inst->timeline_position);
      for (int32_t k = h; k < m && !Pending(); ++k) RunTimeLineMoment(inst, inst, index, k);
      // The moments may have changed while they ran: read the last one again.
      if (!ms.empty() && ms.back().step < inst->timeline_position && inst->timeline_loop)
        inst->timeline_position = 0;
    } else {
      auto last_at_or_before = [&](double pos) {
        int32_t k = n - 1;
        while (k >= 0 && ms[size_t(k)].step > pos) --k;
        return k;
      };
      // Moving backward, steps in (new, old] run from high to low: steps 0, 5, 10 at position 6
      // with speed -2 give h=1 and m=0, so only step 5 runs.
      int32_t h = last_at_or_before(inst->timeline_position);
      inst->timeline_position += inst->timeline_speed;
      int32_t m = last_at_or_before(inst->timeline_position);
      for (int32_t k = h; k > m && !Pending(); --k) RunTimeLineMoment(inst, inst, index, k);
      // With looping on, a negative position wraps to the last moment's step.
      if (inst->timeline_position < 0 && inst->timeline_loop && !ms.empty())
        inst->timeline_position = ms.back().step;
    }
    // A pending state ends the whole pass, not just this instance.
    if (Pending()) return;
  }
}

}  // namespace bk
