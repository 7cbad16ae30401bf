#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class Collider;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A trigger volume at a vent opening: the player (tagged "Player") entering it raises
// Message::VentEnterExitEvent with `toggle`, a victim (tagged "Scenario") raises
// Message::VictimVentEnterExitEvent with `toggle` and its own transform. Nothing is raised without a listener.
class VentEnterExitTrigger : public nh::Component, public nh::ContactListener {
public:
    bool toggle = false;                      // true: the volume marks entering a vent; false: leaving it
    bool floorVent = false;                   // kept for scene data; not read
    nh::Ref<nh::Transform> ventEnteredExited; // the volume's parent, taken at start; not read

    void OnTriggerEnter(nh::Collider& other) override;

protected:
    void Start() override;
    void Announce(nh::Collider& other) const;
};

// The same announcement on every physics step a body stays inside, so a vent that is entered already
// full of the player (a load, a teleport) still counts.
class VentEnterExitTriggerStay : public VentEnterExitTrigger {
public:
    void OnTriggerEnter(nh::Collider&) override {}
    void OnTriggerStay(nh::Collider& other) override;
};

} // namespace OrsolinClone
