#pragma once

#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
class Collider;
class ParticleSystem;
} // namespace nh

namespace OrsolinClone {

// A spray can: while "Action" is held it sprays once per physics step. Bugs (colliders tagged "Bug")
// inside the cone before the nozzle and in plain sight die through KillBugEvent; fly clouds hear
// KillFliesEvent on every step; characters ("Enemy") within reach take Message::SprayDamageEvent of 5,
// with no cone and no sight test.
//
// Rules callers rely on:
// - A bug exactly at viewAngle from the nozzle's axis is outside the cone; one behind geometry on
//   linecastLayers is not seen.
// - A character with several colliders in reach is hurt once per step (through its first collider).
class BugSprayItem : public ItemInteractable {
public:
    static constexpr float SprayDamage = 5.0f;

    static inline Event<nh::Transform*> KillBugEvent;
    static inline Event<> KillFliesEvent;

    nh::Ref<nh::ParticleSystem> sprayParticles;
    nh::Ref<nh::AudioSource> spraySound;
    float distMax = 6;
    float viewAngle = 70; // half-angle of the killing cone, degrees
    uint32_t overlapSphereLayers = nh::LayerMask::All;
    uint32_t linecastLayers = nh::LayerMask::DefaultRaycastLayers;
    nh::Ref<nh::Transform> sprayPt; // the nozzle; its forward axis is the cone's axis
    nh::RoutineHandle sprayingHandle;

    void Use() override;
    void UseStop() override;
    // One physics step of spraying: the kills, the fly event and the damage to characters.
    void SprayStep();
    bool isSpraying() const;

private:
    nh::Routine Spraying();
    const nh::Transform& Nozzle() const;

    std::vector<nh::Collider*> bugsInReach_;
    std::vector<const nh::Object*> hurt_;
    std::vector<nh::Transform*> seen_;
};

} // namespace OrsolinClone
