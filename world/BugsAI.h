#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/render/VisibilityListener.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioSource;
class GameObject;
class Transform;
} // namespace nh

// A crawling insect. It runs forward and turns toward its target (a point its swarm moves about), in
// bursts and rests that only come while a camera sees it; unseen, it keeps whatever it was doing. The
// bug spray kills it (KillBugEvent with its own transform): its collider goes, its model hides and
// its splat shows. Touching the player bites for BiteDamage.
//
// Rules callers rely on:
// - The collider tagged "Bug" sits on this object (the spray aims at it, and it is the bite trigger);
//   the renderer whose visibility drives the bursts sits here too.
// - `dead` is the whole saved state: a loader sets it and calls LoadDeath.
// - Dead is final: a dead insect neither bites nor wakes again when it comes back into view.
class BugsAI : public nh::Component, public nh::VisibilityListener, public nh::ContactListener {
public:
    static constexpr float BiteDamage = 5.0f;
    static constexpr float ForwardFactor = 1.5f;
    static constexpr float StopAfterDeath = 1.0f; // seconds the splat still moves with the insect

    MinMaxPair SpeedRange{1, 3};
    MinMaxPair ScaleRange{1, 3};
    MinMaxPair RunRange{1, 5};  // seconds of a burst
    MinMaxPair WaitRange{1, 5}; // seconds of a rest
    float smoothing = 1;        // kept for scene data; nothing reads it
    float rotSpeed = 3;
    nh::Ref<nh::Transform> BugTarget; // set by the swarm
    float speed = 0;
    nh::Vector3 targetpos; // kept for scene data; nothing reads it
    float bugscale = 1;
    float waittime = 1;
    float RunTime = 1;
    bool Sleep = false;
    bool canDamage = true;
    nh::Ref<nh::AudioSource> audioSource; // scuttle sound, may be empty
    nh::RoutineHandle aliveHandle;
    nh::Ref<nh::GameObject> splat;
    nh::Ref<nh::GameObject> Bug; // the model
    bool dead = false;

    // The spray's kill event: only this insect's own transform kills it, and only once.
    void Dead(nh::Transform* bug);
    // Shows a loaded death: the splat at once, stillness a second later. Nothing while alive.
    void LoadDeath();
    void BugUpdate();
    nh::Routine Alive();
    bool isRunningBursts() const;

    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void OnTriggerEnter(nh::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void ShowDeath();
};
