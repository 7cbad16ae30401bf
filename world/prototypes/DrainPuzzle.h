#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class Delay;

namespace nh {
class Button;
class Slider;
class Text;
} // namespace nh

// One level button: a click announces its `Value` (which may be negative) to whichever puzzle listens
// and takes the button out of play until the puzzle resets.
class DrainButtons : public nh::Component {
public:
    static inline Event<int> ClickedEvent;

    int Value = 0;
    nh::Ref<nh::Button> ButtonMine;

    void Clicked();
    void Reset();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    int clickListener_ = 0;
};

// Seven level buttons pressed once each: the level must stay between 0 and 100 % after every press and
// stand at exactly 100 % after the seventh, which writes "SOLVED" to the log. Anything else writes "Fail"
// 0.2 s later and puts every button back in play with the level at 0.
class DrainPuzzle : public nh::Component {
public:
    static constexpr int Presses = 7;
    static inline Event<> ResetEvent;

    nh::Ref<nh::Slider> Slider1;
    nh::Ref<nh::Text> SliderText1;
    nh::Ref<Delay> delay;
    int buttonsClicked = 0;

    void ButtonClicked(int newValue);
    void failed();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Set from a failure until its reset: presses in between change nothing, so a late press can
    // neither be lost to the reset nor solve a puzzle that has already failed.
    bool failing_ = false;
};
