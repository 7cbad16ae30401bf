/*
 * Runs three camera filters from one set of target values. BlurOn, BlurAdjust and BlurOff first
 * stop whatever is running, then hand their targets to TweenTo, which starts one tween per filter.
 * toggle is the hard reset at both ends: BlurOn calls it at once, BlurOff schedules it for the
 * moment its fade runs out. The tweens carry this component as their target and the scheduled call
 * sits in timer, so kill reaches both.
 */
#include "player/BlurredVision.h"

#include "core/effects/Gamma.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER(BlurredVision, "BlurredVision")
    .Field("gammaMax", &BlurredVision::gammaMax)
    .Field("motionBlurMax", &BlurredVision::motionBlurMax)
    .Field("blurSizeMax", &BlurredVision::blurSizeMax)
    .Field("gamma", &BlurredVision::gamma)
    .Field("blurOptimized", &BlurredVision::blurOptimized)
    .Field("motionBlur", &BlurredVision::motionBlur)
    .Field("cam", &BlurredVision::cam)
    .Op("toggle", &BlurredVision::toggle)
    .Op("BlurOn", static_cast<void (BlurredVision::*)(float)>(&BlurredVision::BlurOn))
    .Op("BlurOff", static_cast<void (BlurredVision::*)(float)>(&BlurredVision::BlurOff))
    .Op("kill", &BlurredVision::kill);

void BlurredVision::Awake() {
    // References set in the scene data win; only empty slots are looked up on the own object.
    if (!gamma) gamma = GetComponent<Gamma>();
    if (!blurOptimized) blurOptimized = GetComponent<nh::BlurFilter>();
    if (!motionBlur) motionBlur = GetComponent<nh::MotionBlurFilter>();
    if (!cam) cam = GetComponent<nh::Camera>();
    // Comes last so that the switch-off also reaches the filters found just above.
    toggle(false);
}

void BlurredVision::OnDestroy() { kill(); }

// A tween still running would write over these resets on its next step, so BlurOn and the delayed
// part of BlurOff stop the tweens first.
void BlurredVision::toggle(bool on) {
    if (Gamma* brightness = gamma.Get()) {
        brightness->SetEnabled(on);
        brightness->gamma = 1.0f;
    }
    if (nh::BlurFilter* blur = blurOptimized.Get()) {
        blur->SetEnabled(on);
        blur->radius = 0.0f;
    }
    if (nh::MotionBlurFilter* smear = motionBlur.Get()) {
        smear->SetEnabled(on);
        smear->amount = 0.0f;
    }
    isOn = on;
    if (nh::Camera* camera = cam.Get()) camera->SetEnabled(on);
}

void BlurredVision::kill() {
    nh::Tweens::KillTarget(*this);
    nh::Scheduler::Kill(timer);
    timer = {};
}

void BlurredVision::BlurOn(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget) {
    kill();
    // The reset makes each BlurOn fade in from brightness 1 and no blur, even when an effect was
    // half way; BlurAdjust goes on from the present values.
    toggle(true);
    TweenTo(duration, gammaTarget, blurSizeTarget, motionBlurTarget);
}

void BlurredVision::BlurAdjust(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget) {
    kill();
    TweenTo(duration, gammaTarget, blurSizeTarget, motionBlurTarget);
}

void BlurredVision::BlurOff(float duration, float min) {
    kill();
    // min is the end value of both blurs, while brightness returns to 1: BlurOff(2, 0.3) fades
    // both to 0.3 in 2 s, then toggle drops them to 0.
    TweenTo(duration, 1.0f, min, min);
    const nh::Ref<BlurredVision> self(this);
    timer = nh::Scheduler::CallDelayed(duration, [self] {
        if (BlurredVision* vision = self.Get()) {
            vision->timer = {};
            // The fade ends in this frame too: finish it first so that its last step cannot land
            // after the reset.
            nh::Tweens::KillTarget(*vision, true);
            vision->toggle(false);
        }
    });
}

// A missing filter reads as its neutral value, here 1.
float BlurredVision::gammaValue() const {
    const Gamma* brightness = gamma.Get();
    return brightness ? brightness->gamma : 1.0f;
}

float BlurredVision::blurSizeValue() const {
    const nh::BlurFilter* blur = blurOptimized.Get();
    return blur ? blur->radius : 0.0f;
}

float BlurredVision::motionBlurValue() const {
    const nh::MotionBlurFilter* smear = motionBlur.Get();
    return smear ? smear->amount : 0.0f;
}

void BlurredVision::TweenTo(float duration, float gammaTarget, float blurSizeTarget, float motionBlurTarget) {
    // Each tween holds its filter weakly; a filter that is gone is neither read nor written.
    const nh::Ref<Gamma> brightness = gamma;
    // The getter supplies the start value, so a fade that replaces another goes on from where that
    // one left the filter.
    nh::Tween::To([brightness] { return brightness ? brightness.Get()->gamma : 1.0f; },
                  [brightness](float v) {
                      if (Gamma* g = brightness.Get()) g->gamma = v;
                  },
                  gammaTarget, duration)
        .SetTarget(this);
    const nh::Ref<nh::BlurFilter> blur = blurOptimized;
    nh::Tween::To([blur] { return blur ? blur.Get()->radius : 0.0f; },
                  [blur](float v) {
                      if (nh::BlurFilter* b = blur.Get()) b->radius = v;
                  },
                  blurSizeTarget, duration)
        .SetTarget(this);
    const nh::Ref<nh::MotionBlurFilter> smear = motionBlur;
    nh::Tween::To([smear] { return smear ? smear.Get()->amount : 0.0f; },
                  [smear](float v) {
                      if (nh::MotionBlurFilter* m = smear.Get()) m->amount = v;
                  },
                  motionBlurTarget, duration)
        .SetTarget(this);
}

} // namespace OrsolinClone
