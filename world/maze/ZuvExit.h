#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// The maze's exit. One that needs the keys only asks the controller to advance (it does once the
// exit is unlocked); one that needs none advances at once. The exit stays where it is either way.
class ZuvExit : public nh::Component, public nh::ContactListener {
public:
    bool needKey = true;

    static inline Event<> ExitLevelEvent;
    static inline Event<> NoKeysExitEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;
};
