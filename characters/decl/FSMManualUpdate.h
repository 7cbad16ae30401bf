#pragma once

#include "engine/object/Component.h"

// The near-player ticking of an object's own behaviour graph, declared ahead of the characters' graph
// helpers: a state interactable whose graph is in manual update mode asks it for an update after every
// interaction. Until the graph helpers fill it in, the body does nothing and the graph waits.
class FSMManualUpdate : public nh::Component {
public:
    virtual void ManualUpdate() {}
};
