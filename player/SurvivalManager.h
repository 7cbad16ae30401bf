#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace OrsolinClone {

// The Hard-difficulty survival stats, declared ahead of their behaviour: this holds only the pause
// switch the mode machine throws. The stats themselves (blood, energy, hydration) replace it.
class SurvivalManager : public nh::Component {
public:
    static inline nh::Ref<SurvivalManager> instance;

    bool pauseStats = false;

    void PauseStats() { pauseStats = true; }
    void ResumeStats() { pauseStats = false; }
};

// The stats' display on the inventory screen, declared ahead of its behaviour.
class SurvivalUI : public nh::Component {
public:
    bool shown = false;

    void StartUI() { shown = true; }
    void EndUI() { shown = false; }
};

} // namespace OrsolinClone
