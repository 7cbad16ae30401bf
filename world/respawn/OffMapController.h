#pragma once

#include "engine/object/Component.h"

// Marks an object for the off-map handling of scene data; it has no behaviour of its own.
class OffMapController : public nh::Component {
public:
    bool disappearIfOffMap = false;
};
