#pragma once

#include "core/modes/DifficultyManager.h"
#include "engine/object/Component.h"

// Hides its own object on every difficulty but one. It never shows anything.
class DifficultyActivateObject : public nh::Component {
public:
    DifficultyLevel activateOnDifficulty = DifficultyLevel::Easy;

protected:
    void OnEnable() override;
};
