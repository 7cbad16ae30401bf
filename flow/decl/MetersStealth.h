#pragma once

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

// The stealth-meter display, declared ahead of the game flow with only what the inventory needs: whether
// the light meter is owned, and dropping it when the items go to the chest. The display itself (the
// needles, the pick-up event shown a second later) comes with the game flow's meters.
class MetersStealth : public nh::Component {
public:
    bool hasLightMeter = false;
    nh::Ref<nh::GameObject> lightMeterGauge; // may be empty

    void DropLightMeter() {
        if (nh::GameObject* gauge = lightMeterGauge.Get()) gauge->SetActive(false);
        hasLightMeter = false;
    }
};
