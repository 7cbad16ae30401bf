/*
 * Decides what the killer can see and whether the player can see the killer. The free functions at
 * the top hold the shared geometry and curve reading; the conditions build on them and read their
 * inputs from graph parameters at every check. Sight and illumination are separate conditions: one
 * tests range, cone and clear line over time, the other compares the target's light with a
 * threshold for its distance and publishes a spotting delay. Conditions that need time add up
 * frame time between checks, so they measure seconds only when checked once per frame.
 */
#include "characters/KillerSightTasks.h"

#include <algorithm>

#include "characters/InCameraViewCheck.h"
#include "characters/SightDetectable.h"
#include "core/tables/Tags.h"
#include "engine/base/Mathf.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "player/FirstPersonController.h"

namespace GraphTasks {

// The angle is taken from the viewer's position, without the eye offset that the line test adds.
// With viewAngle 70, a point 69 degrees off the forward axis is inside and one at exactly 70 is
// outside.
bool InsideViewCone(const nh::Transform& viewer, nh::Vector3 point, float viewAngle) {
    return nh::Vector3::Angle(point - viewer.position(), viewer.forward()) < viewAngle;
}

// The cone is tested first, so a point outside it costs no physics query. The line must actually
// hit something: one that meets no collider counts as not seen, so the layers have to include the
// point's own collider as well as whatever may block the view.
bool SightPointVisible(const nh::Transform& viewer, const nh::Transform& point, const SightLine& line,
                       const nh::Transform* alsoAccepted) {
    if (!InsideViewCone(viewer, point.position(), line.viewAngle)) return false;
    nh::RaycastHit hit;
    if (!nh::Physics::Linecast(viewer.position() + line.offsetAgent, point.position() + line.offsetTarget, hit,
                               line.layers))
        return false;
    const nh::Transform* hitTransform = hit.transform();
    return hitTransform == &point || (alsoAccepted && hitTransform == alsoAccepted);
}

// Walks the points in list order and stops at the first whose x is not below the input, so they
// must be sorted by ascending x. Entries that are not Vector2 are skipped. With points (0, 2) and
// (10, 0), input 4 gives t = 0.4 and the value 1.2.
float EvaluatePoints(const nh::Value::List& points, float input) {
    const nh::Vector2* previous = nullptr;
    for (const nh::Value& entry : points) {
        const nh::Vector2* key = entry.As<nh::Vector2>();
        if (!key) continue;
        if (input <= key->x) {
            // No earlier point means the input lies at or before the start of the curve, where the
            // first value is held.
            if (!previous || key->x <= previous->x) return key->y;
            const float t = (input - previous->x) / (key->x - previous->x);
            return previous->y + (key->y - previous->y) * t;
        }
        previous = key;
    }
    return previous ? previous->y : 0.0f;
}

namespace {

nh::Transform* AgentTransform(const nh::Task& task) {
    nh::GameObject* agent = task.agentObject();
    return agent ? &agent->transform() : nullptr;
}

} // namespace

// Every exit of OnCheck goes through here, so CanSeeOutput always matches the returned value.
bool CanSeeSightDetectable::Result(bool seen) {
    CanSeeOutput.Set(seen);
    return seen;
}

bool CanSeeSightDetectable::OnCheck() {
    // Ignore has no effect during a chase, while IgnoreDebug blocks the check in either case.
    // Neither touches the accumulated delay.
    if ((!isChasing.value() && Ignore.value()) || IgnoreDebug.value()) return Result(false);
    nh::Transform* agent = AgentTransform(*this);
    Detectable::SightDetectable* target = SightDetectableTarget.value().Get();
    if (!agent || !target) return Result(false);
    const float distance = nh::Vector3::Distance(agent->position(), target->transform().position());
    if (distance > maxDistance.value()) return Result(false);

    const SightLine line{offsetAgent.value(), offsetTarget.value(), viewAngle.value(), sightLayers.value().value};
    const nh::Transform* reversePoint = ReverseCheckPoint.isBound() ? ReverseCheckPoint.value().Get() : nullptr;
    const uint32_t reverseLayers = reverseSightLayers.value().value;
    bool visible = false;
    // One visible point is enough; empty references and blocked points are passed over.
    for (const nh::Ref<nh::Transform>& pointRef : target->SightColliders) {
        const nh::Transform* point = pointRef.Get();
        if (!point || !SightPointVisible(*agent, *point, line)) continue;
        // The line must also hold in the other direction: cast from the sight point back to the
        // agent on its own layers, it has to hit ReverseCheckPoint first. An unbound or empty
        // parameter drops this extra test.
        if (reversePoint) {
            nh::RaycastHit hit;
            if (!nh::Physics::Linecast(point->position() + line.offsetTarget, agent->position() + line.offsetAgent, hit,
                                       reverseLayers) ||
                hit.transform() != reversePoint)
                continue;
        }
        visible = true;
    }
    if (!visible) {
        delayCount_ = 0;
        return Result(false);
    }
    // Close targets start with a full count, so the threshold below is met in this same check.
    // Otherwise, with delayToSpot 0.5 and frames of 0.25 s, the first check in sight gives false
    // and the second gives true.
    if (distance < awarnessDistance.value()) delayCount_ = delayToSpot.value();
    delayCount_ += nh::Time::deltaTime();
    if (delayCount_ < delayToSpot.value()) return Result(false);
    delayCount_ = 0;
    // The found target is handed to the graph only while it is searching; a chase leaves
    // CurrentTarget and playerSeen alone, and nothing here clears them.
    if (!isChasing.value() && isLookingForPlayer.value()) {
        CurrentTarget.Set(nh::Ref<nh::GameObject>(&target->gameObject()));
        playerSeen.Set(true);
    }
    return Result(true);
}

bool CheckIlluminationSightDetectabke::Result(bool seen) {
    CanSeeOutput.Set(seen);
    return seen;
}

OrsolinClone::FirstPersonController*
CheckIlluminationSightDetectabke::PlayerController(Detectable::SightDetectable& target) {
    // The result is stored even when it is null, so a target that is not the player is not looked
    // up again at each check.
    if (cachedFor_.Get() != &target) {
        cachedFor_ = &target;
        fpsController_ = target.gameObject().CompareTag(Tags::Player)
                             ? target.GetComponent<OrsolinClone::FirstPersonController>()
                             : nullptr;
    }
    return fpsController_.Get();
}

bool CheckIlluminationSightDetectabke::OnCheck() {
    nh::Transform* agent = AgentTransform(*this);
    Detectable::SightDetectable* target = SightDetectableTarget.value().Get();
    if (!agent || !target) return Result(false);
    targetDist_ = nh::Vector3::Distance(agent->position(), target->transform().position());
    const float light = target->Illumination;
    // The distance curves take a fraction of SightDistanceMax: 15 m of 30 reads the curve at 0.5.
    // A maximum of zero or less reads it at 1 and avoids the division.
    const float normalised = SightDistanceMax.value() > 0 ? targetDist_ / SightDistanceMax.value() : 1.0f;
    if (OrsolinClone::FirstPersonController* player = PlayerController(*target)) {
        // Both distance cut-offs return before the curves are read, so SightDelay keeps the value
        // of an earlier check.
        if (targetDist_ <= 2.5f) return Result(true);
        if (targetDist_ >= 30.0f) return Result(false);
        const bool crouching = player->isCrouching;
        sightDelay_ = EvaluatePoints(SightDelayCurve.value(), light);
        // If the curve gives 1.5, a standing player with standingFactor 2 is spotted after 0.75, a
        // crouching one after 1.5. A factor of zero leaves the delay undivided.
        if (!crouching && standingFactor.value() != 0) sightDelay_ /= standingFactor.value();
        // The upper bound is raised to the minimum when it is set lower, because std::clamp is
        // undefined for crossed bounds.
        SightDelay.Set(
            std::clamp(sightDelay_, SightDelay_Min.value(), std::max(SightDelay_Min.value(), SightDelay_Max.value())));
        // Holds the light level needed at this distance, not a distance.
        isHiddenDist_ = EvaluatePoints(crouching ? SightCurveCrouching.value() : SightCurve.value(), normalised);
    } else {
        // Other targets have no near or far cut-off and no posture; their delay is held between
        // fixed bounds.
        sightDelay_ = EvaluatePoints(SightDelayCurve.value(), light);
        SightDelay.Set(std::clamp(sightDelay_, 0.0f, 2.0f));
        isHiddenDist_ = EvaluatePoints(SightCurve.value(), normalised);
    }
    // The comparison is strict: light equal to the threshold leaves the target hidden. An empty
    // curve gives threshold 0, so any light above zero is enough.
    return Result(light > isHiddenDist_);
}

bool IsOnCamera::Output(bool value) {
    if (OnCameraOutput.isBound()) OnCameraOutput.Set(value);
    return value;
}

bool IsOnCamera::OnCheck() {
    nh::Transform* agent = AgentTransform(*this);
    const nh::Camera* camera = nh::Camera::main();
    const nh::Collider* collider = Collider.value().Get();
    // A missing agent, camera or collider counts as off screen and restarts the count, just as a
    // blocked view does.
    const bool raw = agent && camera && collider &&
                     GameCamera::ColliderInCameraView(*camera, *collider, agent->position() + Offset.value(),
                                                      layers.value().value, testMe.value());
    if (!raw) {
        counter_ = 0;
        return Output(false);
    }
    counter_ += nh::Time::deltaTime();
    // The time must exceed Delay: with Delay 1 and frames of 0.5 s, the third check reports. The
    // count then restarts, so the next report needs the full time again.
    if (counter_ <= Delay.value()) return Output(false);
    counter_ = 0;
    return Output(true);
}

NH_REGISTER_TASKS(KillerSight) {
    using nh::VarKind;
    using nh::VarType;
    // Component references and curve lists are registered with an explicit type. The curve type, a
    // list of Vector2, must agree with what EvaluatePoints reads.
    const VarType target{VarKind::Component, VarKind::None, "SightDetectable"};
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType collider{VarKind::Component, VarKind::None, "Collider"};
    const VarType curve{VarKind::List, VarKind::Vector2, {}};
    nh::TaskRegistry::Condition<CanSeeSightDetectable>("CanSeeSightDetectable")
        .Param("CurrentTarget", &CanSeeSightDetectable::CurrentTarget)
        .Param("isLookingForPlayer", &CanSeeSightDetectable::isLookingForPlayer)
        .Param("playerSeen", &CanSeeSightDetectable::playerSeen)
        .Param("SightDetectableTarget", &CanSeeSightDetectable::SightDetectableTarget, target)
        .Param("maxDistance", &CanSeeSightDetectable::maxDistance)
        .Param("awarnessDistance", &CanSeeSightDetectable::awarnessDistance)
        .Param("viewAngle", &CanSeeSightDetectable::viewAngle)
        .Param("offsetAgent", &CanSeeSightDetectable::offsetAgent)
        .Param("offsetTarget", &CanSeeSightDetectable::offsetTarget)
        .Param("delayToSpot", &CanSeeSightDetectable::delayToSpot)
        .Param("sightLayers", &CanSeeSightDetectable::sightLayers)
        .Param("isChasing", &CanSeeSightDetectable::isChasing)
        .Param("Ignore", &CanSeeSightDetectable::Ignore)
        .Param("IgnoreDebug", &CanSeeSightDetectable::IgnoreDebug)
        .Param("ReverseCheckPoint", &CanSeeSightDetectable::ReverseCheckPoint, transform)
        .Param("reverseSightLayers", &CanSeeSightDetectable::reverseSightLayers)
        .Param("CanSeeOutput", &CanSeeSightDetectable::CanSeeOutput);
    nh::TaskRegistry::Condition<CheckIlluminationSightDetectabke>("CheckIlluminationSightDetectabke")
        .Param("SightDetectableTarget", &CheckIlluminationSightDetectabke::SightDetectableTarget, target)
        .Param("SightCurve", &CheckIlluminationSightDetectabke::SightCurve, curve)
        .Param("SightCurveCrouching", &CheckIlluminationSightDetectabke::SightCurveCrouching, curve)
        .Param("SightDelayCurve", &CheckIlluminationSightDetectabke::SightDelayCurve, curve)
        .Param("SightDelay", &CheckIlluminationSightDetectabke::SightDelay)
        .Param("SightDistanceMax", &CheckIlluminationSightDetectabke::SightDistanceMax)
        .Param("SightDelay_Min", &CheckIlluminationSightDetectabke::SightDelay_Min)
        .Param("SightDelay_Max", &CheckIlluminationSightDetectabke::SightDelay_Max)
        .Param("standingFactor", &CheckIlluminationSightDetectabke::standingFactor)
        .Param("CanSeeOutput", &CheckIlluminationSightDetectabke::CanSeeOutput);
    nh::TaskRegistry::Condition<IsOnCamera>("IsOnCamera")
        .Param("OnCameraOutput", &IsOnCamera::OnCameraOutput)
        .Param("Collider", &IsOnCamera::Collider, collider)
        .Param("Offset", &IsOnCamera::Offset)
        .Param("Delay", &IsOnCamera::Delay)
        .Param("layers", &IsOnCamera::layers)
        .Param("testMe", &IsOnCamera::testMe);
}

} // namespace GraphTasks
