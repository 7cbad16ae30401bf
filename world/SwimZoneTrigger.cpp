/*
 * Follows the player's body and head through water volumes separately. The body switches the
 * player between swimming and normal mode; the head dives and surfaces, with the sounds and the
 * underwater event. Zones touched by the head share the static list touchedSwimZones, so
 * overlapping zones behave as one body of water: the zone that dived carries isUnder and hands it
 * to another listed zone when the head leaves it first.
 */
#include "world/SwimZoneTrigger.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Mathf.h"
#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "player/FirstPersonController.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

NH_STATIC_RESTORE(SwimZoneTrigger, Game, SwimZoneTrigger::touchedSwimZones);

NH_REGISTER(SwimZoneTrigger, "SwimZoneTrigger")
    .Field("pStates", &SwimZoneTrigger::pStates)
    .Field("fps", &SwimZoneTrigger::fps)
    .Field("r", &SwimZoneTrigger::r)
    .Field("isUnder", &SwimZoneTrigger::isUnder)
    .Field("ActivateWhenSwimming", &SwimZoneTrigger::ActivateWhenSwimming)
    .Op("ForceExit", &SwimZoneTrigger::ForceExit);

namespace {
using OrsolinClone::PlayerStates;
using Mode = OrsolinClone::PlayerStates::States;

constexpr float SwimFadeInRate = 3.0f;

nh::AudioSource* Sound(const OrsolinClone::pReferences* refs,
                       nh::Ref<nh::AudioSource> OrsolinClone::pReferences::*which) {
    return refs ? (refs->*which).Get() : nullptr;
}

void SetObjectsActive(const std::vector<nh::Ref<nh::GameObject>>& objects, bool active) {
    for (const nh::Ref<nh::GameObject>& ref : objects)
        if (nh::GameObject* object = ref.Get()) object->SetActive(active);
}

// Whether a zone that holds the head has already put the player under: overlapping zones dive once.
bool HeadUnder() {
    for (const nh::Ref<SwimZoneTrigger>& zone : SwimZoneTrigger::touchedSwimZones)
        if (const SwimZoneTrigger* z = zone.Get(); z && z->isUnder) return true;
    return false;
}

// Destroyed zones are dropped first, or they would count as still holding the head. A true result
// also guarantees that touchedSwimZones.back() exists, which the hand-overs rely on.
bool HeadHeld() {
    auto& zones = SwimZoneTrigger::touchedSwimZones;
    zones.erase(std::remove_if(zones.begin(), zones.end(), [](const nh::Ref<SwimZoneTrigger>& z) { return !z; }),
                zones.end());
    return !zones.empty();
}
} // namespace

// References already set are kept. The gaps are filled in order, because fps is looked up through
// r, and r through the player's states.
void SwimZoneTrigger::Awake() {
    if (!pStates)
        if (nh::GameObject* player = nh::GameObject::Find("Player")) pStates = player->GetComponent<PlayerStates>();
    if (PlayerStates* states = pStates.Get()) {
        if (!r) r = states->r;
        if (!fps)
            if (OrsolinClone::pReferences* refs = r.Get()) fps = refs->firstPersonController;
    }
    setSFX();
}

void SwimZoneTrigger::setSFX() {
    const OrsolinClone::pReferences* refs = r.Get();
    using R = OrsolinClone::pReferences;
    for (auto which : {&R::waterAmbience, &R::swimmingSFX, &R::EmergeSFX, &R::DiveSFX})
        if (nh::AudioSource* source = Sound(refs, which)) {
            source->ignoreListenerPause = true;
            source->ignoreListenerVolume = true;
            source->SetEnabled(false);
            source->SetEnabled(true);
        }
}

void SwimZoneTrigger::OnTriggerStay(nh::Collider& other) {
    nh::GameObject& body = other.gameObject();
    const bool isBody = body.CompareTag("Player");
    const bool isHead = body.CompareTag("Head");
    if (!isBody && !isHead) return;
    PlayerStates* states = pStates.Get();
    if (isBody && states) {
        const Mode mode = states->StateCheck();
        // This is tested on every stay callback, so a player who drops out of swimming mode while
        // still in the water is put back into it. A cut-scene's mode is not overwritten.
        if (mode != Mode::Swimming && mode != Mode::Cutscene) states->ChangeState(Mode::Swimming);
        if (mode == Mode::Cutscene) ForceExit();
    }
    // Stay callbacks repeat, so the flag keeps this zone from being listed twice.
    if (isHead && !addedToList) {
        touchedSwimZones.emplace_back(this);
        addedToList = true;
    }
    // Without a handler for the event nothing below runs and isUnder stays false, so the dive is
    // tried again on the next callback.
    if (isHead && !isUnder && !HeadUnder() && Message::isUnderwaterEvent.HasHandlers()) {
        // Comes before the Play calls because it switches each source off and on, which could cut
        // off a sound just started.
        setSFX();
        const OrsolinClone::pReferences* refs = r.Get();
        if (nh::AudioSource* ambience = refs ? refs->waterAmbience.Get() : nullptr) ambience->Play();
        if (nh::AudioSource* dive = refs ? refs->DiveSFX.Get() : nullptr) dive->Play();
        if (nh::AudioSource* swim = refs ? refs->swimmingSFX.Get() : nullptr) {
            // Starts silent; Update fades it in once the player moves.
            swim->volume = 0.0f;
            swim->Play();
        }
        Message::isUnderwaterEvent.Raise(true);
        isUnder = true;
        SetObjectsActive(ActivateWhenSwimming, true);
    }
}

// The swimming sound follows the movement while this zone holds the player under.
void SwimZoneTrigger::Update() {
    if (!isUnder) return;
    const OrsolinClone::pReferences* refs = r.Get();
    nh::AudioSource* swim = refs ? refs->swimmingSFX.Get() : nullptr;
    if (!swim) return;
    const OrsolinClone::FirstPersonController* body = fps.Get();
    const bool moving = body && body->isMoving;
    const float dt = nh::Time::deltaTime();
    // The rate is the share of the remaining gap closed this frame. At 0.02 s a moving player
    // closes 0.06 of it, so the volume goes from 0 to 0.06 and then to 0.1164; a still one closes
    // 0.02, a slower fade-out. Clamping keeps a long frame from overshooting: 0.5 s would give 1.5
    // and is cut to 1.
    const float rate = moving ? nh::Mathf::Clamp01(SwimFadeInRate * dt) : nh::Mathf::Clamp01(dt);
    swim->volume += ((moving ? 1.0f : 0.0f) - swim->volume) * rate;
}

void SwimZoneTrigger::OnTriggerExit(nh::Collider& other) {
    nh::GameObject& body = other.gameObject();
    if (body.CompareTag("Head")) {
        // This zone leaves the list first, so that HeadHeld below speaks of the other zones alone.
        if (addedToList) LeaveList();
        if (!isUnder) return;
        if (HeadHeld()) {
            // Another zone still holds the head: it surfaces the player later, and this zone can dive
            // again next time.
            isUnder = false;
            // Say the head is in A and B and A dived. Leaving A passes isUnder to B without
            // surfacing; leaving B then finds the list empty and surfaces the player.
            if (SwimZoneTrigger* holder = touchedSwimZones.back().Get()) holder->isUnder = true;
        } else if (Message::isUnderwaterEvent.HasHandlers()) {
            Surface(true);
        }
        return;
    }
    if (!body.CompareTag("Player")) return;
    PlayerStates* states = pStates.Get();
    // While a zone still holds the head, the body leaving this one does not end the swim.
    if (!states || states->StateCheck() != Mode::Swimming || HeadHeld()) return;
    states->ChangeState(Mode::Normal);
    if (OrsolinClone::FirstPersonController* controller = fps.Get()) {
        // Cleared before the forced jump, so the gravity value gathered earlier is not carried
        // into it.
        controller->currentGravity = nh::Vector3::zero();
        controller->NegateFallDamage();
        controller->ForceJump();
    }
    SetObjectsActive(ActivateWhenSwimming, false);
}

void SwimZoneTrigger::OnDisable() {
    if (!addedToList) return;
    // A disabled zone must not stay listed, or HeadHeld would go on reporting the head as under
    // water.
    LeaveList();
    if (isUnder && HeadHeld()) {
        isUnder = false;
        if (SwimZoneTrigger* holder = touchedSwimZones.back().Get()) holder->isUnder = true;
    }
}

void SwimZoneTrigger::LeaveList() {
    auto& zones = touchedSwimZones;
    zones.erase(std::remove_if(zones.begin(), zones.end(),
                               [this](const nh::Ref<SwimZoneTrigger>& z) { return !z || z.Get() == this; }),
                zones.end());
    addedToList = false;
}

// The ActivateWhenSwimming objects are left alone here; they are switched off when the body leaves
// the water and the mode returns to Normal.
void SwimZoneTrigger::Surface(bool raise) {
    if (raise) Message::isUnderwaterEvent.Raise(false);
    isUnder = false;
    const OrsolinClone::pReferences* refs = r.Get();
    if (nh::AudioSource* emerge = refs ? refs->EmergeSFX.Get() : nullptr) emerge->Play();
    if (nh::AudioSource* swim = refs ? refs->swimmingSFX.Get() : nullptr) {
        swim->Stop();
        swim->volume = 0.0f;
    }
    if (nh::AudioSource* ambience = refs ? refs->waterAmbience.Get() : nullptr) ambience->Stop();
}

// The event is raised here, so Surface is told not to send it a second time; as in a normal
// surfacing, it goes out before the sounds change.
void SwimZoneTrigger::ForceExit() {
    Message::isUnderwaterEvent.Raise(false);
    Surface(false);
}
