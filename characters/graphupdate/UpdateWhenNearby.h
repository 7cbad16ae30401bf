#pragma once

#include "engine/graph/GraphOwner.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

// Ticks its object's graph, held in manual mode from creation, once per physics step while a 2D
// collider tagged "Player" stays inside the object's 2D trigger; never otherwise.
class UpdateWhenNearby : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<nh::GraphOwner> fsm; // its own object's, taken at creation

    void OnTriggerStay2D(nh::Collider2D& other) override;

protected:
    void Awake() override;
};
