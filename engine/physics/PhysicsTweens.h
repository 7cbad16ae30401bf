#pragma once

#include "engine/tween/Tween.h"

namespace nh {

class Rigidbody;

// Moves of a body that step with the physics (TweenUpdate::Fixed), through MovePosition and
// MoveRotation, so each step's move lands before that step's simulation. Each targets the body:
// Tweens::KillTarget(body) stops it and it ends quietly when the body is destroyed.
Tween TweenMove(Rigidbody& body, Vector3 end, float duration, bool snapping = false);
// World rotation to Euler angles in degrees (Fast: the short way).
Tween TweenRotate(Rigidbody& body, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);

} // namespace nh
