#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Tessoral::Tools::Language {

// Binds its object to one text entry; at start it checks that the entry exists.
class LanguageRuntimeTextUpdater : public nh::Component {
public:
    std::string LanguageFilename;
    std::string LanguageEntryGUID;

    void UpdateTextDisplay();

protected:
    void Start() override { UpdateTextDisplay(); }
};

} // namespace Tessoral::Tools::Language
