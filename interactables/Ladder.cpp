/*
 * Moves the player in and out of the Ladder mode from trigger contacts and keeps the ladder's
 * prompt in step. OnTriggerStay starts the climb and plays its sounds; OnTriggerExit ends it
 * through ExitLadder, which drops the forced prompt, stops the body and starts a cooldown. Looking
 * at the ladder and pressing on it go through DisplayCheck and Interact, and both pick a prompt by
 * comparing heights. AutoCrouch is a separate volume that reads the same player states and acts
 * only during a climb.
 */
#include "interactables/Ladder.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

NH_REGISTER(Ladder, "Ladder")
    .Base<OrsolinClone::Interactable>()
    .Field("InteractionStringDefault", &Ladder::InteractionStringDefault)
    .Field("defaultGUID", &Ladder::defaultGUID)
    .Field("InteractionStringFailure", &Ladder::InteractionStringFailure)
    .Field("failedGUID", &Ladder::failedGUID)
    .Field("InteractionStringClimbing", &Ladder::InteractionStringClimbing)
    .Field("climbingGUID", &Ladder::climbingGUID)
    .Field("pStates", &Ladder::pStates)
    .Field("fps", &Ladder::fps)
    .Field("r", &Ladder::r)
    .Field("climbSFX", &Ladder::climbSFX)
    .Op("ExitLadder", &Ladder::ExitLadder);

NH_REGISTER(AutoCrouch, "AutoCrouch").Field("pStates", &AutoCrouch::pStates);

namespace {

using States = OrsolinClone::PlayerStates::States;

// Null when there is no "Player" object or it carries no PlayerStates; the trigger callbacks then
// do nothing.
nh::Ref<OrsolinClone::PlayerStates> FindPlayerStates() {
    nh::GameObject* player = nh::GameObject::Find("Player");
    return player ? player->GetComponent<OrsolinClone::PlayerStates>() : nullptr;
}

// The text of a GUID in the active language; the authored English when the GUID is missing or unknown.
std::string Localized(const std::string& guid, const std::string& english) {
    std::string text = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
    return text.empty() ? english : text;
}

} // namespace

void Ladder::Awake() {
    Interactable::Awake();
    if (!pStates) pStates = FindPlayerStates();
    // When the player states are found, their references replace those set on the ladder.
    if (OrsolinClone::PlayerStates* states = pStates.Get()) {
        r = states->r;
        if (OrsolinClone::pReferences* refs = r.Get()) fps = refs->firstPersonController;
    }
    ShowPrompt(Prompt::Default);
}

// Listens only while enabled; the add here and the remove in OnDisable must stay a pair.
void Ladder::OnEnable() { Message::InteractionReleasePlayer.Add(this, &Ladder::ReleasedByPlayerEvent); }
void Ladder::OnDisable() { Message::InteractionReleasePlayer.Remove(this, &Ladder::ReleasedByPlayerEvent); }
void Ladder::OnDestroy() { Interactable::OnDestroy(); }

void Ladder::ShowPrompt(Prompt prompt) {
    // The kind of prompt is kept beside its text, so that UpdateTranslation can rebuild it in a
    // new language and a release can recognise the failure text.
    prompt_ = prompt;
    switch (prompt) {
    case Prompt::Default: InteractionString = Localized(defaultGUID, InteractionStringDefault); break;
    case Prompt::Climbing: InteractionString = Localized(climbingGUID, InteractionStringClimbing); break;
    case Prompt::Failure: InteractionString = Localized(failedGUID, InteractionStringFailure); break;
    case Prompt::None: InteractionString.clear(); break;
    }
}

void Ladder::UpdateTranslation() { ShowPrompt(prompt_); }

// The forced text stays with the interaction system until ExitLadder ends it, so a climb must
// finish through that method.
void Ladder::ForceClimbingPrompt() {
    ShowPrompt(Prompt::Climbing);
    if (OrsolinClone::pReferences* refs = r.Get())
        if (OrsolinClone::InteractionSystem* look = refs->interactionSystem.Get())
            look->ForceInteractionString(InteractionString);
}

// Compares the heights of the two transforms: for a ladder at y = 2, a player at exactly 2 counts
// as above. Missing references count as below.
bool Ladder::PlayerAtOrAboveLadder() const {
    OrsolinClone::pReferences* refs = r.Get();
    nh::Transform* player = refs ? refs->playerTransform.Get() : nullptr;
    return player && player->position().y >= transform().position().y;
}

void Ladder::OnTriggerStay(nh::Collider& other) {
    OrsolinClone::PlayerStates* states = pStates.Get();
    if (!states || !other.gameObject().CompareTag("Player")) return;
    const States mode = states->StateCheck();
    // The cooldown keeps a player who has just left from being caught again by the next contact.
    if (mode == States::Normal && !cooldown) {
        nh::Log::Info("Enter Ladder, previous state was: ", OrsolinClone::ToString(mode), " now entering ladder...");
        ForceClimbingPrompt();
        states->ChangeState(States::Ladder);
    } else if (mode == States::Ladder) {
        OrsolinClone::FirstPersonController* body = fps.Get();
        // Standing still on the ladder pauses the sound timer without resetting it.
        if (!body || !body->isMoving) return;
        ForceClimbingPrompt();
        sfxDelay += nh::Time::deltaTime();
        AudioSourceRandom* sfx = climbSFX.Get();
        // Both conditions must hold: after 0.5 s of movement a clip of 0.8 s still plays to its
        // end before the next one starts.
        if (sfxDelay >= 0.5f && sfx && !sfx->Audio.isPlaying()) {
            sfx->PlayRandom();
            sfxDelay = 0;
        }
    } else if (mode == States::Swimming) {
        ExitLadder(); // the player stays swimming
    }
}

void Ladder::OnTriggerExit(nh::Collider& other) {
    OrsolinClone::PlayerStates* states = pStates.Get();
    if (!states || !other.gameObject().CompareTag("Player")) return;
    // If another mode has taken over during the climb, leaving the volume must not force it back
    // to Normal.
    if (states->StateCheck() != States::Ladder) return;
    ExitLadder();
    states->ChangeState(States::Normal);
}

// Leaves the player's mode alone, so the caller decides: OnTriggerExit goes to Normal, while the
// swimming branch changes nothing.
void Ladder::ExitLadder() {
    // Stops an earlier cooldown, whose end would clear the flag too soon: a second exit 0.3 s
    // after the first keeps the ladder closed until 0.8 s.
    StopAllRoutines();
    StartRoutine(CoolDown());
    OrsolinClone::pReferences* refs = r.Get();
    if (refs)
        if (OrsolinClone::InteractionSystem* look = refs->interactionSystem.Get()) look->EndForceInteractionString();
    // Gravity and velocity are both zeroed so that speed from the climb is not carried into
    // walking or falling.
    if (OrsolinClone::FirstPersonController* body = fps.Get()) body->currentGravity = nh::Vector3::zero();
    if (refs)
        if (nh::Rigidbody* body = refs->rigidbody.Get()) body->SetVelocity(nh::Vector3::zero());
    ShowPrompt(Prompt::Default);
}

nh::Routine Ladder::CoolDown() {
    cooldown = true;
    co_await nh::WaitSeconds(0.5f);
    cooldown = false;
}

void Ladder::DisplayCheck() {
    if (OrsolinClone::PlayerStates* states = pStates.Get()) {
        const States mode = states->StateCheck();
        // During a climb or a swim the prompt is left to the trigger callbacks.
        if (mode == States::Ladder || mode == States::Swimming) return;
    }
    if (PlayerAtOrAboveLadder()) {
        // Only an empty text is restored below, so "Can't reach" survives repeated checks until
        // the release.
        ShowPrompt(Prompt::None);
    } else if (InteractionString.empty()) {
        ShowPrompt(Prompt::Default);
    }
}

void Ladder::Interact() {
    if (PlayerAtOrAboveLadder()) return;
    ShowPrompt(Prompt::Failure);
}

void Ladder::ReleasedByPlayerEvent() {
    // The event names no ladder, so only one that shows the failure text reacts.
    if (prompt_ == Prompt::Failure) ShowPrompt(Prompt::Default);
}

void AutoCrouch::Awake() {
    if (!pStates) pStates = FindPlayerStates();
}

void AutoCrouch::OnTriggerStay(nh::Collider& other) {
    OrsolinClone::PlayerStates* states = pStates.Get();
    if (!states || !other.gameObject().CompareTag("Head")) return;
    if (states->StateCheck() != States::Ladder) return;
    OrsolinClone::pReferences* refs = states->r.Get();
    OrsolinClone::FirstPersonController* body = refs ? refs->firstPersonController.Get() : nullptr;
    // Contacts repeat while the head is inside, so a body already crouching is left alone.
    if (body && !body->isCrouching) body->Crouch();
}
