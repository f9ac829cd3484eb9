// The ready-made effects: a burst of a named kind (explosion, ring, ellipse, firework, smoke,
// smoke going up, star, spark, flare, cloud, rain, snow) in three size classes and a colour,
// drawn below the instances (a system at depth 100000) or above them (depth -100000). Both
// systems are made on first use. Each kind and size class has a particle type of its own
// among the reserved types, set once from a fixed table, so the particles of one effect keep
// their behaviour whatever effects follow. Rain and snow fall in from above the room.
#pragma once

#include "particles/Particle_Main.h"

namespace bk {

// Reserved types 0 .. kEffectTypeCount - 1 belong to the effects; the particle actions'
// types follow them.
constexpr int kEffectKinds = 12;
constexpr int kEffectTypeCount = kEffectKinds * 3 + 3;

// Makes the effects' reserved types when they are missing.
void define_effect_types(CParticles& world);
// One effect: kind 0..11 (others do nothing), size 0 small, 2 large, anything else medium.
// `room_width` and `room_height` place rain and snow.
void create_effect(CParticles& world, bool above, int kind, double x, double y, int size, int color,
                   double room_width, double room_height);
// Removes every particle of both effect systems.
void clear_effects(CParticles& world);

}  // namespace bk
