#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

namespace Detectable {

// A noise a scene, an animation or a graph makes on purpose: a thud, a slammed door, a scream. The
// noise goes to the hub for the scene's noise dispatcher (and the dog); a positive
// soundLengthForMeter also shows it on the stealth meter for that long.
class MakeNoise : public nh::Component {
public:
    nh::Ref<nh::Transform> origin; // this object when left empty
    float radius = 8;
    // No noise event, only the meter's (a noise the player should see but the killer not hear).
    bool ignoreDebug = false;
    float soundLengthForMeter = 0;

    void SendNoise();
    void SendNoise(float noiseRadius);
    void SendNoise(const nh::Transform* at, float noiseRadius);
};

} // namespace Detectable
