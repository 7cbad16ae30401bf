#pragma once

#include <vector>

#include "core/platform/PlatformTypes.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

// One platform's object set: shown first, then hidden, in list order.
struct PlatformChanger {
    Platform platform = Platform::Switch;
    std::vector<nh::Ref<nh::GameObject>> EnableObjects;
    std::vector<nh::Ref<nh::GameObject>> DisableObjects;

    void Activate() const;
};

// Placed in each gameplay scene: when it starts it applies the Android and Mobile object sets and
// turns on, for the rest of the run, performance mode and the console flag; it sets the physics
// timing and switches the engine log off (unless the developer switch keeps it on).
class PlatformSceneController : public nh::Component {
public:
    static inline bool PerformanceMode = false;
    static inline bool isConsole = false;
    // Set from the command line (--keep-log) so developers keep the log in gameplay scenes.
    static inline bool KeepEngineLog = false;

    std::vector<PlatformChanger> PlatformChanges;

    void ActivatePlatformChanger(Platform platform);

protected:
    void Start() override;
};
