#pragma once

#include <functional>

#include "engine/base/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {

// What a capsule sweep met: `distance` along the swept direction, the contact point and the surface
// normal (pointing back at the capsule).
struct CapsuleSweepHit {
    float distance = 0;
    Vector3 point;
    Vector3 normal;
    Collider* collider = nullptr;
};

// Sweeps the character's capsule, placed at body position `position`, along the unit `direction` for
// `distance`; true with the nearest blocking hit. Surfaces the capsule moves away from do not block.
using CapsuleSweep = std::function<bool(Vector3 position, Vector3 direction, float distance, CapsuleSweepHit& hit)>;

struct CharacterMoveSettings {
    float slopeLimit = 45;    // degrees: steeper ground cannot be walked up and is slid down
    float stepOffset = 0.3f;  // highest ledge walked onto without a jump (only from the ground)
    float skinWidth = 0.08f;  // gap kept to surfaces; 0 is allowed (a tiny gap is kept regardless)
    bool wasGrounded = false; // grounded after the previous move: stepping up needs ground under foot
};

struct CharacterMoveResult {
    Vector3 position;
    CollisionFlags flags = CollisionFlags::None;
    bool grounded = false;
    CapsuleSweepHit ground; // valid when grounded
};

// Capsule sweep-and-slide: an up pass (the rising part of the motion plus the step offset), a side pass
// that slides along walls and walkable slopes, and a down pass (the falling part plus the step taken)
// that lands on walkable ground or slides down steeper ground.
CharacterMoveResult MoveCharacter(Vector3 start, Vector3 motion, const CharacterMoveSettings& settings,
                                  const CapsuleSweep& sweep);

} // namespace nh
