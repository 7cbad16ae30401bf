#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class CharacterController;
}

namespace OrsolinClone {

class FirstPersonController;

// The player's stamina: a 0..1 meter that drains while the player runs and refills otherwise. At
// 0.01 or below the body cannot run; every change of the meter is reported to the stamina bar.
class pStamina : public nh::Component {
public:
    float drainSpeed = 0.2f;    // per second while running; 0.05 on Easy
    float refillSpeed = 0.2f;   // per second otherwise
    float energyDrainSpeed = 0; // extra drain set by the energy stat
    nh::Ref<FirstPersonController> firstPersonController;
    nh::Ref<nh::CharacterController> characterController;
    float meterTemp = 0;
    nh::RoutineHandle updateCorotine;
    bool staminaEnabled = true;

    float Meter() const { return meter; }
    // A different value sets the body's cantRun (value <= 0.01), reports it, then stores it; the same
    // value does nothing.
    void SetMeter(float value);
    void MeterSet(float value) { SetMeter(value); }
    // Meter back to 1; true (re)starts the per-frame meter loop under the tag "Stamina", false stops it.
    void Toggle(bool flag);
    // One frame of the meter.
    void MeterStep();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    float meter = 1;
};

} // namespace OrsolinClone
