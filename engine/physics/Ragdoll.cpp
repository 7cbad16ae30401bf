/*
 * Turns a list of bones into jointed physics bodies in one forward pass. Each bone with a
 * transform gets a body and a box, and the body is stored at the part's own index, where later
 * parts look up their parent. So a parent must come before its children in the list.
 */
#include "engine/physics/Ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace nh {

std::vector<Rigidbody*> BuildRagdoll(const std::vector<RagdollPart>& parts, int layer) {
    std::vector<Rigidbody*> bodies(parts.size(), nullptr);
    for (size_t i = 0; i < parts.size(); ++i) {
        const RagdollPart& part = parts[i];
        if (!part.bone) continue;
        GameObject& object = part.bone->gameObject();
        object.SetLayer(layer);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetMass(part.mass);
        body.SetDrag(0.1f);
        body.SetAngularDrag(0.5f);
        // In the bone's own space, as are the box and joint axis built from it. A reach of (0,
        // 0.4, 0) with radius 0.08 gives a box of (0.16, 0.4, 0.16) centred at (0, 0.2, 0).
        const Vector3 reach = part.end ? part.bone->InverseTransformPoint(part.end->position()) : Vector3::zero();
        BoxCollider& box = object.AddComponent<BoxCollider>();
        const float thick = 2 * part.radius;
        box.SetCenter(reach * 0.5f);
        // From the bone to the next one exactly, so that neighbours meet at the joint rather than overlap.
        box.SetSize({std::max(std::abs(reach.x), thick), std::max(std::abs(reach.y), thick),
                     std::max(std::abs(reach.z), thick)});
        bodies[i] = &body;
        // A negative, own or later index gives no parent, and the part stays a root without a
        // joint.
        Rigidbody* parentBody = part.parent >= 0 && static_cast<size_t>(part.parent) < i
                                    ? bodies[static_cast<size_t>(part.parent)]
                                    : nullptr;
        if (!parentBody) continue;
        CharacterJoint& joint = object.AddComponent<CharacterJoint>();
        joint.axis = reach.sqrMagnitude() > 1e-8f ? reach.normalized() : Vector3::up();
        // The swing axis must not run along the twist axis, so a bone lying nearly along x takes
        // forward instead.
        joint.swingAxis = std::abs(joint.axis.x) < 0.9f ? Vector3::right() : Vector3::forward();
        joint.twistLimit = part.twistLimit;
        joint.swing1Limit = part.swingLimit;
        joint.swing2Limit = part.swingLimit;
        joint.SetConnectedBody(parentBody);
    }
    return bodies;
}

} // namespace nh
