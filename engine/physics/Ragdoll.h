#pragma once

#include <vector>

namespace nh {

class Rigidbody;
class Transform;

// One body of a ragdoll: a bone of a rig, the box that stands for it (from the bone's origin to `end`,
// twice `radius` thick across) and the part it hangs from.
struct RagdollPart {
    Transform* bone = nullptr;
    Transform* end = nullptr; // the next bone along the limb; none: a cube of twice the radius
    int parent = -1;          // index of the part this one hangs from, earlier in the list; -1: the root
    float radius = 0.08f;
    float mass = 1;
    float twistLimit = 20; // degrees either way about the bone
    float swingLimit = 40; // degrees the bone may swing away from its rest direction
};

// Gives every part a rigid body and a box collider on `layer`, and joins it to its parent's body with a
// limited ball joint anchored at the bone's origin, twisting about the bone's direction. The bodies take
// over the bones' poses from the next physics step (whatever animated them should stop). Parts without
// a bone are skipped; a part whose parent was skipped becomes a root. Returns the bodies in part order
// (null for skipped parts).
std::vector<Rigidbody*> BuildRagdoll(const std::vector<RagdollPart>& parts, int layer);

} // namespace nh
