#pragma once

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "player/PlayerSeams.h"

namespace nh {
class CanvasGroup;
class GameObject;
class Text;
class Transform;
} // namespace nh

namespace Detectable {
class SightDetectable;
}

namespace Global::Ui {

// The HUD gauges of how visible and how loud the player is: a light needle that follows the player's
// light level (the value the killer's light checks use) and a sound needle that jumps with every
// noise alert and sinks back to rest. While the player stands in the dark it also lifts the scene's
// ambient light so the player can still see (less on Hard). The light gauge shows only once the
// light meter has been picked up.
class MetersStealth : public nh::Component, public InventoryStealthMeter {
public:
    // Needle angles in degrees about the needle's forward axis, set as Euler (0, 180, angle).
    static constexpr float LightNeedleMin = -74;
    static constexpr float LightNeedleSpan = 140;
    static constexpr float DarkIllumination = 0.2f;
    static constexpr float NoiseLengthTop = 60;

    nh::Color ambientLightHidden{0.08f, 0.08f, 0.1f, 1};
    nh::Color HARD_ambientLightHidden{0.05f, 0.05f, 0.065f, 1};
    float speed = 5;
    nh::Ref<Detectable::SightDetectable> sightDetectablePlayer;
    nh::Ref<nh::CanvasGroup> canvasGroup;
    float soundNeedleReturnSpeed = 3;
    // Turns a second of the light needle's tween (0.25: a quarter turn, 90 degrees, a second).
    float lightNeedleSpeed = 0.25f;
    nh::Ref<nh::Transform> lightNeedle, soundNeedle;
    nh::Ref<nh::GameObject> lightMeterUI, soundMeterUI;
    nh::Ref<nh::GameObject> needleCanvas;
    nh::Quaternion soundZero = nh::Quaternion::Euler(0, 180, -60);
    bool hasLightMeter = false;
    bool soundMeterOnly = false;
    float noiseFactor = 0.08f; // kept as scene data; nothing reads it

    void ToggleStealthMeters(bool show);
    void LightmeterPickup();
    void DropLightMeter() override;
    bool HasLightMeter() const override { return hasLightMeter; }
    void NoiseUpdate(nh::Transform* alerted, nh::Vector3 position, float radius);
    void NoiseLength(float level, float length);
    void GrabMeter();
    void DropMeter();
    void lightUpdate(float illumination);

    // The sound needle's angle for an alert of that radius.
    static float SoundNeedleAngle(float radius);
    // The light needle's target angle for a light level.
    static float LightNeedleAngle(float illumination);
    // The light needle's live tween (none between frames once it has arrived).
    const nh::Tween& lightTween() const { return lightTween_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Tick();
    static void SetNeedle(nh::Transform& needle, float angle);

    nh::Tween lightTween_;
};

// The settings' switch of the whole stealth HUD; writes "ON" or "OFF" into its menu label.
class StealthMetersToggle : public nh::Component {
public:
    nh::Ref<MetersStealth> meters;
    nh::Ref<nh::Text> display;
    bool isActive = true;

    void ToggleStealthMeters(bool on) { on ? EnableMeters() : DisableMeters(); }
    void EnableMeters();
    void DisableMeters();
    bool GetToggled() const { return isActive; }
};

} // namespace Global::Ui
