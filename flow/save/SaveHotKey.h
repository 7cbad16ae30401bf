#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class SavingManager;

// Saves and loads on two input actions of input player 0: "SaveHotKey" saves into the slot chosen in
// the storage facade (slot 0 when none was chosen), "LoadHotKey" starts the load request of the save
// system. Both in one frame: the save first, so the load reads what was just saved.
class SaveHotKey : public nh::Component {
public:
    nh::Ref<SavingManager> saveManager;

protected:
    void Update() override;
};
