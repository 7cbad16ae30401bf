#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "interactables/InteractableSeams.h"

class AudioSourceRandom;

// Impact sound of droppable and thrown objects. A contact, unless one was handled less than
// winddownTime ago, plays a random clip of audioSourceRandom and, unless that source is muted, raises
// Message::Detectable::NoiseMadeEvent at the object's position with AlertRange. The source is muted
// from start until a second later (or, with muteUntilPickup, until a throw unmutes it). The carried
// items find it as their ItemImpactSound.
class PhysicsAudioImpact : public nh::Component, public nh::ContactListener, public ItemImpactSound {
public:
    static constexpr float StartMuteSeconds = 1.0f;

    nh::Ref<AudioSourceRandom> audioSourceRandom; // the clip player; throwables rewrite its volume range
    float AlertRange = 4.0f;                      // radius (m) of the noise an impact raises
    float winddownTime = 0.25f;                   // impacts this soon after a handled one are ignored
    bool dontMuteStart = false;
    bool isBusy = false;
    bool muteUntilPickup = false; // nothing but a throw unmutes the source
    bool test = false;            // logs every impact

    void Start() override;
    void OnCollisionEnter(const nh::Collision& collision) override;

    void StartImpactSound();
    void HandleImpact();

    void UnmuteImpactSound() override;
    void SetImpactVolume(float min, float max) override;
    void SetImpactAlertRange(float metres) override { AlertRange = metres; }
};
