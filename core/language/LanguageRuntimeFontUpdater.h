#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Tessoral::Tools::Language {

// Binds its object to one font entry; at start it reads the font of the active language.
class LanguageRuntimeFontUpdater : public nh::Component {
public:
    std::string LanguageFilename;
    std::string LanguageEntryGUID;
    // The font resource the entry gives in the active language (empty: none).
    std::string currentFont;

    void UpdateFontDisplay();

protected:
    void Start() override { UpdateFontDisplay(); }
};

} // namespace Tessoral::Tools::Language
