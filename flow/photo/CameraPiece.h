#pragma once

#include "interactables/PickupEventItem.h"

// One of the three camera pieces hidden in the house. Collecting it counts it in the
// achievement-progress file, once, whatever the slot; the third unlocks photo mode.
class CameraPiece : public OrsolinClone::PickupSpecialItemSendEvent {
public:
    static constexpr const char* FoundSuffix = "_found";

    void Interact() override;
    // SpecialItemID followed by "_found".
    std::string FoundKey() const { return SpecialItemID + FoundSuffix; }

protected:
    void Start() override;

private:
    bool taken_ = false;
};
