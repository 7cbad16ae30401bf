#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Rigidbody;
class Transform;
} // namespace nh

class MovableScrapeSound;

namespace OrsolinClone {

class MoveInteractable;

// A physics door that agents push open by walking into it (Message.DoorOpenEvent for its own transform).
// A locked door is unlocked for the agent first, with the unlock sound at every door opener; with
// LockAgain it turns back to its start rotation 1 s later over 1 s and is locked once there. The push is an
// impulse each frame the door stays in the agent's probe, as the agents send it.
class DoorOpenByKiller : public nh::Component {
public:
    static constexpr float RelockDelay = 1.0f;
    static constexpr float RelockTurnSeconds = 1.0f;

    bool LockAgain = false;
    nh::Ref<nh::Transform> door;
    nh::Ref<nh::Rigidbody> rigidbody;
    nh::Ref<MoveInteractable> moveInteractable;
    nh::Quaternion initalRotation;
    nh::Ref<MovableScrapeSound> physicsAudioMoving;

    void ChangeLockBehavior(bool lockAgain) { LockAgain = lockAgain; }
    void DoorOpen(nh::Transform* const& doorHit, const nh::Vector3& direction, const float& force);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void TakeParts();
    bool listening_ = false;
    bool started_ = false;
};

} // namespace OrsolinClone
