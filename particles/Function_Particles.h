// The particle functions of the language: particle types, systems, the particles of a system,
// emitters, attractors, destroyers, deflectors and changers, the ready-made effects, and the
// particle actions. Every function ignores ids that do not exist (and gives 0).
//
// The particle actions work on a system of their own, made at depth 0 when an action needs
// it before `action_partsyst_create` gave it a depth, with types and emitters numbered by the
// actions (0 to kActionIdLimit - 1) apart from the scripts' ids.
#pragma once

#include "particles/Particle_Family.h"

namespace bk {

constexpr int kActionIdLimit = 1000;

}  // namespace bk
