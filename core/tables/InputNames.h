/*
 * Gives code one constant per input action, plus the routing states and their texts. The constants
 * are fixed at compile time, except LookVertical, a mutable string that ConfigData::setInvert
 * rewrites. Read that one at the moment of use: a string_view kept across the assignment may
 * dangle, and a copy goes stale.
 */
#pragma once

#include <string>
#include <string_view>

// Action names of the input maps; the input configuration defines its actions under these names.
struct InputNames {
    static constexpr std::string_view Reload = "Reload";
    static constexpr std::string_view DebugMode = "DebugMode";
    // The text, not the constant's name, is what the input configuration must match, and the two
    // can differ widely, as here.
    static constexpr std::string_view HorizontalMove = "Strafe";
    static constexpr std::string_view VerticalMove = "Move Vertical";
    static constexpr std::string_view Run = "Run";
    static constexpr std::string_view Jump = "Jump";
    static constexpr std::string_view Crouch = "Crouch";
    static constexpr std::string_view Flashlight = "Flashlight";
    static constexpr std::string_view Action = "Action";
    static constexpr std::string_view RightShoulderLook = "Right Shoulder Look";
    static constexpr std::string_view LeftShoulderLook = "Left Shoulder Look";
    static constexpr std::string_view EquipShuffle = "EquipShuffle";
    static constexpr std::string_view Drop = "Drop Item";
    // Another text unlike its constant: searching the input configuration for "Aim" will not find
    // this action.
    static constexpr std::string_view Aim = "Zoom";
    static constexpr std::string_view MenuOn = "Menu";
    static constexpr std::string_view InventoryUiOn = "Inventory";
    static constexpr std::string_view ItemChange = "Item Change";
    static constexpr std::string_view Command = "Command";
    // Tags::PhotoModeMaps has the same text but names a map category, so the two are not
    // interchangeable in meaning.
    static constexpr std::string_view TogglePhotoMode = "PhotoMode";
    static constexpr std::string_view TakePicture = "PhotoPicture";
    static constexpr std::string_view HideUI = "PhotoHideUI";
    static constexpr std::string_view UIHorizontal = "UIHorizontal";
    static constexpr std::string_view UIVertical = "UIVertical";
    static constexpr std::string_view UISubmit = "UISubmit";
    static constexpr std::string_view PhotoModeEnableMouse = "PhotoModeEnableMouse";
    static constexpr std::string_view LookPeak = "Peak Look";
    static constexpr std::string_view LookHorizontal = "Look Horizontal";
    // The look-inversion settings find the axis maps to flip through this name.
    static inline std::string LookVertical = "Look Vertical";
    static constexpr std::string_view LookBehind = "Look Behind";
    static constexpr std::string_view CameraQuickToggle = "CameraQuickToggle";
    static constexpr std::string_view CameraModeNext = "CameraModeNext";
    // These four lowercase names are distinct from UISubmit, UIHorizontal and UIVertical above; an
    // exact comparison treats "uiSubmit" and "UISubmit" as different actions.
    static constexpr std::string_view uiSubmit = "uiSubmit";
    static constexpr std::string_view uiCancel = "uiCancel";
    static constexpr std::string_view uiHorizontal = "uiHorizontal";
    static constexpr std::string_view uiVertical = "uiVertical";
    static constexpr std::string_view NextSubtitle = "NextSubtitle";
    static constexpr std::string_view InventoryUiOff = "InventoryUiOff";
    static constexpr std::string_view MenuOff = "MenuOff";

    // Routing states of the input router. Except for Off, a value's name is also the input-map
    // category enabled for it.
    enum class Maps { Default = 0, Ui = 1, Off = 2, Dialogue = 3, Document = 4 };

    // Returns a text for Off as well, so a caller using the result as a category has to handle Off
    // first.
    static constexpr std::string_view Name(Maps map) {
        switch (map) {
        case Maps::Default: return "Default";
        case Maps::Ui: return "Ui";
        case Maps::Off: return "Off";
        case Maps::Dialogue: return "Dialogue";
        case Maps::Document: return "Document";
        }
        // Reached only by a number cast to Maps that matches no enumerator, such as 9; the result
        // is an empty view.
        return {};
    }
};
