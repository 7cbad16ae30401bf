/*
 * Two graph conditions choose whom the killer goes after. The sight check walks the creator's
 * active captives, filters them by distance, line of sight and light, writes the list of those
 * seen and reports one after a spotting time has built up. The target check takes a list of the
 * same shape, compares those captives with the player by distance and answers true only when it
 * changes CurrentTarget. VictimIllumination and EasiestTargetIndex hold the arithmetic, apart from
 * the scene objects. Both tasks keep their buffers between checks.
 */
#include "characters/killer/VictimSightTasks.h"

#include <algorithm>

#include "characters/KillerSightTasks.h"
#include "characters/SightDetectable.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/time/Time.h"

namespace GraphTasks {

VictimLight VictimIllumination(VictimStates state, float illumination, bool crouching, float distance,
                               const VictimLightCurves& curves) {
    if (state == VictimStates::InCage || state == VictimStates::Dead || state == VictimStates::Gone) return {};
    static const nh::Value::List none;
    float delay = EvaluatePoints(curves.delay ? *curves.delay : none, illumination);
    // A factor above 1 shortens the delay for a standing captive: a curve delay of 1.2 with a
    // factor of 2 becomes 0.6. A factor of 0 leaves the delay as it is rather than dividing by it.
    if (!crouching && curves.standingFactor != 0) delay /= curves.standingFactor;
    // The sight curve is read by share of the maximum distance: 15 m out of 30 gives 0.5. A
    // maximum of 0 or less counts as the far end, 1.
    const float normalised = curves.sightDistanceMax > 0 ? distance / curves.sightDistanceMax : 1.0f;
    const nh::Value::List* curve = crouching ? curves.sightCrouching : curves.sight;
    const float threshold = EvaluatePoints(curve ? *curve : none, normalised);
    return {illumination > threshold, std::clamp(delay, 0.0f, 2.0f)};
}

int EasiestTargetIndex(float playerDistance, const std::vector<float>& victimDistances) {
    float closest = playerDistance;
    int index = -1;
    for (size_t i = 0; i < victimDistances.size(); ++i) {
        // With the player at 6 and captives at 8, 5 and 5, the 8 fails, the first 5 becomes the
        // closest and the second fails the strict test, so the result is 1.
        if (victimDistances[i] < closest) {
            closest = victimDistances[i];
            index = static_cast<int>(i);
        }
    }
    return index;
}

bool CanSeeVictimSightDetectable::OnCheck() {
    // While chasing, Ignore has no effect, but IgnoreDebug still stops the check. This exit leaves
    // the spotting count and the outputs as they were.
    if ((!isChasing.value() && Ignore.value()) || IgnoreDebug.value()) return false;
    VictimCreator* creator = VictimCreator::Instance.Get();
    nh::GameObject* agentObject = this->agentObject();
    if (!creator || !agentObject) return false;
    const nh::Transform& agent = agentObject->transform();

    // Run once a frame: the curves are read in place and the list of points seen keeps its buffer.
    seen_.clear();
    const SightLine line{offsetAgent.value(), offsetTarget.value(), viewAngle.value(), sightLayers.value().value};
    const VictimLightCurves curves{&SightCurve.view(), &SightCurveCrouching.view(), &SightDelayCurve.view(),
                                   SightDistanceMax.value(), standingFactor.value()};
    VictimBindData* lastSeen = nullptr;
    for (const nh::Ref<VictimBindData>& entry : creator->activeVictims) {
        VictimBindData* victim = entry.Get();
        if (!victim) continue;
        const float distance = nh::Vector3::Distance(agent.position(), victim->transform().position());
        if (distance > Range) continue;
        const Detectable::SightDetectable* target = victim->sightDetectable.Get();
        if (!target) continue;
        for (const nh::Ref<nh::Transform>& pointRef : target->SightColliders) {
            const nh::Transform* point = pointRef.Get();
            if (!point || !SightPointVisible(agent, *point, line, &victim->transform())) continue;
            targetDist_ = distance;
            const VictimLight light = VictimIllumination(victim->GetCurrentState(), target->Illumination,
                                                         victim->GetIsCrouching(), distance, curves);
            // Written before the light test, so a captive in clear line but too dark still updates
            // it; with several points the last one tested stands.
            SightDelay.Set(light.sightDelay);
            if (!light.seen) continue;
            seen_.emplace_back(nh::Ref<nh::GameObject>(&victim->gameObject()));
            // Overwritten by later points that pass, so with several captives in view the last in
            // the creator's list is the one reported, not the nearest.
            lastSeen = victim;
        }
    }
    // Set even when nothing was seen, so the graph does not keep an old list.
    allDetectedVictims.Set(seen_);

    if (!lastSeen) {
        delayCount_ = 0;
        return false;
    }
    delayCount_ += nh::Time::deltaTime();
    // With delayToSpot at 0.5 and frames of 0.2 s the count goes 0.2, 0.4, 0.6 and the third check
    // succeeds. The list above is already updated on the failing checks, the outputs below are
    // not.
    if (delayCount_ < delayToSpot.value()) return false;
    delayCount_ = 0;
    detectedVictim.Set(nh::Ref<nh::GameObject>(&lastSeen->gameObject()));
    detectedVictimBody.Set(lastSeen->model);
    if (MakePanic.value()) lastSeen->TryToChangeState(VictimStates::Panic);
    CurrentTarget.Set(nh::Ref<nh::GameObject>(&lastSeen->gameObject()));
    return true;
}

bool CheckForEasiestTarget::OnCheck() {
    nh::GameObject* agentObject = this->agentObject();
    if (!agentObject) return false;
    const nh::Vector3 agent = agentObject->transform().position();
    nh::Transform* player = Player.value().Get();
    const bool playerSeen = PlayerSeen.value() && player;
    // The large distance stands in for an unseen player, so a captive closer than this wins the
    // comparison.
    const float playerDistance = playerSeen ? nh::Vector3::Distance(agent, player->position()) : 9999.0f;

    std::vector<VictimBindData*>& victims = victims_;
    std::vector<float>& distances = distances_;
    victims.clear();
    distances.clear();
    for (const nh::Value& entry : allSeenVictims.view()) {
        const nh::Ref<nh::GameObject>* object = entry.As<nh::Ref<nh::GameObject>>();
        VictimBindData* victim = object && object->Get() ? (*object)->GetComponent<VictimBindData>() : nullptr;
        if (!victim) continue;
        // Both lists grow together, after the skips, so the index found below fits either one; it
        // is not an index into allSeenVictims.
        victims.push_back(victim);
        distances.push_back(nh::Vector3::Distance(agent, victim->transform().position()));
    }
    const int index = EasiestTargetIndex(playerDistance, distances);
    const nh::GameObject* current = CurrentTarget.value().Get();

    // Also reached with captives listed, when the player is at least as near. Past the next test
    // `player` is known to be non-null.
    if (index < 0) {
        if (!playerSeen) return false;
        if (current == &player->gameObject()) return false;
        CurrentTarget.Set(nh::Ref<nh::GameObject>(&player->gameObject()));
        SendEvent("SightAlert");
        nh::Log::Info("Player is Easiest Target");
        return true;
    }
    VictimBindData* victim = victims[static_cast<size_t>(index)];
    // An unchanged target answers false, so the event goes out on a change and not on every check.
    if (current == &victim->gameObject()) return false;
    CurrentTarget.Set(nh::Ref<nh::GameObject>(&victim->gameObject()));
    detectedVictim.Set(nh::Ref<nh::GameObject>(&victim->gameObject()));
    detectedVictimBody.Set(victim->model);
    SendEvent("VictimFound");
    nh::Log::Info("Victim is Easiest Target" + victim->victimData.victimName);
    return true;
}

NH_REGISTER_TASKS(KillerVictimSight) {
    using nh::VarKind;
    using nh::VarType;
    const VarType curve{VarKind::List, VarKind::Vector2, {}};
    const VarType objects{VarKind::List, VarKind::Object, {}};
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    using See = CanSeeVictimSightDetectable;
    nh::TaskRegistry::Condition<See>("CanSeeVictimSightDetectable")
        .Param("MakePanic", &See::MakePanic)
        .Param("CurrentTarget", &See::CurrentTarget)
        .Param("maxDistance", &See::maxDistance)
        .Param("awarnessDistance", &See::awarnessDistance)
        .Param("viewAngle", &See::viewAngle)
        .Param("offsetAgent", &See::offsetAgent)
        .Param("offsetTarget", &See::offsetTarget)
        .Param("delayToSpot", &See::delayToSpot)
        .Param("sightLayers", &See::sightLayers)
        .Param("isChasing", &See::isChasing)
        .Param("Ignore", &See::Ignore)
        .Param("IgnoreDebug", &See::IgnoreDebug)
        .Param("detectedVictim", &See::detectedVictim)
        .Param("detectedVictimBody", &See::detectedVictimBody)
        .Param("allDetectedVictims", &See::allDetectedVictims, objects)
        .Param("SightCurve", &See::SightCurve, curve)
        .Param("SightCurveCrouching", &See::SightCurveCrouching, curve)
        .Param("SightDelayCurve", &See::SightDelayCurve, curve)
        .Param("SightDelay", &See::SightDelay)
        .Param("SightDistanceMax", &See::SightDistanceMax)
        .Param("standingFactor", &See::standingFactor);
    nh::TaskRegistry::Condition<CheckForEasiestTarget>("CheckForEasiestTarget")
        .Param("CurrentTarget", &CheckForEasiestTarget::CurrentTarget)
        .Param("PlayerSeen", &CheckForEasiestTarget::PlayerSeen)
        .Param("Player", &CheckForEasiestTarget::Player, transform)
        .Param("allSeenVictims", &CheckForEasiestTarget::allSeenVictims, objects)
        .Param("detectedVictim", &CheckForEasiestTarget::detectedVictim)
        .Param("detectedVictimBody", &CheckForEasiestTarget::detectedVictimBody);
}

} // namespace GraphTasks
