/*
 * Turns bones in world space, using a look axis recorded for each one at set-up. Solve saves the
 * bones' local rotations, then works through spine, head and eyes, handing on the direction one
 * stage really reached as the base of the next. Restore writes the saved rotations back; without
 * it a bone no animation poses would start the next solve already turned.
 */
#include "engine/anim/LookAtIK.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

namespace {

float Unit(float weight) { return std::clamp(weight, 0.0f, 1.0f); }

// `base` turned towards `to` by `degrees` (no further than `to`).
Vector3 TurnTowards(Vector3 base, Vector3 to, float degrees) {
    const float angle = Vector3::Angle(base, to);
    // The first test also keeps the division below away from zero. For 30 of 120 degrees the Slerp
    // fraction is 0.25.
    if (angle <= 1e-4f || degrees <= 0) return base.normalized();
    const Quaternion full = Quaternion::FromToRotation(base, to);
    return Quaternion::Slerp(Quaternion::identity(), full, std::min(1.0f, degrees / angle)) * base.normalized();
}

} // namespace

float LookAtClampedAngle(float angle, float clampWeight, int clampSmoothing) {
    const float clamp = Unit(clampWeight);
    if (angle <= 0) return 0;
    if (clamp <= 0) return angle;
    // With clamp 0.5 and smoothing 2 the limit is 90, the knee 36 and the start 54 degrees: 40
    // passes unchanged, while 90 gives 54 + 36 x tanh(1), about 81.4.
    const float limit = (1 - clamp) * 180.0f;
    const float knee = limit * 0.2f * float(std::clamp(clampSmoothing, 0, 4));
    const float start = limit - knee;
    if (angle <= start) return angle;
    // Smoothing 0 leaves no knee, so the turn stops hard at the limit. Clamp 1 ends here too, with
    // a limit of 0.
    if (knee <= 0) return std::min(angle, limit);
    // Leaves the straight line with the same slope and closes on the limit without reaching it.
    return start + knee * std::tanh((angle - start) / knee);
}

void LookAtIK::Start() {
    AnimationSystem::Of(World::Current()).Register(*this);
    SetUp();
}

void LookAtIK::OnDisable() {
    // Must come before the flag is cleared, since Restore does nothing without it.
    Restore();
    solved_ = false;
}

// The axis times the bone's later world rotation gives the direction it looks along, however the
// bone's own axes are laid out.
LookAtBone LookAtIK::Bind(Transform& bone) const {
    LookAtBone b;
    b.transform = bone;
    // The rig's forward, as the bone sees it in its rest pose.
    b.axis = (Quaternion::Inverse(bone.rotation()) * transform().forward()).normalized();
    b.solvedFromLocal = bone.localRotation();
    return b;
}

// Reads the pose as it stands, so the bones must be in their rest pose, not turned by a solve.
// Null refs are skipped.
void LookAtIK::SetUp() {
    spine_.clear();
    eyes_.clear();
    head_ = {};
    for (const Ref<Transform>& s : spine)
        if (Transform* t = s.Get()) spine_.push_back(Bind(*t));
    if (Transform* h = head.Get()) head_ = Bind(*h);
    for (const Ref<Transform>& e : eyes)
        if (Transform* t = e.Get()) eyes_.push_back(Bind(*t));
    if (spine_.empty() && !head_.transform && eyes_.empty())
        Log::Warning("LookAtIK on \"", gameObject().name(), "\": no spine, head or eye bones to turn");
    setUp_ = true;
    solved_ = false;
}

Vector3 LookAtIK::LookPoint() const {
    const Transform* t = target.Get();
    return t ? t->position() : IKPosition;
}

void LookAtIK::Restore() {
    if (!solved_) return;
    for (LookAtBone& b : spine_)
        if (Transform* t = b.transform.Get()) t->SetLocalRotation(b.solvedFromLocal);
    if (Transform* t = head_.transform.Get()) t->SetLocalRotation(head_.solvedFromLocal);
    for (LookAtBone& b : eyes_)
        if (Transform* t = b.transform.Get()) t->SetLocalRotation(b.solvedFromLocal);
}

void LookAtIK::Turn(LookAtBone& bone, Vector3 base, float clamp, float weight, Vector3 point) {
    Transform* t = bone.transform.Get();
    if (!t || weight <= 0) return;
    const Vector3 to = point - t->position();
    // A point on top of the bone gives no direction, so the bone keeps its pose.
    if (to.sqrMagnitude() < 1e-8f) return;
    // The clamp is measured from `base`, but the turn starts from where the bone looks now: weight
    // 0.5 leaves it halfway between that and the goal.
    const Vector3 goal = TurnTowards(base, to, LookAtClampedAngle(Vector3::Angle(base, to), clamp, clampSmoothing));
    const Quaternion rotation = t->rotation();
    const Quaternion turn = Quaternion::FromToRotation(rotation * bone.axis, goal);
    t->SetRotation(Quaternion::Slerp(Quaternion::identity(), turn, weight) * rotation);
}

void LookAtIK::Solve() {
    if (!setUp_) SetUp();
    const float master = Unit(IKPositionWeight);
    if (master <= 0) return;
    for (LookAtBone& b : spine_)
        if (Transform* t = b.transform.Get()) b.solvedFromLocal = t->localRotation();
    if (Transform* t = head_.transform.Get()) head_.solvedFromLocal = t->localRotation();
    for (LookAtBone& b : eyes_)
        if (Transform* t = b.transform.Get()) b.solvedFromLocal = t->localRotation();
    solved_ = true;

    const Vector3 point = LookPoint();
    Vector3 base = transform().forward();

    Transform* top = spine_.empty() ? nullptr : spine_.back().transform.Get();
    if (top && Unit(bodyWeight) > 0) {
        Transform* eye = head_.transform.Get() ? head_.transform.Get() : top;
        const Vector3 to = point - eye->position();
        if (to.sqrMagnitude() > 1e-8f) {
            const Vector3 goal =
                TurnTowards(base, to, LookAtClampedAngle(Vector3::Angle(base, to), clampWeight, clampSmoothing));
            const Quaternion full = Quaternion::FromToRotation(top->rotation() * spine_.back().axis, goal);
            // For a full turn of 40 degrees, body weight 0.5, master 1 and four bones, the share
            // is 20 degrees and each part 5.
            const Quaternion share = Quaternion::Slerp(Quaternion::identity(), full, Unit(bodyWeight) * master);
            // Each bone turns its part in world space; the parts add up along the chain.
            const Quaternion part = Quaternion::Slerp(Quaternion::identity(), share, 1.0f / float(spine_.size()));
            for (LookAtBone& b : spine_)
                if (Transform* t = b.transform.Get()) t->SetRotation(part * t->rotation());
        }
    }
    // Read after the turn, and even at body weight 0, so the head is clamped against where the
    // spine really looks. Without a spine the rig's forward stays.
    if (top) base = top->rotation() * spine_.back().axis;

    if (head_.transform) {
        Turn(head_, base, clampWeightHead, Unit(headWeight) * master, point);
        if (Transform* h = head_.transform.Get()) base = h->rotation() * head_.axis;
    }
    for (LookAtBone& b : eyes_) Turn(b, base, clampWeightEyes, Unit(eyesWeight) * master, point);
}

NH_REGISTER(LookAtIK, "LookAtIK")
    .Field("spine", &LookAtIK::spine)
    .Field("head", &LookAtIK::head)
    .Field("eyes", &LookAtIK::eyes)
    .Field("target", &LookAtIK::target)
    .Field("IKPosition", &LookAtIK::IKPosition)
    .Field("IKPositionWeight", &LookAtIK::IKPositionWeight)
    .Field("bodyWeight", &LookAtIK::bodyWeight)
    .Field("headWeight", &LookAtIK::headWeight)
    .Field("eyesWeight", &LookAtIK::eyesWeight)
    .Field("clampWeight", &LookAtIK::clampWeight)
    .Field("clampWeightHead", &LookAtIK::clampWeightHead)
    .Field("clampWeightEyes", &LookAtIK::clampWeightEyes)
    .Field("clampSmoothing", &LookAtIK::clampSmoothing);

} // namespace nh
