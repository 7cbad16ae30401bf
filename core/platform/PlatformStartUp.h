#pragma once

#include <string>

#include "core/platform/PlatformTypes.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

// The first scene's start-up: frame cap, store objects, settings and language, then (on real time,
// so a paused game does not hold it up) the input maps and the load of `NextScene`. The first one
// persists; a later one destroys its own object.
class PlatformStartUp : public nh::Component {
public:
    static inline nh::Ref<PlatformStartUp> instance;
    // Whether the confirm and cancel buttons are swapped; never on this platform once set up.
    static inline bool EnterButtonSwap = true;

    std::string NextScene;
    PlatformType selectedPlatform = PlatformType::Steam;
    nh::Ref<nh::GameObject> Steam;
    nh::Ref<nh::GameObject> GOG;

    void StartSetupInput();
    void CheckCircleEnter();
    void SetupSwapInput();

protected:
    void Awake() override;

private:
    nh::Routine SetupInputAndLoad();
};
