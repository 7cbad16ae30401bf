/*
 * Builds a captive from its authored data and links the parts that run it. CreateVictim makes or
 * adopts the body, then hangs looks, voice and item on it; StartVictimBehavior hands the body's
 * animator to navigation and motor and starts the two graphs, so it needs the body to be there
 * first. Setup finds the remaining components and makes the steering target. After that, state
 * requests travel as graph events and are read back from the machine's blackboard, while looks and
 * chopped parts work on the renderers under the model.
 */
#include "characters/victims/VictimBindData.h"

#include <algorithm>

#include "characters/Motor2d.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "characters/gore/VictimDismemberModel.h"
#include "characters/talking/TalkingActor.h"
#include "characters/victims/HealthVictim.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimPoisonGas.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "core/tables/Tags.h"
#include "core/util/InstanceParent.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/data/Instantiate.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/pReferences.h"

NH_REGISTER(VictimData, "VictimData")
    .Field("isCrippled", &VictimData::isCrippled)
    .Field("isEnabled", &VictimData::isEnabled)
    .Field("victimName", &VictimData::victimName)
    .Field("victimNameGUID", &VictimData::victimNameGUID)
    .Field("gender", &VictimData::gender)
    .Field("model", &VictimData::model)
    .Field("DefaultMat", &VictimData::DefaultMat)
    .Field("TalkMat", &VictimData::TalkMat)
    .Field("ScaredMat", &VictimData::ScaredMat)
    .Field("DeadClothed", &VictimData::DeadClothed)
    .Field("DeadNoPants", &VictimData::DeadNoPants)
    .Field("DeadNaked", &VictimData::DeadNaked)
    .Field("dialoguePool", &VictimData::dialoguePool)
    .Field("ScreamVoice", &VictimData::ScreamVoice)
    .Field("itemToGive", &VictimData::itemToGive)
    .Field("hairOption", &VictimData::hairOption);

NH_REGISTER_ENUM(VictimGender, {"Male", VictimGender::Male}, {"Female", VictimGender::Female});

// Links missing from this list, such as healthVictim, navController and target, are not scene
// data: Setup and StartVictimBehavior fill them in code.
NH_REGISTER(VictimBindData, "VictimBindData")
    .Field("victimData", &VictimBindData::victimData)
    .Field("model", &VictimBindData::model)
    .Field("talkingActor", &VictimBindData::talkingActor)
    .Field("sightDetectable", &VictimBindData::sightDetectable)
    .Field("CanFollow", &VictimBindData::CanFollow)
    .Field("ScreamAudio", &VictimBindData::ScreamAudio)
    .Field("dialogueSource", &VictimBindData::dialogueSource)
    .Field("SavedPtTravel", &VictimBindData::SavedPtTravel)
    .Field("itemToGive", &VictimBindData::itemToGive)
    .Field("navMeshAgent", &VictimBindData::navMeshAgent)
    .Field("HookPt", &VictimBindData::HookPt)
    .Field("victimFsm", &VictimBindData::victimFsm)
    .Field("dialogueFsm", &VictimBindData::dialogueFsm)
    .Field("HidingSpots", &VictimBindData::HidingSpots)
    .Field("GoTherePosition", &VictimBindData::GoTherePosition)
    .Field("DefaultState", &VictimBindData::DefaultState)
    .Field("DialogueState", &VictimBindData::DialogueState)
    .Op("TryToChangeState", &VictimBindData::TryToChangeState)
    .Op("ChangeDialogueState", &VictimBindData::ChangeDialogueState)
    .Op("SetHookPt", &VictimBindData::SetHookPt)
    .Op("ChangeToDefaultMaterial", &VictimBindData::ChangeToDefaultMaterial)
    .Op("ChangeToScaredMaterial", &VictimBindData::ChangeToScaredMaterial)
    .Op("ChangeToDeadClothedMaterial", &VictimBindData::ChangeToDeadClothedMaterial)
    .Op("ChangeToDeadHalfNakedMaterial", &VictimBindData::ChangeToDeadHalfNakedMaterial)
    .Op("ChangeToDeadNakedMaterial", &VictimBindData::ChangeToDeadNakedMaterial)
    .Op("Dead", &VictimBindData::Dead)
    .Op("Setup", &VictimBindData::Setup);

void VictimBindData::OnEnable() {
    giveRequests_ = Message::FpsDialogue::NPCGiveItem.Subscribe(this, &VictimBindData::InitiateItemGive);
}

void VictimBindData::OnDisable() { giveRequests_ = {}; }

// Without a motor the captive counts as standing. StartVictimBehavior looks the motor up, so an
// unlinked captive reads false until then.
bool VictimBindData::GetIsCrouching() const {
    const Humanoid::Motor2d* motor = victimMotor2d.Get();
    return motor && motor->isCrouching;
}

// The order matters: the body comes first because the mouth, the paint and the item are all looked
// up or placed under it. Component links that are already set are kept, and only empty ones are
// searched for.
void VictimBindData::CreateVictim(const VictimData& newData) {
    victimData = newData;
    if (!playerRefs)
        if (nh::GameObject* player = nh::GameObject::FindWithTag(Tags::Player))
            playerRefs = player->GetComponent<OrsolinClone::pReferences>();
    if (!navMeshAgent) navMeshAgent = GetComponent<nh::NavMeshAgent>();
    // Switched off even when the scene had it on, so the agent does not steer the captive until
    // something enables it again.
    if (nh::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);

    // A body already linked wins over the template. With neither a body nor a template name, the
    // captive goes on without a model and nothing is logged.
    if (!model && !newData.model.empty()) {
        if (nh::GameObject* body = nh::InstantiateTemplate(newData.model, &transform())) {
            // Clears whatever offset or scale the template carries, so the body sits exactly on
            // the captive's origin.
            body->transform().SetLocalPosition({});
            body->transform().SetLocalScale({1, 1, 1});
            model = body;
        } else {
            nh::Log::Error(nh::Str("Victim '", gameObject().name(), "': no body template '", newData.model, "'"));
        }
    }

    // The marker stays where the safe zone puts it, whatever the captive does: it leaves the captive.
    if (nh::Transform* marker = SavedPtTravel.Get()) {
        marker->gameObject().SetName(gameObject().name() + "_SafePtTarget");
        // Without a creator the marker is renamed but keeps its present parent.
        if (VictimCreator* creator = VictimCreator::Instance.Get()) marker->SetParent(&creator->transform(), true);
    }

    // The mouth: the data's looks when it names them, else the ones the body's mouth was made with.
    if (!talkingActor) {
        nh::GameObject* body = model.Get();
        talkingActor =
            body ? body->GetComponentInChildren<TalkingActor>(true) : GetComponentInChildren<TalkingActor>(true);
    }
    if (TalkingActor* mouth = talkingActor.Get()) {
        if (newData.DefaultMat) mouth->normalMat = newData.DefaultMat;
        if (newData.TalkMat) mouth->openMouth = newData.TalkMat;
    }

    // Unlike the mouth's materials, these are overwritten even by empty ones. ApplyFullMaterial
    // ignores an empty material, so asking for a look the data does not name leaves the body as it
    // was painted.
    defaultMat = newData.DefaultMat;
    scaredMat = newData.ScaredMat;
    deadClothedMat = newData.DeadClothed;
    deadHalfNakedMat = newData.DeadNoPants;
    deadNakedMat = newData.DeadNaked;
    ApplyFullMaterial(defaultMat);

    if (!sightDetectable) sightDetectable = GetComponent<Detectable::SightDetectable>();
    if (Detectable::SightDetectable* sight = sightDetectable.Get()) {
        // The suffix ties each sight point to its captive: a point "Head" with the victimName
        // "Anna" becomes "Head_Anna".
        for (const nh::Ref<nh::Transform>& point : sight->SightColliders)
            if (nh::Transform* t = point.Get())
                t->gameObject().SetName(t->gameObject().name() + "_" + newData.victimName);
    }

    // The first scream becomes the source's clip, and the whole list goes to the random player
    // when the source has one. An empty list leaves both as authored.
    if (nh::AudioSource* scream = ScreamAudio.Get(); scream && !newData.ScreamVoice.empty()) {
        scream->SetClip(newData.ScreamVoice.front());
        if (AudioSourceRandom* random = scream->GetComponent<AudioSourceRandom>())
            random->Audio.clips = newData.ScreamVoice;
    }

    if (OrsolinClone::ItemInteractable* item = newData.itemToGive.Get()) {
        itemToGive = item;
        // This is the body's root transform, not a hand bone; without a body the captive itself
        // carries the item. It stays inactive there until something shows it. When the data names
        // no item, the block is skipped and an itemToGive set in the scene remains.
        nh::Transform* hand = model ? &model->transform() : &transform();
        item->transform().SetParent(hand, false);
        item->transform().SetLocalPosition({});
        item->gameObject().SetActive(false);
    }
}

// With a body the search is limited to it; without one it covers the captive's own hierarchy.
// Inactive children count, so a hidden body still yields its animator.
nh::Animator* VictimBindData::ModelAnimator() const {
    nh::GameObject* body = model.Get();
    return body ? body->GetComponentInChildren<nh::Animator>(true) : GetComponentInChildren<nh::Animator>(true);
}

void VictimBindData::PlayModelState(std::string_view state) {
    if (nh::Animator* animator = ModelAnimator()) animator->Play(state);
}

// One animator is looked up and given to both navigation and motor, so they drive the same model.
// It is null when the captive has none, and that null replaces any animator they held.
void VictimBindData::StartVictimBehavior() {
    nh::Animator* animator = ModelAnimator();
    if (!navController) navController = GetComponent<Humanoid::Agent::NavigationController>();
    if (auto* controller = navController.Get()) controller->SetAnimator(animator);
    if (!victimMotor2d) victimMotor2d = GetComponent<Humanoid::Motor2d>();
    if (auto* motor = victimMotor2d.Get()) motor->animator = animator;
    if (!victimFsm) victimFsm = GetComponent<nh::GraphOwner>();
    if (!dialogueFsm) {
        // Takes the first graph that is not the victim machine. victimFsm must therefore be
        // resolved before this loop, or the victim machine itself could be taken for the dialogue.
        for (nh::GraphOwner* owner : gameObject().GetComponentsInChildren<nh::GraphOwner>(true))
            if (owner != victimFsm.Get()) {
                dialogueFsm = owner;
                break;
            }
    }
    // The graphs start last, once the links above are filled, and the victim machine starts before
    // the dialogue.
    if (nh::GraphOwner* machine = victimFsm.Get()) machine->StartGraph();
    if (nh::GraphOwner* dialogue = dialogueFsm.Get()) dialogue->StartGraph();
}

// Call it once per captive: every call creates another steering object and points target at the
// new one.
void VictimBindData::Setup() {
    // The steering object is not parented to the captive, so the captive's own walking does not
    // drag its destination along.
    nh::Transform* parent = InstanceParent::i ? &InstanceParent::i->transform() : nullptr;
    nh::GameObject& steering = nh::GameObject::Create(gameObject().name() + " target", parent);
    target = &steering.transform();
    // Spots authored on the captive win; only an empty list is filled with every tagged spot in
    // the scene.
    if (HidingSpots.empty())
        for (nh::GameObject* spot : nh::GameObject::FindGameObjectsWithTag("VictimHidingSpot"))
            HidingSpots.emplace_back(&spot->transform());
    if (!healthVictim) healthVictim = GetComponent<HealthVictim>();
    if (!ventScript) ventScript = GetComponent<VictimPoisonGas>();
    if (!stateInteractable) stateInteractable = GetComponent<OrsolinClone::StateInteractable>();
    if (!victimTransform) victimTransform = &transform();
    if (!capsuleCollider) capsuleCollider = GetComponent<nh::CapsuleCollider>();
}

VictimStates VictimBindData::GetCurrentState() const {
    const nh::GraphOwner* machine = victimFsm.Get();
    // victimFsm may still be empty before StartVictimBehavior, so the component is looked up
    // directly; this const method does not store it.
    if (!machine) machine = GetComponent<nh::GraphOwner>();
    const nh::Blackboard* board = machine ? machine->activeBlackboard() : nullptr;
    // With no active blackboard, the machine's own one is read, and failing that the one on this
    // object.
    if (!board && machine) board = machine->blackboard ? machine->blackboard.Get() : GetComponent<nh::Blackboard>();
    const nh::Variable* variable = board ? board->Find("CurrentState") : nullptr;
    const nh::EnumValue* value = variable ? variable->value.As<nh::EnumValue>() : nullptr;
    // Each missing link in the chain gives null instead of stopping early, so a missing machine, a
    // missing variable, a value of another type and a number that maps to no state all end in
    // None.
    const std::optional<VictimStates> state = value ? VictimStateFromNumber(value->value) : std::nullopt;
    if (state) return *state;
    // A machine authored without the variable (or before its graph runs) has no state to report.
    if (!warnedNoState_) {
        // The flag is mutable because this getter is const. It is not reset here, so frequent
        // reads do not flood the log.
        warnedNoState_ = true;
        nh::Log::Warning(
            nh::Str("Victim '", gameObject().name(), "': its victim machine has no \"CurrentState\" state"));
    }
    return VictimStates::None;
}

void VictimBindData::TryToChangeState(VictimStates newState) {
    nh::Log::Info(nh::Str("@@@@ TRY TO CHANGE STATE", ToString(newState)));
    nh::GraphOwner* machine = victimFsm.Get();
    if (!machine) machine = GetComponent<nh::GraphOwner>();
    if (machine) machine->SendEvent(ToString(newState));
    // Read after the event was sent, so it shows what the graph made of the request. Asking for
    // Idle from InCage raises the message if the machine still reads InCage, and does not if it
    // already reads Idle. With no machine this is None, and only the requested state decides.
    const VictimStates now = GetCurrentState();
    if (now == VictimStates::InCage || newState == VictimStates::Dead || newState == VictimStates::Gone ||
        newState == VictimStates::Hang)
        Message::VictimDeactivate.Raise(this);
}

void VictimBindData::InitiateItemGive(VictimBindData* victim) {
    // The event reaches every subscribed captive, so each one checks that it is the one meant. One
    // with nothing to give stays silent; the dialogue graph carries out the giving.
    if (victim != this || !itemToGive) return;
    if (nh::GraphOwner* dialogue = dialogueFsm.Get()) dialogue->SendEvent("GiveItem");
}

// The pointers are plain and belong to the body, so use the list at once and do not keep it.
// Without a model it is empty.
std::vector<nh::GameObject*> VictimBindData::BodyParts() const {
    std::vector<nh::GameObject*> parts;
    const nh::GameObject* body = model.Get();
    if (!body) return parts;
    for (nh::MeshRenderer* renderer : body->GetComponentsInChildren<nh::MeshRenderer>(true))
        parts.push_back(&renderer->gameObject());
    return parts;
}

// A body with a dismember model keeps its parts there (the killer chops through it); a bare model's
// parts are its renderers.
std::vector<bool> VictimBindData::ChoppedParts() const {
    // The two kinds of list are not interchangeable: a captive must be loaded with the same setup
    // it was saved with, or the flags land on different parts.
    if (const auto* dismember = GetComponent<VictimDismemberModel>()) return dismember->SaveChoppedParts();
    std::vector<bool> shown;
    for (const nh::GameObject* part : BodyParts()) shown.push_back(part->activeSelf());
    return shown;
}

bool VictimBindData::LoadChoppedParts(const std::vector<bool>& shown) {
    if (auto* dismember = GetComponent<VictimDismemberModel>()) {
        dismember->LoadChopppedParts(shown);
        // The answer comes from the list alone, so any false flag counts as chopped.
        return std::find(shown.begin(), shown.end(), false) != shown.end();
    }
    bool chopped = false;
    const std::vector<nh::GameObject*> parts = BodyParts();
    for (size_t i = 0; i < parts.size(); ++i) {
        // Flags match parts by position. With four parts and the list {true, false}, part 1 is
        // hidden, parts 0, 2 and 3 are shown, and the result is true. An empty list shows the
        // whole body, and flags beyond the last part are ignored.
        const bool show = i >= shown.size() || shown[i];
        parts[i]->SetActive(show);
        chopped = chopped || !show;
    }
    return chopped;
}

void VictimBindData::ResetChoppedParts() {
    if (auto* dismember = GetComponent<VictimDismemberModel>()) {
        dismember->ResetChoppedParts();
        return;
    }
    for (nh::GameObject* part : BodyParts()) part->SetActive(true);
}

void VictimBindData::ApplyFullMaterial(const std::shared_ptr<nh::Material>& material) {
    if (!material) return;
    // Hidden parts are painted too, so a part that is shown again later already wears the current
    // look.
    for (nh::GameObject* part : BodyParts())
        if (nh::MeshRenderer* renderer = part->GetComponent<nh::MeshRenderer>()) renderer->SetSharedMaterial(material);
}

void VictimBindData::Dead() {
    // Stopping first means a second call restarts the one-second wait instead of running two side
    // by side. It also ends the other routines started on this component.
    StopAllRoutines();
    StartRoutine(DeathDelay());
}

nh::Routine VictimBindData::DeathDelay() {
    co_await nh::WaitSeconds(1.0f);
    // Tweens on the captive's transform may play on for the first second after death; then they
    // are ended so that they no longer move the body.
    nh::Tweens::KillTarget(transform(), true);
    co_await nh::EndOfFrame();
}
