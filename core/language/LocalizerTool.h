#pragma once

#include <string>
#include <string_view>

namespace nh {
class Text;
}

// The engine has one UI text component. Passed bare, a label is sized as a rich-text label
// (auto-size, word wrap, overflow mode); wrapped in PlainLabel, as a plain one (best fit between a
// minimum and a maximum size, horizontal overflow).
struct PlainLabel {
    nh::Text* label = nullptr;
};

// Text functions over the localization lookup: translated action and controller names,
// capitalisation and label sizing for the active language.
class LocalizerTool {
public:
    // The action's name from "Game Controls", or the name itself when it has no entry.
    static std::string GetActionName(std::string_view actionName);
    // The display name of a controller element ("Cross Button", "left stick x"; case does not
    // matter), falling back to "Xbox Terms" and finally to the lower-cased name.
    static std::string GetControllerTranslation(std::string_view actionName);
    // First character upper case, the rest lower case.
    static std::string GetStandardCapitalization(std::string_view text);

    // In the base language labels keep their authored size; in any other language a label the
    // scene set to best fit may shrink down to size 5. Best fit is never turned on here. A null
    // label is ignored.
    static void BestFitText(nh::Text* richLabel, bool overflowEnglish, bool wrapText);
    static void BestFitText(PlainLabel label, bool overflowEnglish, bool wrapText);
    static void BestFitText(PlainLabel label);
    static void BestFitText(nh::Text* richLabel);
};
