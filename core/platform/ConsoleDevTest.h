#pragma once

#include "engine/object/Component.h"

// A developer-only object that hides itself in performance mode.
class ConsoleDevTest : public nh::Component {
protected:
    void Start() override;
};
