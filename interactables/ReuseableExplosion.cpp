/*
 * Drives a one-shot effect that can be replayed: OnEnable switches sound, lights and particles on,
 * then PlayAndReturn switches the lights, the particles and finally the object itself off in timed
 * steps.
 */
#include "interactables/ReuseableExplosion.h"

#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

NH_REGISTER(ReuseableExplosion, "ReuseableExplosion")
    .Field("systems", &ReuseableExplosion::systems)
    .Field("lights", &ReuseableExplosion::lights)
    .Field("audio", &ReuseableExplosion::audio);

void ReuseableExplosion::OnEnable() {
    if (nh::AudioSource* source = audio.Get()) source->Play();
    // The previous run left these light objects inactive, so each activation has to switch them on
    // again.
    for (const auto& light : lights)
        if (nh::Light* l = light.Get()) l->gameObject().SetActive(true);
    for (const auto& system : systems)
        if (nh::ParticleSystem* s = system.Get()) s->Play();
    // A component routine: it ends with the object, so an effect taken back early never switches off twice.
    StartRoutine(PlayAndReturn());
}

nh::Routine ReuseableExplosion::PlayAndReturn() {
    co_await nh::WaitSeconds(0.1f);
    for (const auto& light : lights)
        if (nh::Light* l = light.Get()) l->gameObject().SetActive(false);
    co_await nh::WaitSeconds(3.0f);
    for (const auto& system : systems)
        if (nh::ParticleSystem* s = system.Get()) s->Stop();
    // Must stay last: deactivating the object also ends this routine.
    gameObject().SetActive(false);
}
