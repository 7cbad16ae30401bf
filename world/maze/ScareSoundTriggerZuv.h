#pragma once

#include "core/hub/Event.h"
#include "core/util/Probability.h"
#include "engine/object/Component.h"
#include "engine/physics/ContactListener.h"

// An unseen spot of the maze that may play a scare sound: one roll on the avatar's first entry, then
// it is gone whatever the roll gave.
class ScareSoundTriggerZuv : public nh::Component, public nh::ContactListener {
public:
    Probability::Type prob = Probability::Type::Low5;

    static inline Event<> PlayScareSoundEvent;

    void OnTriggerEnter2D(nh::Collider2D& other) override;

protected:
    void Awake() override;
};
