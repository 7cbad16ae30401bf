/*
 * Implements the actions and conditions that the captives' graphs run. VictimSetup and
 * VictimDialogueSetup publish a captive's references as parameters; the smaller tasks work from
 * parameters, from the captive they run on, or from VictimCreator::Instance. Optional objects may
 * be missing: most actions then do nothing and still succeed, so the graph moves on.
 * VictimDialogueSetup fails without a captive, and VictimSetHookPt stays unfinished without a
 * hook. The registration block at the end ties each task and parameter to the name graph files
 * use.
 */
#include "characters/victims/VictimGraphTasks.h"

#include "characters/Motor2d.h"
#include "characters/talking/TalkingActor.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimHook.h"
#include "characters/victims/VictimPoisonGas.h"
#include "core/tables/Tags.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/pReferences.h"

namespace GraphTasks {

namespace {

// Looks the player up by tag on each call and keeps nothing, so callers must handle null when no
// player exists.
nh::GameObject* PlayerObject() { return nh::GameObject::FindWithTag(Tags::Player); }

// Null means either that there is no player or that the player carries no inventory.
OrsolinClone::Inventory* PlayerInventory() {
    nh::GameObject* player = PlayerObject();
    return player ? player->GetComponent<OrsolinClone::Inventory>() : nullptr;
}

// The point's own hook is preferred, then one on its direct parent. Nothing higher up is searched.
VictimHook* HookAt(nh::Transform* point) {
    if (!point) return nullptr;
    if (VictimHook* hook = point->GetComponent<VictimHook>()) return hook;
    return point->parent() ? point->parent()->GetComponent<VictimHook>() : nullptr;
}

} // namespace

// Everything is published once, as it stands when this task runs. Parts the captive lacks are
// published as null, and the action still succeeds.
void VictimSetup::OnExecute() {
    VictimBindData& victim = *agent();
    // Has to come first: it prepares things such as the steering target and hiding spots, which
    // are copied to the parameters below.
    victim.Setup();
    // This is the hook point at setup time. VictimSetHookPt publishes it again, picking up a point
    // that VictimAssignHook or loading has set since.
    hookPt.Set(victim.HookPt);
    navController.Set(victim.navController);
    navMeshAgent.Set(victim.navMeshAgent);
    OrsolinClone::pReferences* refs = victim.playerRefs.Get();
    nh::GameObject* player = PlayerObject();
    // The captive's own player references take precedence; the tagged player object is the
    // fallback, and null is published when neither exists.
    playerTransform.Set(refs && refs->playerTransform ? refs->playerTransform.Get()
                                                      : (player ? &player->transform() : nullptr));
    screamAudioSource.Set(victim.ScreamAudio);
    // Each spot is stored as a reference to the Component base, because VictimPanicFindHideSpot
    // asks for exactly that type and casts back to Transform. Stored under another type, every
    // entry would be skipped there.
    nh::Value::List spots;
    for (const nh::Ref<nh::Transform>& spot : victim.HidingSpots)
        spots.emplace_back(nh::Ref<nh::Component>(spot.Get()));
    hidingPoints.Set(spots);
    stateInteractable.Set(victim.stateInteractable);
    bindData.Set(&victim);
    victimTransform.Set(victim.victimTransform);
    collider.Set(nh::Ref<nh::Collider>(victim.capsuleCollider.Get()));
    motor.Set(victim.victimMotor2d);
    aiTarget.Set(victim.target);
    // Taken from the tagged object even when playerTransform came from the captive's references.
    playerFPS.Set(player ? player->GetComponent<OrsolinClone::FirstPersonController>() : nullptr);
    victimVent.Set(victim.ventScript);
    victimBody.Set(victim.model ? &victim.model->transform() : nullptr);
    DefaultState.Set(victim.DefaultState);
    savedPt.Set(victim.SavedPtTravel);
    ani.Set(victim.ModelAnimator());
    dialogueFSM.Set(victim.dialogueFsm);
    inventory.Set(PlayerInventory());
    itemToGive.Set(victim.itemToGive);
    EndAction(true);
}

// The captive comes in through a parameter rather than as the agent, so it can be unset. That is
// the one case in which this action reports failure, and no parameter is written then.
void VictimDialogueSetup::OnExecute() {
    VictimBindData* bound = victim.value().Get();
    if (!bound) {
        LogError("no captive bound");
        EndAction(false);
        return;
    }
    victimName.Set(bound->victimData.victimName);
    victimNameGUID.Set(bound->victimData.victimNameGUID);
    TalkingActor* mouth = bound->talkingActor.Get();
    // Publishes the transform of the object with the TalkingActor, not the component itself, to
    // match the parameter's type.
    talkingActor.Set(mouth ? &mouth->transform() : nullptr);
    dialogueSource.Set(bound->dialogueSource);
    nh::Value::List pools;
    pools.reserve(bound->victimData.dialoguePool.size());
    // Empty slots are dropped, so readers need not test for null: three authored slots with one
    // empty give a list of two.
    for (const std::shared_ptr<DialoguePool>& each : bound->victimData.dialoguePool)
        if (each) pools.push_back(nh::ValueCodec<std::shared_ptr<DialoguePool>>::To(each));
    pool.Set(std::move(pools));
    nh::GameObject* playerObject = PlayerObject();
    player.Set(playerObject ? &playerObject->transform() : nullptr);
    inventory.Set(PlayerInventory());
    item.Set(bound->itemToGive);
    ani.Set(bound->ModelAnimator());
    EndAction(true);
}

void VictimSetHookPt::OnExecute() {
    nh::Transform* point = agent()->HookPt.Get();
    // Written before the hook is looked for, so the parameter is up to date even while the task is
    // left waiting.
    hookPt.Set(point);
    // A captive without a hook point, or one whose point has no hook, waits here.
    if (VictimHook* hook = HookAt(point)) {
        // The same link LoadVictims makes for a captive saved while hanging.
        hook->victim = &agent()->gameObject();
        EndAction(true);
    }
}

// Changes only the captive's side. The hook learns of its captive when VictimSetHookPt runs later.
// A missing object, or one that is no captive, is passed over and the action still succeeds.
void VictimAssignHook::OnExecute() {
    if (nh::GameObject* object = victim.value().Get())
        if (VictimBindData* bound = object->GetComponent<VictimBindData>()) bound->HookPt = hookPt.value();
    EndAction(true);
}

// False when there is no creator. Otherwise the saved list merely has to be non-empty.
bool VictimCheckSavedVictims::OnCheck() {
    const VictimCreator* creator = VictimCreator::Instance.Get();
    return creator && creator->HasSavedAnyVictims();
}

// Sets the state on each rescued captive's binding and skips references whose captive is gone.
// Captives rescued afterwards are not affected, so the task must run again to reach them.
void ChangeAllSavedVictimsDialogue::OnExecute() {
    if (VictimCreator* creator = VictimCreator::Instance.Get())
        for (const nh::Ref<VictimBindData>& saved : creator->savedVictims)
            if (VictimBindData* victim = saved.Get()) victim->DialogueState = newDiaState.value();
    EndAction(true);
}

// The sample only decides the answer; its hit position is not used. A target 0.4 above the ground
// passes and is published with that offset. When nothing is found GoPosition keeps its earlier
// value.
bool VictimSampleGoThere::OnCheck() {
    nh::NavMeshHit hit;
    if (!nh::NavMesh::SamplePosition(agent()->GoTherePosition, hit, 1.0f, nh::NavMesh::AllAreas)) return false;
    GoPosition.Set(agent()->GoTherePosition);
    return true;
}

// Succeeds whether or not a spot is found, so the graph cannot tell from the result. An empty list
// or a missing agent ends it before any draw.
void VictimPanicFindHideSpot::OnExecute() {
    const nh::Value::List spots = hidingSpots.value();
    nh::NavMeshAgent* walker = navAgent.value().Get();
    if (spots.empty() || !walker) {
        EndAction(true);
        return;
    }
    // Draws are independent, so the same spot can come up again and a reachable one can be missed.
    // With two spots of which one is reachable, all 11 even draws miss about once in 2048 runs.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // The upper bound is exclusive: with 4 spots the index runs from 0 to 3. The empty list
        // was ruled out above, so there is at least one index to draw.
        const nh::Value& entry = spots[static_cast<size_t>(nh::Random::Range(0, static_cast<int>(spots.size())))];
        const nh::Ref<nh::Component>* ref = entry.As<nh::Ref<nh::Component>>();
        nh::Transform* spot = ref ? dynamic_cast<nh::Transform*>(ref->Get()) : nullptr;
        // An entry that is gone or is not a Transform still uses up one attempt.
        if (!spot) continue;
        nh::NavMeshPath path;
        // Both tests are needed, because a path can be calculated that stops short of its target.
        // Such a spot is refused, since the captive could not reach it.
        if (walker->CalculatePath(spot->position(), path) && path.status() == nh::NavMeshPathStatus::PathComplete) {
            hidePlace.Set(spot);
            break;
        }
    }
    EndAction(true);
}

// Clears the crouch once. It does not hold it, so a later VictimDetermineCrouch can set it again.
void VictimForceStand::OnExecute() {
    if (auto* nav = victimNav.value().Get()) nav->CrouchToggle(false);
    EndAction(true);
}

void VictimDetermineCrouch::OnExecute() {
    auto* nav = victimNav.value().Get();
    const OrsolinClone::FirstPersonController* player = playerFPS.value().Get();
    const VictimPoisonGas* vent = victimVent.value().Get();
    if (nav) {
        // Both references are needed to decide. With either one missing the captive stands, even
        // if the player is crouching.
        if (!player || !vent) {
            nav->CrouchToggle(false);
        } else {
            // The player's stance is applied first and the vent then overrides it. With the player
            // standing and the captive inside a vent, the calls are false and then true, so the
            // captive ends up crouched.
            nav->CrouchToggle(player->isCrouching);
            if (vent->insideVent) nav->CrouchToggle(true);
        }
    }
    EndAction(true);
}

// The player's running is tested first, so distance counts only while the player is not running.
// Without a player the captive walks briskly.
void VictimDetermineSpeed::OnExecute() {
    using Speed = Humanoid::Agent::NavigationController::SpeedNav;
    const OrsolinClone::FirstPersonController* player = playerFPS.value().Get();
    if (!player) {
        speed.Set(Speed::WalkBrisk);
    } else if (player->isRunning) {
        speed.Set(Speed::Run);
    } else {
        const float apart = nh::Vector3::Distance(player->transform().position(), agent()->position());
        // The comparison is strict. At the default of 4, a captive exactly 4 away walks and one
        // 4.1 away runs.
        speed.Set(apart > distanceToStartRun.value() ? Speed::Run : Speed::WalkBrisk);
    }
    EndAction(true);
}

void GiveItem::OnExecute() {
    if (OrsolinClone::ItemInteractable* given = item.value().Get()) {
        // Activated before Interact, so an item kept hidden until now is live when it is taken.
        // Room in the inventory is not tested here; CheckInventoryFull answers that question.
        given->gameObject().SetActive(true);
        given->Interact();
    }
    EndAction(true);
}

// A missing inventory counts as not full.
bool CheckInventoryFull::OnCheck() {
    const OrsolinClone::Inventory* held = inventory.value().Get();
    return held && held->isFull();
}

// The quoted names are the link to the graph files, so a C++ member can be renamed freely, but
// changing a string breaks the graphs that use it.
NH_REGISTER_TASKS(VictimGraph) {
    using nh::VarKind;
    using nh::VarType;
    // Builds the type of a parameter that holds a single component. The middle value is the
    // element kind, which only the list types below fill in.
    auto component = [](const char* type) { return VarType{VarKind::Component, VarKind::None, type}; };
    const VarType transforms{VarKind::List, VarKind::Component, "Transform"};
    // Named here: the enumerations' own registrations may not have run yet.
    const VarType victimState{VarKind::Enum, VarKind::None, "VictimStates"};
    const VarType dialogueState{VarKind::Enum, VarKind::None, "VictimDialogueStates"};
    const VarType speedNav{VarKind::Enum, VarKind::None, "NavigationController.SpeedNav"};
    nh::TaskRegistry::Action<VictimSetup>("VictimSetup")
        .Param("navController", &VictimSetup::navController, component("NavigationController"))
        .Param("playerTransform", &VictimSetup::playerTransform, component("Transform"))
        .Param("victimBody", &VictimSetup::victimBody, component("Transform"))
        .Param("bindData", &VictimSetup::bindData, component("VictimBindData"))
        .Param("screamAudioSource", &VictimSetup::screamAudioSource, component("AudioSource"))
        .Param("hidingPoints", &VictimSetup::hidingPoints, transforms)
        .Param("stateInteractable", &VictimSetup::stateInteractable, component("StateInteractable"))
        .Param("navMeshAgent", &VictimSetup::navMeshAgent, component("NavMeshAgent"))
        .Param("victimTransform", &VictimSetup::victimTransform, component("Transform"))
        .Param("collider", &VictimSetup::collider, component("Collider"))
        .Param("motor", &VictimSetup::motor, component("Motor2d"))
        .Param("aiTarget", &VictimSetup::aiTarget, component("Transform"))
        .Param("playerFPS", &VictimSetup::playerFPS, component("FirstPersonController"))
        .Param("victimVent", &VictimSetup::victimVent, component("VictimPoisonGas"))
        .Param("DefaultState", &VictimSetup::DefaultState, victimState)
        .Param("hookPt", &VictimSetup::hookPt, component("Transform"))
        .Param("savedPt", &VictimSetup::savedPt, component("Transform"))
        .Param("ani", &VictimSetup::ani, component("Animator"))
        .Param("inventory", &VictimSetup::inventory, component("Inventory"))
        .Param("itemToGive", &VictimSetup::itemToGive, component("ItemInteractable"))
        .Param("dialogueFSM", &VictimSetup::dialogueFSM, component("GraphOwner"));
    nh::TaskRegistry::Action<VictimDialogueSetup>("VictimDialogueSetup")
        .Param("VictimBindData", &VictimDialogueSetup::victim, component("VictimBindData"))
        .Param("victimName", &VictimDialogueSetup::victimName)
        .Param("victimNameGUID", &VictimDialogueSetup::victimNameGUID)
        .Param("talkingActor", &VictimDialogueSetup::talkingActor, component("Transform"))
        .Param("dialogueSource", &VictimDialogueSetup::dialogueSource, component("AudioSource"))
        .Param("pool", &VictimDialogueSetup::pool, VarType{VarKind::List, VarKind::Resource, "dialogue pool"})
        .Param("inventory", &VictimDialogueSetup::inventory, component("Inventory"))
        .Param("item", &VictimDialogueSetup::item, component("ItemInteractable"))
        .Param("player", &VictimDialogueSetup::player, component("Transform"))
        .Param("ani", &VictimDialogueSetup::ani, component("Animator"));
    nh::TaskRegistry::Action<VictimSetHookPt>("VictimSetHookPt")
        .Param("hookPt", &VictimSetHookPt::hookPt, component("Transform"));
    // The captive is passed as a plain object here, so no component type is given; the task looks
    // for the binding itself.
    nh::TaskRegistry::Action<VictimAssignHook>("VictimAssignHook")
        .Param("hookPt", &VictimAssignHook::hookPt, component("Transform"))
        .Param("victim", &VictimAssignHook::victim);
    nh::TaskRegistry::Condition<VictimCheckSavedVictims>("VictimCheckSavedVictims");
    nh::TaskRegistry::Action<ChangeAllSavedVictimsDialogue>("ChangeAllSavedVictimsDialogue")
        .Param("newDiaState", &ChangeAllSavedVictimsDialogue::newDiaState, dialogueState);
    nh::TaskRegistry::Condition<VictimSampleGoThere>("VictimSampleGoThere")
        .Param("GoPosition", &VictimSampleGoThere::GoPosition);
    // hidingSpots has the same list type as VictimSetup's hidingPoints, so one blackboard variable
    // can be written by that task and read by this one.
    nh::TaskRegistry::Action<VictimPanicFindHideSpot>("VictimPanicFindHideSpot")
        .Param("hidingSpots", &VictimPanicFindHideSpot::hidingSpots, transforms)
        .Param("hidePlace", &VictimPanicFindHideSpot::hidePlace, component("Transform"))
        .Param("navAgent", &VictimPanicFindHideSpot::navAgent, component("NavMeshAgent"));
    nh::TaskRegistry::Action<VictimForceStand>("VictimForceStand")
        .Param("victimNav", &VictimForceStand::victimNav, component("NavigationController"));
    nh::TaskRegistry::Action<VictimDetermineCrouch>("VictimDetermineCrouch")
        .Param("playerFPS", &VictimDetermineCrouch::playerFPS, component("FirstPersonController"))
        .Param("victimVent", &VictimDetermineCrouch::victimVent, component("VictimPoisonGas"))
        .Param("victimNav", &VictimDetermineCrouch::victimNav, component("NavigationController"));
    // distanceToStartRun starts at 4 from its declaration, so a graph that leaves it out still
    // gets a usable threshold.
    nh::TaskRegistry::Action<VictimDetermineSpeed>("VictimDetermineSpeed")
        .Param("playerFPS", &VictimDetermineSpeed::playerFPS, component("FirstPersonController"))
        .Param("distanceToStartRun", &VictimDetermineSpeed::distanceToStartRun)
        .Param("speed", &VictimDetermineSpeed::speed, speedNav);
    nh::TaskRegistry::Action<GiveItem>("GiveItem")
        .Param("item", &GiveItem::item, component("ItemInteractable"))
        .Param("inventory", &GiveItem::inventory, component("Inventory"));
    nh::TaskRegistry::Condition<CheckInventoryFull>("CheckInventoryFull")
        .Param("inventory", &CheckInventoryFull::inventory, component("Inventory"));
}

} // namespace GraphTasks
