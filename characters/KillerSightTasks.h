#pragma once

#include "characters/SightDetectable.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"

namespace OrsolinClone {
class FirstPersonController;
}

namespace GraphTasks {

// The cone-and-line test of one sight point, shared by the killer's sight conditions: inside the cone
// when the angle between the viewer's forward and the direction to the point is strictly below
// `viewAngle` (the cone opens twice that); in sight when a line from the eyes to the point first hits
// the point's own collider (or, when given, a collider on `alsoAccepted`).
struct SightLine {
    nh::Vector3 offsetAgent;
    nh::Vector3 offsetTarget;
    float viewAngle = 70;
    uint32_t layers = 0;
};
bool InsideViewCone(const nh::Transform& viewer, nh::Vector3 point, float viewAngle);
bool SightPointVisible(const nh::Transform& viewer, const nh::Transform& point, const SightLine& line,
                       const nh::Transform* alsoAccepted = nullptr);

// A list of (input, value) points, joined by straight lines and held flat beyond the ends: how the
// killer's graph writes its light and distance curves. An empty list reads 0.
float EvaluatePoints(const nh::Value::List& points, float input);

// Does the killer see its target inside range and cone, in a clear line, for delayToSpot seconds?
//
// Rules graphs rely on: while the target stays in sight the condition is true on one evaluation in
// every delayToSpot of accumulated sight (the count restarts after each success); inside
// awarnessDistance every evaluation is true. Out of range the count is kept; out of sight it restarts.
class CanSeeSightDetectable : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> CurrentTarget;
    nh::Param<bool> isLookingForPlayer{false};
    nh::Param<bool> playerSeen;
    nh::Param<nh::Ref<Detectable::SightDetectable>> SightDetectableTarget;
    nh::Param<float> maxDistance{50};
    nh::Param<float> awarnessDistance{0};
    nh::Param<float> viewAngle{70};
    nh::Param<nh::Vector3> offsetAgent;
    nh::Param<nh::Vector3> offsetTarget;
    nh::Param<float> delayToSpot{0.5f};
    nh::Param<nh::LayerMaskBits> sightLayers;
    nh::Param<bool> isChasing;
    nh::Param<bool> Ignore;
    nh::Param<bool> IgnoreDebug;
    nh::Param<nh::Ref<nh::Transform>> ReverseCheckPoint;
    nh::Param<nh::LayerMaskBits> reverseSightLayers;
    nh::Param<bool> CanSeeOutput;

    float delayCount() const { return delayCount_; }

protected:
    bool OnCheck() override;

private:
    bool Result(bool seen);
    float delayCount_ = 0;
};

// Is the target lit well enough to be seen at its distance? Also publishes the spotting delay its
// light level gives. The player is always seen within 2.5 m and never from 30 m on; a standing
// player's delay is divided by standingFactor.
class CheckIlluminationSightDetectabke : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<Detectable::SightDetectable>> SightDetectableTarget;
    nh::Param<nh::Value::List> SightCurve;
    nh::Param<nh::Value::List> SightCurveCrouching;
    nh::Param<nh::Value::List> SightDelayCurve;
    nh::Param<float> SightDelay;
    nh::Param<float> SightDistanceMax{30};
    nh::Param<float> SightDelay_Min{0};
    nh::Param<float> SightDelay_Max{2};
    nh::Param<float> standingFactor{2};
    nh::Param<bool> CanSeeOutput;

    float isHiddenDist() const { return isHiddenDist_; }

protected:
    bool OnCheck() override;

private:
    bool Result(bool seen);
    // Looked up again whenever the bound target changes (the graph may bind it after start).
    OrsolinClone::FirstPersonController* PlayerController(Detectable::SightDetectable& target);

    nh::Ref<Detectable::SightDetectable> cachedFor_;
    nh::Ref<OrsolinClone::FirstPersonController> fpsController_;
    float targetDist_ = 0;
    float isHiddenDist_ = 0;
    float sightDelay_ = 0;
};

// Is a collider of the agent on the player's screen, unobstructed, for longer than Delay?
class IsOnCamera : public nh::ConditionTask {
public:
    nh::Param<bool> OnCameraOutput;
    nh::Param<nh::Ref<nh::Collider>> Collider;
    nh::Param<nh::Vector3> Offset;
    nh::Param<float> Delay;
    nh::Param<nh::LayerMaskBits> layers;
    nh::Param<bool> testMe{false};

protected:
    bool OnCheck() override;

private:
    bool Output(bool value);
    float counter_ = 0;
};

} // namespace GraphTasks
