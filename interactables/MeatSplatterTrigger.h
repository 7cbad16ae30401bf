#pragma once

#include "core/audio/AudioSourceRandomClip.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class ParticleSystem;
} // namespace nh

// Splatters when the killer's weapon (tag "KillerWeapon") passes through; further passes within
// `WindDownTime` seconds are ignored.
class MeatSplatterTrigger : public nh::Component, public nh::ContactListener {
public:
    AudioSourceRandomClip SplatterAudio;
    nh::Ref<nh::ParticleSystem> ParticleSplatter;
    float WindDownTime = 0.5f;
    bool windingDown = false;

    void OnTriggerEnter(nh::Collider& other) override;
};
