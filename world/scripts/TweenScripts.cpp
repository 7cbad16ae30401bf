/*
 * Starts small effects: turning, shaking, a flickering light, a pulsing flare, a scrolling
 * texture, repeated pushes and a single slider tween. Turns, shakes, flares and pushes are
 * routines linked to their component; the light instead chains each tween to the next through its
 * completion, and the texture uses one looping tween. Shakes and flares also read the performance
 * mode on each round and end their routine when it is on. A script that cannot find the light,
 * flare, renderer or body it needs logs a warning and does nothing more.
 */
#include "world/scripts/TweenScripts.h"

#include <cmath>
#include <memory>

#include "core/platform/PlatformSceneController.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "world/scripts/ScriptRandom.h"

NH_REGISTER(TweenRotate, "TweenRotate")
    .Field("rotX", &TweenRotate::rotX)
    .Field("rotY", &TweenRotate::rotY)
    .Field("rotZ", &TweenRotate::rotZ)
    .Field("ease", &TweenRotate::ease)
    .Field("delay", &TweenRotate::delay)
    .Field("duration", &TweenRotate::duration);

NH_REGISTER(TweenShake, "TweenShake")
    .Field("PosStrength", &TweenShake::PosStrength)
    .Field("RotStrength", &TweenShake::RotStrength)
    .Field("Vibrato", &TweenShake::Vibrato)
    .Field("Randomness", &TweenShake::Randomness)
    .Field("FadeOut", &TweenShake::FadeOut)
    .Field("ease", &TweenShake::ease)
    .Field("delay", &TweenShake::delay)
    .Field("duration", &TweenShake::duration);

NH_REGISTER(TweenSliderValue, "TweenSliderValue").Field("slider", &TweenSliderValue::slider);

NH_REGISTER(LightFlickerTween, "LightFlickerTween")
    .Field("flickerRange", &LightFlickerTween::flickerRange)
    .Field("rate", &LightFlickerTween::rate);

NH_REGISTER(LensFlareFader, "LensFlareFader")
    .Field("FadeSpeed", &LensFlareFader::FadeSpeed)
    .Field("WaitTime", &LensFlareFader::WaitTime)
    .Field("Brightness", &LensFlareFader::Brightness)
    .Field("BrightnessMin", &LensFlareFader::BrightnessMin);

NH_REGISTER(MaterialScrollOffset, "MaterialScrollOffset")
    .Field("endOffset", &MaterialScrollOffset::endOffset)
    .Field("speed", &MaterialScrollOffset::speed)
    .Field("indexOfMaterial", &MaterialScrollOffset::indexOfMaterial)
    .Field("renderer", &MaterialScrollOffset::renderer);

NH_REGISTER(AddForce, "AddForce")
    .Field("direction", &AddForce::direction)
    .Field("strengthRandom", &AddForce::strengthRandom)
    .Field("rate", &AddForce::rate)
    .Field("forceMode", &AddForce::forceMode);

namespace {

nh::Vector3 RandomIn(const MinMaxPair& x, const MinMaxPair& y, const MinMaxPair& z) {
    return {ScriptRandom(x), ScriptRandom(y), ScriptRandom(z)};
}

nh::Routine TurnBackAndForth(nh::Ref<TweenRotate> self) {
    if (!self) co_return;
    // The delay is waited once, before the first turn, not on each round.
    co_await nh::WaitSeconds(self->delay);
    nh::Tween turn;
    while (self) {
        // One turn at a time: a slow turn still running when the wait ends gives way to the next.
        turn.Kill();
        // A speed-based turn takes a time that depends on its angle, while the wait below is a
        // fixed duration seconds, so the two need not end together.
        turn = nh::TweenLocalRotate(self->transform(), RandomIn(self->rotX, self->rotY, self->rotZ), self->duration)
                   .SetEase(self->ease)
                   .SetSpeedBased();
        co_await nh::WaitSeconds(self->duration);
        if (!self) co_return;
        turn.Kill();
        // Each round returns to the start angles, so the random turns do not add up.
        turn = nh::TweenLocalRotate(self->transform(), self->defaultRot, self->duration)
                   .SetEase(self->ease)
                   .SetSpeedBased();
        co_await nh::WaitSeconds(self->duration);
    }
}

nh::Routine ShakeOverAndOver(nh::Ref<TweenShake> self) {
    while (self) {
        // Read on each round, so turning the mode on starts no further shake; turning it off again
        // does not resume them, as only Start begins the routine.
        if (PlatformSceneController::PerformanceMode) co_return;
        nh::Transform& transform = self->transform();
        // A strength of zero leaves that kind of shake out; with both at zero the routine just
        // keeps waiting.
        if (self->PosStrength > 0)
            nh::TweenShakePosition(transform, self->duration, self->PosStrength, self->Vibrato, self->Randomness, false,
                                   self->FadeOut)
                .SetEase(self->ease)
                .SetSpeedBased();
        if (self->RotStrength > 0)
            nh::TweenShakeRotation(transform, self->duration, self->RotStrength, self->Vibrato, self->Randomness,
                                   self->FadeOut)
                .SetEase(self->ease)
                .SetSpeedBased();
        co_await nh::WaitSeconds(self->duration);
    }
}

nh::Routine BreatheFlare(nh::Ref<LensFlareFader> self, nh::Ref<nh::LensFlare> flare) {
    if (!self) co_return;
    // The random first wait sets flares enabled together out of step.
    co_await nh::WaitSeconds(ScriptRandom(0.25f, self->WaitTime));
    while (self && flare) {
        if (PlatformSceneController::PerformanceMode) co_return;
        nh::TweenBrightness(*flare, self->Brightness, self->FadeSpeed);
        // FadeSpeed serves as a time in seconds here, so a larger value makes a slower pulse. At 1
        // a full round takes 1 + 0.25 + 1 + 0.25 = 2.5 s.
        co_await nh::WaitSeconds(self->FadeSpeed);
        co_await nh::WaitSeconds(0.25f);
        if (!self || !flare) co_return;
        nh::TweenBrightness(*flare, self->BrightnessMin, self->FadeSpeed);
        co_await nh::WaitSeconds(self->FadeSpeed);
        co_await nh::WaitSeconds(0.25f);
    }
}

// The body has its own Ref because it may go while this component stays; losing either ends the
// pushes.
nh::Routine PushOverAndOver(nh::Ref<AddForce> self, nh::Ref<nh::Rigidbody> body) {
    while (self && body) {
        // A fresh strength is drawn for each push: direction (0, 2, 0) with a draw of 1.5 gives
        // (0, 3, 0).
        body->AddForce(self->direction * ScriptRandom(self->strengthRandom), self->forceMode);
        co_await nh::WaitSeconds(self->rate);
    }
}

} // namespace

void TweenRotate::Start() {
    const nh::Vector3 euler = transform().localEulerAngles();
    auto wrap = [](float degrees) {
        // fmod keeps the sign, so a negative angle needs a full turn added: -90 becomes 270, while
        // 450 becomes 90.
        degrees = std::fmod(degrees, 360.0f);
        return degrees < 0 ? degrees + 360.0f : degrees;
    };
    defaultRot = {wrap(euler.x), wrap(euler.y), wrap(euler.z)};
    nh::Scheduler::RunLinked(TurnBackAndForth(nh::Ref<TweenRotate>(this)), *this);
}

void TweenShake::Start() {
    if (PlatformSceneController::PerformanceMode) return;
    nh::Scheduler::RunLinked(ShakeOverAndOver(nh::Ref<TweenShake>(this)), *this);
}

void TweenSliderValue::Start() {
    // Runs once at start; an unset slider is passed over.
    if (nh::Slider* s = slider.Get()) nh::TweenValue(*s, 52.0f, 1.0f);
}

void LightFlickerTween::Start() {
    light_ = nh::Ref<nh::Light>(GetComponent<nh::Light>());
    if (!light_) {
        nh::Log::Warning("LightFlickerTween: ", gameObject().name(), " has no light to flicker");
        return;
    }
    Next();
}

// Each tween's completion calls Next again with a newly drawn intensity, so the flicker goes on
// without a routine. The chain ends when the light or this component is gone.
void LightFlickerTween::Next() {
    nh::Light* light = light_.Get();
    if (!light) return;
    nh::Ref<LightFlickerTween> self(this);
    nh::TweenIntensity(*light, ScriptRandom(flickerRange), rate).OnComplete([self] {
        if (LightFlickerTween* flicker = self.Get()) flicker->Next();
    });
}

void LensFlareFader::OnEnable() {
    if (!flare_) flare_ = nh::Ref<nh::LensFlare>(GetComponent<nh::LensFlare>());
    if (!flare_) {
        nh::Log::Warning("LensFlareFader: ", gameObject().name(), " has no lens flare to fade");
        return;
    }
    // Enabling again replaces the old routine, so that two do not fade one flare against each
    // other.
    nh::Scheduler::Kill(fadeRoutine);
    fadeRoutine = nh::Scheduler::RunLinked(BreatheFlare(nh::Ref<LensFlareFader>(this), flare_), *this);
}

void LensFlareFader::OnDisable() { nh::Scheduler::Kill(fadeRoutine); }

void MaterialScrollOffset::OnEnable() {
    if (!renderer) renderer = nh::Ref<nh::Renderer>(GetComponent<nh::Renderer>());
    nh::Renderer* r = renderer.Get();
    if (!r) {
        nh::Log::Warning("MaterialScrollOffset: ", gameObject().name(), " has no renderer to scroll");
        return;
    }
    const auto& own = r->materials();
    // With 2 materials, indexes 0 and 1 pass; others warn and scroll nothing.
    if (indexOfMaterial < 0 || size_t(indexOfMaterial) >= own.size()) {
        nh::Log::Warning("MaterialScrollOffset: ", gameObject().name(), ": \"indexOfMaterial\" ", indexOfMaterial,
                         " names none of its renderer's ", own.size(), " materials");
        return;
    }
    // Held weakly, so that the callback below does not keep the material alive.
    std::weak_ptr<nh::Material> material = own[size_t(indexOfMaterial)];
    // An earlier scroll is dropped first, or two tweens would write the same offset. The new one
    // moves evenly to endOffset, jumps back to where it began and repeats.
    scroll_.Kill();
    scroll_ = nh::TweenOffset(own[size_t(indexOfMaterial)], endOffset, speed)
                  .SetEase(nh::Ease::Linear)
                  .SetLoops(-1, nh::LoopType::Restart)
                  .SetTarget(this) // the own copy lives as long as the renderer: end with the scroller
                  .OnComplete([material] {
                      if (auto m = material.lock()) m->SetTextureOffset(nh::Vector2{0, 0});
                  });
}

void MaterialScrollOffset::OnDisable() { scroll_.Kill(true); }

void AddForce::Start() {
    nh::Rigidbody* body = GetComponent<nh::Rigidbody>();
    if (!body) {
        nh::Log::Warning("AddForce: ", gameObject().name(), " has no rigid body to push");
        return;
    }
    nh::Scheduler::RunLinked(PushOverAndOver(nh::Ref<AddForce>(this), nh::Ref<nh::Rigidbody>(body)), *this);
}
