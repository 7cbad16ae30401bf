#pragma once

#include <cstdint>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Light;
}

namespace Detectable {

class SightDetectable;

// A lamp's part in the light level of every sight target (the player, the captives). It counts while
// this component is enabled: the lamp's own switch state is not consulted, so whatever switches a
// lamp (a wall switch, the flashlight, the lighter's flame) switches the object this sits on.
//
// A lamp's share: nothing when the target's position lies outside the spot cone (spotlightAngle > 0
// is the half-angle); otherwise, at the first sight point that a ray from the lamp, `range` long,
// reaches (the ray's first hit carries the target's tag or is the point's own collider), the target's
// curve at distance / range. A lamp farther than its range reaches nothing.
class LightDetectCast : public nh::Component {
public:
    float disableDistance = 8; // kept for scene data
    float spotlightAngle = -1;
    bool testMe = false;
    nh::Ref<nh::Light> light; // the lamp on this object when left empty
    uint32_t layers = ~0u;
    uint32_t lightLayers = ~0u;         // kept for scene data
    bool IgnorePerformanceMode = false; // kept for scene data
    // The light's range at start, or 6 when that is below 5 (a small lamp still lights its corner).
    float range = 6;

    void IlluminationScan(SightDetectable* detectable);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

} // namespace Detectable
