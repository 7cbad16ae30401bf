#pragma once

#include "engine/object/Component.h"

// When its scene goes (or it is switched off), every scheduler routine and delayed call stops,
// whoever started it, persistent objects' loops included.
class KillSceneCoroutines : public nh::Component {
protected:
    void OnDisable() override;
};
