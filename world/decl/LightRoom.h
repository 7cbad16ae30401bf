#pragma once

#include "engine/object/Component.h"

// A lighting room of the house. Declared ahead of its behaviour: on becoming the active room, a
// room marked low-resolution sets its DynamicResolution to 0.5 (returnResolution 0.5) while
// performance mode is on; other rooms set 1 (returnResolution 1).
class LightRoom : public nh::Component {
public:
    bool lowResolution = false;

    void ActivateLightRoom();
};
