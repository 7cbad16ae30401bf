#include "world/decl/PhysicsAudioMoving.h"

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"

void PhysicsAudioMoving::CheckAudioMoving() {
    nh::AudioSource* source = audioSource.Get();
    nh::Rigidbody* body = GetComponent<nh::Rigidbody>();
    if (!source || !body) return;
    if (body->velocity().magnitude() < minVelocityMagnitude) {
        source->Stop();
        return;
    }
    if (source->isPlaying()) return;
    if (!audioClips.empty()) {
        source->clip = audioClips[static_cast<size_t>(nh::Random::Range(0, static_cast<int>(audioClips.size())))];
        source->Play();
    }
    // With no clip to play, every step at speed raises a noise.
    if (!SendAlertNoise || !Message::Detectable::NoiseMadeEvent.HasHandlers()) return;
    if (nh::GameObject* player = nh::GameObject::FindWithTag("Player"))
        Message::Detectable::NoiseMadeEvent.Raise(player->transform().position(), currentAlertRadius);
}
