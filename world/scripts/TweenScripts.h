#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"

namespace nh {
class LensFlare;
class Light;
class Renderer;
class Rigidbody;
class Slider;
} // namespace nh

// Small animators designers put on scene objects in place of a behaviour graph. Each starts by itself
// and runs on the scheduler (scaled seconds) or as a chain of tweens until its object is destroyed;
// none is saved.

// Turns its object to random local angles and back again, over and over.
class TweenRotate : public nh::Component {
public:
    MinMaxPair rotX, rotY, rotZ; // degrees
    nh::Ease ease = nh::Ease::Unset;
    float delay = 0.0f; // waited once, before the first turn
    // Read two ways, as authored scenes rely on: the turning speed in degrees a second, and the
    // seconds waited after each turn is started.
    float duration = 0.5f;
    nh::Vector3 defaultRot; // the local angles at start (0..360), turned back to

protected:
    void Start() override;
};

// Shakes its object's position and rotation, one shake each `duration` seconds; never in performance
// mode.
class TweenShake : public nh::Component {
public:
    float PosStrength = 0.0f;
    float RotStrength = 0.0f;
    int Vibrato = 10;
    float Randomness = 90.0f;
    bool FadeOut = false;
    nh::Ease ease = nh::Ease::Unset;
    float delay = 0.0f; // kept for scene data
    // The shakes are speed-based (strength per second); also the seconds between shakes.
    float duration = 0.5f;

protected:
    void Start() override;
};

// Fills a slider to 52 over a second, once, at start.
class TweenSliderValue : public nh::Component {
public:
    nh::Ref<nh::Slider> slider;

protected:
    void Start() override;
};

// Keeps its light's intensity moving to random values within `flickerRange`, one every `rate` seconds.
class LightFlickerTween : public nh::Component {
public:
    MinMaxPair flickerRange;
    float rate = 0.1f;

protected:
    void Start() override;

private:
    void Next();
    nh::Ref<nh::Light> light_;
};

// Breathes its lens flare between `Brightness` and `BrightnessMin` while enabled, after a random first
// wait; in performance mode the flare keeps its brightness.
class LensFlareFader : public nh::Component {
public:
    float FadeSpeed = 3.0f; // seconds of one fade
    float WaitTime = 3.0f;  // the first wait is random within 0.25 s and this
    float Brightness = 1.2f;
    float BrightnessMin = 0.8f;
    nh::RoutineHandle fadeRoutine;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    nh::Ref<nh::LensFlare> flare_;
};

// Scrolls the main texture of one of its renderer's materials (its own copy) from where it is to
// `endOffset` every `speed` seconds, over and over while enabled; disabling puts it back to (0, 0).
class MaterialScrollOffset : public nh::Component {
public:
    nh::Vector2 endOffset;
    float speed = 0.2f;
    int indexOfMaterial = 0;
    nh::Ref<nh::Renderer> renderer; // its own renderer when unset

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    nh::Tween scroll_;
};

// Pushes its rigid body along `direction`, a random strength each time, every `rate` seconds (0: every
// frame).
class AddForce : public nh::Component {
public:
    nh::Vector3 direction;
    MinMaxPair strengthRandom;
    float rate = 1.0f;
    nh::ForceMode forceMode = nh::ForceMode::Impulse;

protected:
    void Start() override;
};
