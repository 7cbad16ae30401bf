#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

namespace nh {
class AudioSource;
class Light;
class ParticleSystem;
} // namespace nh

// A pooled effect: each time its object is activated it plays its sound, flashes its lights for 0.1 s,
// plays its particles and, 3.1 s after activation, deactivates itself, which hands it back to the pool.
class ReuseableExplosion : public nh::Component {
public:
    std::vector<nh::Ref<nh::ParticleSystem>> systems;
    std::vector<nh::Ref<nh::Light>> lights;
    nh::Ref<nh::AudioSource> audio;

protected:
    void OnEnable() override;

private:
    nh::Routine PlayAndReturn();
};
