/*
 * Implements the instance script functions and their action-library forms: finding, copying,
 * changing, destroying, activating and deactivating instances, free-space moves and bounces, box
 * distances, and input queries. Registration passes the runtime as call data, and RT recovers it
 * on every call. Most queries resolve their object argument through Targets, which may narrow
 * candidates with the room's spatial index. Motion tests such as FreeAt and MeetsAt move the
 * calling instance temporarily with SetPosition and put it back before returning. Functions that
 * return ids give kOwnerNoone when nothing matches.
 */
#include "runtime/Function_Instance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "runtime/Instance_Collision.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"

namespace bk {
namespace {

using namespace args;

// Used to turn degrees into radians, as in dir * kPi / 180.
constexpr double kPi = 3.14159265358979323846;

// Relies on the runtime pointer RegisterInstanceFunctions passes as data.
CRuntime& RT(const RFunctionCall& c) {
  return *static_cast<CRuntime*>(c.data);
}
// Null when self is not a CInstance, so callers check it before use.
CInstance* Self(const RFunctionCall& c) {
  return dynamic_cast<CInstance*>(c.self);
}
void SetId(RValue& r, const CInstance* inst) {
  r.SetReal(inst ? inst->id : kOwnerNoone);
}
// Read from the current event context rather than from an argument.
bool Relative(const RFunctionCall& c) {
  return RT(c).event.argument_relative;
}

// The live instances an object argument names, in room list order; with `near`, only those
// whose box overlaps it (through the room's spatial index where it answers).
std::vector<CInstance*> Targets(const RFunctionCall& c, int32_t target,
                                const RCollisionBox* near = nullptr) {
  std::vector<CInstance*> out;
  CRunRoom* room = RT(c).Room();
  // The index is used only for `all` or an object index, and only when a box is given and the
  // runtime enables spatial queries.
  if (near && RT(c).spatial_queries && room &&
      (target == kOwnerAll || (target >= 0 && target < kFirstInstanceId))) {
    // -1 asks for instances of any object; entries that are not live are dropped afterwards.
    room->InstancesNear(*near, target == kOwnerAll ? -1 : target, out);
    out.erase(std::remove_if(out.begin(), out.end(), [](CInstance* i) { return !i->IsLive(); }),
              out.end());
    return out;
  }
  CScriptInstance* single = nullptr;
  if (target == kOwnerSelf)
    single = c.self;
  else if (target == kOwnerOther)
    single = c.other;
  else if (target >= kFirstInstanceId)
    single = RT(c).FindInstance(target);
  // self, other and instance ids yield at most one live instance.
  if (target == kOwnerSelf || target == kOwnerOther || target >= kFirstInstanceId) {
    CInstance* inst = dynamic_cast<CInstance*>(single);
    if (inst && inst->IsLive()) out.push_back(inst);
    return out;
  }
  // Returns true so ForEachTarget goes on; which instances it offers is up to ForEachTarget.
  auto collect = [&](CScriptInstance* s) {
    if (CInstance* inst = dynamic_cast<CInstance*>(s)) out.push_back(inst);
    return true;
  };
  RT(c).ForEachTarget(target, collect);
  return out;
}

// Whether `object` is `ancestor` or descends from it (a parent cycle ends the walk).
bool DescendsFrom(const GameResources& res, int32_t object, int32_t ancestor) {
  // A negative index ends the walk, and 10000 steps cut off a cycle; for example, an object whose
  // grandparent is the ancestor returns true on the third step.
  for (int guard = 0; object >= 0 && guard < 10000; ++guard) {
    if (object == ancestor) return true;
    const CObject* o = res.objects.Get(object);
    if (!o) return false;
    object = o->parent;
  }
  return false;
}

// ---------------------------------------------------------------- finding

void F_instance_find(const RFunctionCall& c, RValue& r) {
  const int32_t target = Int(c, 0), n = Int(c, 1);
  r.SetReal(kOwnerNoone);
  // An instance id names at most one instance, so only n = 0 can match.
  if (target >= kFirstInstanceId && n != 0) return;
  std::vector<CInstance*> list = Targets(c, target);
  // A negative n or one past the end leaves noone.
  if (n >= 0 && size_t(n) < list.size()) r.SetReal(list[size_t(n)]->id);
}

// Nearest (sign 1) or furthest (sign -1): the first in list order wins a tie. The room's
// spatial index narrows the targets to those that could win or tie, in the same order.
void Extreme(const RFunctionCall& c, RValue& r, double sign) {
  const int32_t target = Int(c, 2);
  r.SetReal(kOwnerNoone);
  // self, other, instance ids and negative values other than `all` give noone.
  if (target != kOwnerAll && (target < 0 || target >= kFirstInstanceId)) return;
  const double px = Real(c, 0), py = Real(c, 1);
  std::vector<CInstance*> candidates;
  CRunRoom* room = RT(c).Room();
  // When the index cannot answer, InstancesByDistance returns false and the full target list is
  // scanned instead.
  if (!RT(c).spatial_queries || !room ||
      !room->InstancesByDistance(px, py, target == kOwnerAll ? -1 : target, sign < 0, candidates))
    candidates = Targets(c, target);
  CInstance* best = nullptr;
  double best_d = 0;
  for (CInstance* inst : candidates) {
    // Multiplying by sign lets one strict "<" find both extremes. With squared distances 4 and 9
    // and sign -1, the keys are -4 and -9, so 9 wins. The strict test keeps the first instance on
    // ties.
    const double d = sign * SquaredDistance(inst->x, inst->y, px, py);
    if (!best || d < best_d) {
      best = inst;
      best_d = d;
    }
  }
  SetId(r, best);
}
void F_instance_nearest(const RFunctionCall& c, RValue& r) {
  Extreme(c, r, 1);
}
void F_instance_furthest(const RFunctionCall& c, RValue& r) {
  Extreme(c, r, -1);
}

// ---------------------------------------------------------------- copy, change, destroy

void F_instance_copy(const RFunctionCall& c, RValue& r) {
  CRuntime& rt = RT(c);
  CInstance* self = Self(c);
  if (!self || !rt.Room()) return;
  CInstance* copy =
      rt.Room()->AddInstance(rt.g.last_instance_id, self->object_index, self->x, self->y);
  // Copy overwrites the fields, the id among them, so the new id is saved and restored.
  const int32_t id = copy->id;
  copy->Copy(*self);
  copy->id = id;
  // The flags come from self by Copy and are reset so the copy starts live.
  copy->destroyed = false;
  copy->deactivated = false;
  // Bool(c, 0) chooses whether the copy runs its Create event.
  if (Bool(c, 0)) rt.PerformEvent(copy, copy, kEvCreate, 0);
  r.SetReal(id);
}

// Changes inst into obj keeping its id; the old instance is marked destroyed.
void ChangeInstance(CRuntime& rt, CInstance* inst, int32_t obj, bool perform) {
  // Changing a destroyed instance, or changing with no room, does nothing.
  if (!inst || inst->destroyed || !rt.Room()) return;
  if (perform) rt.PerformEvent(inst, inst, kEvDestroy, 0);
  if (inst->destroyed) return;  // the Destroy event already changed or destroyed it
  // The replacement gets a fresh id from AddInstance, then takes inst's fields through Copy before
  // SetObject switches its object.
  CInstance* changed = rt.Room()->AddInstance(rt.g.last_instance_id, obj, inst->x, inst->y);
  const int32_t new_id = changed->id;
  changed->Copy(*inst);
  changed->destroyed = false;
  changed->deactivated = false;
  changed->SetObject(obj);
  inst->destroyed = true;
  // Told the id AddInstance assigned, so the room can follow the instance's change of id.
  rt.Room()->IdChanged(changed, new_id);
  if (perform) rt.PerformEvent(changed, changed, kEvCreate, 0);
}
bool CheckChangeTarget(const RFunctionCall& c, int32_t obj) {
  // For an object that does not exist, an error is reported and false is returned, so the change
  // is skipped.
  if (RT(c).res.objects.Exists(obj)) return true;
  ReportActionError(c.state, "Asking to change into non-existing object: " + std::to_string(obj),
                    false);
  return false;
}
void F_instance_change(const RFunctionCall& c, RValue&) {
  const int32_t obj = Int(c, 0);
  if (CheckChangeTarget(c, obj)) ChangeInstance(RT(c), Self(c), obj, Bool(c, 1));
}
void F_instance_sprite(const RFunctionCall& c, RValue&) {
  const int32_t spr = Int(c, 0);
  // An unknown sprite is reported and leaves the instance as it was.
  if (!RT(c).res.sprites.Exists(spr)) {
    ReportActionError(c.state, "Setting instance to non-existing sprite: " + std::to_string(spr),
                      false);
    return;
  }
  if (CInstance* s = Self(c)) s->SetSprite(spr);
}

std::vector<CInstance*> AtPoint(const RFunctionCall& c, double x, double y) {
  // Matches are collected before anything is destroyed or changed, so those calls do not alter the
  // list being walked; the point test is precise.
  std::vector<CInstance*> out;
  for (CInstance* inst : Targets(c, kOwnerAll))
    if (ContainsPoint(*inst, x, y, true)) out.push_back(inst);
  return out;
}
void F_position_destroy(const RFunctionCall& c, RValue&) {
  for (CInstance* inst : AtPoint(c, Real(c, 0), Real(c, 1))) RT(c).DestroyInstance(inst);
}
void F_position_change(const RFunctionCall& c, RValue&) {
  const int32_t obj = Int(c, 2);
  if (!CheckChangeTarget(c, obj)) return;
  for (CInstance* inst : AtPoint(c, Real(c, 0), Real(c, 1)))
    ChangeInstance(RT(c), inst, obj, Bool(c, 3));
}

// ---------------------------------------------------------------- activation

// Whether the instance lies wholly outside the rectangle (its point without a mask sprite).
bool OutsideRegion(const CInstance& inst, double left, double top, double width, double height) {
  // Edges are inclusive: with left 0 and width 100, an instance at x = 100 is not outside.
  const double right = left + width, bottom = top + height;
  if (!inst.MaskSprite()) return inst.x < left || inst.x > right || inst.y < top || inst.y > bottom;
  return inst.bbox_right < left || inst.bbox_left > right || inst.bbox_bottom < top ||
         inst.bbox_top > bottom;
}

void Deactivate(const RFunctionCall& c, const std::vector<CInstance*>& list) {
  // Every flag is set first and ApplyActivation runs once for the whole batch.
  for (CInstance* inst : list) inst->deactivated = true;
  if (RT(c).Room()) RT(c).Room()->ApplyActivation();
}
void F_instance_deactivate_all(const RFunctionCall& c, RValue&) {
  std::vector<CInstance*> list;
  for (CInstance* inst : Targets(c, kOwnerAll))
    if (!(Bool(c, 0) && inst == c.self)) list.push_back(inst);
  Deactivate(c, list);
}
void F_instance_deactivate_object(const RFunctionCall& c, RValue&) {
  Deactivate(c, Targets(c, Int(c, 0)));
}
void F_instance_deactivate_region(const RFunctionCall& c, RValue&) {
  const bool inside = Bool(c, 4), notme = Bool(c, 5);
  std::vector<CInstance*> list;
  for (CInstance* inst : Targets(c, kOwnerAll)) {
    if (notme && inst == c.self) continue;
    // With inside true, instances that are not outside (inside or touching) are deactivated; with
    // inside false, those wholly outside are.
    if (OutsideRegion(*inst, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3)) != inside)
      list.push_back(inst);
  }
  Deactivate(c, list);
}

// Clears the flag of the deactivated instances `select` accepts, then restores them.
template <class Select>
void Activate(const RFunctionCall& c, Select select) {
  CRunRoom* room = RT(c).Room();
  if (!room) return;
  bool any = false;
  // Walks the room's deactivated instances, skipping null and destroyed entries.
  for (const auto& inst : room->Deactivated())
    if (inst && !inst->destroyed && select(*inst)) {
      inst->deactivated = false;
      any = true;
    }
  // ApplyActivation runs only if some flag was cleared.
  if (any) room->ApplyActivation();
}
void F_instance_activate_all(const RFunctionCall& c, RValue&) {
  Activate(c, [](const CInstance&) { return true; });
}
void F_instance_activate_object(const RFunctionCall& c, RValue&) {
  const int32_t target = Int(c, 0);
  const GameResources& res = RT(c).res;
  Activate(c, [&](const CInstance& inst) {
    if (target == kOwnerAll) return true;
    if (target == kOwnerSelf) return &inst == c.self;
    if (target == kOwnerOther) return &inst == c.other;
    if (target >= kFirstInstanceId) return inst.id == target;
    // An object index matches its own instances and its descendants' through DescendsFrom; other
    // negative values match nothing.
    return target >= 0 && DescendsFrom(res, inst.object_index, target);
  });
}
void F_instance_activate_region(const RFunctionCall& c, RValue&) {
  const bool inside = Bool(c, 4);
  Activate(c, [&](const CInstance& inst) {
    // Same region rule as deactivation, with inside choosing which side is restored.
    return OutsideRegion(inst, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3)) != inside;
  });
}

// ---------------------------------------------------------------- motion

// Whether self would be free at (x, y): of solid instances, or of all instances.
bool FreeAt(CRuntime& rt, CInstance& self, double x, double y, bool solid_only) {
  const double old_x = self.x, old_y = self.y;
  self.SetPosition(x, y);
  bool free = true;
  // Returns false as soon as a hit is found, which stops both walks.
  auto test = [&](CScriptInstance* s) {
    CInstance* other = dynamic_cast<CInstance*>(s);
    if (other && (!solid_only || other->solid) && CollidesWith(self, *other, true)) free = false;
    return free;
  };
  if (rt.spatial_queries && rt.Room()) {
    // The tests run no game code, so one list serves every call.
    static thread_local std::vector<CInstance*> near;
    // Only instances whose boxes overlap self's box at the trial position are checked.
    rt.Room()->InstancesNear(BoxOf(self), -1, near);
    for (CInstance* other : near)
      if (other->IsLive() && !test(other)) break;
  } else {
    rt.ForEachTarget(kOwnerAll, test);
  }
  // self goes back to its old place whatever the result.
  self.SetPosition(old_x, old_y);
  return free;
}

void F_move_towards_point(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // hspeed and vspeed are set to the offset to the point so the motion points at it; SetSpeed then
  // sets the speed from the argument.
  s->SetHspeed(Real(c, 0) - s->x);
  s->SetVspeed(Real(c, 1) - s->y);
  s->SetSpeed(Real(c, 2));
}
double Snap(double v, double snap) {
  // Rounds to the nearest multiple: v = 13 with snap 5 gives 15; a snap of 0 or less leaves v.
  return snap > 0 ? snap * double(RoundReal(v / snap)) : v;
}
void F_move_snap(const RFunctionCall& c, RValue&) {
  if (CInstance* s = Self(c)) s->SetPosition(Snap(s->x, Real(c, 0)), Snap(s->y, Real(c, 1)));
}
bool Snapped(const CInstance& s, double hsnap, double vsnap) {
  auto on = [](double v, double snap) {
    // Tolerance 0.001 absorbs floating error; a snap of 0 or less counts as aligned.
    return snap <= 0 || std::fabs(v - snap * std::round(v / snap)) < 0.001;
  };
  return on(s.x, hsnap) && on(s.y, vsnap);
}
void F_place_snapped(const RFunctionCall& c, RValue& r) {
  CInstance* s = Self(c);
  r.SetBool(s && Snapped(*s, Real(c, 0), Real(c, 1)));
}

void MoveRandom(CRuntime& rt, ScriptState& state, CInstance* s, double hsnap, double vsnap) {
  if (!s || !rt.Room()) return;
  const double w = rt.Room()->settings.width, h = rt.Room()->settings.height;
  double xmin = 0, xmax = w, ymin = 0, ymax = h;
  if (s->MaskSprite()) {
    // With a mask the ranges keep the box inside the room. For x = 10 and bbox_left = 2, xmin = 8
    // puts the box's left edge at 0.
    xmin = double(RoundReal(s->x - s->bbox_left));
    xmax = double(RoundReal(w + s->x - s->bbox_right));
    ymin = double(RoundReal(s->y - s->bbox_top));
    ymax = double(RoundReal(h + s->y - s->bbox_bottom));
  }
  // Up to 100 random places are tried; if none is free of solid instances, the instance stays
  // where it is.
  for (int tries = 0; tries < 100; ++tries) {
    double x = xmin + RandomReal(state) * (xmax - xmin);
    // Snapping floors down to a multiple and applies only to snaps of at least 1.
    if (hsnap >= 1) x = std::floor(x / hsnap) * hsnap;
    double y = ymin + RandomReal(state) * (ymax - ymin);
    if (vsnap >= 1) y = std::floor(y / vsnap) * vsnap;
    if (FreeAt(rt, *s, x, y, true)) {
      s->SetPosition(x, y);
      return;
    }
  }
}
void F_move_random(const RFunctionCall& c, RValue&) {
  MoveRandom(RT(c), c.state, Self(c), Real(c, 0), Real(c, 1));
}

void MoveContact(CRuntime& rt, CInstance* s, double dir, double maxdist, bool solid_only) {
  // Acts only when the current place is already free.
  if (!s || !FreeAt(rt, *s, s->x, s->y, solid_only)) return;
  // A maxdist of 0 or less means up to 1000 steps.
  const int32_t n = maxdist > 0 ? RoundInt32(maxdist) : 1000;
  // One-pixel unit steps with y negated, so 90 degrees moves up: dx about 0, dy = -1.
  const double dx = std::cos(dir * kPi / 180), dy = -std::sin(dir * kPi / 180);
  for (int32_t i = 0; i < n; ++i) {
    // Stops before the first step that would collide, leaving the instance touching.
    if (!FreeAt(rt, *s, s->x + dx, s->y + dy, solid_only)) break;
    s->SetPosition(s->x + dx, s->y + dy);
  }
}
void MoveOutside(CRuntime& rt, CInstance* s, double dir, double maxdist, bool solid_only) {
  // Acts only when the current place is blocked.
  if (!s || FreeAt(rt, *s, s->x, s->y, solid_only)) return;
  const int32_t n = maxdist > 0 ? RoundInt32(maxdist) : 1000;
  const double dx = std::cos(dir * kPi / 180), dy = -std::sin(dir * kPi / 180);
  for (int32_t i = 0; i < n; ++i) {
    // Moves first and tests after, so it ends at the first free place or after n steps even if
    // still blocked.
    s->SetPosition(s->x + dx, s->y + dy);
    if (FreeAt(rt, *s, s->x, s->y, solid_only)) break;
  }
}
void F_move_contact_solid(const RFunctionCall& c, RValue&) {
  MoveContact(RT(c), Self(c), Real(c, 0), Real(c, 1), true);
}
void F_move_contact_all(const RFunctionCall& c, RValue&) {
  MoveContact(RT(c), Self(c), Real(c, 0), Real(c, 1), false);
}
void F_move_outside_solid(const RFunctionCall& c, RValue&) {
  MoveOutside(RT(c), Self(c), Real(c, 0), Real(c, 1), true);
}
void F_move_outside_all(const RFunctionCall& c, RValue&) {
  MoveOutside(RT(c), Self(c), Real(c, 0), Real(c, 1), false);
}
void F_move_contact(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  if (!s) return;
  // The single argument is a direction; free instances move into contact and blocked ones move
  // out, up to 1000 steps.
  if (FreeAt(RT(c), *s, s->x, s->y, true))
    MoveContact(RT(c), s, Real(c, 0), -1, true);
  else
    MoveOutside(RT(c), s, Real(c, 0), -1, true);
}

void Bounce(CRuntime& rt, CInstance* s, bool precise, bool solid_only) {
  if (!s) return;
  // A stuck instance first returns to its previous position.
  if (!FreeAt(rt, *s, s->x, s->y, solid_only)) s->SetPosition(s->xprevious, s->yprevious);
  if (!precise) {
    const bool hb = !FreeAt(rt, *s, s->x + s->hspeed, s->y, solid_only);
    const bool vb = !FreeAt(rt, *s, s->x, s->y + s->vspeed, solid_only);
    const bool db = !FreeAt(rt, *s, s->x + s->hspeed, s->y + s->vspeed, solid_only);
    // Both axes blocked, or neither with only the diagonal blocked, reverses both speeds; a single
    // blocked axis reverses only that speed.
    if ((hb && vb) || (!hb && !vb && db)) {
      s->SetHspeed(-s->hspeed);
      s->SetVspeed(-s->vspeed);
    } else if (hb) {
      s->SetHspeed(-s->hspeed);
    } else if (vb) {
      s->SetVspeed(-s->vspeed);
    }
    return;
  }
  // The direction is rounded to tens; the scan then turns in 10-degree steps each way, up to 35
  // times, until a speed-length step is free.
  const double d0 = double(RoundReal(s->direction / 10)) * 10;
  bool blocked = false;
  auto free_towards = [&](double a) {
    const bool f = FreeAt(rt, *s, s->x + std::cos(a * kPi / 180) * s->speed,
                          s->y - std::sin(a * kPi / 180) * s->speed, solid_only);
    if (!f) blocked = true;
    return f;
  };
  double a1 = d0, a2 = d0;
  for (int i = 0; i < 35; ++i) {
    a1 -= 10;
    if (free_towards(a1)) break;
  }
  for (int i = 0; i < 35; ++i) {
    a2 += 10;
    if (free_towards(a2)) break;
  }
  // With d0 = 0, a first free angle of -30 on one side and 30 on the other, the new direction is
  // -30+30+180-0 = 180. If nothing tested was blocked, the direction is left as it was.
  if (blocked) s->SetDirection(a1 + a2 + 180 - d0);
}
void F_move_bounce_solid(const RFunctionCall& c, RValue&) {
  Bounce(RT(c), Self(c), Real(c, 0) > 0.5, true);
}
void F_move_bounce_all(const RFunctionCall& c, RValue&) {
  Bounce(RT(c), Self(c), Real(c, 0) > 0.5, false);
}

double AxisGap(double lo, double hi, double v) {
  // Gap of v outside [lo, hi], 0 inside; the sign does not matter since it is squared.
  return v > hi ? v - hi : v < lo ? v - lo : 0;
}
void F_distance_to_point(const RFunctionCall& c, RValue& r) {
  CInstance* s = Self(c);
  if (!s) return;
  const double dx = AxisGap(s->bbox_left, s->bbox_right, Real(c, 0));
  const double dy = AxisGap(s->bbox_top, s->bbox_bottom, Real(c, 1));
  r.SetReal(std::sqrt(dx * dx + dy * dy));
}
double BoxGap(double self_lo, double self_hi, double other_lo, double other_hi) {
  // Self 0..10 against other 15..20 gives 5; overlapping ranges give 0.
  if (self_hi < other_lo) return other_lo - self_hi;
  if (other_hi < self_lo) return other_hi - self_lo;
  return 0;
}
// The answer when no other instance counts.
constexpr double kNoDistance = 1000000;
// The least box distance from s to the instances in `list`, at most kNoDistance.
double NearestGap(const CInstance& s, const std::vector<CInstance*>& list) {
  double best = kNoDistance;
  for (const CInstance* o : list) {
    // The caller and destroyed instances are skipped.
    if (o == &s || o->destroyed) continue;
    const double dx = BoxGap(s.bbox_left, s.bbox_right, o->bbox_left, o->bbox_right);
    const double dy = BoxGap(s.bbox_top, s.bbox_bottom, o->bbox_top, o->bbox_bottom);
    best = std::min(best, std::sqrt(dx * dx + dy * dy));
  }
  return best;
}
void F_distance_to_object(const RFunctionCall& c, RValue& r) {
  CInstance* s = Self(c);
  const int32_t target = Int(c, 0);
  double best = kNoDistance;
  // The growing search needs a valid box (left <= right, top <= bottom); otherwise the full list
  // is scanned.
  if (s && RT(c).spatial_queries && s->bbox_left <= s->bbox_right &&
      s->bbox_top <= s->bbox_bottom) {
    // Boxes of growing reach around s: an instance that lies within the reach is nearer than
    // every instance whose box lies outside it. Past kNoDistance the answer is that.
    for (int64_t reach = 64;; reach *= 4) {
      auto edge = [](int64_t v) {
        // Clamping keeps the box edges inside int32 when reach is added.
        return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1));
      };
      const RCollisionBox box = {edge(s->bbox_left - reach), edge(s->bbox_top - reach),
                                 edge(s->bbox_right + reach), edge(s->bbox_bottom + reach)};
      best = NearestGap(*s, Targets(c, target, &box));
      if (best <= double(reach) || double(reach) >= kNoDistance) break;
    }
  } else if (s) {
    best = NearestGap(*s, Targets(c, target));
  }
  r.SetReal(best);
}

// ---------------------------------------------------------------- input

bool KeyFlag(const std::array<bool, 256>& flags, int32_t k) {
  // 0 asks for no key and 1 for any key, scanning entries 1..255. With only entry 65 set, k = 1
  // gives true and k = 0 gives false.
  if (k == 0 || k == 1) {
    bool any = false;
    for (int i = 1; i < 256; ++i) any = any || flags[size_t(i)];
    return k == 1 ? any : !any;
  }
  // Keys outside 2..255 read false without indexing.
  return k > 1 && k < 256 && flags[size_t(k)];
}
void F_keyboard_check_pressed(const RFunctionCall& c, RValue& r) {
  r.SetBool(KeyFlag(RT(c).input.state.key_pressed, Int(c, 0)));
}
void F_keyboard_check_released(const RFunctionCall& c, RValue& r) {
  r.SetBool(KeyFlag(RT(c).input.state.key_released, Int(c, 0)));
}
bool ButtonFlag(const std::array<bool, 4>& flags, int32_t b) {
  // -1 asks for any button and 0 for none; entry 0 is not read.
  if (b == -1) return flags[1] || flags[2] || flags[3];
  if (b == 0) return !(flags[1] || flags[2] || flags[3]);
  return b >= 1 && b <= 3 && flags[size_t(b)];
}
void F_mouse_check_button_pressed(const RFunctionCall& c, RValue& r) {
  r.SetBool(ButtonFlag(RT(c).input.state.mouse_pressed, Int(c, 0)));
}
void F_mouse_check_button_released(const RFunctionCall& c, RValue& r) {
  r.SetBool(ButtonFlag(RT(c).input.state.mouse_released, Int(c, 0)));
}
void F_mouse_wheel_up(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).input.state.wheel_up);
}
void F_mouse_wheel_down(const RFunctionCall& c, RValue& r) {
  r.SetBool(RT(c).input.state.wheel_down);
}
void F_keyboard_key_press(const RFunctionCall& c, RValue&) {
  RT(c).KeyDown(Int(c, 0));
}
void F_keyboard_key_release(const RFunctionCall& c, RValue&) {
  RT(c).KeyUp(Int(c, 0));
}
void F_keyboard_set_map(const RFunctionCall& c, RValue&) {
  const int32_t k1 = Int(c, 0), k2 = Int(c, 1);
  // A pair is stored only when both keys are within 0..255.
  if (k1 >= 0 && k1 < 256 && k2 >= 0 && k2 < 256)
    RT(c).input.state.key_map[size_t(k1)] = uint8_t(k2);
}
void F_keyboard_get_map(const RFunctionCall& c, RValue& r) {
  const int32_t k = Int(c, 0);
  // An out-of-range key maps to itself.
  r.SetReal(k >= 0 && k < 256 ? RT(c).input.state.key_map[size_t(k)] : k);
}
void F_keyboard_unset_map(const RFunctionCall& c, RValue&) {
  RT(c).input.state.ResetKeyMap();
}
void F_keyboard_clear(const RFunctionCall& c, RValue&) {
  // Events are pumped before the range check, so even an out-of-range key still pumps.
  RT(c).FrontEnd().PumpEvents();
  const int32_t k = Int(c, 0);
  if (k < 0 || k > 255) return;
  auto& in = RT(c).input.state;
  in.key_held[size_t(k)] = in.key_pressed[size_t(k)] = in.key_released[size_t(k)] = false;
}
void F_mouse_clear(const RFunctionCall& c, RValue&) {
  RT(c).FrontEnd().PumpEvents();
  const int32_t b = Int(c, 0);
  // Only buttons 1 to 3 are cleared.
  if (b < 1 || b > 3) return;
  auto& in = RT(c).input.state;
  in.mouse_held[size_t(b)] = in.mouse_pressed[size_t(b)] = in.mouse_released[size_t(b)] = false;
}
void F_io_handle(const RFunctionCall& c, RValue&) {
  RT(c).FrontEnd().PumpEvents();
}
void F_sleep(const RFunctionCall& c, RValue&) {
  RT(c).FrontEnd().PumpEvents();
  // The argument is milliseconds, truncated to whole ones: 2.7 sleeps 2000 microseconds.
  RT(c).Clock().sleep_us(int64_t(Real(c, 0)) * 1000);
}

// ---------------------------------------------------------------- actions

void F_action_move_random(const RFunctionCall& c, RValue&) {
  MoveRandom(RT(c), c.state, Self(c), Real(c, 0), Real(c, 1));
}
// against: 0 solid instances, 1 all instances.
void F_action_bounce(const RFunctionCall& c, RValue&) {
  // Argument 0 picks precise bouncing.
  Bounce(RT(c), Self(c), Bool(c, 0), Int(c, 1) == 0);
}
void F_action_move_contact(const RFunctionCall& c, RValue&) {
  // Argument 2 equal to 0 means solid instances only.
  MoveContact(RT(c), Self(c), Real(c, 0), Real(c, 1), Int(c, 2) == 0);
}
void F_action_change_object(const RFunctionCall& c, RValue&) {
  const int32_t obj = Int(c, 0);
  if (CheckChangeTarget(c, obj)) ChangeInstance(RT(c), Self(c), obj, Bool(c, 1));
}
void F_action_kill_position(const RFunctionCall& c, RValue&) {
  CInstance* s = Self(c);
  double x = Real(c, 0), y = Real(c, 1);
  // With relative set, the point is offset by self's position.
  if (Relative(c) && s) {
    x += s->x;
    y += s->y;
  }
  for (CInstance* inst : AtPoint(c, x, y)) RT(c).DestroyInstance(inst);
}
void F_action_create_object_random(const RFunctionCall& c, RValue&) {
  CRuntime& rt = RT(c);
  std::vector<int32_t> objects;
  // Up to four candidate objects, skipping ones that do not exist; an object listed twice gets two
  // entries.
  for (int i = 0; i < 4; ++i)
    if (rt.res.objects.Exists(Int(c, i))) objects.push_back(Int(c, i));
  if (objects.empty()) return;
  const int32_t obj = objects[size_t(RandomBelow(c.state, int32_t(objects.size())))];
  double x = Real(c, 4), y = Real(c, 5);
  if (Relative(c) && Self(c)) {
    x += Self(c)->x;
    y += Self(c)->y;
  }
  rt.CreateInstance(obj, x, y);
}
// Whether self, placed at (x, y) (relative to itself when asked), meets any instance that
// `keep` accepts.
template <class Keep>
bool MeetsAt(const RFunctionCall& c, double x, double y, int32_t target, Keep keep) {
  CInstance* s = Self(c);
  if (!s) return false;
  if (Relative(c)) {
    x += s->x;
    y += s->y;
  }
  const double old_x = s->x, old_y = s->y;
  // self is moved before the box is taken, so the narrowing uses the trial place.
  s->SetPosition(x, y);
  bool met = false;
  const RCollisionBox box = BoxOf(*s);
  for (CInstance* o : Targets(c, target, &box))
    if (keep(*o) && CollidesWith(*s, *o, true)) {
      met = true;
      break;
    }
  // Restored after the search, whether or not a hit was found.
  s->SetPosition(old_x, old_y);
  return met;
}
// objects: 0 only solid, 1 all.
void F_action_if_empty(const RFunctionCall& c, RValue& r) {
  // Argument 2 equal to 0 counts only solid instances.
  const bool solid_only = Int(c, 2) == 0;
  r.SetBool(!MeetsAt(c, Real(c, 0), Real(c, 1), kOwnerAll,
                     [&](const CInstance& o) { return !solid_only || o.solid; }));
}
void F_action_if_collision(const RFunctionCall& c, RValue& r) {
  const bool solid_only = Int(c, 2) == 0;
  r.SetBool(MeetsAt(c, Real(c, 0), Real(c, 1), kOwnerAll,
                    [&](const CInstance& o) { return !solid_only || o.solid; }));
}
void F_action_if_object(const RFunctionCall& c, RValue& r) {
  // Argument order is object, x, y; every instance of the target counts.
  r.SetBool(MeetsAt(c, Real(c, 1), Real(c, 2), Int(c, 0), [](const CInstance&) { return true; }));
}
void F_action_if_aligned(const RFunctionCall& c, RValue& r) {
  CInstance* s = Self(c);
  r.SetBool(s && Snapped(*s, Real(c, 0), Real(c, 1)));
}

// Each row gives a script name, its argument count and its handler; move_bounce uses the solid
// variant.
constexpr RFunctionRow kInstanceRows[] = {
    {"instance_find", 2, F_instance_find},
    {"instance_nearest", 3, F_instance_nearest},
    {"instance_furthest", 3, F_instance_furthest},
    {"instance_copy", 1, F_instance_copy},
    {"instance_change", 2, F_instance_change},
    {"instance_sprite", 1, F_instance_sprite},
    {"position_destroy", 2, F_position_destroy},
    {"position_change", 4, F_position_change},
    {"instance_deactivate_all", 1, F_instance_deactivate_all},
    {"instance_deactivate_object", 1, F_instance_deactivate_object},
    {"instance_deactivate_region", 6, F_instance_deactivate_region},
    {"instance_activate_all", 0, F_instance_activate_all},
    {"instance_activate_object", 1, F_instance_activate_object},
    {"instance_activate_region", 5, F_instance_activate_region},
    {"move_towards_point", 3, F_move_towards_point},
    {"move_snap", 2, F_move_snap},
    {"place_snapped", 2, F_place_snapped},
    {"move_random", 2, F_move_random},
    {"move_contact", 1, F_move_contact},
    {"move_contact_solid", 2, F_move_contact_solid},
    {"move_contact_all", 2, F_move_contact_all},
    {"move_outside_solid", 2, F_move_outside_solid},
    {"move_outside_all", 2, F_move_outside_all},
    {"move_bounce", 1, F_move_bounce_solid},
    {"move_bounce_solid", 1, F_move_bounce_solid},
    {"move_bounce_all", 1, F_move_bounce_all},
    {"distance_to_point", 2, F_distance_to_point},
    {"distance_to_object", 1, F_distance_to_object},
    {"keyboard_check_pressed", 1, F_keyboard_check_pressed},
    {"keyboard_check_released", 1, F_keyboard_check_released},
    {"keyboard_key_press", 1, F_keyboard_key_press},
    {"keyboard_key_release", 1, F_keyboard_key_release},
    {"keyboard_set_map", 2, F_keyboard_set_map},
    {"keyboard_get_map", 1, F_keyboard_get_map},
    {"keyboard_unset_map", 0, F_keyboard_unset_map},
    {"keyboard_clear", 1, F_keyboard_clear},
    {"mouse_check_button_pressed", 1, F_mouse_check_button_pressed},
    {"mouse_check_button_released", 1, F_mouse_check_button_released},
    {"mouse_wheel_up", 0, F_mouse_wheel_up},
    {"mouse_wheel_down", 0, F_mouse_wheel_down},
    {"mouse_clear", 1, F_mouse_clear},
    {"io_handle", 0, F_io_handle},
    {"sleep", 1, F_sleep},
    {"action_move_random", 2, F_action_move_random},
    {"action_bounce", 2, F_action_bounce},
    {"action_move_contact", 3, F_action_move_contact},
    {"action_change_object", 2, F_action_change_object},
    {"action_kill_position", 2, F_action_kill_position},
    {"action_create_object_random", 6, F_action_create_object_random},
    {"action_if_empty", 3, F_action_if_empty},
    {"action_if_collision", 3, F_action_if_collision},
    {"action_if_object", 3, F_action_if_object},
    {"action_if_aligned", 2, F_action_if_aligned},
};

}  // namespace

void RegisterInstanceFunctions(ScriptState& state, CRuntime& runtime) {
  // The runtime pointer becomes the call data that RT casts back.
  RegisterFunctions(state, kInstanceRows, &runtime);
}

}  // namespace bk
