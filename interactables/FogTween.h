#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

// Tweens the fog colour of the main camera, the scene's view, towards a target; started and stopped
// from scene events. Stopping leaves the colour where it stands.
class FogTween : public nh::Component {
public:
    nh::Color TargetFogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float Duration = 0;
    nh::Tween fogTween;

    void StartFogTween();
    void StopFogTween();
};
