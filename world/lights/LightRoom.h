#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class DynamicResolution;

// A lighting room of the house. On becoming the active
// room, a room marked low-resolution sets its DynamicResolution to 0.5 (returnResolution 0.5) while
// performance mode is on; other rooms set 1 (returnResolution 1).
class LightRoom : public nh::Component {
public:
    bool LowRezRoom = false;
    nh::Ref<DynamicResolution> resolution; // the camera's resolution scaler; may be empty

    void ActivateLightRoom();
};
