#pragma once

#include <memory>
#include <vector>

#include "characters/decl/VictimBindData.h"
#include "characters/victims/VictimData.h"
#include "characters/victims/VictimStates.h"
#include "core/hub/Event.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace nh {
class Animator;
class AudioSource;
class CapsuleCollider;
class GraphOwner;
class Material;
class NavMeshAgent;
} // namespace nh

namespace Detectable {
class SightDetectable;
}

namespace Humanoid {
class Motor2d;
}
namespace Humanoid::Agent {
class NavigationController;
}

namespace OrsolinClone {
class ItemInteractable;
class StateInteractable;
class pReferences;
} // namespace OrsolinClone

class Cage;
class HealthVictim;
class TalkingActor;
class VictimPoisonGas;

// The one component that binds a captive's authored description, its body model, navigation, sight
// points, health and gas, its two graphs (the victim machine on this object, the dialogue machine on it
// or a child), its dialogue state and its hook point. Everything else reaches a captive through it.
//
// Rules callers rely on:
// - The victim machine owns the state: code only asks for one with TryToChangeState (the graph event of
//   the state's name) and reads it back from the machine's variable "CurrentState".
// - TryToChangeState raises Message::VictimDeactivate (the creator then moves the captive from its
//   active list to its dead list) when the machine still reads InCage afterwards, or when Dead, Gone or
//   Hang was asked for, whether or not the graph took the event.
// - The body's parts are the renderers under the model, in hierarchy order (inactive ones included):
//   the whole-body looks paint them all. The saved part list is the shown flags of the dismember
//   model's parts when the captive has one, else of those renderers in that order.
class VictimBindData : public nh::Component {
public:
    VictimData victimData;
    nh::Ref<nh::GameObject> model;
    // The mouth moved while the captive speaks; found on the model.
    nh::Ref<TalkingActor> talkingActor;
    nh::Ref<Detectable::SightDetectable> sightDetectable;
    // False makes the captive ignore the follow command.
    bool CanFollow = true;
    nh::Ref<nh::AudioSource> ScreamAudio;
    nh::Ref<nh::AudioSource> dialogueSource;
    // The captive's own safe-point marker; CreateVictim renames it and moves it under the creator.
    nh::Ref<nh::Transform> SavedPtTravel;
    nh::Ref<OrsolinClone::ItemInteractable> itemToGive;
    nh::Ref<OrsolinClone::pReferences> playerRefs;
    nh::Ref<nh::Transform> victimTransform;
    nh::Ref<nh::NavMeshAgent> navMeshAgent;
    nh::Ref<VictimPoisonGas> ventScript;
    nh::Ref<Humanoid::Agent::NavigationController> navController;
    nh::Ref<OrsolinClone::StateInteractable> stateInteractable;
    nh::Ref<nh::CapsuleCollider> capsuleCollider;
    nh::Ref<Humanoid::Motor2d> victimMotor2d;
    nh::Ref<HealthVictim> healthVictim;
    nh::Ref<nh::Transform> HookPt;
    nh::Ref<nh::GraphOwner> victimFsm;
    nh::Ref<nh::GraphOwner> dialogueFsm;
    std::vector<nh::Ref<nh::Transform>> HidingSpots;
    nh::Ref<Cage> originalCage;
    std::shared_ptr<nh::Material> defaultMat;
    std::shared_ptr<nh::Material> scaredMat;
    std::shared_ptr<nh::Material> deadClothedMat;
    std::shared_ptr<nh::Material> deadHalfNakedMat;
    std::shared_ptr<nh::Material> deadNakedMat;
    // Where the MovingToPoint state walks to.
    nh::Vector3 GoTherePosition;
    // The empty steering object the captive's tasks move; made by Setup.
    nh::Ref<nh::Transform> target;
    VictimStates DefaultState = VictimStates::InCage;
    VictimDialogueStates DialogueState = VictimDialogueStates::InCage;

    bool GetIsFemale() const { return victimData.gender == VictimGender::Female; }
    bool GetIsCrouching() const;
    VictimDialogueStates CurrentDialogueState() const { return DialogueState; }
    VictimStates CurrentState() const { return GetCurrentState(); }

    void CreateVictim(const VictimData& newData);
    void StartVictimBehavior();
    void Setup();
    // The machine's "CurrentState"; None (logged once) when the machine or the variable is missing.
    VictimStates GetCurrentState() const;
    void TryToChangeState(VictimStates newState);
    void ChangeDialogueState(VictimDialogueStates newState) { DialogueState = newState; }
    void SetHookPt(nh::Transform* hook) { HookPt = hook; }

    void ChangeToDefaultMaterial() { ApplyFullMaterial(defaultMat); }
    void ChangeToScaredMaterial() { ApplyFullMaterial(scaredMat); }
    void ChangeToDeadClothedMaterial() { ApplyFullMaterial(deadClothedMat); }
    void ChangeToDeadHalfNakedMaterial() { ApplyFullMaterial(deadHalfNakedMat); }
    void ChangeToDeadNakedMaterial() { ApplyFullMaterial(deadNakedMat); }
    void Dead();
    void InitiateItemGive(VictimBindData* victim);

    // The body's parts (see the rules above) and their shown flags, for the slot file.
    std::vector<nh::GameObject*> BodyParts() const;
    std::vector<bool> ChoppedParts() const;
    // Shows each part by its flag; parts past the list's end are shown. True when any part is hidden.
    bool LoadChoppedParts(const std::vector<bool>& shown);
    void ResetChoppedParts();
    nh::Animator* ModelAnimator() const;
    // Plays the named animator state on the model, when it has an animator.
    void PlayModelState(std::string_view state);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyFullMaterial(const std::shared_ptr<nh::Material>& material);
    nh::Routine DeathDelay();

    Subscription giveRequests_;
    mutable bool warnedNoState_ = false;
};
