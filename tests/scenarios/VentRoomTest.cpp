/*
 * Tests the room's hazards by placing the player at set spots and driving the controls: the gassed
 * duct, the bear traps and the water tank. EnterHouse must come first, as it gathers the player's
 * components and confirms that the gas is running. Breathing is followed through the PoisonGas
 * state and oxygen meter, dying through fpsHealth, and being caught or swimming through the player
 * state. Most waits are simulated time, and loops that wait for a position or a trap state have a
 * frame limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Quaternion.h"
#include "engine/render/ParticleSystem.h"
#include "interactables/BearTrap.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "player/PoisonGas.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using OrsolinClone::BearTrap;
using OrsolinClone::PoisonGas;
using Mode = OrsolinClone::PlayerStates::States;

// The room east of the kitchen (centre (12, 0, 0)): a gassed crawl duct from x 10 to 14 along the
// room's middle, two bear traps on its north side with a knife to disarm them, a safe trap, and a
// water tank. The player is put at a spot and driven by keys.
class VentRoomTest : public nh::test::HouseScenario {
protected:
    void EnterHouse() {
        LoadHouse();
        player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        health = player->GetComponent<OrsolinClone::fpsHealth>();
        gas = player->GetComponent<PoisonGas>();
        states = player->GetComponent<OrsolinClone::PlayerStates>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        ASSERT_TRUE(body && health && gas && states && inventory);
        // The gas is switched on by the room's graph and not by the test, so some time has to pass
        // before it can be checked.
        Play(0.5f);
        ASSERT_TRUE(gas->gasOn) << "the room's graph switches the gas on";
        ASSERT_EQ(gas->gasParticles.size(), 1u);
        EXPECT_TRUE(gas->gasParticles[0]->isPlaying()) << "the gas shows in the duct";
        ASSERT_EQ(gas->gasAudio.size(), 1u);
    }
    // Puts the player at `feet` turned `yaw` degrees, looking `pitch` degrees down.
    void PlaceAt(nh::Vector3 feet, float yaw, float pitch = 0) {
        player->transform().SetPosition(feet);
        player->transform().SetRotation(nh::Quaternion::Euler(0, yaw, 0));
        // The body's rotation and the mouse look's target get the same yaw, so the two agree when
        // the controller next applies its look.
        body->mouseLook.characterTargetRot = nh::Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = nh::Quaternion::Euler(pitch, 0, 0);
        Play(0.3f);
    }
    float FeetX() const { return player->transform().position().x; }
    BearTrap* Trap(const char* name) {
        // The trap component sits below the named unit, not on it. An unknown name or a unit
        // without a trap gives null, which the tests assert against.
        nh::GameObject* unit = nh::GameObject::Find(name);
        return unit ? unit->GetComponentInChildren<BearTrap>(true) : nullptr;
    }
    // Crouches at the duct's west mouth, facing east along it.
    void CrouchAtTheVent() {
        PlaceAt({9.4f, 0, 0}, 90);
        Press("C");
        ASSERT_TRUE(body->isCrouching);
        // Forward is still held when this returns, so the player keeps crawling and the caller has
        // to release the key.
        keys().KeyDown("W");
    }

    nh::GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    PoisonGas* gas = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
};

TEST_F(VentRoomTest, CrawlingStraightThroughTheGassedVentLeavesThePlayerAliveAndBreathing) {
    EnterHouse();
    CrouchAtTheVent();
    bool choked = false;
    for (int i = 0; i < 300 && FeetX() < 14.4f; ++i) {
        Step(Frame);
        // Remembers that breathing failed at some point on the way, because the state is back to
        // Normal by the time it is checked after the duct.
        choked = choked || gas->state() == PoisonGas::States::CantBreathe;
    }
    keys().KeyUp("W");
    ASSERT_GT(FeetX(), 14.4f) << "through the duct, against the east wall";
    EXPECT_TRUE(choked);
    Play(0.5f);
    EXPECT_EQ(gas->state(), PoisonGas::States::Normal);
    EXPECT_FALSE(health->isDying);
    EXPECT_GT(gas->Oxygen(), 0.0f);
    Play(6);
    EXPECT_FLOAT_EQ(gas->Oxygen(), 1) << "the meter refills out of the gas";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(VentRoomTest, StoppingHalfWayInTheGassedVentSuffocatesThePlayer) {
    EnterHouse();
    CrouchAtTheVent();
    // The duct runs from x 10 to 14, so 12 is its middle, with gas on both sides when the player
    // stops.
    for (int i = 0; i < 300 && FeetX() < 12.0f; ++i) Step(Frame);
    keys().KeyUp("W");
    ASSERT_GE(FeetX(), 12.0f);
    Play(4);
    EXPECT_FALSE(health->isDying) << "the meter is not empty yet";
    // Dying takes more than 2 s on an empty meter, so being dead 8 s after stopping means that it
    // ran empty less than 6 s after the stop.
    Play(4);
    EXPECT_TRUE(health->isDying) << "empty for more than 2 s";
    EXPECT_TRUE(Child(Child(player, "GameOver"), "DeathPanel")->activeSelf());
}

TEST_F(VentRoomTest, WalkingIntoABearTrapCatchesThePlayerWhoPriesItOpenByPressingAction) {
    EnterHouse();
    BearTrap* trap = Trap("BearTrapWest");
    ASSERT_NE(trap, nullptr);
    // The count is static and covers other traps as well, so the test compares it with its earlier
    // value and not with a fixed number.
    const int traps = BearTrap::SpawnedTraps;
    PlaceAt({10.8f, 0, 0.95f}, 0);
    keys().KeyDown("W");
    for (int i = 0; i < 90 && trap->state() != BearTrap::States::Stuck; ++i) Step(Frame);
    keys().KeyUp("W");
    ASSERT_EQ(trap->state(), BearTrap::States::Stuck);
    Play(0.3f);
    EXPECT_EQ(states->StateCheck(), Mode::Trapped);
    // Walking is tried on purpose while trapped: half a second of forward may not move the player
    // off the trap at z 2.
    keys().KeyDown("W");
    Play(0.5f);
    keys().KeyUp("W");
    EXPECT_NEAR(player->transform().position().z, 2, 0.05f) << "held on the trap";

    body->mouseLook.cameraTargetRot = nh::Quaternion::Euler(85, 0, 0); // look down at the jaws
    Play(0.2f);
    for (int i = 0; i < 40 && trap->state() == BearTrap::States::Stuck; ++i) Press("E");
    EXPECT_EQ(trap->state(), BearTrap::States::Disabled);
    EXPECT_EQ(states->StateCheck(), Mode::Normal);
    EXPECT_EQ(BearTrap::SpawnedTraps, traps - 1);
    Play(1.2f);
    // A pried trap is Disabled first and can no longer be found by name 1.2 s later.
    EXPECT_FALSE(nh::GameObject::Find("BearTrapWest"));
    keys().KeyDown("S");
    Play(0.5f);
    keys().KeyUp("S");
    EXPECT_LT(player->transform().position().z, 1.6f) << "free to walk away";
}

TEST_F(VentRoomTest, HoldingTheKnifeAgainstATrapDisarmsItIntoASafeTrapToCarryAndSetDown) {
    EnterHouse();
    BearTrap* trap = Trap("BearTrapEast");
    ASSERT_NE(trap, nullptr);
    PlaceAt({9.8f, 0, -1.2f}, 180, 62);
    Press("E");
    Play(0.8f);
    nh::GameObject* knife = nh::GameObject::Find("Knife");
    ASSERT_NE(knife, nullptr);
    ASSERT_EQ(inventory->EquippedItem.Get(), knife->GetComponent<OrsolinClone::ItemInteractable>());

    PlaceAt({13.2f, 0, 1.0f}, 0, 56);
    // The key is held, not tapped. Disabling begins on the first step, and the key stays down for
    // 3.5 s more so that it can finish.
    keys().KeyDown("E");
    Step(Frame);
    EXPECT_EQ(trap->state(), BearTrap::States::Disabling);
    Play(3.5f);
    keys().KeyUp("E");
    Play(0.8f);
    EXPECT_FALSE(nh::GameObject::Find("BearTrapEast")) << "the trap gave way to a safe one";
    nh::GameObject* safe = nh::GameObject::Find("SafeBearTrap(Clone)_3"); // after the house's two
    ASSERT_NE(safe, nullptr);
    EXPECT_NEAR(safe->transform().position().x, 13.2f, 0.01f);
    EXPECT_TRUE(Child(safe, "Glint")->activeSelf());
    EXPECT_EQ(inventory->EquippedItem.Get(), knife->GetComponent<OrsolinClone::ItemInteractable>())
        << "the knife is back in hand";
    EXPECT_EQ(states->StateCheck(), Mode::Normal);

    // The safe trap is carried and set down again where the player stands.
    auto* item = safe->GetComponent<OrsolinClone::SafeBearTrapInteractable>();
    // The player hasn't moved and still looks down at the spot where the trap lay, so this press
    // picks up the safe one.
    Press("E");
    Play(0.8f);
    ASSERT_EQ(inventory->EquippedItem.Get(), item);
    // The view is raised so that nothing is aimed at and the next press acts on the item in hand.
    body->mouseLook.cameraTargetRot = nh::Quaternion::Euler(0, 0, 0); // at the bare north wall
    Play(0.2f);
    Press("E");
    Play(1.5f);
    EXPECT_TRUE(item->isSetUp);
    EXPECT_NE(inventory->EquippedItem.Get(), item);
    EXPECT_NEAR(safe->transform().position().y, 0, 0.05f) << "on the floor";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

} // namespace

namespace {
// Unnamed namespaces in one source file are the same namespace, so the fixture above can be used
// here.
TEST_F(VentRoomTest, DivingInTheTankDrainsTheMeterAtTheWaterRateAndSurfacingRefillsIt) {
    EnterHouse();
    PlaceAt({13.6f, -2.6f, -1.9f}, 0);
    EXPECT_EQ(states->StateCheck(), Mode::Swimming);
    EXPECT_TRUE(gas->isUnderwater);
    EXPECT_EQ(gas->state(), PoisonGas::States::CantBreathe);
    EXPECT_FLOAT_EQ(gas->currentDrainRate, gas->waterDrainRate);
    Play(5);
    // At a rate of 0.05, for example, 5 s would leave 0.75. PlaceAt has already played 0.3 s under
    // water, which at that rate costs another 0.015 and stays within the tolerance.
    EXPECT_NEAR(gas->Oxygen(), 1 - 5 * gas->waterDrainRate, 0.03f);
    PlaceAt({13.6f, -0.6f, -1.9f}, 0); // up to the surface: the head comes out first
    EXPECT_FALSE(gas->isUnderwater);
    EXPECT_EQ(gas->state(), PoisonGas::States::Normal);
    // Breathing depends on the head and swimming on the body, so at the surface the gas state is
    // Normal while the player state is still Swimming.
    EXPECT_EQ(states->StateCheck(), Mode::Swimming) << "the body is still in the water";
    PlaceAt({11, 0, -2}, 0);
    Play(2);
    EXPECT_EQ(states->StateCheck(), Mode::Normal);
    EXPECT_FLOAT_EQ(gas->Oxygen(), 1);
}
} // namespace
