/*
 * Runs a captive's suffocation as a three-state machine driven by two flags, insideVent and gasOn.
 * Events and scene calls only set a flag and then call Evaluate, which picks the state. The
 * per-frame update moves oxygen up or down in that state, and the choking state alone leads on to
 * death.
 */
#include "characters/victims/VictimPoisonGas.h"

#include "characters/victims/HealthVictim.h"
#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(VictimPoisonGas, "VictimPoisonGas")
    .Field("health", &VictimPoisonGas::health)
    .Field("oxygen", &VictimPoisonGas::oxygen)
    .Field("drainRate", &VictimPoisonGas::drainRate)
    .Field("fillRate", &VictimPoisonGas::fillRate)
    .Field("insideVent", &VictimPoisonGas::insideVent)
    .Field("gasOn", &VictimPoisonGas::gasOn)
    .Op("GasSet", &VictimPoisonGas::GasSet)
    .Op("GasToggle", &VictimPoisonGas::GasToggle);

void VictimPoisonGas::OnEnable() {
    vent_ = Message::VictimVentEnterExitEvent.Subscribe(this, &VictimPoisonGas::InsideVentToggle);
    gasSet_ = Message::PoisonGasSetEvent.Subscribe(this, &VictimPoisonGas::GasSet);
    gasToggle_ = Message::PoisonGasToggleEvent.Subscribe(this, &VictimPoisonGas::GasToggle);
}

void VictimPoisonGas::OnDisable() {
    vent_ = {};
    gasSet_ = {};
    gasToggle_ = {};
}

void VictimPoisonGas::Start() {
    if (!health) health = GetComponent<HealthVictim>();
    // The machine is built here, so nothing may drive it earlier; started_ guards both Update and
    // Evaluate until then.
    fsm = nh::StateMachine<States, VictimPoisonGas>(
        *this,
        {
            {States::Normal, nullptr, &VictimPoisonGas::Normal_Update, nullptr},
            {States::CantBreathe, &VictimPoisonGas::CantBreathe_Enter, &VictimPoisonGas::CantBreathe_Update, nullptr},
            {States::Dead, &VictimPoisonGas::Dead_Enter, nullptr, nullptr},
        });
    fsm.ChangeState(States::Normal);
    // Must be set before Evaluate, which otherwise returns at once and would leave a captive
    // already in gas breathing normally.
    started_ = true;
    // Gas and vent events that came before the start still count.
    Evaluate();
}

void VictimPoisonGas::Update() {
    if (started_) fsm.Update();
}

void VictimPoisonGas::InsideVentToggle(bool toggle, nh::Transform* who) {
    if (who != &transform()) return;
    insideVent = toggle;
    Evaluate();
}

void VictimPoisonGas::GasSet(bool on) {
    gasOn = on;
    Evaluate();
}

void VictimPoisonGas::GasToggle() {
    gasOn = !gasOn;
    Evaluate();
}

// Dead has no branch here, so no later change of vent or gas can bring the captive back. A
// repeated event that changes neither flag changes no state, so it does not restart the countdown.
void VictimPoisonGas::Evaluate() {
    if (!started_) return;
    const bool choking = insideVent && gasOn;
    if (fsm.state() == States::CantBreathe && !choking)
        fsm.ChangeState(States::Normal);
    else if (fsm.state() == States::Normal && choking)
        fsm.ChangeState(States::CantBreathe);
}

void VictimPoisonGas::Normal_Update() {
    if (oxygen < 1) oxygen += fillRate * nh::Time::deltaTime();
}

void VictimPoisonGas::CantBreathe_Enter() { finalDeathCountdown = 0; }

// With the default drain of 0.5 per second, full oxygen lasts 2 s, and the countdown must then
// pass 2 s more, so death comes a little over 4 s after exposure. Oxygen keeps falling below 0
// during the countdown, and a later refill starts from that value.
void VictimPoisonGas::CantBreathe_Update() {
    oxygen -= drainRate * nh::Time::deltaTime();
    if (oxygen > 0) return;
    finalDeathCountdown += nh::Time::deltaTime();
    if (finalDeathCountdown > 2.0f) fsm.ChangeState(States::Dead);
}

void VictimPoisonGas::Dead_Enter() {
    HealthVictim* victimHealth = health.Get();
    if (!victimHealth) return;
    victimHealth->Damage(100.0f);
    // Health still above 0 after the damage is forced to 0, and the death check is then run
    // explicitly.
    if (victimHealth->healthMeter > 0) {
        victimHealth->SetHealth(0);
        victimHealth->DeathCheck();
    }
}
