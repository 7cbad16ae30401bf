#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// Extra lives lying in the maze: taken once, then gone for the life of the scene.
class HealthPickupZuv : public nh::Component, public nh::ContactListener {
public:
    int lives = 1;

    static inline Event<int> HealthPickupEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;
};
