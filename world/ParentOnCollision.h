#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// Catches scenario objects that touch it: an object whose collider carries tagOfCollider is parented to
// this object at its origin, moved to the layer changeLayerTo and its rigid body made kinematic (an
// object without one is still caught). Other contacts change nothing.
class ParentOnCollision : public nh::Component, public nh::ContactListener {
public:
    std::string tagOfCollider = "Scenario";
    std::string changeLayerTo = "ScenarioNoCollisionsRaycastOnly";

    void OnCollisionEnter(const nh::Collision& collision) override;
};
