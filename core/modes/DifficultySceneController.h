#pragma once

#include <vector>

#include "core/modes/DifficultyManager.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"

struct DifficultyObject {
    nh::Ref<nh::GameObject> effectedObject;
    // Position, and rotation under the rule in AssignDifficulty, are copied from here when set.
    nh::Ref<nh::Transform> newPosition;
    bool isEnabled = true;
};

struct DifficultyMode {
    DifficultyLevel level = DifficultyLevel::Easy;
    nh::SceneEvent events;
    std::vector<DifficultyObject> objects;
    int invDefaultSize = 3;
    int invUpgradeAmount = 3;
};

// Reshapes its scene for the run's difficulty: objects switched and placed, scene events fired and
// the inventory's size. `inventory` is the player's inventory (any component that takes the sizes).
class DifficultySceneController : public nh::Component {
public:
    DifficultyMode easyMode;
    DifficultyMode mediumMode;
    DifficultyMode hardMode;
    DifficultyMode exploreMode;
    nh::Ref<nh::Component> inventory;

    void SetupDifficulty();
    void AssignDifficulty(DifficultyMode& mode);
    DifficultyMode& GetMode(DifficultyLevel level);
    void UpdateInventorySize();
};
