/*
 * Adds to the destructible's damage handling a shutdown of picture and sound and a count shared by
 * all sets, which leads to an achievement.
 */
#include "interactables/TelevisionSmash.h"

#include "core/achievements/AchievementManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/VideoPlayer.h"
#include "flow/decl/SavingManager.h"

NH_REGISTER(TelevisionSmash, "TelevisionSmash").Base<Destructable>().Field("tvAudio", &TelevisionSmash::tvAudio);

void TelevisionSmash::Start() {
    Setup();
    if (!tvAudio) tvAudio = gameObject().GetComponentInChildren<nh::AudioSource>();
}

void TelevisionSmash::Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) {
    // Filters before totalHP is touched, so a hit on another collider changes nothing. Testing
    // damaged here and again after the base call means a set is counted only on the hit that
    // breaks it.
    if (!hit || hit != collider.Get() || damaged) return;
    // One point left, so any hit of a point or more breaks the set.
    totalHP = 1;
    Destructable::Damage(hit, damage, hitPoint);
    if (!damaged) return;
    if (auto* video = gameObject().GetComponent<nh::VideoPlayer>()) video->Stop();
    if (nh::AudioSource* sound = tvAudio.Get()) sound->Stop();
    ++SavingManagerStatics::destroyedTVs;
    nh::Log::Info("TVS DESTROYED: ", SavingManagerStatics::destroyedTVs);
    // The 28th set does not unlock it, the 29th does, and each later one makes the call again.
    if (SavingManagerStatics::destroyedTVs > 28) {
        nh::Log::Info("Death to WTX Achievement Unlocked called");
        if (AchievementManager* achievements = AchievementManager::instance.Get())
            achievements->UnlockAchievement("DeathToWTX");
    }
}
