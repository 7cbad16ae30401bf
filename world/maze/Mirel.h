#pragma once

#include "core/hub/Event.h"
#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Animator;
class AudioSource;
class Collider2D;
class InputPlayer;
class Rigidbody2D;
class TextMesh;
} // namespace nh

// The arcade maze's avatar (tagged "PlayerZuv"). It walks with the movement axes at a speed the
// player pumps up with "Action" or "Jump" and that drains over time, shown as a percentage above the
// minimum; it dies when the killer touches it and the controller brings it back. While dead or without
// input it neither reads input nor changes its body's velocity.
class Mirel : public nh::Component {
public:
    bool InputToggle = false;
    bool alive = false;
    float moveSpeed = 100;
    float increaseSpeedRate = 10;
    float drainSpeedRate = 10;
    nh::Vector2 speedMinMax{100, 200};
    nh::Ref<nh::TextMesh> speedUi;
    nh::Ref<nh::AudioSource> deathAudio;

    void Death();
    void Alive();

    // The localization entry of the speed text ("{0}" is the percentage).
    static constexpr const char* SpeedEntry = "a5ed38b4-b0e2-43ba-be0e-e0a890e439d1";
    // (speed - min) / min * 100, rounded half to even; 0 when min is not above 0.
    static int SpeedPercent(float speed, nh::Vector2 minMax);
    // The speed after one frame: a press adds the rate once, then the drain, then the bounds.
    static float NextSpeed(float speed, bool pressed, float increase, float drainPerSecond, float dt,
                           nh::Vector2 minMax);
    // The body's velocity for one physics step from the axes; under touch controls an axis counts
    // ten times, up to full.
    static nh::Vector2 StepVelocity(nh::Vector2 axes, float speed, float step, bool touchControls);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void FindReferences();

    nh::Ref<nh::Animator> animator;
    nh::Ref<nh::Rigidbody2D> rigidbody2d;
    nh::Ref<nh::Collider2D> collider;
    nh::InputPlayer* reInput = nullptr;
    Subscription killed_;
};
