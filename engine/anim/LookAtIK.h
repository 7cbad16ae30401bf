#pragma once

#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Transform;

// How far a look turns away from its forward: `angle` degrees wanted, the turn granted. A clamp of 0
// turns freely, 1 not at all; in between the turn stops at (1 - clamp) x 180 degrees. Smoothing 1..4
// rounds the stop off over the last 20..80 % of that limit, so a target crossing the limit slows the
// look down instead of stopping it dead; the limit itself is never passed.
float LookAtClampedAngle(float angle, float clampWeight, int clampSmoothing);

// A bone the look-at turns, with the direction it looks along in its own space (taken from the rig's
// forward when the solver is set up).
struct LookAtBone {
    Ref<Transform> transform;
    Vector3 axis = Vector3::forward();
    Quaternion solvedFromLocal = Quaternion::identity(); // the local rotation the last solve started from
};

// Turns a character's spine, head and eyes towards a point after the animation has posed the rig.
//
// The turn is worked out from the rig's forward (this component's transform), stage by stage: the spine
// takes `bodyWeight` of the way towards the target, shared evenly between its bones from the lowest
// up; the head then takes `headWeight` of what is left, the eyes `eyesWeight` of theirs. Each stage's
// goal is clamped by its own clamp weight against the stage below it (the spine against the rig's
// forward, the head against the spine, the eyes against the head). `IKPositionWeight` scales all of it:
// 0 leaves the animated pose untouched.
//
// Rules callers rely on:
// - The solve runs every frame after the animators (whose bones it then turns) and before rendering.
//   A bone no animation poses is put back to its unturned rotation before the next frame's animation,
//   so turns never add up from frame to frame.
// - Weights are read every frame: tweening them fades the look in and out. Values outside 0..1 are
//   clamped when used; clamp smoothing is used within 0..4.
// - With `target` set the solver looks at it, otherwise at `IKPosition`.
class LookAtIK : public Component {
public:
    std::vector<Ref<Transform>> spine; // lowest first
    Ref<Transform> head;
    std::vector<Ref<Transform>> eyes;

    Ref<Transform> target;
    Vector3 IKPosition;
    float IKPositionWeight = 1;
    float bodyWeight = 0.5f;
    float headWeight = 0.5f;
    float eyesWeight = 1;
    float clampWeight = 0.5f;
    float clampWeightHead = 0.5f;
    float clampWeightEyes = 0.5f;
    int clampSmoothing = 2;

    // The point looked at this frame.
    Vector3 LookPoint() const;
    // Binds the bones (done at start; again after changing the bone lists or the rig's rest pose).
    void SetUp();
    // One solve by hand (the frame hook calls this; tests and benchmarks too).
    void Solve();
    // Puts the bones back to the rotations the last solve started from.
    void Restore();
    bool isSetUp() const { return setUp_; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    LookAtBone Bind(Transform& bone) const;
    void Turn(LookAtBone& bone, Vector3 base, float clamp, float weight, Vector3 point);

    std::vector<LookAtBone> spine_;
    LookAtBone head_;
    std::vector<LookAtBone> eyes_;
    bool setUp_ = false;
    bool solved_ = false;
};

} // namespace nh
