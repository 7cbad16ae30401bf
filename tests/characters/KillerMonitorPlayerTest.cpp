/*
 * Checks how player events turn into values the killer's graph can read. KillerMonitorPlayer
 * listens to the messages and writes blackboard variables under fixed names as they arrive, while
 * the mirror tasks keep what they heard in their own variables, some copying it only on Tick. The
 * fixture puts the blackboard and the monitor on one object and steps once before a test raises
 * anything. The names and types passed to Var must match what the monitor writes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/KillerMonitorPlayer.h"
#include "characters/PlayerStatusTasks.h"
#include "engine/graph/GraphOwner.h"
#include "interactables/HideBedInteractable.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

// The killer with its blackboard and the status feed on it; a bed with its killer stand point whose
// unhide event is counted.
class KillerMonitorPlayerTest : public SensesFixture {
protected:
    KillerMonitorPlayerTest() {
        GameObject& killer = Make("Killer");
        board = &killer.AddComponent<Blackboard>();
        monitor = &killer.AddComponent<KillerMonitorPlayer>();
        // The two masks share bit 1 and differ in bit 2, so a test can tell which one was written:
        // 6 with the light on, 2 with it off.
        monitor->OnLighter = 0b110;
        monitor->OffLighter = 0b010;
        GameObject& bedObject = Make("Bed");
        // Made inactive before the component is added; the tests use only the bed's transform and
        // its unhide event.
        bedObject.SetActive(false);
        bed = &bedObject.AddComponent<OrsolinClone::HideBedInteractable>();
        bed->OnUnHideEvent.AddListener([this] { ++unhides; });
        standPt = &Make("KillerStandPt").transform();
        GraphOwner& owner = killer.AddComponent<GraphOwner>();
        owner.startOnEnable = false;
        context.owner = &owner;
        context.agent = &killer;
        context.blackboard = board;
        Step();
    }
    template <class T>
    T Var(const char* name) {
        return board->Get<T>(name);
    }

    Blackboard* board = nullptr;
    KillerMonitorPlayer* monitor = nullptr;
    OrsolinClone::HideBedInteractable* bed = nullptr;
    Transform* standPt = nullptr;
    GraphContext context;
    int unhides = 0;
};

TEST_F(KillerMonitorPlayerTest, GasTogglesFlipTheLastStateAndASetIsAStateToo) {
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_TRUE(Var<bool>("Poison Gas Status"));
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_FALSE(Var<bool>("Poison Gas Status"));
    // The two toggles before this left the state false. Were the set not remembered, the next
    // toggle would give true; flipping the set's true gives false.
    Message::PoisonGasSetEvent.Raise(true);
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_FALSE(Var<bool>("Poison Gas Status")) << "the toggle flips what the set made";
}

TEST_F(KillerMonitorPlayerTest, CrouchingVentAndLighterAreWrittenAsTheyHappen) {
    Message::CrouchingPlayer.Raise(true);
    EXPECT_EQ(Var<float>("Attack Stopping Dist"), 1.2f);
    Message::CrouchingPlayer.Raise(false);
    EXPECT_EQ(Var<float>("Attack Stopping Dist"), 1.5f);
    Message::VentEnterExitEvent.Raise(true);
    EXPECT_TRUE(Var<bool>("In Vent Player"));
    Message::LighterToggleEvent.Raise(true);
    EXPECT_TRUE(Var<bool>("Lighter Status"));
    EXPECT_EQ(Var<LayerMaskBits>("SightLayers").value, 0b110u);
    Message::LighterToggleEvent.Raise(false);
    EXPECT_EQ(Var<LayerMaskBits>("SightLayers").value, 0b010u);
}

TEST_F(KillerMonitorPlayerTest, LeavingTheBedKeepsItNamedAndClearsBothFlags) {
    Message::HideExitEvent.Raise();
    EXPECT_FALSE(Var<bool>("Is Under Bed")) << "an exit before any hide writes only the flags";
    // Find is used in place of Var because the absence of the variable is what matters here.
    EXPECT_EQ(board->Find("Bed Player Hiding Under"), nullptr);
    Message::HidingPlayerEvent.Raise(standPt, &bed->transform());
    EXPECT_TRUE(Var<bool>("Is Under Bed"));
    EXPECT_TRUE(Var<bool>("Hiding Player"));
    EXPECT_EQ(Var<Ref<Transform>>("Bed Killer Stand Pt").Get(), standPt);
    Message::HideExitEvent.Raise();
    EXPECT_FALSE(Var<bool>("Is Under Bed"));
    EXPECT_FALSE(Var<bool>("Hiding Player"));
    EXPECT_EQ(Var<Ref<Transform>>("Bed Player Hiding Under").Get(), &bed->transform());
    // Two exits were raised but only the second followed a hide, so the bed's event fires once.
    // The monitor needs a remembered bed before it can notify one.
    EXPECT_EQ(unhides, 1);
}

TEST_F(KillerMonitorPlayerTest, MirrorTasksRememberEventsHeardWhileIdleAndCopyThemWhenRun) {
    GraphTasks::PlayerCrouchingCheck crouch;
    crouch.SetContext(&context);
    GraphTasks::PoisonGasStatusCheck gas;
    gas.SetContext(&context);
    // Initialising is what starts the tasks listening, so it has to come before the events and
    // happens without a Tick. The monitor hears the same events, which is why the results are read
    // from the tasks and not from the board.
    ASSERT_TRUE(crouch.EnsureInit() && gas.EnsureInit());
    Message::CrouchingPlayer.Raise(true);
    Message::PoisonGasToggleEvent.Raise();
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_EQ(crouch.Tick(), Status::Success);
    EXPECT_EQ(crouch.AttackStoppingDistanceVar.value(), 1.2f);
    EXPECT_EQ(gas.Tick(), Status::Success);
    EXPECT_FALSE(gas.gasStatus.value()) << "two toggles cancel";
    GraphTasks::LighterCheck lighter;
    lighter.SetContext(&context);
    lighter.onLighter.SetLiteral({0b110});
    lighter.offLighter.SetLiteral({0b010});
    ASSERT_TRUE(lighter.EnsureInit());
    Message::FlashlightToggleEvent.Raise(true);
    // Unlike the two tasks above, this one writes its outputs in the event handler, so they are
    // read without a Tick.
    EXPECT_TRUE(lighter.LighterStatus.value()) << "the flashlight on lights like the lighter";
    EXPECT_EQ(lighter.SightLayers.value().value, 0b110u);
    Message::SceneDestroyEvent.Raise();
    // Off would clear the status and restore the smaller mask if the task still listened; the
    // status staying true shows that the clean-up unsubscribed it.
    Message::FlashlightToggleEvent.Raise(false);
    EXPECT_TRUE(lighter.LighterStatus.value()) << "deaf after the scene's clean-up";
}

} // namespace
} // namespace nh::test
