#pragma once

#include <vector>

#include "characters/decl/SightDetectable.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/time/RoutineHandle.h"

namespace OrsolinClone {
class Inventory;
class PlayerStates;
} // namespace OrsolinClone

namespace Detectable {

// Something the killer can see: the points its sight lines aim at, and the light reaching it.
//
// Rules callers rely on:
// - Illumination is rebuilt every frame by a routine of this component: zeroed, then every enabled
//   LightDetectCast adds its share during one raise of the scan event. Readers that run before the
//   routines of a frame (per-frame callbacks, graphs) see the previous frame's sum.
// - illuminationScanRate is kept for scene data; the rebuild runs every frame whatever it says.
// - Empty entries of SightColliders are skipped by everyone who reads them.
// - On the player (an object with a character controller) the first sight point follows the capsule's
//   centre, so it drops when the player crouches, and the held item is tinted by the light level.
class SightDetectable : public nh::Component {
public:
    SightDetectable();

    float Illumination = 0;
    std::vector<nh::Ref<nh::Transform>> SightColliders{nh::Ref<nh::Transform>()};
    bool canScanIllumination = true;
    float illuminationScanRate = 0.25f;
    // Share of one light by distance / light range.
    nh::AnimationCurve IlluminationCurve;
    // The held item is tinted as if half lit.
    bool DisableItemLight = false;

    // Zeroes the sum and asks every enabled light for its share; what the per-frame routine runs.
    void RebuildIllumination();

    nh::CharacterController* characterController() const { return controller_.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void PlayerStep();

    nh::Ref<nh::CharacterController> controller_;
    nh::Ref<OrsolinClone::Inventory> inventory_;
    nh::Ref<OrsolinClone::PlayerStates> playerStates_;
    nh::RoutineHandle rebuild_;
    bool started_ = false;
};

} // namespace Detectable
