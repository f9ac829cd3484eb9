#include "runtime/Function_Collision.h"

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
  return FindCandidate(c, target, [&](CInstance& inst) { return ContainsPoint(inst, x, y, true); });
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

// The collision_ functions: the shape's arguments, then obj, prec, notme.
template <class Meets>
void CollisionFunction(const RFunctionCall& c, RValue& r, int first_flag, Meets meets) {
  int32_t target = Int(c, first_flag);
  bool precise = Real(c, first_flag + 1) >= 0.5;
  bool not_me = Real(c, first_flag + 2) > 0.5;
  SetId(r, FindCandidate(c, target, [&](CInstance& inst) {
          return !(not_me && &inst == c.self) && meets(inst, precise);
        }));
}
void F_collision_point(const RFunctionCall& c, RValue& r) {
  CollisionFunction(
      c, r, 2, [&](CInstance& i, bool p) { return ContainsPoint(i, Real(c, 0), Real(c, 1), p); });
}
void F_collision_rectangle(const RFunctionCall& c, RValue& r) {
  CollisionFunction(c, r, 4, [&](CInstance& i, bool p) {
    return MeetsRectangle(i, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), p);
  });
}
void F_collision_circle(const RFunctionCall& c, RValue& r) {
  double x = Real(c, 0), y = Real(c, 1), radius = Real(c, 2);
  CollisionFunction(c, r, 3, [&](CInstance& i, bool p) {
    return MeetsEllipse(i, x - radius, y - radius, x + radius, y + radius, p);
  });
}
void F_collision_ellipse(const RFunctionCall& c, RValue& r) {
  CollisionFunction(c, r, 4, [&](CInstance& i, bool p) {
    return MeetsEllipse(i, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), p);
  });
}
void F_collision_line(const RFunctionCall& c, RValue& r) {
  CollisionFunction(c, r, 4, [&](CInstance& i, bool p) {
    return MeetsLine(i, Real(c, 0), Real(c, 1), Real(c, 2), Real(c, 3), p);
  });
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
