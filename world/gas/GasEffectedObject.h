#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/reflect/SceneEvent.h"

// Anything in a room that must show the poison gas: it hears the hub's gas events while enabled and
// runs GasOnEvents when the gas comes on and GasOffEvents when it goes off. A toggle flips this object's
// own gasOn, so each object must start in step with the gas: at start it takes the player's gas state,
// and runs GasOnEvents when the gas is already on (an object that wakes in a gassed room, or after a
// load, would otherwise answer the next toggle the wrong way round).
class GasEffectedObject : public nh::Component {
public:
    bool gasOn = false;
    nh::SceneEvent GasOnEvents;
    nh::SceneEvent GasOffEvents;

    void GasSet(bool value);
    void GasToggle();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Subscription gasSet_;
    Subscription gasToggle_;
};
