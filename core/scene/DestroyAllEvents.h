#pragma once

#include "engine/object/Component.h"

// Raises the hub's scene-destroy event when its scene goes, so that hearers without a destroy
// callback of their own (graph tasks) drop their handlers.
class DestroyAllEvents : public nh::Component {
protected:
    void OnDestroy() override;
};
