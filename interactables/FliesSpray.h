#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
class ParticleSystem;
} // namespace nh

namespace OrsolinClone {

// A cloud of flies the bug spray thins: each spray step heard while the player stands inside the
// cloud (within half the cloud object's local x scale of its centre) takes killRate from the cloud's
// maximum particle count, at most once a second, and the buzzing fades with it from 0.3 to silence.
class FliesSpray : public nh::Component {
public:
    static constexpr float FullVolume = 0.3f;
    static constexpr float BusySeconds = 1.0f;

    int killRate = 1;
    nh::Ref<nh::ParticleSystem> flies;
    nh::Ref<nh::AudioSource> fliesAudio;
    nh::Ref<nh::Transform> player; // the object tagged "Player", found at start
    bool isBusy = false;
    float volumeFactor = 0; // buzzing volume per particle of the maximum; 0 for a cloud that starts empty

    void SprayFlies();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

} // namespace OrsolinClone
