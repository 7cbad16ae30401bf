#pragma once

#include <vector>

#include "engine/anim/Animator.h"

// State behaviours that turn an animator state's normalized time into hub events. Normalized time is 0
// at entry, 1 at the end of the first play-through, 2 at the end of the second loop, and so on.
//
// AnimationEventTimer fires each timed entry once per play-through: on the first frame at which its
// moment has passed (a long frame fires late, entries due together fire in array order); when the
// time reaches the next whole play-through the entries re-arm. It only counts; subclasses send.
class AnimationEventTimer : public nh::StateMachineBehaviour {
public:
    struct EventTime {
        float NormalizedTime = 0;
        bool Invoked = false;
    };

    float time = 0;
    std::vector<EventTime> eventsTimed;
    nh::AnimatorStateInfo info;
    float count = 1;

    void OnStateEnter(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;

protected:
    virtual void SendEvent(int index) {}
    // After the entry reset: subclasses put their own entries in `eventsTimed` here.
    virtual void PrepareEvents() {}
};

// Opens and closes a melee weapon's damage window: raises
// `Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent` with the state's tag hash
// and the entry's `Toggle` at each entry's moment. Leaving the state with the window left open by this
// visit closes it, so a cut-short attack never leaves a weapon dealing damage.
class MeleeWeaponCauseDamageToggle : public AnimationEventTimer {
public:
    struct ColliderToggle : EventTime {
        bool Toggle = false;
    };
    std::vector<ColliderToggle> colliderToggles;

    void OnStateExit(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;

protected:
    void PrepareEvents() override;
    void SendEvent(int index) override;

private:
    bool windowOpen_ = false;
};

// Raises `MeleeWeaponSwingStartEvent` with the state's tag hash at `startTimeNormalized`.
class MeleeWeaponSwingStarted : public AnimationEventTimer {
public:
    float startTimeNormalized = 0;

protected:
    void PrepareEvents() override;
    void SendEvent(int index) override;
};

// Raises `AnimationFinishedEvent` each time the state's normalized time reaches the next whole number.
class AnimationFinished : public nh::StateMachineBehaviour {
public:
    float count = 1;
    void OnStateEnter(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;
};

// Raises `AnimationStartedEvent` on entering the state.
class AnimationStarted : public nh::StateMachineBehaviour {
public:
    float count = 1; // kept for controller data; not read
    void OnStateEnter(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;
};

// Raises `StateExitEvent` on leaving the state.
class StateExit : public nh::StateMachineBehaviour {
public:
    void OnStateExit(nh::Animator& animator, const nh::AnimatorStateInfo& state, int layer) override;
};
