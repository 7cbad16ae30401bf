#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

class Gamma;

namespace nh {
class BlurFilter;
class Camera;
class MotionBlurFilter;
} // namespace nh

namespace OrsolinClone {

// The player's sight swimming: brightness (the Gamma filter), a blur and a motion blur on a camera of
// its own, faded in and out with tweens in game time. The whole set, camera included, is off while the
// effect is not in use. Every change first kills the running one, so at most three tweens live.
class BlurredVision : public nh::Component {
public:
    float gammaMax = 8.0f;
    float motionBlurMax = 0.92f;
    float blurSizeMax = 10.0f;
    nh::Ref<Gamma> gamma;
    nh::Ref<nh::BlurFilter> blurOptimized;
    nh::Ref<nh::MotionBlurFilter> motionBlur;
    nh::RoutineHandle timer; // the pending switch-off
    nh::Ref<nh::Camera> cam;
    bool isOn = false;

    // Switches the filters and the camera, resetting brightness 1, no blur, no motion blur.
    void toggle(bool on);
    void BlurOn(float duration) { BlurOn(duration, gammaMax, blurSizeMax, motionBlurMax); }
    void BlurOn(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget);
    // Moves to new values without switching anything (while off the values change unseen).
    void BlurAdjust(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget);
    void BlurOff(float duration) { BlurOff(duration, 0.0f); }
    // Fades out, then switches off after `duration`; a later change cancels that switch-off.
    void BlurOff(float duration, float min);
    void kill();

    float gammaValue() const;
    float blurSizeValue() const;
    float motionBlurValue() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void TweenTo(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget);
};

} // namespace OrsolinClone
