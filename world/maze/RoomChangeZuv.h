#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// A doorway tile: stepping on it shows the room `roomNext` (the controller ignores the room already
// shown, so a doorway is two tiles, each naming the room on its own side).
class RoomChangeZuv : public nh::Component, public nh::ContactListener {
public:
    int roomNext = 0;

    static inline Event<int> RoomChangeEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;
};
