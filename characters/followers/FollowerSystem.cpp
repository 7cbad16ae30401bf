/*
 * Runs the player's follow, wait and go-there commands from one check per frame. Each check drops
 * lost followers, then casts a ray from the camera: a captive in sight leads to FollowStay, a miss
 * with followers in the list leads to GoThere. Both change followingVictims and then ask the
 * captive for a state, while the prompt and the HasFollowers message are set along the way. The
 * list is the shared state, and the methods that alter it go through UpdateCarve so that the
 * obstacle stays in step with it.
 */
#include "characters/followers/FollowerSystem.h"

#include <algorithm>
#include <string_view>

#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/tables/LayerNames.h"
#include "core/ui/ControlInputDisplay.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "player/InteractionSystem.h"
#include "player/pReferences.h"

// The op named "RemoveFollower" is bound to RemoveFollowerObject, which takes a game object, and
// not to the method of the same name, which takes a VictimBindData.
NH_REGISTER(FollowerSystem, "FollowerSystem")
    .Field("dynamicDialogue", &FollowerSystem::dynamicDialogue)
    .Field("r", &FollowerSystem::r)
    .Field("range", &FollowerSystem::range)
    .Field("goThereRange", &FollowerSystem::goThereRange)
    .Field("promptText", &FollowerSystem::promptText)
    .Field("victimLayer", &FollowerSystem::victimLayer)
    .Field("followingVictims", &FollowerSystem::followingVictims)
    .Field("NavMeshCarve_", &FollowerSystem::NavMeshCarve_)
    .Field("followMeGUID", &FollowerSystem::followMeGUID)
    .Field("waitHereGUID", &FollowerSystem::waitHereGUID)
    .Field("goThereGUID", &FollowerSystem::goThereGUID)
    .Op("GoThere", &FollowerSystem::GoThere)
    .Op("RemoveFollower", &FollowerSystem::RemoveFollowerObject)
    .Op("EveryonePanic", &FollowerSystem::EveryonePanic)
    .Op("EveryoneStopFollowing", &FollowerSystem::EveryoneStopFollowing)
    .Op("EveryoneWarp", &FollowerSystem::EveryoneWarp);

namespace {

// The comparison is strict: 45 degrees passes, exactly 46 does not.
constexpr float MaxGoThereSlope = 46.0f;
constexpr std::string_view SeatedStates[] = {"NormalSit1", "NormalSit2", "NormalSit3", "Sit Indian Style"};

// Looks at animator layer 0 only, and matches when the current state has one of the listed names.
bool Seated(const nh::Animator& animator) {
    const nh::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    return std::any_of(std::begin(SeatedStates), std::end(SeatedStates),
                       [&](std::string_view name) { return info.IsName(name); });
}

void SetFollowerText(const std::string& text) {
    if (MobileController* touch = MobileController::instance.Get())
        if (nh::Text* label = touch->followerCommandText.Get()) label->SetText(text);
}

} // namespace

bool GoThereSpotAccepted(int hitLayer, int groundLayer, nh::Vector3 normal) {
    if (hitLayer != groundLayer) return false;
    // A normal of (0, 1, 1) gives 45 degrees and is accepted; a wall's (1, 0, 0) gives 90 and is
    // refused. The length is tested first because a zero vector has no angle to measure.
    const float slope = normal.sqrMagnitude() > 0 ? nh::Vector3::Angle(normal, nh::Vector3::up()) : 0.0f;
    return slope < MaxGoThereSlope;
}

void FollowerSystem::OnEnable() { inputPlayer = &nh::InputSystem::Of(world()).player(); }

void FollowerSystem::Update() { FollowerCheck(); }

// The camera of the player's references wins over the main camera. The result is null when there
// is neither, so callers must test it.
nh::Transform* FollowerSystem::CameraTransform() const {
    const OrsolinClone::pReferences* refs = r.Get();
    if (refs && refs->camera) return &refs->camera->transform();
    nh::Camera* main = nh::Camera::main();
    return main ? &main->transform() : nullptr;
}

// Compares by pointer. A null victim would match an entry whose object is gone, so pass a real
// one.
bool FollowerSystem::IsFollowing(const VictimBindData* victim) const {
    return std::any_of(followingVictims.begin(), followingVictims.end(),
                       [&](const nh::Ref<VictimBindData>& v) { return v.Get() == victim; });
}

// Replaces the whole list without checking MaxFollowers and without asking any captive for a
// state; the caller sees to the states.
void FollowerSystem::SetFollowingVictims(std::vector<nh::Ref<VictimBindData>> victims) {
    followingVictims = std::move(victims);
    UpdateCarve();
}

// The obstacle keeps lone captives out of where it stands; with a follower the way is open.
void FollowerSystem::UpdateCarve() {
    nh::GameObject* carve = NavMeshCarve_.Get();
    if (!carve) return;
    // Derived from the list each time, so calling this again is harmless; SetActive runs only when
    // the obstacle's state differs.
    const bool wanted = followingVictims.empty();
    if (carve->activeSelf() != wanted) carve->SetActive(wanted);
}

void FollowerSystem::HidePrompt() {
    ControlInputDisplay* prompt = promptText.Get();
    if (prompt && prompt->gameObject().activeSelf()) prompt->gameObject().SetActive(false);
}

void FollowerSystem::ShowPrompt() {
    ControlInputDisplay* prompt = promptText.Get();
    if (!prompt) return;
    // The prompt is kept off only when touch controls and VHSMode are both on. The next line acts
    // when the active flag equals `hidden`, meaning the prompt is in the wrong state: active while
    // it should be hidden, or the reverse.
    const bool hidden = MobileController::isTouchControls && MobileController::VHSMode;
    if (prompt->gameObject().activeSelf() == hidden) prompt->gameObject().SetActive(!hidden);
}

void FollowerSystem::SetPromptKey(const std::string& guid) {
    ControlInputDisplay* prompt = promptText.Get();
    // FollowerCheck calls this on each frame it has a command to offer, so an unchanged key stops
    // here. The touch label is therefore rewritten only when the key changes.
    if (!prompt || prompt->controlsGUID == guid) return;
    prompt->UpdateControls(guid);
    SetFollowerText(prompt->GetOutputWithoutControls());
}

// A follower that was killed, taken or rescued never walks with the player again: left in the list it
// would hold a place under the limit and take go-there commands.
void FollowerSystem::PruneFollowers() {
    // Entries whose object no longer exists go too. The order of those that remain is kept, which
    // PickObjective relies on when it takes the first follower.
    const auto gone = std::erase_if(followingVictims, [](const nh::Ref<VictimBindData>& v) {
        if (!v) return true;
        const VictimStates state = v->GetCurrentState();
        return state == VictimStates::Dead || state == VictimStates::Gone || state == VictimStates::Hang ||
               state == VictimStates::Sacrificed || state == VictimStates::Saved;
    });
    if (gone) UpdateCarve();
}

// Pruning comes first so that everything below works on current followers. After it, each early
// return decides which command, if any, can still run in this frame.
void FollowerSystem::FollowerCheck() {
    PruneFollowers();
    const OrsolinClone::pReferences* refs = r.Get();
    const OrsolinClone::InteractionSystem* interaction = refs ? refs->interactionSystem.Get() : nullptr;
    // While the player is busy with another interaction no command is read and no message is
    // raised. With no interaction system set, the check goes on as if the player were free.
    if (interaction && interaction->state() != OrsolinClone::InteractionSystem::States::CanInteract) {
        HidePrompt();
        return;
    }
    const VictimCreator* creator = VictimCreator::Instance.Get();
    if (!creator || creator->GetAllActiveVictims().empty()) {
        // Also hidden: a prompt left up when the last free captive was rescued would stay on screen.
        HidePrompt();
        Message::HasFollowers.Raise(false);
        return;
    }
    nh::Transform* camera = CameraTransform();
    if (!camera) return;
    // Read once for both the go-there and the follow branch below. Without an input player the
    // prompts still work but no command fires.
    const bool commanded = inputPlayer && inputPlayer->GetButtonDown("Command");
    nh::RaycastHit hit;
    // Only layers in victimLayer are tested, so a miss means no captive within `range` ahead, and
    // the command then concerns those already following.
    if (!nh::Physics::Raycast(camera->position(), camera->forward(), hit, range, victimLayer)) {
        if (!HasFollowers()) {
            Message::HasFollowers.Raise(false);
            HidePrompt();
            return;
        }
        Message::HasFollowers.Raise(true);
        SetPromptKey(goThereGUID);
        if (commanded) GoThere();
        return;
    }
    VictimBindData* victim = hit.collider ? hit.collider->GetComponent<VictimBindData>() : nullptr;
    if (!victim) return;
    const VictimStates state = victim->GetCurrentState();
    if (state == VictimStates::Saved) RemoveFollower(victim);
    if (!victim->CanFollow) return;
    // Returning here comes before the command is looked at, so pressing it at a captive in one of
    // these states does nothing.
    if (state == VictimStates::InCage || state == VictimStates::Panic || state == VictimStates::Saved) {
        HidePrompt();
        Message::HasFollowers.Raise(false);
        return;
    }
    ShowPrompt();
    Message::HasFollowers.Raise(true);
    // A seated captive gets up when looked at.
    if (nh::Animator* animator = victim->ModelAnimator(); animator && Seated(*animator)) animator->Play("Grounded");
    // The key is chosen before the command runs, so after a press the prompt changes at the next
    // check: from "follow me" to "wait here" once the captive is in the list.
    SetPromptKey(IsFollowing(victim) ? waitHereGUID : followMeGUID);
    if (commanded) FollowStay(victim);
}

// Works as a toggle on membership in the list: a follower is released to Idle, another captive
// joins if there is room.
void FollowerSystem::FollowStay(VictimBindData* victim) {
    if (!victim || victim->GetCurrentState() == VictimStates::InCage) return;
    const bool following = IsFollowing(victim);
    // With two followers, 2 >= 2 refuses a third. Membership is tested first, so a follower can be
    // told to wait even when the list is full or was loaded over the limit.
    if (!following && int(followingVictims.size()) >= MaxFollowers) {
        if (nh::GraphOwner* dialogue = dynamicDialogue.Get()) dialogue->SendEvent("TooManyFollowers");
        return;
    }
    if (following) {
        // Leaves the list before Idle is requested, so code run by the state change already sees
        // the captive as released.
        RemoveFollower(victim);
        victim->TryToChangeState(VictimStates::Idle);
        nh::Log::Info("Stop following me, " + victim->gameObject().name());
    } else if (victim->GetCurrentState() != VictimStates::MovingToPoint) {
        // Not reached for a captive in MovingToPoint: one outside the list that is still walking
        // to its spot cannot be called back until it leaves that state.
        followingVictims.emplace_back(victim);
        UpdateCarve();
        victim->TryToChangeState(VictimStates::Follow);
        nh::Log::Info("Follow me, " + victim->gameObject().name());
    }
}

void FollowerSystem::GoThere() {
    VictimBindData* chosen = nullptr;
    // Starting at `range` with <= makes this both the limit and the running minimum. With the
    // default 5, followers at 4 and 3 give the one at 3, and one at 6 is passed over. On equal
    // distances the later one in the list wins.
    float nearest = range;
    for (const nh::Ref<VictimBindData>& follower : followingVictims) {
        VictimBindData* v = follower.Get();
        if (!v) continue;
        const float d = nh::Vector3::Distance(transform().position(), v->transform().position());
        if (d <= nearest) {
            nearest = d;
            chosen = v;
        }
    }
    // Also the way out when there are followers but each is farther away than `range`.
    if (!chosen) {
        nh::Log::Info("No one is following me");
        return;
    }
    nh::Transform* camera = CameraTransform();
    nh::RaycastHit hit;
    // Trigger volumes are invisible: the player points at the floor it sees through them.
    if (!camera || !nh::Physics::Raycast(camera->position(), camera->forward(), hit, goThereRange,
                                         nh::LayerMask::DefaultRaycastLayers, nh::QueryTriggerInteraction::Ignore))
        return;
    // Until the spot is accepted nothing has been changed, so pointing at a wall or at nothing
    // leaves the follower walking with the player.
    const nh::GameObject* spot = hit.gameObject();
    if (!spot || !GoThereSpotAccepted(spot->layer(), nh::LayerMask::NameToLayer(LayerNames::Ground), hit.normal))
        return;
    nh::Log::Info("Go over there, " + chosen->gameObject().name());
    // Sent captives stop counting as followers, which frees a place under the limit. The point is
    // stored before MovingToPoint is requested because that state walks to it.
    RemoveFollower(chosen);
    chosen->GoTherePosition = hit.point;
    chosen->TryToChangeState(VictimStates::MovingToPoint);
}

// Clears out entries whose object is gone as well, and refreshes the obstacle only if something
// was erased. A victim not in the list is no error.
void FollowerSystem::RemoveFollower(VictimBindData* victim) {
    const auto removed =
        std::erase_if(followingVictims, [&](const nh::Ref<VictimBindData>& v) { return !v || v.Get() == victim; });
    if (removed) UpdateCarve();
}

// Entry point for callers that hold only the game object; null, or an object without
// VictimBindData, is ignored.
void FollowerSystem::RemoveFollowerObject(nh::GameObject* holder) {
    if (holder)
        if (VictimBindData* victim = holder->GetComponent<VictimBindData>()) RemoveFollower(victim);
}

// The list is emptied after the states are requested, so during the loop IsFollowing still answers
// true for those not yet removed. Whatever was added meanwhile is dropped as well.
void FollowerSystem::EveryonePanic() {
    const std::vector<nh::Ref<VictimBindData>> everyone = followingVictims;
    for (const nh::Ref<VictimBindData>& follower : everyone)
        if (VictimBindData* v = follower.Get()) v->TryToChangeState(VictimStates::Panic);
    SetFollowingVictims({});
}

// Takes the same steps as EveryonePanic, but leaves the captives in Idle.
void FollowerSystem::EveryoneStopFollowing() {
    const std::vector<nh::Ref<VictimBindData>> everyone = followingVictims;
    for (const nh::Ref<VictimBindData>& follower : everyone)
        if (VictimBindData* v = follower.Get()) v->TryToChangeState(VictimStates::Idle);
    SetFollowingVictims({});
}

// Off, moved, on: enabling the agent seats it on the mesh at the new place. Each keeps its parent.
void FollowerSystem::EveryoneWarp(nh::Transform* to) {
    if (!to) return;
    // All followers land on the same position and keep their rotation. Neither the list nor their
    // states change, and a captive without an agent is simply moved.
    for (const nh::Ref<VictimBindData>& follower : followingVictims) {
        VictimBindData* v = follower.Get();
        if (!v) continue;
        nh::NavMeshAgent* agent = v->navMeshAgent.Get();
        if (agent) agent->SetEnabled(false);
        v->transform().SetPosition(to->position());
        if (agent) agent->SetEnabled(true);
    }
}
