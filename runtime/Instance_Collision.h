// Collision tests of instances: against each other and against points, rectangles,
// ellipses and lines. The instances' integer boxes decide first; with precise checking the
// masks of their sprites are then sampled through each instance's position, origin, scale
// and rotation. Destroyed instances never collide.
#pragma once

#include "runtime/Instance_Class.h"
#include "runtime/Sprite_Mask.h"

namespace bk {

// The mask an instance collides with, placed in the room; false when the instance has no
// mask sprite with at least one image.
bool PlacedMaskOf(const CInstance& inst, RPlacedMask& placed);

bool CollidesWith(const CInstance& self, const CInstance& other, bool precise);
bool ContainsPoint(const CInstance& inst, double px, double py, bool precise);
// Whether two instances meet in the collision phase: never with themselves, never when
// either is destroyed, else by their precise masks.
bool CollisionMeet(const CInstance& p, const CInstance& q);
bool MeetsRectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                    bool precise);
bool MeetsEllipse(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise);
bool MeetsLine(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise);

}  // namespace bk
