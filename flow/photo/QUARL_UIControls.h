#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Slider;
class Text;
class Toggle;
} // namespace nh

// A photo-mode slider that shows its value and remembers the value it started with, so that the
// interface's reset puts it back.
class QUARL_UISlider : public nh::Component {
public:
    nh::Ref<nh::Text> amount;
    nh::Ref<nh::Slider> slider; // its own slider when unset
    float defaultValue = 0;

    // Writes the value into `amount` with two decimals.
    void UpdateAmount(float value);
    void ResetSettings();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void TakeSlider();
    bool taken_ = false;
};

// A photo-mode toggle that remembers the state it started with, so that the interface's reset puts it
// back.
class QUARL_UIToggle : public nh::Component {
public:
    nh::Ref<nh::Toggle> toggle; // its own toggle when unset
    bool defaultValue = false;

    void ResetSettings();

protected:
    void Awake() override;

private:
    void TakeToggle();
    bool taken_ = false;
};
