#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
class Rigidbody;
class Transform;
} // namespace nh

// Scrape sound of a movable door or piece of furniture, and the noise it raises while it moves.
//
// Rules callers rely on:
// - CheckAudioMoving is one sound step: nothing without a sound player or a rigid body on its object;
//   below minVelocityMagnitude the scrape stops; otherwise a clip starts unless one plays, and (when
//   SendAlertNoise is set) a noise is raised at the player's position with actualAlertRadius.
// - Outside performance mode the component runs that step every frame by itself; the movables also call
//   it when the player takes hold and on every contact step.
// - The movables come before the world module and cannot link it: its behaviour is reached through
//   `checkAudioMoving` and `startAudioMoving`, which the world module fills when it is part of the
//   program (every hook stays inline here, so the class can be named without the world). A program
//   without the world module (a test of the movables alone) gets no sound and no noise.
class PhysicsAudioMoving : public nh::Component {
public:
    bool SendAlertNoise = false;
    float minVelocityMagnitude = 0.1f;
    float sendAlertRate = 0.5f; // kept for scene data; nothing reads it
    float alertRadius = 4.0f;
    nh::Ref<nh::AudioSource> audioSource;                   // the scrape's sound player
    std::vector<std::shared_ptr<nh::AudioClip>> audioClips; // one is picked at random per scrape
    float actualAlertRadius = 4.0f;                         // the radius of the next noise
    nh::Ref<nh::Rigidbody> rigidbody;                       // its own, taken at start
    nh::Ref<nh::Transform> player;                          // the object tagged "Player", taken at start

    // Back to alertRadius (the player takes hold), or 0 (an agent pushing a door raises no alert).
    void AlertRadiusPlayer() { actualAlertRadius = alertRadius; }
    void AlertRadiusZero() { actualAlertRadius = 0.0f; }
    void CheckAudioMoving() {
        if (checkAudioMoving) checkAudioMoving(*this);
    }

    static inline void (*checkAudioMoving)(PhysicsAudioMoving&) = nullptr;
    static inline void (*startAudioMoving)(PhysicsAudioMoving&) = nullptr;

protected:
    void Start() override {
        if (startAudioMoving) startAudioMoving(*this);
    }
};
