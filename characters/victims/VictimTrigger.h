#pragma once

#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"

// A volume that makes every captive walking into it panic (the captive's collider carries the tag
// "Scenario").
class VictimTrigger : public nh::Component, public nh::ContactListener {
public:
    nh::SceneEvent OnEnter;

    void OnTriggerEnter(nh::Collider& other) override;
};
