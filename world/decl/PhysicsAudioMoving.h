#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
}

// Scrape sound of a movable door or piece of furniture. Declared ahead of the rest of its behaviour.
class PhysicsAudioMoving : public nh::Component {
public:
    bool SendAlertNoise = false;
    float alertRadius = 4.0f;
    float minVelocityMagnitude = 0.1f;
    nh::Ref<nh::AudioSource> audioSource;                   // the scrape's sound player
    std::vector<std::shared_ptr<nh::AudioClip>> audioClips; // one is picked at random per scrape

    // The radius of the noise it raises: back to alertRadius, or 0 (the killer pushing a door).
    void AlertRadiusPlayer() { currentAlertRadius = alertRadius; }
    void AlertRadiusZero() { currentAlertRadius = 0.0f; }
    // Does nothing without a sound player or a rigid body on its object; stops the scrape below
    // minVelocityMagnitude, else starts one unless one plays and (when SendAlertNoise) raises the
    // noise at the player's position with the current radius.
    void CheckAudioMoving();

    float currentAlertRadius = 4.0f;
};
