#pragma once

#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "engine/ui/Selectable.h"

namespace nh {
class AudioSource;
class Button;
} // namespace nh

// A panel of buttons to press in a set order: each button stands for its object's name, and the presses
// must spell `solution`. A wrong press fails at once (the buttons pressed stay off until ResetPuzzle); the
// whole sequence raises `solvedEvent`. Presses count only while the panel is powered.
class ShutdownCombination : public nh::Component {
public:
    bool PowerActivated = false;
    std::string solution;
    nh::Ref<nh::AudioSource> press;
    nh::Ref<nh::AudioSource> pressClick;
    std::vector<nh::Ref<nh::Button>> buttons;
    nh::SceneEvent solvedEvent;
    nh::SceneEvent failedEvent;
    std::string current;
    nh::ColorBlock activatedColors;
    nh::ColorBlock deactivatedColors;
    nh::RoutineHandle blinkingHandle;

    void PowerActivateToggle(bool toggle);
    void ButtonPress(nh::Button* button);
    void Failed();
    void ResetPuzzle();
    void Blink(int loops, float pauseTime);
    void BlinkStop();

protected:
    void Start() override;
    void OnDestroy() override;
};
