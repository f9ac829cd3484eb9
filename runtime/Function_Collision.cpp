#include "runtime/Function_Collision.h"

#include <cmath>

#include "runtime/Collision_Grid.h"
#include "runtime/Instance_Collision.h"
#include "runtime/Run_Main.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {
namespace {

using namespace args;

CInstance* AsInstance(CScriptInstance* inst) {
  return dynamic_cast<CInstance*>(inst);
}

// Visits the live instances an object argument names until visit returns true; returns
// the instance it stopped at, or null.
template <class Visit>
CInstance* FindCandidate(const RFunctionCall& c, int32_t target, Visit visit) {
  CScriptInstance* single = nullptr;
  if (target == kOwnerSelf)
    single = c.self;
  else if (target == kOwnerOther)
    single = c.other;
  else if (target >= kFirstInstanceId)
    single = c.state.Host().FindInstance(target);
  if (target == kOwnerSelf || target == kOwnerOther || target >= kFirstInstanceId) {
    CInstance* inst = AsInstance(single);
    return inst && inst->IsLive() && visit(*inst) ? inst : nullptr;
  }
  if (target != kOwnerAll && (target < 0 || target >= kFirstInstanceId)) return nullptr;
  // The runtime's lists are walked in place: the tests run no game code, so nothing is
  // added to or removed from them meanwhile.
  if (const CRuntime* runtime = dynamic_cast<const CRuntime*>(&c.state.Host())) {
    const CRunRoom* room = runtime->Room();
    if (!room) return nullptr;
    if (target == kOwnerAll) {
      const int32_t count = room->InstanceCount();
      for (int32_t i = 0; i < count; ++i) {
        CInstance* inst = room->InstanceAt(i);
        if (inst->IsLive() && visit(*inst)) return inst;
      }
      return nullptr;
    }
    for (CInstance* inst : room->DescendantInstances(target))
      if (inst->IsLive() && visit(*inst)) return inst;
    return nullptr;
  }
  CInstance* found = nullptr;
  auto step = [&](CScriptInstance* candidate) {
    CInstance* inst = AsInstance(candidate);
    if (inst && visit(*inst)) {
      found = inst;
      return false;
    }
    return true;
  };
  c.state.Host().ForEachTarget(target, step);
  return found;
}

// The room of a runtime that answers through its spatial index, or null.
const CRunRoom* IndexedRoom(const RFunctionCall& c) {
  const CRuntime* runtime = dynamic_cast<const CRuntime*>(&c.state.Host());
  return runtime && runtime->spatial_queries ? runtime->Room() : nullptr;
}

// As FindCandidate, but visiting only the instances whose box overlaps `near`, which must
// hold every instance that visit can accept. The instances come in the same order.
template <class Visit>
CInstance* FindNear(const RFunctionCall& c, int32_t target, const RCollisionBox& near,
                    Visit visit) {
  const CRunRoom* room = IndexedRoom(c);
  if (!room || (target != kOwnerAll && (target < 0 || target >= kFirstInstanceId)))
    return FindCandidate(c, target, visit);
  // The tests run no game code, so one list serves every call.
  static thread_local std::vector<CInstance*> candidates;
  room->InstancesNear(near, target == kOwnerAll ? -1 : target, candidates);
  for (CInstance* inst : candidates)
    if (inst->IsLive() && visit(*inst)) return inst;
  return nullptr;
}

// A box around the real rectangle (x1, y1)..(x2, y2), with a pixel to spare on every side;
// false when a coordinate is not a number or too far out for an integer box.
bool BoxAround(double x1, double y1, double x2, double y2, RCollisionBox& box) {
  constexpr double kFar = 1e9;
  for (double v : {x1, y1, x2, y2})
    if (!(std::fabs(v) < kFar)) return false;
  box = {int32_t(std::floor(std::min(x1, x2))) - 1, int32_t(std::floor(std::min(y1, y2))) - 1,
         int32_t(std::ceil(std::max(x1, x2))) + 1, int32_t(std::ceil(std::max(y1, y2))) + 1};
  return true;
}

// FindNear over the box around a rectangle, or FindCandidate where there is none.
template <class Visit>
CInstance* FindInRectangle(const RFunctionCall& c, int32_t target, double x1, double y1, double x2,
                           double y2, Visit visit) {
  RCollisionBox box;
  if (!BoxAround(x1, y1, x2, y2, box)) return FindCandidate(c, target, visit);
  return FindNear(c, target, box, visit);
}

// Runs test with the calling instance moved to (x, y), then puts it back.
template <class Test>
CInstance* AtPlace(const RFunctionCall& c, double x, double y, Test test) {
  CInstance* self = AsInstance(c.self);
  if (!self) return nullptr;
  double old_x = self->x, old_y = self->y;
  self->SetPosition(x, y);
  CInstance* found = test(*self);
  self->SetPosition(old_x, old_y);
  return found;
}

void SetBool(RValue& r, bool value) {
  r.SetReal(value ? 1 : 0);
}
void SetId(RValue& r, const CInstance* inst) {
  r.SetReal(inst ? inst->id : kOwnerNoone);
}

// The first live instance of the room list (solid ones only when asked) that meets self, for
// place_free and place_empty. The boxes are compared before anything else, and the
// instances a few places ahead are fetched meanwhile, since almost every box is far away.
CInstance* FirstMetInRoom(const CRunRoom& room, const CInstance& self, bool solid_only) {
  const RCollisionBox box = BoxOf(self);
  const int32_t count = room.InstanceCount();
  constexpr int32_t kAhead = 6;
  for (int32_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(&room.InstanceAt(i + kAhead)->bbox_left);
    CInstance* other = room.InstanceAt(i);
    if (!BoxesOverlap(BoxOf(*other), box) || (solid_only && !other->solid) || !other->IsLive())
      continue;
    if (CollidesWith(self, *other, true)) return other;
  }
  return nullptr;
}

CInstance* MetAt(const RFunctionCall& c, int32_t target, bool solid_only) {
  const CRuntime* runtime = dynamic_cast<const CRuntime*>(&c.state.Host());
  if (IndexedRoom(c)) {
    return AtPlace(c, Real(c, 0), Real(c, 1), [&](CInstance& self) {
      return FindNear(c, target, BoxOf(self), [&](CInstance& other) {
        return (!solid_only || other.solid) && CollidesWith(self, other, true);
      });
    });
  }
  if (runtime && target == kOwnerAll) {
    return AtPlace(c, Real(c, 0), Real(c, 1), [&](CInstance& self) {
      return runtime->Room() ? FirstMetInRoom(*runtime->Room(), self, solid_only) : nullptr;
    });
  }
  return AtPlace(c, Real(c, 0), Real(c, 1), [&](CInstance& self) {
    return FindCandidate(c, target, [&](CInstance& other) {
      return (!solid_only || other.solid) && BoxesOverlap(BoxOf(self), BoxOf(other)) &&
             CollidesWith(self, other, true);
    });
  });
}

void F_place_free(const RFunctionCall& c, RValue& r) {
  SetBool(r, !MetAt(c, kOwnerAll, true));
}
void F_place_empty(const RFunctionCall& c, RValue& r) {
  SetBool(r, !MetAt(c, kOwnerAll, false));
}
void F_place_meeting(const RFunctionCall& c, RValue& r) {
  SetBool(r, MetAt(c, Int(c, 2), false) != nullptr);
}
void F_instance_place(const RFunctionCall& c, RValue& r) {
  SetId(r, MetAt(c, Int(c, 2), false));
}

CInstance* AtPoint(const RFunctionCall& c, int32_t target) {
  double x = Real(c, 0), y = Real(c, 1);
  return FindInRectangle(c, target, x, y, x, y,
                         [&](CInstance& inst) { return ContainsPoint(inst, x, y, true); });
}
void F_position_empty(const RFunctionCall& c, RValue& r) {
  SetBool(r, !AtPoint(c, kOwnerAll));
}
void F_position_meeting(const RFunctionCall& c, RValue& r) {
  SetBool(r, AtPoint(c, Int(c, 2)) != nullptr);
}
void F_instance_position(const RFunctionCall& c, RValue& r) {
  SetId(r, AtPoint(c, Int(c, 2)));
}

// The collision_ functions: the shape's arguments, then obj, prec, notme. Only instances
// whose box meets the rectangle (x1, y1)..(x2, y2) around the shape can meet it.
template <class Meets>
void CollisionFunction(const RFunctionCall& c, RValue& r, int first_flag, double x1, double y1,
                       double x2, double y2, Meets meets) {
  int32_t target = Int(c, first_flag);
  bool precise = Real(c, first_flag + 1) >= 0.5;
  bool not_me = Real(c, first_flag + 2) > 0.5;
  SetId(r, FindInRectangle(c, target, x1, y1, x2, y2, [&](CInstance& inst) {
          return !(not_me && &inst == c.self) && meets(inst, precise);
        }));
}
void F_collision_point(const RFunctionCall& c, RValue& r) {
  const double x = Real(c, 0), y = Real(c, 1);
  CollisionFunction(c, r, 2, x, y, x, y,
                    [&](CInstance& i, bool p) { return ContainsPoint(i, x, y, p); });
}
void F_collision_rectangle(const RFunctionCall& c, RValue& r) {
  const double x1 = Real(c, 0), y1 = Real(c, 1), x2 = Real(c, 2), y2 = Real(c, 3);
  CollisionFunction(c, r, 4, x1, y1, x2, y2,
                    [&](CInstance& i, bool p) { return MeetsRectangle(i, x1, y1, x2, y2, p); });
}
void F_collision_circle(const RFunctionCall& c, RValue& r) {
  const double x = Real(c, 0), y = Real(c, 1), radius = Real(c, 2);
  const double x1 = x - radius, y1 = y - radius, x2 = x + radius, y2 = y + radius;
  CollisionFunction(c, r, 3, x1, y1, x2, y2,
                    [&](CInstance& i, bool p) { return MeetsEllipse(i, x1, y1, x2, y2, p); });
}
void F_collision_ellipse(const RFunctionCall& c, RValue& r) {
  const double x1 = Real(c, 0), y1 = Real(c, 1), x2 = Real(c, 2), y2 = Real(c, 3);
  CollisionFunction(c, r, 4, x1, y1, x2, y2,
                    [&](CInstance& i, bool p) { return MeetsEllipse(i, x1, y1, x2, y2, p); });
}
void F_collision_line(const RFunctionCall& c, RValue& r) {
  const double x1 = Real(c, 0), y1 = Real(c, 1), x2 = Real(c, 2), y2 = Real(c, 3);
  CollisionFunction(c, r, 4, x1, y1, x2, y2,
                    [&](CInstance& i, bool p) { return MeetsLine(i, x1, y1, x2, y2, p); });
}

constexpr RFunctionRow kCollisionRows[] = {
    {"place_free", 2, F_place_free},
    {"place_empty", 2, F_place_empty},
    {"place_meeting", 3, F_place_meeting},
    {"instance_place", 3, F_instance_place},
    {"position_empty", 2, F_position_empty},
    {"position_meeting", 3, F_position_meeting},
    {"instance_position", 3, F_instance_position},
    {"collision_point", 5, F_collision_point},
    {"collision_rectangle", 7, F_collision_rectangle},
    {"collision_circle", 6, F_collision_circle},
    {"collision_ellipse", 7, F_collision_ellipse},
    {"collision_line", 7, F_collision_line},
};

}  // namespace

void RegisterCollisionFunctions(ScriptState& state) {
  RegisterFunctions(state, kCollisionRows);
}

}  // namespace bk
