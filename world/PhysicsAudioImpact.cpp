/*
 * Turns contacts into an impact clip and, if the source is not muted, a noise event. Two delayed
 * calls shape this: one lifts the mute set at start, the other clears isBusy after a handled
 * contact.
 */
#include "world/PhysicsAudioImpact.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(PhysicsAudioImpact, "PhysicsAudioImpact")
    .Field("audioSourceRandom", &PhysicsAudioImpact::audioSourceRandom)
    .Field("AlertRange", &PhysicsAudioImpact::AlertRange)
    .Field("winddownTime", &PhysicsAudioImpact::winddownTime)
    .Field("dontMuteStart", &PhysicsAudioImpact::dontMuteStart)
    .Field("muteUntilPickup", &PhysicsAudioImpact::muteUntilPickup)
    .Field("test", &PhysicsAudioImpact::test);

void PhysicsAudioImpact::Start() { StartImpactSound(); }

void PhysicsAudioImpact::OnCollisionEnter(const nh::Collision&) { HandleImpact(); }

void PhysicsAudioImpact::UnmuteImpactSound() {
    if (AudioSourceRandom* sound = audioSourceRandom.Get()) sound->Audio.SetMute(false);
}

void PhysicsAudioImpact::SetImpactVolume(float min, float max) {
    if (AudioSourceRandom* clips = audioSourceRandom.Get()) clips->Audio.Volume = {min, max};
}

void PhysicsAudioImpact::StartImpactSound() {
    AudioSourceRandom* sound = audioSourceRandom.Get();
    if (!sound) return;
    // Objects settle onto the floor as the level starts: that first landing is not a noise.
    if (!dontMuteStart) sound->Audio.SetMute(true);
    // No timer is set in this case, so the mute lasts until UnmuteImpactSound is called.
    if (muteUntilPickup) return;
    nh::Ref<AudioSourceRandom> source(sound);
    nh::Scheduler::CallDelayed(StartMuteSeconds, [source] {
        if (AudioSourceRandom* s = source.Get()) s->Audio.SetMute(false);
    });
}

void PhysicsAudioImpact::HandleImpact() {
    // With winddownTime 0.25, a contact at 0 s is handled, one at 0.1 s is dropped and one at 0.3
    // s is handled again; dropped contacts do not extend the wait.
    if (isBusy) return;
    isBusy = true;
    if (test) nh::Log::Info("Collide: ", gameObject().name());
    AudioSourceRandom* sound = audioSourceRandom.Get();
    if (sound) sound->Audio.PlayRandom();
    // Without a sound source an impact raises no noise either.
    if (sound && !sound->Audio.mute() && Message::Detectable::NoiseMadeEvent.HasHandlers()) {
        nh::Log::Info(gameObject().name(), " NoiseMade...", AlertRange);
        Message::Detectable::NoiseMadeEvent.Raise(transform().position(), AlertRange);
    }
    // The object may be destroyed before the delay ends, so the callback holds a Ref and checks
    // it.
    nh::Ref<PhysicsAudioImpact> self(this);
    nh::Scheduler::CallDelayed(winddownTime, [self] {
        if (PhysicsAudioImpact* impact = self.Get()) impact->isBusy = false;
    });
}
