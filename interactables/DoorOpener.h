#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
}

namespace OrsolinClone {

// Carried by a walking agent: every frame it probes ahead with a sphere and announces the door it bumps
// into (Message.DoorOpenEvent with the hit collider's transform, its forward direction and `force`); the
// door decides how to open. An agent that is not the killer (tag "Enemy", or `altTag` when set) leaves
// sliding doors and locked doors alone.
class DoorOpener : public nh::Component {
public:
    float force = 1;
    nh::Vector3 offset; // start of the probe, in the agent's own axes
    float castDist = 1;
    float radius = 0.2f;
    uint32_t layerMask = ~0u;
    nh::Ref<nh::AudioSource> doorUnlockAudio;
    std::string altTag;

    bool IsKiller() const;
    // One probe (what the per-frame loop runs).
    void Probe();
    void PlayUnlockAudio();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool listening_ = false;
};

} // namespace OrsolinClone
