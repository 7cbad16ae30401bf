#pragma once

#include "core/hub/Event.h"
#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Animator;
class GridDestinationSetter;
class GridPathFollower;
class GridSeeker;
class Transform;
} // namespace nh

class Mirel;

// The arcade maze's killer. A spawn point's success places it at that point, shows it half a second
// later and sends it after its path target (the avatar) at RunSpeed for a duration drawn from
// ChaseTime; then it trails at speed 1 and leaves once the avatar is more than 4 units away. Touching
// the avatar raises KillPlayerEvent.
//
// One chase at a time: a new spawn, a despawn from outside the chase (the restart after a death) and
// hiding the killer (a maze load, the title screen) end the running chase, so a stale chase never
// raises a second DespawnEvent that would wake the spawn points during a later chase.
class ZuvKiller : public nh::Component, public nh::ContactListener {
public:
    // Raised when the killer's trigger meets the avatar.
    static inline Event<> KillPlayerEvent;
    // Raised when the killer leaves, with its SafeTime.
    static inline Event<float> DespawnEvent;

    nh::Vector2 ChaseTime{5, 10}; // seconds, min and max; a negative draw chases for 80000 s
    float SafeTime = 5;
    float RunSpeed = 3;
    nh::Ref<Mirel> player;

    // Chase duration for a draw in ChaseTime: a negative draw means an endless chase.
    static constexpr float EndlessChase = 80000.0f;
    static float ChaseDuration(float drawn) { return drawn < 0 ? EndlessChase : drawn; }
    // How far the avatar must be for a trailing killer to leave.
    static constexpr float LeaveDistance = 4.0f;

    nh::Transform* PathTarget() const;
    void SetPathTarget(nh::Transform* target);
    void Spawn(nh::Transform* spawnPt);
    void Despawn();
    bool chasing() const;

    void OnTriggerEnter2D(nh::Collider2D& other) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FindReferences();
    void StopChase();
    static nh::Routine Chase(nh::Ref<ZuvKiller> self, nh::Vector3 spawnAt, float duration);

    nh::Ref<nh::Transform> pathTarget;
    nh::Ref<nh::Animator> animator;
    nh::Ref<nh::GridSeeker> seeker;
    nh::Ref<nh::GridDestinationSetter> destinationSetter;
    nh::Ref<nh::GridPathFollower> aiLerp;
    bool referencesFound_ = false;
    nh::RoutineHandle chase_;
    bool leavingFromChase_ = false;
};
