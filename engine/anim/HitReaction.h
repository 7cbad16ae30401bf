#pragma once

#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Transform;

// A procedural flinch laid over whatever animates a rig: a hit on one of its hit points bends that
// point's bones away from the force, most at once and easing back to nothing over `duration`.
// Effector hit points stand for a whole body part (a hit on the body bends the spine chain); bone hit
// points for a single limb. The bend is applied after the animation each frame, on top of the pose.
class HitReaction : public Component {
public:
    struct HitPoint {
        Ref<Component> collider;           // what is hit: a collider on the rig
        std::vector<Ref<Transform>> bones; // bent by the hit, each by `weight` times the one before it
        float weight = 0.6f;
    };

    std::vector<HitPoint> effectorHitPoints;
    std::vector<HitPoint> boneHitPoints;
    float duration = 0.35f;
    float degreesPerForce = 1.0f; // degrees of bend per unit of force
    float maxDegrees = 35;

    // True when `collider` is one of the hit points and the reaction started.
    bool Hit(const Component* collider, Vector3 force, Vector3 point);
    bool isReacting() const { return !active_.empty(); }
    // The bend of a bone now, identity when it is still.
    Quaternion BendOf(const Transform& bone) const;

protected:
    void LateUpdate() override;

private:
    struct Bend {
        Ref<Transform> bone;
        Vector3 axis; // world space
        float degrees = 0;
        float time = 0;
        Quaternion base;    // the bone's own local rotation under the bend
        Quaternion written; // what the bend left in the bone last frame
    };
    float Amount(const Bend& bend) const;
    std::vector<Bend> active_;
};

} // namespace nh
