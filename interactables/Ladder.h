#pragma once

#include <string>

#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/time/Routine.h"
#include "interactables/Interactable.h"

class AudioSourceRandom;

namespace OrsolinClone {
class PlayerStates;
class FirstPersonController;
class pReferences;
} // namespace OrsolinClone

// A ladder is climbed by walking into its trigger volume: the player touching it enters the Ladder mode
// (the body then climbs along the look direction) and leaving the volume returns to Normal. It is also
// an interactable: looking at it from below shows "Climb", and "Action" at a ladder whose foot is above
// the player says it can't be reached until "Action" is released.
//
// A climb starts only from Normal: touching the volume in a cut-scene, a trap, a menu or while hiding
// leaves that mode alone. After leaving, the volume ignores the player for 0.5 s.
class Ladder : public OrsolinClone::Interactable, public nh::ContactListener {
public:
    std::string InteractionStringDefault = "Climb";
    std::string defaultGUID;
    std::string InteractionStringFailure = "Can't reach";
    std::string failedGUID;
    std::string InteractionStringClimbing = "Climbing";
    std::string climbingGUID;
    nh::Ref<OrsolinClone::PlayerStates> pStates;
    nh::Ref<OrsolinClone::FirstPersonController> fps;
    nh::Ref<OrsolinClone::pReferences> r;
    nh::Ref<AudioSourceRandom> climbSFX;
    float sfxDelay = 0;
    bool cooldown = false;

    void Interact() override;
    void DisplayCheck() override;
    void UpdateTranslation() override;
    void ReleasedByPlayerEvent();
    void ExitLadder();

    void OnTriggerStay(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class Prompt { Default, Climbing, Failure, None };
    void ShowPrompt(Prompt prompt);
    void ForceClimbingPrompt();
    bool PlayerAtOrAboveLadder() const;
    nh::Routine CoolDown();
    Prompt prompt_ = Prompt::Default;
};

// A trigger volume where a climber's head would hit a low ceiling: a "Head" collider inside it while
// the player is on a ladder makes the body crouch. It never stands the body up again.
class AutoCrouch : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<OrsolinClone::PlayerStates> pStates;

    void OnTriggerStay(nh::Collider& other) override;

protected:
    void Awake() override;
};
