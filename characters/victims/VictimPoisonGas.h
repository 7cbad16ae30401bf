#pragma once

#include "core/hub/Event.h"
#include "engine/fsm/StateMachine.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

class HealthVictim;

// Lets a captive suffocate inside a vent while the house's poison gas is on: its oxygen drains, and
// more than 2 s at zero oxygen kills it. Out of the vent or with the gas off it breathes again and the
// oxygen refills; the 2 s count starts over at the next exposure.
//
// Rules callers rely on:
// - Vent events count only for this captive's own transform; gas on and off reach every captive.
// - Death is final: the machine stays in Dead, and the captive's health is brought to 0 whatever its
//   damage multiplier (a multiplier below 1 must not leave a suffocated captive alive).
class VictimPoisonGas : public nh::Component {
public:
    enum class States { Normal = 0, CantBreathe = 1, Dead = 2 };

    nh::Ref<HealthVictim> health;
    float oxygen = 1;
    float drainRate = 0.5f;
    float fillRate = 0.5f;
    bool insideVent = false;
    bool gasOn = false;
    float finalDeathCountdown = 0;

    bool GetInsideVent() const { return insideVent; }
    States state() const { return fsm.state(); }

    void InsideVentToggle(bool toggle, nh::Transform* who);
    void GasSet(bool on);
    void GasToggle();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Evaluate();
    void Normal_Update();
    void CantBreathe_Enter();
    void CantBreathe_Update();
    void Dead_Enter();

    nh::StateMachine<States, VictimPoisonGas> fsm;
    bool started_ = false;
    Subscription vent_, gasSet_, gasToggle_;
};
