/*
 * Declares one-call tweens for a transform's position, rotation and scale, and shakes of the same
 * three. Each returns a handle on which delay, loops, ease and callbacks can still be set before
 * the tween starts. Calls of these functions need a running world, which owns the tweens they
 * make.
 */
#pragma once

#include "engine/tween/Tween.h"

namespace nh {

class Transform;

// Shortcuts for transforms. Each targets the transform (so Tweens::KillTarget(transform) stops it and
// it ends quietly when the transform's object is destroyed).
Tween TweenMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
// The single-axis forms leave the other two axes as they find them at each step, so several can
// run on one transform together. TweenMove writes all three axes and would overrule them.
Tween TweenMoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween TweenMoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween TweenMoveZ(Transform& transform, float end, float duration, bool snapping = false);
Tween TweenLocalMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
Tween TweenLocalMoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween TweenLocalMoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween TweenLocalMoveZ(Transform& transform, float end, float duration, bool snapping = false);
// World rotation to Euler angles in degrees.
Tween TweenRotate(Transform& transform, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
// Has no RotateMode: the turn goes the shorter way, at most 180 degrees.
Tween TweenRotateQuaternion(Transform& transform, Quaternion end, float duration);
Tween TweenLocalRotate(Transform& transform, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotateQuaternion(Transform& transform, Quaternion end, float duration);
Tween TweenScale(Transform& transform, Vector3 end, float duration);
Tween TweenScale(Transform& transform, float end, float duration);

// Shakes of the local position, local Euler angles (strength in degrees) and local scale.
Tween TweenShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                         float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
// `vibrato` is the number of swings per second and `randomness` the largest angle, in degrees, by
// which a swing strays from the exact opposite of the last: 0.5 seconds at 10 gives 5 swings. With
// `fadeOut` they shrink towards the end.
Tween TweenShakePosition(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                         float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween TweenShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
// The single strength is used for each of the three axes and bounds the offset on each of them
// separately.
Tween TweenShakeRotation(Transform& transform, float duration, float strength = 90.0f, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeScale(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);

} // namespace nh
