#pragma once

#include <string>
#include <vector>

#include "core/hub/Event.h"
#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Text;
}

// A label that names the player's controls: a localized format with {0}, {1} ... filled with the
// controls bound to `actions` on input player 0, in the terms of the device in use, refreshed on every
// device change (keyboard and mouse, pad, touch). Under touch controls the names are `mobileIcons`.
class ControlInputDisplay : public nh::Component {
public:
    std::string controls; // plain prompt; only its emptiness is tested
    std::string controlsGUID;
    nh::Ref<nh::Text> text;
    nh::Ref<nh::Text> richText;
    std::vector<std::string> actions;
    std::vector<std::string> mobileIcons;
    std::vector<std::string> controlNames;
    bool SkipDisabledMaps = true;
    bool UpdateOnEnable = true;
    bool BestFit = false;

    void UpdateStrings(nh::ControllerType);
    void UpdateControls() { UpdateStrings(nh::ControllerType::Keyboard); }
    void UpdateControls(std::string guid);
    std::string GetOutputWithoutControls() const;

    // `format` with {i} replaced by names[i]; placeholders without a name are left as they are.
    static std::string Fill(std::string format, const std::vector<std::string>& names);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Subscription controllerSwap_;
};
