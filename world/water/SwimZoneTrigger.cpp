/*
 * Turns trigger contacts of the player's body and head into the swimming mode, dive and surface
 * sounds, mixer blends and the underwater event. Contacts repeat through OnTriggerStay: the body
 * drives the mode, the head drives Dive. Two static lists record which zones hold each part, and
 * isUnder marks the zone that has to surface the player; when the head leaves that zone, the flag
 * passes to another holder or Surface runs. Awake fills the references first, since later steps
 * skip whatever is unset.
 */
#include "world/water/SwimZoneTrigger.h"

#include <algorithm>
#include <utility>

#include "core/hub/Message.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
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
NH_STATIC_RESTORE(SwimZoneTriggerBody, Game, SwimZoneTrigger::bodyZones);

NH_REGISTER(SwimZoneTrigger, "SwimZoneTrigger")
    .Field("pStates", &SwimZoneTrigger::pStates)
    .Field("fps", &SwimZoneTrigger::fps)
    .Field("r", &SwimZoneTrigger::r)
    .Field("isUnder", &SwimZoneTrigger::isUnder)
    .Field("ActivateWhenSwimming", &SwimZoneTrigger::ActivateWhenSwimming)
    .Field("audioMixer", &SwimZoneTrigger::audioMixer)
    .Field("underwaterSnapshot", &SwimZoneTrigger::underwaterSnapshot)
    .Field("normalSnapshot", &SwimZoneTrigger::normalSnapshot)
    .Op("ForceExit", &SwimZoneTrigger::ForceExit);

namespace {
using OrsolinClone::PlayerStates;
using Mode = OrsolinClone::PlayerStates::States;

// Share of the remaining volume gap closed per second while moving; Update uses 1 when the player
// is still.
constexpr float SwimFadeInRate = 3.0f;

// Takes a pointer to member so that setSFX can loop over the sources; null when either the
// references or the source is missing.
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

// Drops dead references before testing, so after a true result back() is a live zone. The removal
// keeps the order, which makes back() the zone that joined last.
bool HeadHeld() {
    auto& zones = SwimZoneTrigger::touchedSwimZones;
    zones.erase(std::remove_if(zones.begin(), zones.end(), [](const nh::Ref<SwimZoneTrigger>& z) { return !z; }),
                zones.end());
    return !zones.empty();
}
} // namespace

void SwimZoneTrigger::Awake() {
    // The fallbacks form a chain: the states give `r`, and `r` gives `fps`. Without states neither
    // is filled in, while references already set are kept.
    if (!pStates)
        if (nh::GameObject* player = nh::GameObject::Find("Player")) pStates = player->GetComponent<PlayerStates>();
    if (PlayerStates* states = pStates.Get()) {
        if (!r) r = states->r;
        if (!fps)
            if (OrsolinClone::pReferences* refs = r.Get()) fps = refs->firstPersonController;
    }
    // A wrong snapshot name is reported here because BlendTo passes over unknown names silently.
    if (audioMixer)
        for (const auto& [key, snapshot] :
             {std::pair{"underwaterSnapshot", &underwaterSnapshot}, std::pair{"normalSnapshot", &normalSnapshot}})
            if (!audioMixer->FindSnapshot(*snapshot))
                nh::Log::Error("SwimZoneTrigger on ", gameObject().name(), ": ", key, " \"", *snapshot,
                               "\" is no snapshot of the mixer \"", audioMixer->name(), "\"");
    setSFX();
}

// Runs at wake and again on each dive, before the sounds are played.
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
    const bool inCutscene = states && states->StateCheck() == Mode::Cutscene;
    // Stay contacts repeat, so the flag keeps the zone from being listed twice. The body is
    // recorded even in a cut-scene or without states, so BodyHeld stays right.
    if (isBody && !bodyInside_) {
        bodyZones.emplace_back(this);
        bodyInside_ = true;
    }
    // In a cut-scene this calls ForceExit on every contact; after the first, no zone has isUnder
    // set and the call returns early.
    if (isBody && states) {
        if (inCutscene)
            ForceExit();
        else if (states->StateCheck() != Mode::Swimming)
            states->ChangeState(Mode::Swimming);
    }
    // The zone joins even when another has already dived, so it can take over isUnder when that
    // one lets go.
    if (isHead && !addedToList) {
        touchedSwimZones.emplace_back(this);
        addedToList = true;
    }
    // A cut-scene has surfaced the player: the head dives again once it is over.
    if (isHead && !inCutscene && !isUnder && !HeadUnder() && Message::isUnderwaterEvent.HasHandlers()) Dive();
}

void SwimZoneTrigger::Dive() {
    BlendTo(underwaterSnapshot, DiveBlendSeconds);
    setSFX();
    const OrsolinClone::pReferences* refs = r.Get();
    if (nh::AudioSource* ambience = refs ? refs->waterAmbience.Get() : nullptr) ambience->Play();
    if (nh::AudioSource* dive = refs ? refs->DiveSFX.Get() : nullptr) dive->Play();
    if (nh::AudioSource* swim = refs ? refs->swimmingSFX.Get() : nullptr) {
        // Starts silent; Update raises the volume once the player moves.
        swim->volume = 0.0f;
        swim->Play();
    }
    Message::isUnderwaterEvent.Raise(true);
    isUnder = true;
    SetObjectsActive(ActivateWhenSwimming, true);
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
    // Clamping keeps a long frame from overshooting: moving with dt 0.5 gives 1.5, cut to 1, which
    // lands on full volume. With dt 0.02 the rate is 0.06, so volume goes 0, 0.06, 0.1164;
    // standing still from 1 it drops to 0.98.
    const float rate = moving ? nh::Mathf::Clamp01(SwimFadeInRate * dt) : nh::Mathf::Clamp01(dt);
    swim->volume += ((moving ? 1.0f : 0.0f) - swim->volume) * rate;
}

void SwimZoneTrigger::OnTriggerExit(nh::Collider& other) {
    nh::GameObject& body = other.gameObject();
    if (body.CompareTag("Head")) {
        // Must come before HeadHeld, which would otherwise count this zone as still holding the
        // head.
        if (addedToList) LeaveList();
        if (isUnder) {
            // With zones A and B overlapping and A having dived, leaving A hands isUnder to B with
            // no event or sound; leaving B then surfaces the player.
            if (HeadHeld()) {
                // Another zone still holds the head: it surfaces the player later, and this zone can
                // dive again next time.
                isUnder = false;
                if (SwimZoneTrigger* holder = touchedSwimZones.back().Get()) holder->isUnder = true;
            } else if (Message::isUnderwaterEvent.HasHandlers()) {
                Message::isUnderwaterEvent.Raise(false);
                Surface();
            }
        }
        // The body went first in this step and waited for the head.
        if (!HeadHeld() && !BodyHeld()) LeaveWater();
        return;
    }
    if (!body.CompareTag("Player")) return;
    LeaveBodyList();
    // While a zone still holds the head the swimming goes on, and the head's exit ends it.
    if (!HeadHeld()) LeaveWater();
}

void SwimZoneTrigger::LeaveWater() {
    PlayerStates* states = pStates.Get();
    // Leaves other modes alone, so a cut-scene is not replaced by Normal, and a repeated call
    // after the change does nothing.
    if (!states || states->StateCheck() != Mode::Swimming) return;
    states->ChangeState(Mode::Normal);
    if (OrsolinClone::FirstPersonController* controller = fps.Get()) {
        controller->currentGravity = nh::Vector3::zero();
        controller->NegateFallDamage();
        controller->ForceJump();
    }
    SetObjectsActive(ActivateWhenSwimming, false);
}

// Removes this zone and any dead references in one pass.
void SwimZoneTrigger::LeaveBodyList() {
    auto& zones = bodyZones;
    zones.erase(std::remove_if(zones.begin(), zones.end(),
                               [this](const nh::Ref<SwimZoneTrigger>& z) { return !z || z.Get() == this; }),
                zones.end());
    bodyInside_ = false;
}

bool SwimZoneTrigger::BodyHeld() {
    auto& zones = bodyZones;
    zones.erase(std::remove_if(zones.begin(), zones.end(), [](const nh::Ref<SwimZoneTrigger>& z) { return !z; }),
                zones.end());
    return !zones.empty();
}

// Takes the zone out of both lists without waiting for an exit contact. If it held the player
// under, another zone holding the head inherits isUnder, so that zone's exit or a ForceExit can
// still surface the player.
void SwimZoneTrigger::OnDisable() {
    if (bodyInside_) LeaveBodyList();
    if (!addedToList) return;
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

// Leaves the event to the callers, which raise false just before this. Clearing isUnder also stops
// Update from changing the swimming volume.
void SwimZoneTrigger::Surface() {
    isUnder = false;
    const OrsolinClone::pReferences* refs = r.Get();
    if (nh::AudioSource* emerge = refs ? refs->EmergeSFX.Get() : nullptr) emerge->Play();
    if (nh::AudioSource* swim = refs ? refs->swimmingSFX.Get() : nullptr) {
        swim->Stop();
        swim->volume = 0.0f;
    }
    BlendTo(normalSnapshot, SurfaceBlendSeconds);
    if (nh::AudioSource* ambience = refs ? refs->waterAmbience.Get() : nullptr) ambience->Stop();
}

void SwimZoneTrigger::ForceExit() {
    // Overlapping zones dive once: the one that holds the player under surfaces them.
    SwimZoneTrigger* under = isUnder ? this : nullptr;
    // This zone has priority; otherwise the first listed zone with isUnder is taken, so any zone
    // can be asked to surface the player.
    for (const nh::Ref<SwimZoneTrigger>& zone : touchedSwimZones)
        if (SwimZoneTrigger* z = zone.Get(); !under && z && z->isUnder) under = z;
    if (!under) return;
    Message::isUnderwaterEvent.Raise(false);
    under->Surface();
}

// Without a mixer or a matching snapshot the current mix stays.
void SwimZoneTrigger::BlendTo(const std::string& snapshot, float seconds) const {
    if (!audioMixer) return;
    if (nh::AudioMixerSnapshot* target = audioMixer->FindSnapshot(snapshot)) target->TransitionTo(seconds);
}
