/*
 * Turns each look-ray hit into one step up or down of the look amount, then matches the tone to
 * it. The collider's tag picks the step; both kinds of screen share Drain and differ in what they
 * trigger once it reports the maximum.
 */
#include "world/PlayerTVLook.h"

#include <algorithm>

#include "core/achievements/AchievementManager.h"
#include "core/effects/BleedBehavior.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "player/PlayerStates.h"

NH_REGISTER(PlayerTVLook, "PlayerTVLook")
    .Field("lookMax", &PlayerTVLook::lookMax)
    .Field("rate", &PlayerTVLook::rate)
    .Field("deathFSM", &PlayerTVLook::deathFSM)
    .Field("audioTone", &PlayerTVLook::audioTone)
    .Field("pStates", &PlayerTVLook::pStates)
    .Field("monsterWorldFSM", &PlayerTVLook::monsterWorldFSM)
    .Field("lookAmount", &PlayerTVLook::lookAmount)
    .Op("Setup", &PlayerTVLook::Setup);

namespace {

// One drain step; true when the amount reached the maximum (it then starts again at 0).
bool Drain(PlayerTVLook& look) {
    const OrsolinClone::PlayerStates* states = look.pStates.Get();
    if (states && states->StateCheck() == OrsolinClone::PlayerStates::States::Cutscene) return false;
    // At the default rate of 0.025 and maximum of 1, a full drain takes 1 / 0.025 = 40 seconds of
    // looking.
    look.lookAmount += nh::Time::deltaTime() * look.rate;
    // Written before the reset below, so the last step shows the full amount and not 0.
    BleedBehavior::BloodAmount = look.lookAmount;
    if (look.lookAmount < look.lookMax) return false;
    look.lookAmount = 0.0f;
    return true;
}

} // namespace

void PlayerTVLook::Start() { Setup(); }

void PlayerTVLook::Setup() {
    lookAmount = 0.0f;
    if (nh::AudioSource* tone = audioTone.Get()) tone->volume = 0.0f;
}

void PlayerTVLook::CheckIfLookingAtTV(nh::Collider* collider) {
    if (!collider) return; // the ray hit nothing: the stare holds where it is
    if (collider->CompareTag("TVDrain"))
        DrainLook();
    else if (collider->CompareTag("TVDrainPortal"))
        DrainLookPortal();
    else
        NotLooking();
    FollowTone();
}

void PlayerTVLook::DrainLook() {
    if (!Drain(*this)) return;
    if (AchievementManager* achievements = AchievementManager::instance.Get()) achievements->UnlockAchievement("WTX");
    if (nh::GraphOwner* graph = deathFSM.Get()) graph->SendEvent("TVDeath");
}

void PlayerTVLook::DrainLookPortal() {
    if (Drain(*this))
        if (nh::GraphOwner* graph = monsterWorldFSM.Get()) graph->SendEvent("MonsterWorldTeleport");
}

// The amount may end a little below 0; the fall then stops there.
void PlayerTVLook::NotLooking() {
    // With rate 0.025 and a frame of 0.02 s a step takes off 0.001, so 0.0004 ends at -0.0006 and
    // the next call leaves it there.
    if (lookAmount > 0.0f) lookAmount -= 2.0f * rate * nh::Time::deltaTime();
}

void PlayerTVLook::FollowTone() {
    nh::AudioSource* tone = audioTone.Get();
    if (!tone) return;
    // The clamp covers that small negative rest as well as a lookMax set above 1.
    tone->volume = std::clamp(lookAmount, 0.0f, 1.0f);
    if (tone->volume <= 0.0f) {
        if (tone->isPlaying()) tone->Stop();
    } else if (!tone->isPlaying()) {
        // Started only when silent, so a running tone is not restarted on each call.
        tone->Play();
    }
}
