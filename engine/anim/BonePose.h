#pragma once

#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace nh {

// Samples `motion`'s track for `bone` at normalised time t (0..1); parts the track has no key for are
// left as given. False when the motion does not move that bone.
bool SampleBonePose(const AnimationMotion& motion, std::string_view bone, float t, Vector3& position,
                    Quaternion& rotation, Vector3& scale);

} // namespace nh
