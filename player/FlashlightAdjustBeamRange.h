#pragma once

#include <cstdint>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

namespace nh {
class GameObject;
class Light;
class Transform;
} // namespace nh

// Shortens the flashlight's beam to what lies ahead of it: every `rate` seconds a ray along the beam
// finds the nearest surface, and the spotlight's range eases towards one and a half times its
// distance and a metre, so the surface is lit and what lies beyond is not lit much further. Trigger volumes do not stop
// the ray.
class FlashlightAdjustBeamRange : public nh::Component {
public:
    nh::Ref<nh::Light> spotlight;
    uint32_t layers = 0;
    float rate = 0.1f;
    float maxRange = 0; // the spotlight's range at start
    float currentRange = 0;
    nh::Ref<nh::GameObject> shineUiCanvas; // authored; nothing reads it
    nh::Ref<nh::Transform> transform_;

    // The range a hit at `distance` asks for.
    static float RangeForHit(float distance);

protected:
    void Start() override;

private:
    nh::Routine CastRays();
    void Tick();
};
