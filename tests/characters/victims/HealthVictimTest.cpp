/*
 * Hurts a captive through broadcast messages and direct calls, and checks its health against
 * counters hung on its damage and death events. Messages reach every listener and name their
 * target by transform or collider, so the component must pick out its own body; a second body is
 * there to be hit instead. The gas tests add a breathing component to the same body and step time
 * in tenths of a second until it suffocates. A last test checks that a hook's occupancy follows
 * the object hierarchy.
 */
#include <gtest/gtest.h>

#include "characters/victims/HealthVictim.h"
#include "characters/victims/VictimHook.h"
#include "characters/victims/VictimPoisonGas.h"
#include "core/hub/Message.h"
#include "engine/physics/Collider.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

using Gas = VictimPoisonGas::States;

class HealthVictimTest : public VictimFixture {
protected:
    HealthVictimTest() {
        body = &Box("Victim_Bo", {}, AgentLayer, {0.5f, 1.6f, 0.5f});
        health = &body->AddComponent<HealthVictim>();
        health->OnDamageEvent.AddListener([this] { ++damaged; });
        health->OnDeathEvent.AddListener([this] { ++died; });
        elsewhere = &Box("Wall", {5, 0, 0}, WallLayer, {1, 1, 1});
    }

    GameObject* body = nullptr;
    GameObject* elsewhere = nullptr;
    HealthVictim* health = nullptr;
    int damaged = 0;
    int died = 0;
};

TEST_F(HealthVictimTest, EachEntryPointCostsItsAmountAndFiresItsEvents) {
    enum class Hit { Special, HitForm, Gun, Amount, LessShake, Elsewhere, PlayerFirstAid };
    struct Case {
        Hit hit;
        float start, multiplier, amount;
        float after;
        int damageEvents, deathEvents;
    };
    // Health after a hit is start minus amount times multiplier, as in 50 - 10 * 2 = 30. The gun
    // ignores the amount sent and uses 30, so 100 - 30 * 0.5 = 85. Nothing stops at zero: 5 - 20
    // gives -15. Reaching exactly 0 already kills.
    const Case cases[] = {
        {Hit::Special, 100, 1, 40, 60, 0, 0},                                                 // melee: no damage event
        {Hit::Special, 10, 2, 5, 0, 0, 1},                                                    // but it kills
        {Hit::HitForm, 100, 1, 25, 75, 1, 0},        {Hit::Gun, 100, 1, 500, 70, 1, 0},       // a gun always costs 30
        {Hit::Gun, 100, 0.5f, 1, 85, 1, 0},          {Hit::Amount, 5, 1, 20, -15, 1, 1},      // damage then death, once
        {Hit::LessShake, 50, 2, 10, 30, 1, 0},       {Hit::Elsewhere, 100, 1, 50, 100, 0, 0}, // a hit on another body
        {Hit::PlayerFirstAid, 20, 1, 100, 20, 0, 0},
    };
    for (const Case& c : cases) {
        health->healthMeter = c.start;
        health->DamageMultiplier = c.multiplier;
        // One component serves all rows. Without this reset the death in row 1 would still count
        // in row 5, and its death event would not fire.
        health->isDying = false;
        damaged = died = 0;
        Transform* self = &body->transform();
        switch (c.hit) {
        case Hit::Special:
            Message::HumanoidEvents::SpecialDamageEvent.Raise(self, {}, {}, c.amount, DamageType{});
            break;
        case Hit::HitForm: Message::HumanoidEvents::DamageEvent.Raise(self, {}, {}, c.amount); break;
        case Hit::Gun: Message::GunDamageEvent.Raise(body->GetComponent<Collider>(), c.amount, {}); break;
        case Hit::Amount: health->Damage(c.amount); break;
        case Hit::LessShake: health->DamageLessShake(c.amount); break;
        // Both ways of naming a target, transform and collider, are tried on the wall.
        case Hit::Elsewhere:
            Message::HumanoidEvents::DamageEvent.Raise(&elsewhere->transform(), {}, {}, c.amount);
            Message::GunDamageEvent.Raise(elsewhere->GetComponent<Collider>(), c.amount, {});
            break;
        // This message sets the player's health; a captive at 20 must not be lifted to 100 by it.
        case Hit::PlayerFirstAid: Message::SetHealthPlayer.Raise(c.amount); break;
        }
        const int row = static_cast<int>(&c - cases);
        EXPECT_FLOAT_EQ(health->HealthMeter(), c.after) << "row " << row;
        EXPECT_EQ(damaged, c.damageEvents) << "row " << row;
        EXPECT_EQ(died, c.deathEvents) << "row " << row;
    }
}

TEST_F(HealthVictimTest, DeathFiresOnceAndLaterHitsOnlyHurt) {
    health->healthMeter = 5;
    // 5 - 20 = -15, then -15 - 20 = -35: the second hit still costs health and fires the damage
    // event.
    health->Damage(20);
    health->Damage(20);
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(died, 1);
    EXPECT_FLOAT_EQ(health->HealthMeter(), -35);
}

class VictimGasTest : public HealthVictimTest {
protected:
    VictimGasTest() {
        gas = &body->AddComponent<VictimPoisonGas>();
        // Oxygen starts at 1, so a drain of 2 per second empties it in 0.5 s.
        gas->drainRate = 2;
        gas->fillRate = 1;
        Step(0.1f); // started
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest step, so 2.3 s gives 23 steps even if the product comes
        // out just under 23.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) Step(0.1f);
    }
    void Vent(bool inside) { Message::VictimVentEnterExitEvent.Raise(inside, &body->transform()); }
    VictimPoisonGas* gas = nullptr;
};

TEST_F(VictimGasTest, SuffocationNeedsMoreThanTwoSecondsAtZeroOxygenEachTime) {
    Vent(true);
    EXPECT_EQ(gas->state(), Gas::Normal) << "a vent without gas is harmless";
    // Sent while the captive is inside, before the gas comes on; had it been taken as the
    // captive's own exit, the gas would not reach it.
    Message::VictimVentEnterExitEvent.Raise(false, &elsewhere->transform());
    Message::PoisonGasSetEvent.Raise(true);
    EXPECT_EQ(gas->state(), Gas::CantBreathe) << "another body's vent exit changes nothing";
    Run(1.0f); // out of oxygen after 0.5 s
    Run(1.0f); // 1.5 s at zero
    EXPECT_EQ(gas->state(), Gas::CantBreathe);
    EXPECT_LE(gas->oxygen, 0.0f);
    Message::PoisonGasToggleEvent.Raise(); // gas off
    EXPECT_EQ(gas->state(), Gas::Normal);
    // Two seconds of drain take 4 from the starting 1. Even if the level had sunk to -3, refilling
    // at 1 per second reaches 1 after 4 s, so 4.5 s is enough.
    Run(4.5f);
    EXPECT_GE(gas->oxygen, 1.0f) << "it breathes again";

    Message::PoisonGasSetEvent.Raise(true);
    // Had the 1.5 s from the first spell been kept, the total would be 3.3 s and the captive dead.
    // The next 0.4 s bring this spell alone to about 2.2 s, past the limit.
    Run(2.3f); // 1.8 s at zero
    EXPECT_EQ(gas->state(), Gas::CantBreathe) << "the count at zero started over";
    EXPECT_EQ(died, 0);
    Run(0.4f);
    EXPECT_EQ(gas->state(), Gas::Dead);
    EXPECT_EQ(died, 1);
    Vent(false);
    Run(1.0f);
    EXPECT_EQ(gas->state(), Gas::Dead) << "death is final";
    EXPECT_EQ(died, 1);
}

TEST_F(VictimGasTest, ASuffocatedCaptiveHasNoHealthLeftWhateverItsMultiplier) {
    // Damage scaled by a quarter would leave health over, so the exact 0 shows that suffocation is
    // not weakened by the multiplier. Four seconds are well past the 0.5 s to empty plus 2 s at
    // zero.
    health->DamageMultiplier = 0.25f;
    Vent(true);
    Message::PoisonGasSetEvent.Raise(true);
    Run(4.0f);
    EXPECT_EQ(gas->state(), Gas::Dead);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 0);
    EXPECT_EQ(died, 1);
}

TEST_F(HealthVictimTest, AHookIsOccupiedByWhateverHangsFromItsPoint) {
    GameObject& hookObject = Make("Hook");
    VictimHook& hook = hookObject.AddComponent<VictimHook>();
    Transform& point = Make("HookPt", &hookObject.transform()).transform();
    hook.victimHookPt = &point;
    EXPECT_FALSE(hook.isOccupied());
    // Only the parent changes and the hook is told nothing, so it has to find the body by looking
    // under its point.
    body->transform().SetParent(&point, false);
    EXPECT_TRUE(hook.isOccupied());
    EXPECT_EQ(hook.victim.Get(), body);
    hook.RemoveVictim();
    EXPECT_TRUE(hook.isOccupied()) << "it still hangs there";
}

} // namespace
} // namespace nh::test
