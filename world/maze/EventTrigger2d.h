#pragma once

#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"

// Calls what the scene binds (the last maze's way out calls the controller's Ending) when the avatar
// enters its trigger.
class EventTrigger2d : public nh::Component, public nh::ContactListener {
public:
    nh::SceneEvent TriggerEnterEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;
};
