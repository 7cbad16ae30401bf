#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace OrsolinClone {
class StateInteractable;
}
class ZuvManager;

// The cabinet in the house that the maze mini-game plays on. Sitting down (the cabinet's interaction
// calls Enter) puts the house's player in its arcade mode and gives the mini-game the input; the
// mini-game's Escape or Back calls Leave, which hands both back and shows the cabinet's prompt again.
class ArcadeCabinet : public nh::Component {
public:
    nh::Ref<ZuvManager> manager;
    nh::Ref<OrsolinClone::StateInteractable> interactable; // back to its first state on leaving
    bool inUse = false;

    void Enter();
    void Leave();
};
