#pragma once

#include <string>
#include <string_view>

// Text functions over the localization lookup: translated action and controller names and
// capitalisation.
class LocalizerTool {
public:
    // The action's name from "Game Controls", or the name itself when it has no entry.
    static std::string GetActionName(std::string_view actionName);
    // The display name of a controller element ("Cross Button", "left stick x"; case does not
    // matter), falling back to "Xbox Terms" and finally to the lower-cased name.
    static std::string GetControllerTranslation(std::string_view actionName);
    // First character upper case, the rest lower case.
    static std::string GetStandardCapitalization(std::string_view text);
};
