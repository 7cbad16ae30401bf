#pragma once

#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Text;
}

// A one-line display that scrolls a message off to the left, a character every `rateSeconds`, over
// and over: the message less its first character, ever shorter tails, then nothing for a moment.
class VfdDisplay : public nh::Component {
public:
    std::vector<std::string> scrollStr;
    float rateSeconds = 0.25f;
    nh::Ref<nh::Text> textUi;
    nh::RoutineHandle displayRoutine;

    // Playing while a scroll runs replaces it: the display shows one message at a time.
    void Play(int index);
    void Stop();

protected:
    void OnDestroy() override;
};
