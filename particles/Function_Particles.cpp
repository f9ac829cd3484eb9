/*
 * Binds the particle script functions to the family's CParticles world: types, systems, the five
 * kinds of system part (emitters, attractors, destroyers, deflectors and changers), effects, and
 * the actions. Types, systems and parts are looked up by id with find_in and made with create_in.
 * Destroying one resets its slot to a default object; clearing resets it and then sets exists
 * again. Type ids from scripts at or above kReservedTypeBase become -1, because ids from that base
 * on belong to the effect types and the action types. The actions work on one hidden system and on
 * reserved types and emitters that they make on first use.
 */
#include "particles/Function_Particles.h"

#include <algorithm>
#include <cmath>

#include "particles/Particle_Effect.h"
#include "runtime/Instance_Class.h"
#include "script/Code_Function.h"
#include "script/Variable_Class.h"

namespace bk {

namespace {

CParticleFamily& Family(const RFunctionCall& c) {
  // c.data is the CParticleFamily passed to RegisterParticleFunctions; every handler reaches the
  // world through this cast.
  return *static_cast<CParticleFamily*>(c.data);
}
CParticles& World(const RFunctionCall& c) {
  return Family(c).world;
}
double Arg(const RFunctionCall& c, int i) {
  return c.args[i].Real();
}
int ArgI(const RFunctionCall& c, int i) {
  return RoundInt32(c.args[i].Real());
}
bool ArgB(const RFunctionCall& c, int i) {
  // A real of 0.5 or more counts as true, so 0.4 is false and 0.5 is true.
  return c.args[i].Real() >= 0.5;
}
// A count of particles: whole, and far beyond any system's room at the extremes.
int64_t ArgN(const RFunctionCall& c, int i) {
  // Clamping before rounding keeps a huge argument within int64 range: 1e300 becomes 1e15 and
  // -1e300 becomes -1e15.
  return RoundReal(std::clamp(c.args[i].Real(), -1e15, 1e15));
}
// A type id as a script gives it: the reserved ids are not the scripts' to name.
int ArgType(const RFunctionCall& c, int i) {
  const int id = ArgI(c, i);
  // With this, a script cannot aim a step, death, emitter, burst or changer at an effect or action
  // type; any such id becomes -1.
  return id >= kReservedTypeBase ? -1 : id;
}

// ---- particle types ----

RParticleType* TypeArg(const RFunctionCall& c) {
  // Argument 0 is the type id. When find_in gives null, the setters below do nothing and
  // part_type_exists reports false.
  return find_in(World(c).types, ArgI(c, 0));
}

void F_part_type_create(const RFunctionCall& c, RValue& r) {
  // The result is the id that create_in gives for the new slot.
  r.SetReal(create_in(World(c).types));
}
void F_part_type_destroy(const RFunctionCall& c, RValue&) {
  // Unlike part_type_clear, this does not set exists again after the reset.
  if (RParticleType* t = TypeArg(c)) *t = RParticleType{};
}
void F_part_type_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(TypeArg(c) != nullptr);
}
void F_part_type_clear(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    *t = RParticleType{};
    // The reset overwrites every field, exists included; setting it again keeps the id a live type
    // with default settings.
    t->exists = true;
  }
}
void F_part_type_shape(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) t->shape = ArgI(c, 1);
}
void F_part_type_sprite(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->sprite = ArgI(c, 1);
    t->animat = ArgB(c, 2);
    t->stretch = ArgB(c, 3);
    t->random_image = ArgB(c, 4);
  }
}
void F_part_type_size(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->size_min = Arg(c, 1);
    t->size_max = Arg(c, 2);
    t->size_incr = Arg(c, 3);
    t->size_wiggle = Arg(c, 4);
  }
}
void F_part_type_scale(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->xscale = Arg(c, 1);
    t->yscale = Arg(c, 2);
  }
}
void F_part_type_life(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->life_min = ArgI(c, 1);
    t->life_max = ArgI(c, 2);
  }
}
// part_type_step and part_type_death take the number, then the type.
void F_part_type_step(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->step_number = ArgI(c, 1);
    // Goes through ArgType, so a reserved id here becomes -1.
    t->step_type = ArgType(c, 2);
  }
}
void F_part_type_death(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->death_number = ArgI(c, 1);
    t->death_type = ArgType(c, 2);
  }
}
void F_part_type_speed(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->speed_min = Arg(c, 1);
    t->speed_max = Arg(c, 2);
    t->speed_incr = Arg(c, 3);
    t->speed_wiggle = Arg(c, 4);
  }
}
void F_part_type_direction(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->dir_min = Arg(c, 1);
    t->dir_max = Arg(c, 2);
    t->dir_incr = Arg(c, 3);
    t->dir_wiggle = Arg(c, 4);
  }
}
void F_part_type_orientation(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->ang_min = Arg(c, 1);
    t->ang_max = Arg(c, 2);
    t->ang_incr = Arg(c, 3);
    t->ang_wiggle = Arg(c, 4);
    t->ang_relative = ArgB(c, 5);
  }
}
void F_part_type_gravity(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) {
    t->grav_amount = Arg(c, 1);
    t->grav_dir = Arg(c, 2);
  }
}
// The colour setters: a mode and its parameters from argument 1 on.
template <int Mode, int Count>
void F_part_type_color(const RFunctionCall& c, RValue&) {
  // Mode is stored as the colour mode, and Count arguments from argument 1 on fill color_params:
  // part_type_color_rgb (<3, 6>) copies arguments 1 to 6 into params 0 to 5. Params beyond Count
  // keep whatever was set earlier.
  if (RParticleType* t = TypeArg(c)) {
    t->color_mode = Mode;
    for (int i = 0; i < Count; ++i) t->color_params[size_t(i)] = Arg(c, 1 + i);
  }
}
// Alpha is kept at three points over a particle's life: start, middle and end.
void SetAlpha(RParticleType& t, double a1, double a2, double a3) {
  t.alpha1 = a1;
  t.alpha2 = a2;
  t.alpha3 = a3;
}
void F_part_type_alpha1(const RFunctionCall& c, RValue&) {
  // One alpha for the whole life: all three points get argument 1.
  if (RParticleType* t = TypeArg(c)) SetAlpha(*t, Arg(c, 1), Arg(c, 1), Arg(c, 1));
}
// From the start value to the end value over the life: half way at mid-life.
void F_part_type_alpha2(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c))
    SetAlpha(*t, Arg(c, 1), (Arg(c, 1) + Arg(c, 2)) / 2, Arg(c, 2));
}
void F_part_type_alpha3(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) SetAlpha(*t, Arg(c, 1), Arg(c, 2), Arg(c, 3));
}
void F_part_type_blend(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = TypeArg(c)) t->additive = ArgB(c, 1);
}

// ---- particle systems ----

RParticleSystem* SystemArg(const RFunctionCall& c) {
  // Argument 0 is the system id; when it is not found the system functions below do nothing, and
  // part_system_exists reports false.
  return find_in(World(c).systems, ArgI(c, 0));
}

void F_part_system_create(const RFunctionCall& c, RValue& r) {
  r.SetReal(create_in(World(c).systems));
}
void F_part_system_destroy(const RFunctionCall& c, RValue&) {
  // Resets the whole system (particles, settings and parts) to defaults; unlike part_system_clear,
  // it does not set exists again.
  if (RParticleSystem* s = SystemArg(c)) *s = RParticleSystem{};
}
void F_part_system_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(SystemArg(c) != nullptr);
}
// Back to a new system's settings, without particles or any of its parts.
void F_part_system_clear(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) {
    *s = RParticleSystem{};
    s->exists = true;
  }
}
void F_part_system_draw_order(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) s->oldtonew = ArgB(c, 1);
}
void F_part_system_depth(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) s->depth = Arg(c, 1);
}
void F_part_system_position(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) {
    s->x = Arg(c, 1);
    s->y = Arg(c, 2);
  }
}
void F_part_system_automatic_update(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) s->auto_update = ArgB(c, 1);
}
void F_part_system_automatic_draw(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) s->auto_draw = ArgB(c, 1);
}
void F_part_system_update(const RFunctionCall& c, RValue&) {
  // Lets a script step or draw one system itself, through the world's Update and the family's
  // DrawSystem.
  if (RParticleSystem* s = SystemArg(c)) World(c).Update(*s);
}
void F_part_system_drawit(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c)) Family(c).DrawSystem(*s);
}
void F_part_particles_create(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c))
    World(c).Create(*s, Arg(c, 1), Arg(c, 2), ArgType(c, 3), ArgN(c, 4));
}
void F_part_particles_create_color(const RFunctionCall& c, RValue&) {
  if (RParticleSystem* s = SystemArg(c))
    World(c).CreateColored(*s, Arg(c, 1), Arg(c, 2), ArgType(c, 3), ArgI(c, 4), ArgN(c, 5));
}
void F_part_particles_clear(const RFunctionCall& c, RValue&) {
  // Removes the particles only; the system's settings and its parts stay.
  if (RParticleSystem* s = SystemArg(c)) s->particles.clear();
}
void F_part_particles_count(const RFunctionCall& c, RValue& r) {
  // For an unknown system r is not set.
  if (RParticleSystem* s = SystemArg(c)) r.SetReal(double(s->particles.size()));
}

// ---- the parts of a system: the same five functions for each kind ----

template <class T>
using PartList = std::vector<T> RParticleSystem::*;

template <class T, PartList<T> List>
T* PartArg(const RFunctionCall& c) {
  RParticleSystem* s = SystemArg(c);
  return s ? find_in(s->*List, ArgI(c, 1)) : nullptr;
}
template <class T, PartList<T> List>
void F_part_create(const RFunctionCall& c, RValue& r) {
  // The new part's id is local to its system and comes from create_in on the chosen vector.
  if (RParticleSystem* s = SystemArg(c)) r.SetReal(create_in(s->*List));
}
template <class T, PartList<T> List>
void F_part_destroy(const RFunctionCall& c, RValue&) {
  if (T* p = PartArg<T, List>(c)) *p = T{};
}
template <class T, PartList<T> List>
void F_part_destroy_all(const RFunctionCall& c, RValue&) {
  // Each slot is reset in place and the vector is not shrunk, so the slots stay where they were.
  if (RParticleSystem* s = SystemArg(c))
    for (T& p : s->*List) p = T{};
}
template <class T, PartList<T> List>
void F_part_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(PartArg<T, List>(c) != nullptr);
}
template <class T, PartList<T> List>
void F_part_clear(const RFunctionCall& c, RValue&) {
  if (T* p = PartArg<T, List>(c)) {
    *p = T{};
    // As with types, exists is set again after the reset so the part stays live with default
    // settings.
    p->exists = true;
  }
}

// A region: xmin, xmax, ymin, ymax from argument 2 on.
template <class T>
void SetRegion(T& p, const RFunctionCall& c) {
  // Used by emitters, destroyers, deflectors and changers alike, so each of their region functions
  // has the same argument layout from 2 to 5.
  p.xmin = Arg(c, 2);
  p.xmax = Arg(c, 3);
  p.ymin = Arg(c, 4);
  p.ymax = Arg(c, 5);
}

// These member pointers are the template arguments that choose which vector each F_part_* instance
// works on.
constexpr PartList<REmitter> kEmitters = &RParticleSystem::emitters;
constexpr PartList<RAttractor> kAttractors = &RParticleSystem::attractors;
constexpr PartList<RDestroyer> kDestroyers = &RParticleSystem::destroyers;
constexpr PartList<RDeflector> kDeflectors = &RParticleSystem::deflectors;
constexpr PartList<RChanger> kChangers = &RParticleSystem::changers;

void F_part_emitter_region(const RFunctionCall& c, RValue&) {
  if (REmitter* e = PartArg<REmitter, kEmitters>(c)) {
    SetRegion(*e, c);
    e->shape = ArgI(c, 6);
    // Arguments 6 and 7 give the emitter's shape and distribution, after the four region values.
    e->distribution = ArgI(c, 7);
  }
}
void F_part_emitter_burst(const RFunctionCall& c, RValue&) {
  RParticleSystem* s = SystemArg(c);
  REmitter* e = PartArg<REmitter, kEmitters>(c);
  // Both the system and the emitter must exist. Burst receives a copy of the emitter, not the slot
  // in s->emitters.
  if (s && e) World(c).Burst(*s, REmitter(*e), ArgType(c, 2), ArgN(c, 3));
}
void F_part_emitter_stream(const RFunctionCall& c, RValue&) {
  if (REmitter* e = PartArg<REmitter, kEmitters>(c)) {
    // Only stores the type and number on the emitter; no particles are created here.
    e->type = ArgType(c, 2);
    e->number = ArgI(c, 3);
  }
}
void F_part_attractor_position(const RFunctionCall& c, RValue&) {
  if (RAttractor* a = PartArg<RAttractor, kAttractors>(c)) {
    a->x = Arg(c, 2);
    a->y = Arg(c, 3);
  }
}
void F_part_attractor_force(const RFunctionCall& c, RValue&) {
  if (RAttractor* a = PartArg<RAttractor, kAttractors>(c)) {
    // Arguments 2 to 5 give the force, the distance, the kind and the additive flag, in that
    // order.
    a->force = Arg(c, 2);
    a->dist = Arg(c, 3);
    a->kind = ArgI(c, 4);
    a->additive = ArgB(c, 5);
  }
}
void F_part_destroyer_region(const RFunctionCall& c, RValue&) {
  if (RDestroyer* d = PartArg<RDestroyer, kDestroyers>(c)) {
    SetRegion(*d, c);
    d->shape = ArgI(c, 6);
  }
}
void F_part_deflector_region(const RFunctionCall& c, RValue&) {
  if (RDeflector* d = PartArg<RDeflector, kDeflectors>(c)) SetRegion(*d, c);
}
void F_part_deflector_kind(const RFunctionCall& c, RValue&) {
  if (RDeflector* d = PartArg<RDeflector, kDeflectors>(c)) d->kind = ArgI(c, 2);
}
void F_part_deflector_friction(const RFunctionCall& c, RValue&) {
  if (RDeflector* d = PartArg<RDeflector, kDeflectors>(c)) d->friction = Arg(c, 2);
}
void F_part_changer_region(const RFunctionCall& c, RValue&) {
  if (RChanger* ch = PartArg<RChanger, kChangers>(c)) {
    SetRegion(*ch, c);
    ch->shape = ArgI(c, 6);
  }
}
void F_part_changer_kind(const RFunctionCall& c, RValue&) {
  if (RChanger* ch = PartArg<RChanger, kChangers>(c)) ch->kind = ArgI(c, 2);
}
void F_part_changer_types(const RFunctionCall& c, RValue&) {
  if (RChanger* ch = PartArg<RChanger, kChangers>(c)) {
    ch->parttype1 = ArgType(c, 2);
    ch->parttype2 = ArgType(c, 3);
  }
}

// ---- effects ----

template <bool Above>
void F_effect_create(const RFunctionCall& c, RValue&) {
  // RoomSize fills w and h, which go to create_effect with the kind, x, y, size and colour; Above
  // picks the layer, false below the objects and true above them.
  double w = 0, h = 0;
  Family(c).RoomSize(w, h);
  create_effect(World(c), Above, ArgI(c, 0), Arg(c, 1), Arg(c, 2), ArgI(c, 3), ArgI(c, 4), w, h);
}
void F_effect_clear(const RFunctionCall& c, RValue&) {
  // Clears the effects through the world; particle systems made by scripts are not touched here.
  clear_effects(World(c));
}

// ---- actions ----

// The offset that relative actions add to their coordinates: the instance's position.
void Offset(const RFunctionCall& c, double& dx, double& dy) {
  // The offset applies only when there is a self instance and the running event has its relative
  // flag set; otherwise both stay 0 and the coordinates are absolute.
  dx = dy = 0;
  const CInstance* self = static_cast<const CInstance*>(c.self);
  if (self && Family(c).runtime.event.argument_relative) {
    dx = self->x;
    dy = self->y;
  }
}

RParticleSystem& ActionSystem(const RFunctionCall& c) {
  // All the actions share the one hidden system at kActions. A missing system is reset and marked
  // existing on first use, so every action can use it directly.
  RParticleSystem& s = World(c).hidden[CParticles::kActions];
  if (!s.exists) {
    s = RParticleSystem{};
    s.exists = true;
  }
  return s;
}
// The reserved id of action type `id`, or -1 outside the actions' range.
int ActionTypeId(int id) {
  // Action id 3 maps to kReservedTypeBase + kEffectTypeCount + 3, past the effects' reserved ids;
  // a negative id or one of kActionIdLimit or more gives -1.
  return id < 0 || id >= kActionIdLimit ? -1 : kReservedTypeBase + kEffectTypeCount + id;
}
// Action type `id` (argument 0), made with the defaults when missing.
RParticleType* ActionType(const RFunctionCall& c) {
  const int id = ActionTypeId(ArgI(c, 0));
  if (id < 0) return nullptr;
  CParticles& w = World(c);
  // index counts from kReservedTypeBase, so reserved[index] is the action's slot, kEffectTypeCount
  // slots past the start of the reserved table.
  define_effect_types(w);
  const size_t index = size_t(id - kReservedTypeBase);
  // The table only grows to fit. An existing action type keeps its settings, and a missing one is
  // reset and marked existing.
  if (w.reserved.size() <= index) w.reserved.resize(index + 1);
  if (!w.reserved[index].exists) {
    w.reserved[index] = RParticleType{};
    w.reserved[index].exists = true;
  }
  return &w.reserved[index];
}
REmitter* ActionEmitter(const RFunctionCall& c, bool make) {
  // With make true (partemit_create), this grows the hidden system's emitter list and returns the
  // slot even when it is empty. With make false, it returns null unless the hidden system, the
  // slot and its exists flag are all present, so destroy, burst and stream never create anything.
  const int id = ArgI(c, 0);
  if (id < 0 || id >= kActionIdLimit) return nullptr;
  // Checked before ActionSystem is called, because ActionSystem would otherwise create the hidden
  // system.
  if (!make && !World(c).hidden[CParticles::kActions].exists) return nullptr;
  RParticleSystem& s = ActionSystem(c);
  if (s.emitters.size() <= size_t(id)) {
    if (!make) return nullptr;
    s.emitters.resize(size_t(id) + 1);
  }
  REmitter& e = s.emitters[size_t(id)];
  if (!e.exists && !make) return nullptr;
  return &e;
}

void F_action_partsyst_create(const RFunctionCall& c, RValue&) {
  // Sets only the depth; particles and emitters already in the hidden system stay.
  ActionSystem(c).depth = Arg(c, 0);
}
void F_action_partsyst_destroy(const RFunctionCall& c, RValue&) {
  // Removes the hidden system entirely, emitters included, so later burst and stream actions find
  // no emitter until one is created again.
  World(c).hidden[CParticles::kActions] = RParticleSystem{};
}
void F_action_partsyst_clear(const RFunctionCall& c, RValue&) {
  // Clears the particles only; the system's emitters and settings stay.
  World(c).hidden[CParticles::kActions].particles.clear();
}
// (type id, shape, sprite, min size, max size, size increment); a sprite below 0 uses the shape.
void F_action_parttype_create(const RFunctionCall& c, RValue&) {
  RParticleType* t = ActionType(c);
  if (!t) return;
  *t = RParticleType{};
  t->exists = true;
  t->shape = ArgI(c, 1);
  // Any sprite below -1 is raised to -1, so -5 gives -1.
  t->sprite = std::max(-1, ArgI(c, 2));
  t->size_min = Arg(c, 3);
  t->size_max = Arg(c, 4);
  t->size_incr = Arg(c, 5);
}
// The older form: (type id, shape, min size, max size, start colour, end colour).
void F_action_parttype_create_old(const RFunctionCall& c, RValue&) {
  RParticleType* t = ActionType(c);
  if (!t) return;
  *t = RParticleType{};
  t->exists = true;
  t->shape = ArgI(c, 1);
  t->size_min = Arg(c, 2);
  t->size_max = Arg(c, 3);
  // Mode 1 with two colours, the same mode action_parttype_color uses for changing colours.
  t->color_mode = 1;
  t->color_params[0] = ArgI(c, 4);
  t->color_params[1] = ArgI(c, 5);
}
// (type id, 0 mixed / 1 changing, colour 1, colour 2, start alpha, end alpha).
void F_action_parttype_color(const RFunctionCall& c, RValue&) {
  RParticleType* t = ActionType(c);
  if (!t) return;
  // Argument 1 equal to 1 picks mode 1 (changing); any other value, not only 0, picks mode 5, the
  // mode part_type_color_mix sets.
  t->color_mode = ArgI(c, 1) == 1 ? 1 : 5;
  t->color_params[0] = ArgI(c, 2);
  t->color_params[1] = ArgI(c, 3);
  // Alpha runs from the start value to the end value with the midpoint half way, as in
  // part_type_alpha2.
  SetAlpha(*t, Arg(c, 4), (Arg(c, 4) + Arg(c, 5)) / 2, Arg(c, 5));
}
void F_action_parttype_life(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = ActionType(c)) {
    t->life_min = ArgI(c, 1);
    t->life_max = ArgI(c, 2);
  }
}
// (type id, min speed, max speed, min direction, max direction, friction): the friction
// slows the particles down each step.
void F_action_parttype_speed(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = ActionType(c)) {
    t->speed_min = Arg(c, 1);
    t->speed_max = Arg(c, 2);
    t->dir_min = Arg(c, 3);
    t->dir_max = Arg(c, 4);
    // Friction is stored as a negative speed increment, so friction 0.1 gives speed_incr -0.1.
    t->speed_incr = -Arg(c, 5);
  }
}
void F_action_parttype_gravity(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = ActionType(c)) {
    t->grav_amount = Arg(c, 1);
    t->grav_dir = Arg(c, 2);
  }
}
// (type id, step type, step count, death type, death count), types as the actions number them.
void F_action_parttype_secondary(const RFunctionCall& c, RValue&) {
  if (RParticleType* t = ActionType(c)) {
    // Type arguments go through ActionTypeId rather than ArgType, so they name action types; an id
    // outside the actions' range becomes -1.
    t->step_type = ActionTypeId(ArgI(c, 1));
    t->step_number = ArgI(c, 2);
    t->death_type = ActionTypeId(ArgI(c, 3));
    t->death_number = ArgI(c, 4);
  }
}
// (emitter id, 0 rectangle / 1 ellipse / 2 diamond / 3 line, xmin, xmax, ymin, ymax).
void F_action_partemit_create(const RFunctionCall& c, RValue&) {
  REmitter* e = ActionEmitter(c, true);
  if (!e) return;
  double dx = 0, dy = 0;
  Offset(c, dx, dy);
  // The emitter's type and number are read before the reset so that a stream set earlier survives
  // a second create; the reset below would otherwise lose them.
  const int type = e->exists ? e->type : 0, number = e->exists ? e->number : 0;
  *e = REmitter{};
  e->exists = true;
  e->shape = ArgI(c, 1);
  // The region is shifted by the instance position when the action is relative.
  e->xmin = Arg(c, 2) + dx;
  e->xmax = Arg(c, 3) + dx;
  e->ymin = Arg(c, 4) + dy;
  e->ymax = Arg(c, 5) + dy;
  e->type = type;
  e->number = number;
}
void F_action_partemit_destroy(const RFunctionCall& c, RValue&) {
  if (REmitter* e = ActionEmitter(c, false)) *e = REmitter{};
}
// (emitter id, type id, number).
void F_action_partemit_burst(const RFunctionCall& c, RValue&) {
  REmitter* e = ActionEmitter(c, false);
  // The type argument is an action id mapped like the others, and the emitter must already exist.
  if (e) World(c).Burst(ActionSystem(c), REmitter(*e), ActionTypeId(ArgI(c, 1)), ArgN(c, 2));
}
void F_action_partemit_stream(const RFunctionCall& c, RValue&) {
  if (REmitter* e = ActionEmitter(c, false)) {
    // The emitter must already exist; this only stores the mapped type and the number.
    e->type = ActionTypeId(ArgI(c, 1));
    e->number = ArgI(c, 2);
  }
}
// (kind, x, y, 0 small / 1 medium / 2 large, colour, 0 below / 1 above objects).
void F_action_effect(const RFunctionCall& c, RValue&) {
  double dx = 0, dy = 0, w = 0, h = 0;
  Offset(c, dx, dy);
  Family(c).RoomSize(w, h);
  // Argument 5 picks the layer through ArgB, so any value of 0.5 or more puts the effect above the
  // objects; x and y get the relative offset.
  create_effect(World(c), ArgB(c, 5), ArgI(c, 0), Arg(c, 1) + dx, Arg(c, 2) + dy, ArgI(c, 3),
                ArgI(c, 4), w, h);
}

// Each row gives the script name, its argument count and its handler. part_type_color and
// part_type_alpha use the same handlers as part_type_color3 and part_type_alpha3, and the colour
// template arguments give the mode and the number of parameters.
constexpr RFunctionRow kParticleRows[] = {
    {"part_type_create", 0, F_part_type_create},
    {"part_type_destroy", 1, F_part_type_destroy},
    {"part_type_exists", 1, F_part_type_exists},
    {"part_type_clear", 1, F_part_type_clear},
    {"part_type_shape", 2, F_part_type_shape},
    {"part_type_sprite", 5, F_part_type_sprite},
    {"part_type_size", 5, F_part_type_size},
    {"part_type_scale", 3, F_part_type_scale},
    {"part_type_life", 3, F_part_type_life},
    {"part_type_step", 3, F_part_type_step},
    {"part_type_death", 3, F_part_type_death},
    {"part_type_speed", 5, F_part_type_speed},
    {"part_type_direction", 5, F_part_type_direction},
    {"part_type_orientation", 6, F_part_type_orientation},
    {"part_type_gravity", 3, F_part_type_gravity},
    {"part_type_color_mix", 3, F_part_type_color<5, 2>},
    {"part_type_color_rgb", 7, F_part_type_color<3, 6>},
    {"part_type_color_hsv", 7, F_part_type_color<4, 6>},
    {"part_type_color1", 2, F_part_type_color<0, 1>},
    {"part_type_color2", 3, F_part_type_color<1, 2>},
    {"part_type_color3", 4, F_part_type_color<2, 3>},
    {"part_type_color", 4, F_part_type_color<2, 3>},
    {"part_type_alpha1", 2, F_part_type_alpha1},
    {"part_type_alpha2", 3, F_part_type_alpha2},
    {"part_type_alpha3", 4, F_part_type_alpha3},
    {"part_type_alpha", 4, F_part_type_alpha3},
    {"part_type_blend", 2, F_part_type_blend},
    {"part_system_create", 0, F_part_system_create},
    {"part_system_destroy", 1, F_part_system_destroy},
    {"part_system_exists", 1, F_part_system_exists},
    {"part_system_clear", 1, F_part_system_clear},
    {"part_system_draw_order", 2, F_part_system_draw_order},
    {"part_system_depth", 2, F_part_system_depth},
    {"part_system_position", 3, F_part_system_position},
    {"part_system_automatic_update", 2, F_part_system_automatic_update},
    {"part_system_automatic_draw", 2, F_part_system_automatic_draw},
    {"part_system_update", 1, F_part_system_update},
    {"part_system_drawit", 1, F_part_system_drawit},
    {"part_particles_create", 5, F_part_particles_create},
    {"part_particles_create_color", 6, F_part_particles_create_color},
    {"part_particles_clear", 1, F_part_particles_clear},
    {"part_particles_count", 1, F_part_particles_count},
    {"part_emitter_create", 1, F_part_create<REmitter, kEmitters>},
    {"part_emitter_destroy", 2, F_part_destroy<REmitter, kEmitters>},
    {"part_emitter_destroy_all", 1, F_part_destroy_all<REmitter, kEmitters>},
    {"part_emitter_exists", 2, F_part_exists<REmitter, kEmitters>},
    {"part_emitter_clear", 2, F_part_clear<REmitter, kEmitters>},
    {"part_emitter_region", 8, F_part_emitter_region},
    {"part_emitter_burst", 4, F_part_emitter_burst},
    {"part_emitter_stream", 4, F_part_emitter_stream},
    {"part_attractor_create", 1, F_part_create<RAttractor, kAttractors>},
    {"part_attractor_destroy", 2, F_part_destroy<RAttractor, kAttractors>},
    {"part_attractor_destroy_all", 1, F_part_destroy_all<RAttractor, kAttractors>},
    {"part_attractor_exists", 2, F_part_exists<RAttractor, kAttractors>},
    {"part_attractor_clear", 2, F_part_clear<RAttractor, kAttractors>},
    {"part_attractor_position", 4, F_part_attractor_position},
    {"part_attractor_force", 6, F_part_attractor_force},
    {"part_destroyer_create", 1, F_part_create<RDestroyer, kDestroyers>},
    {"part_destroyer_destroy", 2, F_part_destroy<RDestroyer, kDestroyers>},
    {"part_destroyer_destroy_all", 1, F_part_destroy_all<RDestroyer, kDestroyers>},
    {"part_destroyer_exists", 2, F_part_exists<RDestroyer, kDestroyers>},
    {"part_destroyer_clear", 2, F_part_clear<RDestroyer, kDestroyers>},
    {"part_destroyer_region", 7, F_part_destroyer_region},
    {"part_deflector_create", 1, F_part_create<RDeflector, kDeflectors>},
    {"part_deflector_destroy", 2, F_part_destroy<RDeflector, kDeflectors>},
    {"part_deflector_destroy_all", 1, F_part_destroy_all<RDeflector, kDeflectors>},
    {"part_deflector_exists", 2, F_part_exists<RDeflector, kDeflectors>},
    {"part_deflector_clear", 2, F_part_clear<RDeflector, kDeflectors>},
    {"part_deflector_region", 6, F_part_deflector_region},
    {"part_deflector_kind", 3, F_part_deflector_kind},
    {"part_deflector_friction", 3, F_part_deflector_friction},
    {"part_changer_create", 1, F_part_create<RChanger, kChangers>},
    {"part_changer_destroy", 2, F_part_destroy<RChanger, kChangers>},
    {"part_changer_destroy_all", 1, F_part_destroy_all<RChanger, kChangers>},
    {"part_changer_exists", 2, F_part_exists<RChanger, kChangers>},
    {"part_changer_clear", 2, F_part_clear<RChanger, kChangers>},
    {"part_changer_region", 7, F_part_changer_region},
    {"part_changer_kind", 3, F_part_changer_kind},
    {"part_changer_types", 4, F_part_changer_types},
    {"effect_create_below", 5, F_effect_create<false>},
    {"effect_create_above", 5, F_effect_create<true>},
    {"effect_clear", 0, F_effect_clear},
    {"action_partsyst_create", 1, F_action_partsyst_create},
    {"action_partsyst_destroy", 0, F_action_partsyst_destroy},
    {"action_partsyst_clear", 0, F_action_partsyst_clear},
    {"action_parttype_create_old", 6, F_action_parttype_create_old},
    {"action_parttype_create", 6, F_action_parttype_create},
    {"action_parttype_color", 6, F_action_parttype_color},
    {"action_parttype_life", 3, F_action_parttype_life},
    {"action_parttype_speed", 6, F_action_parttype_speed},
    {"action_parttype_gravity", 3, F_action_parttype_gravity},
    {"action_parttype_secondary", 5, F_action_parttype_secondary},
    {"action_partemit_create", 6, F_action_partemit_create},
    {"action_partemit_destroy", 1, F_action_partemit_destroy},
    {"action_partemit_burst", 3, F_action_partemit_burst},
    {"action_partemit_stream", 3, F_action_partemit_stream},
    {"action_effect", 6, F_action_effect},
};

}  // namespace

void RegisterParticleFunctions(ScriptState& state, CParticleFamily* family) {
  // Each handler then receives family as call.data, which is what Family and World depend on.
  RegisterFunctions(state, kParticleRows, family);
}

}  // namespace bk
