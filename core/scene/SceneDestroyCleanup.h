#pragma once

#include "engine/object/Component.h"

// Clears the screen-blood levels when its scene goes, so a wound never carries into the next scene.
class SceneDestroyCleanup : public nh::Component {
protected:
    void OnDestroy() override;
};
