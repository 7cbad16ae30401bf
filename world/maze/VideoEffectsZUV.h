#pragma once

#include <string_view>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class GameObject;
class InputPlayer;
class TextMesh;
} // namespace nh

// Cycles the arcade picture through its camera set-ups on "Video", one active at a time, and names
// the chosen one (the set-up object's name) on screen for 2 s.
class VideoEffectsZUV : public nh::Component {
public:
    nh::Ref<nh::TextMesh> VideoEffectMessage;
    std::vector<nh::Ref<nh::GameObject>> cameras;
    int indexCurrent = 0;

    void changeCamera();
    // Shows the text, and hides it 2 s after the last call.
    void SetMessage(std::string_view text);

protected:
    void Start() override;

private:
    nh::InputPlayer* reInput = nullptr;
    nh::RoutineHandle messageHandle;
};
