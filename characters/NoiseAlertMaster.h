#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {
class Collider;
class Transform;
} // namespace nh

namespace Detectable {

// The scene's one noise dispatcher: every noise on the hub becomes one alert per enemy collider
// (layer "Agent", tag "Enemy") inside its radius, half as far again on Hard.
//
// Rules callers rely on:
// - Alerts go out in the overlap query's order, one per collider: an enemy with two such colliders
//   hears a noise twice.
// - A noise made by an alert handler during a dispatch is dropped; the next noise after the dispatch
//   is heard (the guard is cleared when each dispatch ends, not on a timer).
class NoiseAlertMaster : public nh::Component {
public:
    bool testMe = false;
    uint32_t agentLayers = 0; // the layer "Agent", set at start

    void SendAlert(nh::Vector3 alertPos, float alertRadius);
    bool running() const { return running_; }
    // The radius a noise reaches with at the current difficulty.
    static float EffectiveRadius(float radius);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<nh::Transform*> agentsInRange_;
    bool running_ = false;
};

} // namespace Detectable
