#pragma once

#include "core/hub/Event.h"
#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class NavMeshObstacle;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A doorway that may block the agents' way for a while: when the player passes through its trigger it
// may, by chance (chanceOfActivate per cent), switch on its carving obstacle for a random time from
// `timer`, so that agents must path around it. While one carver blocks, every carver is inactive.
class NavMeshCarve : public nh::Component, public nh::ContactListener {
public:
    static constexpr float KillerTooClose = 1.0f;

    // Reaches every enabled carver.
    static inline Event<bool> ToggleOtherCarversEvent;

    float chanceOfActivate = 30;
    bool active = false;
    MinMaxPair timer;
    nh::Ref<nh::NavMeshObstacle> navMeshObstacle;
    nh::Ref<nh::Transform> enemy;

    // Sets `active` and switches the obstacle off.
    void ToggleActive(const bool& value);
    void OnTriggerEnter(nh::Collider& other) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool listening_ = false;
};

} // namespace OrsolinClone
