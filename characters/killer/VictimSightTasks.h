#pragma once

#include <vector>

#include "characters/victims/VictimStates.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

class VictimBindData;

namespace GraphTasks {

// The light a captive needs to be seen at `distance`, and the spotting delay its light gives, as the
// killer's curves say. Caged, dead and gone captives are never seen.
struct VictimLight {
    bool seen = false;
    float sightDelay = 0; // clamped to [0, 2]
};
struct VictimLightCurves {
    const nh::Value::List* sight = nullptr;
    const nh::Value::List* sightCrouching = nullptr;
    const nh::Value::List* delay = nullptr;
    float sightDistanceMax = 30;
    float standingFactor = 2;
};
VictimLight VictimIllumination(VictimStates state, float illumination, bool crouching, float distance,
                               const VictimLightCurves& curves);

// The index of the nearest of the seen captives when one is strictly nearer than `playerDistance`,
// else -1 (the player; ties go to the player, and among captives to the earlier entry).
int EasiestTargetIndex(float playerDistance, const std::vector<float>& victimDistances);

// Does the killer see an active captive within 15 m, in its cone and a clear line, lit enough, for
// delayToSpot seconds? Lists every sight point that passes in allDetectedVictims (a captive seen
// through two points is listed twice).
//
// Rules graphs rely on: one spotting count is shared by every captive and restarts after each success,
// so while captives stay in sight the condition is true once every delayToSpot; out of sight it
// restarts. With MakePanic the spotted captive is sent Panic.
class CanSeeVictimSightDetectable : public nh::ConditionTask {
public:
    static constexpr float Range = 15.0f;

    nh::Param<bool> MakePanic{false};
    nh::Param<nh::Ref<nh::GameObject>> CurrentTarget;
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
    nh::Param<nh::Ref<nh::GameObject>> detectedVictim;
    nh::Param<nh::Ref<nh::GameObject>> detectedVictimBody;
    nh::Param<nh::Value::List> allDetectedVictims;
    nh::Param<nh::Value::List> SightCurve;
    nh::Param<nh::Value::List> SightCurveCrouching;
    nh::Param<nh::Value::List> SightDelayCurve;
    nh::Param<float> SightDelay;
    nh::Param<float> SightDistanceMax{30};
    nh::Param<float> standingFactor{2};

    float delayCount() const { return delayCount_; }

protected:
    bool OnCheck() override;

private:
    float delayCount_ = 0;
    float targetDist_ = 0;
    nh::Value::List seen_; // this check's points, reused from check to check
};

// Which is nearest of the player (when seen) and the captives seen: a new nearest becomes
// CurrentTarget and the graph hears "SightAlert" (the player) or "VictimFound" (a captive).
//
// With nothing seen (the player unseen and no captive listed) nothing is written and the answer is
// false: there is no one to alert about. An empty CurrentTarget is not the player.
class CheckForEasiestTarget : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> CurrentTarget;
    nh::Param<bool> PlayerSeen;
    nh::Param<nh::Ref<nh::Transform>> Player;
    nh::Param<nh::Value::List> allSeenVictims;
    nh::Param<nh::Ref<nh::GameObject>> detectedVictim;
    nh::Param<nh::Ref<nh::GameObject>> detectedVictimBody;

protected:
    bool OnCheck() override;

private:
    // The seen captives and their distances, reused from check to check.
    std::vector<VictimBindData*> victims_;
    std::vector<float> distances_;
};

} // namespace GraphTasks
