#pragma once

#include "characters/NavigationController.h"
#include "characters/victims/VictimStates.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace nh {
class Animator;
class AudioSource;
class Collider;
class GraphOwner;
class NavMeshAgent;
} // namespace nh

namespace OrsolinClone {
class FirstPersonController;
class Inventory;
class ItemInteractable;
class StateInteractable;
} // namespace OrsolinClone

namespace Humanoid {
class Motor2d;
}

class VictimBindData;
class VictimPoisonGas;

// The tasks the captives' two graphs are built from.
namespace GraphTasks {

// Sets the captive up (its steering target, hiding spots, components) and copies its references into the
// blackboard; the victim machine runs it when it starts.
class VictimSetup : public nh::ActionTaskOf<VictimBindData> {
public:
    nh::Param<nh::Ref<Humanoid::Agent::NavigationController>> navController;
    nh::Param<nh::Ref<nh::Transform>> playerTransform;
    nh::Param<nh::Ref<nh::Transform>> victimBody;
    nh::Param<nh::Ref<VictimBindData>> bindData;
    nh::Param<nh::Ref<nh::AudioSource>> screamAudioSource;
    nh::Param<nh::Value::List> hidingPoints;
    nh::Param<nh::Ref<OrsolinClone::StateInteractable>> stateInteractable;
    nh::Param<nh::Ref<nh::NavMeshAgent>> navMeshAgent;
    nh::Param<nh::Ref<nh::Transform>> victimTransform;
    nh::Param<nh::Ref<nh::Collider>> collider;
    nh::Param<nh::Ref<Humanoid::Motor2d>> motor;
    nh::Param<nh::Ref<nh::Transform>> aiTarget;
    nh::Param<nh::Ref<OrsolinClone::FirstPersonController>> playerFPS;
    nh::Param<nh::Ref<VictimPoisonGas>> victimVent;
    nh::Param<VictimStates> DefaultState;
    nh::Param<nh::Ref<nh::Transform>> hookPt;
    nh::Param<nh::Ref<nh::Transform>> savedPt;
    nh::Param<nh::Ref<nh::Animator>> ani;
    nh::Param<nh::Ref<OrsolinClone::Inventory>> inventory;
    nh::Param<nh::Ref<OrsolinClone::ItemInteractable>> itemToGive;
    nh::Param<nh::Ref<nh::GraphOwner>> dialogueFSM;

protected:
    void OnExecute() override;
};

// Copies what the dialogue machine needs of its captive into its blackboard.
class VictimDialogueSetup : public nh::ActionTask {
public:
    nh::Param<nh::Ref<VictimBindData>> victim; // "VictimBindData" in graph files
    nh::Param<std::string> victimName;
    nh::Param<std::string> victimNameGUID;
    nh::Param<nh::Ref<nh::Transform>> talkingActor; // the object whose mouth moves
    nh::Param<nh::Ref<nh::AudioSource>> dialogueSource;
    nh::Param<nh::Value::List> pool; // of dialogue pools
    nh::Param<nh::Ref<OrsolinClone::Inventory>> inventory;
    nh::Param<nh::Ref<OrsolinClone::ItemInteractable>> item;
    nh::Param<nh::Ref<nh::Transform>> player;
    nh::Param<nh::Ref<nh::Animator>> ani;

protected:
    void OnExecute() override;
};

// Writes the captive's hook point and names the captive to the hook there (on the point or its parent).
// Without a hook it never ends: the graph stays until it leaves the state.
class VictimSetHookPt : public nh::ActionTaskOf<VictimBindData> {
public:
    nh::Param<nh::Ref<nh::Transform>> hookPt;

protected:
    void OnExecute() override;
};

class VictimAssignHook : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> hookPt;
    nh::Param<nh::Ref<nh::GameObject>> victim;

protected:
    void OnExecute() override;
};

// Has any captive been rescued?
class VictimCheckSavedVictims : public nh::ConditionTask {
protected:
    bool OnCheck() override;
};

class ChangeAllSavedVictimsDialogue : public nh::ActionTask {
public:
    nh::Param<VictimDialogueStates> newDiaState;

protected:
    void OnExecute() override;
};

// Is there walkable ground within 1 m of where the captive was sent? Writes the point asked for itself.
class VictimSampleGoThere : public nh::ConditionTaskOf<VictimBindData> {
public:
    nh::Param<nh::Vector3> GoPosition;

protected:
    bool OnCheck() override;
};

// Picks a hiding spot the captive can walk to: up to 11 random draws, the first with a complete path wins;
// with none, hidePlace keeps what it held.
class VictimPanicFindHideSpot : public nh::ActionTaskOf<VictimBindData> {
public:
    static constexpr int Attempts = 11;
    nh::Param<nh::Value::List> hidingSpots;
    nh::Param<nh::Ref<nh::Transform>> hidePlace;
    nh::Param<nh::Ref<nh::NavMeshAgent>> navAgent;

protected:
    void OnExecute() override;
};

class VictimForceStand : public nh::ActionTask {
public:
    nh::Param<nh::Ref<Humanoid::Agent::NavigationController>> victimNav;

protected:
    void OnExecute() override;
};

// The captive crouches when the player does, and always inside a vent.
class VictimDetermineCrouch : public nh::ActionTask {
public:
    nh::Param<nh::Ref<OrsolinClone::FirstPersonController>> playerFPS;
    nh::Param<nh::Ref<VictimPoisonGas>> victimVent;
    nh::Param<nh::Ref<Humanoid::Agent::NavigationController>> victimNav;

protected:
    void OnExecute() override;
};

// Runs when the player runs or is farther than distanceToStartRun; otherwise walks briskly.
class VictimDetermineSpeed : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<nh::Ref<OrsolinClone::FirstPersonController>> playerFPS;
    nh::Param<float> distanceToStartRun{4};
    nh::Param<Humanoid::Agent::NavigationController::SpeedNav> speed;

protected:
    void OnExecute() override;
};

// The player takes the captive's item as if picking it up.
class GiveItem : public nh::ActionTask {
public:
    nh::Param<nh::Ref<OrsolinClone::ItemInteractable>> item;
    nh::Param<nh::Ref<OrsolinClone::Inventory>> inventory;

protected:
    void OnExecute() override;
};

class CheckInventoryFull : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<OrsolinClone::Inventory>> inventory;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
