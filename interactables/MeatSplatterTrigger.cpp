/*
 * Plays a sound and particles when a tagged collider enters, then ignores entries until a delayed
 * call clears `windingDown`.
 */
#include "interactables/MeatSplatterTrigger.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(MeatSplatterTrigger, "MeatSplatterTrigger")
    .Field("SplatterAudio", &MeatSplatterTrigger::SplatterAudio)
    .Field("ParticleSplatter", &MeatSplatterTrigger::ParticleSplatter)
    .Field("WindDownTime", &MeatSplatterTrigger::WindDownTime);

void MeatSplatterTrigger::OnTriggerEnter(nh::Collider& other) {
    nh::Log::Info(other.gameObject().tag());
    // Ignored passes do not extend the pause: with 0.5, a hit at 1.0 s blocks until 1.5 s.
    if (windingDown || !other.gameObject().CompareTag("KillerWeapon")) return;
    SplatterAudio.PlayRandom();
    if (nh::ParticleSystem* splatter = ParticleSplatter.Get()) splatter->Play();
    windingDown = true;
    // The Ref lets the callback do nothing if the trigger is destroyed first.
    nh::Ref<MeatSplatterTrigger> self = this;
    nh::Scheduler::CallDelayed(WindDownTime, [self] {
        if (MeatSplatterTrigger* trigger = self.Get()) trigger->windingDown = false;
    });
}
