#pragma once

#include <cstdint>
#include <memory>

#include "core/audio/AudioSourceVariable.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// Plays its clip, at a random pitch, whenever its object strikes something on the chosen layers.
class CollisionAudio : public nh::Component, public nh::ContactListener {
public:
    std::shared_ptr<nh::AudioClip> clip;
    uint32_t collisionLayers = 0;
    AudioSourceVariable audioSource;

    void OnCollisionEnter(const nh::Collision& collision) override;

protected:
    void Awake() override;
};
