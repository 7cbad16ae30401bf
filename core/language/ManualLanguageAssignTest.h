#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Tessoral::Tools::Language::Tests {

// Initialises the language controller at start (for test scenes).
class ManualLanguageAssignTest : public nh::Component {
public:
    std::string targetGuid;

protected:
    void Start() override;
};

} // namespace Tessoral::Tools::Language::Tests
