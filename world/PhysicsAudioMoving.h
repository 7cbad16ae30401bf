#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "interactables/InteractableSeams.h"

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
// - Outside performance mode the component runs that step every frame by itself; the movables (which find it
//   as their MovableScrapeSound) also call it when the player takes hold and on every contact step.
class PhysicsAudioMoving : public nh::Component, public MovableScrapeSound {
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
    void AlertRadiusPlayer() override { actualAlertRadius = alertRadius; }
    void AlertRadiusZero() override { actualAlertRadius = 0.0f; }
    void StopAlertNoise() override { SendAlertNoise = false; }
    void CheckAudioMoving() override;

protected:
    void Start() override;
};
