/*
 * Writes a localized prompt with the names of the controls bound to a list of actions into up to
 * two labels. Refreshes come from enabling, from a new text id or from the controller swap event,
 * and they meet in `UpdateStrings`. That method collects names for the device in use, or takes the
 * icon list under touch controls, fills them into the localized text and sets the labels.
 * `GetOutputWithoutControls` uses the same text with blank names and changes no label.
 */
#include "core/ui/ControlInputDisplay.h"

#include <algorithm>
#include <cctype>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/util/StringExtentions.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(ControlInputDisplay, "ControlInputDisplay")
    .Field("controls", &ControlInputDisplay::controls)
    .Field("controlsGUID", &ControlInputDisplay::controlsGUID)
    .Field("text", &ControlInputDisplay::text)
    .Field("richText", &ControlInputDisplay::richText)
    .Field("actions", &ControlInputDisplay::actions)
    .Field("mobileIcons", &ControlInputDisplay::mobileIcons)
    .Field("SkipDisabledMaps", &ControlInputDisplay::SkipDisabledMaps)
    .Field("UpdateOnEnable", &ControlInputDisplay::UpdateOnEnable)
    .Field("BestFit", &ControlInputDisplay::BestFit)
    .Op("UpdateControls", static_cast<void (ControlInputDisplay::*)()>(&ControlInputDisplay::UpdateControls))
    .Op("UpdateControlsTo",
        static_cast<void (ControlInputDisplay::*)(std::string)>(&ControlInputDisplay::UpdateControls));

namespace {

std::string Upper(std::string text) {
    // The lambda takes an unsigned char because `toupper` is undefined for negative values, which
    // bytes outside ASCII can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks ends here, so the positions used below are valid.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool OfDevice(nh::ControllerType element, nh::ControllerType device) {
    // Keyboard and mouse count as one device, so a mouse button is a match while the keyboard is
    // in use.
    if (device == nh::ControllerType::Keyboard || device == nh::ControllerType::Mouse)
        return element == nh::ControllerType::Keyboard || element == nh::ControllerType::Mouse;
    return element == device;
}

std::string LocalizedFormat(const std::string& guid) {
    return Upper(Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid));
}

} // namespace

std::string ControlInputDisplay::Fill(std::string format, const std::vector<std::string>& names) {
    return StringExtentions::FillPlaceholders(std::move(format), names);
}

void ControlInputDisplay::Start() {
    // Subscribes only when no subscription is active, so one swap does not refresh the label
    // twice.
    if (!controllerSwap_.active())
        controllerSwap_ = Message::Input::ControllerSwapEvent.Subscribe(this, &ControlInputDisplay::UpdateStrings);
}

void ControlInputDisplay::OnEnable() {
    if (UpdateOnEnable) UpdateStrings(OrsolinClone::ControllerState::Controller);
}

// Ends the subscription with the component, since the handler is bound to `this`.
void ControlInputDisplay::OnDestroy() { controllerSwap_.Reset(); }

void ControlInputDisplay::UpdateControls(std::string guid) {
    controlsGUID = std::move(guid);
    UpdateStrings(OrsolinClone::ControllerState::Controller);
}

// The argument is ignored: the device is read from `ControllerState` below, so callers need not
// pass the right one.
void ControlInputDisplay::UpdateStrings(nh::ControllerType) {
    if (controls.empty() && controlsGUID.empty()) return;
    if (!text) text = GetComponent<nh::Text>();
    controlNames.clear();
    if (MobileController::isTouchControls) {
        // The icons are taken as they stand, without looking at `actions` or changing their case.
        controlNames = mobileIcons;
    } else if (nh::World* world = &gameObject().world()) {
        const nh::InputPlayer& player = nh::InputSystem::Of(*world).player();
        // The control of the device in use, so the label changes with the device; else the first bound.
        const nh::ControllerType device = OrsolinClone::ControllerState::Controller;
        for (const std::string& action : actions) {
            const std::vector<nh::BoundElement> bound = player.ElementMapsWithAction(action, SkipDisabledMaps);
            // An unbound action leaves no gap: with three actions and the second unbound, the
            // third's name moves to index 1.
            if (bound.empty()) continue;
            // Starts from the first binding as the fallback. With a key listed first and a
            // joystick button second, a joystick in use picks the second.
            const nh::BoundElement* chosen = &bound.front();
            for (const nh::BoundElement& element : bound)
                if (OfDevice(element.controllerType, device)) {
                    chosen = &element;
                    break;
                }
            controlNames.push_back(Upper(LocalizerTool::GetControllerTranslation(chosen->elementIdentifierName)));
        }
    }
    // With no names the labels keep their previous text instead of showing an unfilled prompt.
    if (controlNames.empty()) return;
    const std::string filled = Fill(LocalizedFormat(controlsGUID), controlNames);
    for (nh::Text* label : {text.Get(), richText.Get()}) {
        if (!label) continue;
        label->SetText(filled);
        // Fitting follows SetText because it has to work on the new text.
        if (BestFit) LocalizerTool::BestFitText(label);
    }
}

std::string ControlInputDisplay::GetOutputWithoutControls() const {
    if ((controls.empty() && controlsGUID.empty()) || actions.empty()) return {};
    // One empty name per action blanks the places where control names would go.
    const std::string filled = Fill(LocalizedFormat(controlsGUID), std::vector<std::string>(actions.size()));
    if (filled.empty()) return {};
    // Drops the first byte whatever it is, then the blanks around the rest: "- OPEN " becomes
    // "OPEN". The check above matters because `substr(1)` throws on an empty string.
    return Trim(filled.substr(1));
}
