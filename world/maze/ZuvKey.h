#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// A key of the maze: the avatar takes it by walking into its trigger. The controller places the keys
// anew in each maze; each carries a fog tile, so it shows only once the avatar comes near.
class ZuvKey : public nh::Component, public nh::ContactListener {
public:
    enum class KeyType { red = 0, yellow = 1, blue = 2 };

    KeyType key = KeyType::red;

    static inline Event<KeyType> KeyPickupEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;
};
