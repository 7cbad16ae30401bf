#pragma once

#include <string>

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"

namespace nh {
class AudioSource;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
} // namespace nh

namespace Global::Ui {

// A full-screen black overlay that fades the screen to or from black on "Ui.FadeEvent". The fade
// runs in real time, so a paused or slowed game still fades at the asked pace.
class FadeUi : public nh::Component {
public:
    nh::Ref<nh::GameObject> canvas;
    nh::Ref<nh::Image> image;

    // True fades to black and stays black; false starts from black, clears it and hides the overlay.
    void Fade(bool toggle, float time);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Cinematic bars that slide in from the top and bottom edges and back out on "Ui.WidescreenToggleEvent".
class Letterbox : public nh::Component {
public:
    float barCoveragePercentage = 12;
    float speed = 1; // the bars' travel time in seconds
    nh::Ref<nh::RectTransform> topBar, bottomBar;
    float topOnY = 0, topOffY = 0, bottomOnY = 0, bottomOffY = 0;
    nh::Ref<nh::GameObject> canvas;

    bool Toggle() const { return toggle_; }
    void SetToggle(bool on);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    nh::Tween topTween_, bottomTween_;
    bool toggle_ = false;
};

// A short upper-case notice ("DisplayTextInfo") shown for a given number of game seconds; a new notice
// replaces the shown one at once.
class InfoDisplay : public nh::Component {
public:
    nh::Ref<nh::GameObject> display;
    nh::Ref<nh::Text> text;

    void DisplayText(std::string notice, float duration);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    nh::RoutineHandle routine_;
};

// The stamina slider, shown only while the stamina meter is allowed and stamina is below full.
class StaminaBar : public nh::Component {
public:
    nh::Ref<nh::Slider> slider;
    nh::Ref<nh::GameObject> canvas;
    bool isToggled = true;

    // Takes effect at the next stamina update.
    void ToggleMeter(bool allowed) { isToggled = allowed; }
    void RefreshMeter(float stamina);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

// Makes its UI element bob by `bounceRange` from where it starts, over and over.
class BounceUiElement : public nh::Component {
public:
    nh::Vector2 bounceRange{0, 0};
    float duration = 1;

    const nh::Tween& bounceTween() const { return bounce_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    nh::Tween bounce_;
};

// A placeholder of the audio settings' examples; its two operations do nothing.
class AudioSliderExamples : public nh::Component {
public:
    nh::Ref<nh::AudioSource> audio;

    void AdjustSlider(float) {}
    void TurnOffExample() {}
};

} // namespace Global::Ui
