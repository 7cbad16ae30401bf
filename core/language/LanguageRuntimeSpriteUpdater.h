#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Tessoral::Tools::Language {

// Binds its object to one sprite entry, for scene events. The engine has no sprite renderer yet, so
// the sprite resource the entry gives in the active language is kept in `displayedSprite` for the
// renderer to read.
class LanguageRuntimeSpriteUpdater : public nh::Component {
public:
    std::string LanguageFilename;
    std::string LanguageEntryGUID;
    std::string displayedSprite;

    void UpdateSpriteDisplay();
};

} // namespace Tessoral::Tools::Language
