/*
 * Tests components that decide when a graph is ticked instead of letting it run each frame. A
 * graph that adds one to a blackboard variable per tick makes the ticking measurable: tests move
 * the player, call an update method, step the world and compare counts. FSMManualUpdate ticks
 * after an interaction while the player is near, or for five seconds around a save or load.
 * UpdateWhenNearby ticks while the player is in a trigger, and QUARLCleanUp frees graphs when it
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/graphupdate/FSMManualUpdate.h"
#include "characters/graphupdate/QUARLCleanUp.h"
#include "characters/graphupdate/UpdateWhenNearby.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Physics2D.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A graph that counts its ticks.
const char* Counter = R"({"version": 1, "type": "StateMachine",
  "variables": [{"name": "ticks", "type": "Int", "value": 0}],
  "states": [{"name": "Count", "repeat": true,
              "actions": [{"task": "AddInt", "params": {"variable": {"var": "ticks"}, "value": 1}}]}]})";

// A drawer at the origin whose graph counts ticks, and the player 1 m from it.
class FSMManualUpdateTest : public WorldFixture {
protected:
    GraphOwner& Graphed(GameObject& object) {
        // The object is switched off first, so the owner cannot start before it has its graph and
        // the caller has added and set up the other components. The caller has to activate it.
        object.SetActive(false);
        GraphOwner& owner = object.AddComponent<GraphOwner>();
        owner.SetGraph(LoadGraphText(Counter, "Counter.json").graph);
        return owner;
    }
    void MakeDrawer(bool delaySetup = false) {
        playerBody = &Make("Player").transform();
        playerBody->SetPosition({1, 0, 0});
        GameObject& drawer = Make("Drawer");
        owner = &Graphed(drawer);
        update = &drawer.AddComponent<FSMManualUpdate>();
        // Must be set before the drawer is activated, since the choice between freezing at once
        // and freezing later is made during setup.
        update->delaySetup = delaySetup;
        drawer.SetActive(true);
        Step();
    }
    int Ticks() const { return owner->activeBlackboard()->Get<int>("ticks"); }
    // Counts the ticks in a stretch of time as a difference, so the tick from the graph's start
    // does not matter.
    int TicksOver(float seconds) {
        const int before = Ticks();
        StepSeconds(seconds);
        return Ticks() - before;
    }

    Transform* playerBody = nullptr;
    GraphOwner* owner = nullptr;
    FSMManualUpdate* update = nullptr;
};

TEST_F(FSMManualUpdateTest, AfterAnInteractionTheGraphTicksWhileThePlayerStaysWithinThreeMetres) {
    struct Case {
        float distance;
        bool ticks;
    };
    // The limit includes 3 m itself: at 3.0 the graph goes on, at 3.1 it stops.
    for (const Case c : {Case{2.9f, true}, Case{3.0f, true}, Case{3.1f, false}}) {
        MakeDrawer();
        EXPECT_EQ(TicksOver(0.5f), 0) << "frozen until asked";
        const int frozen = Ticks();
        update->ManualUpdate();
        // No frame has run since the call, so this tick was made inside ManualUpdate itself.
        EXPECT_EQ(Ticks(), frozen + 1) << "the first tick at once";
        playerBody->SetPosition({c.distance, 0, 0});
        const int ticked = TicksOver(1.0f);
        EXPECT_EQ(ticked > 0, c.ticks) << c.distance << " m";
        EXPECT_EQ(update->isRunning, c.ticks) << c.distance << " m";
        if (!c.ticks) EXPECT_EQ(ticked, 0) << "stopped in the frame it was 3.1 m away";
        playerBody->SetPosition({1, 0, 0});
        // The player is back at 1 m in all the cases. A graph that kept running goes on, but one
        // that stopped does not start again just because the player is near.
        EXPECT_EQ(TicksOver(0.5f) > 0, c.ticks) << "a stopped graph waits for the next interaction";
        // The next case makes a new Player and Drawer under the same names, so the old pair has to
        // be gone by then.
        world().DestroyImmediate(owner->gameObject());
        world().DestroyImmediate(playerBody->gameObject());
        Step();
    }
}

TEST_F(FSMManualUpdateTest, AroundASaveOrLoadTheGraphTicksFiveSecondsWithThePlayerFarAway) {
    MakeDrawer();
    playerBody->SetPosition({20, 0, 0});
    update->TempManualUpdate();
    const int ticked = TicksOver(4.9f);
    // 139 ticks in 4.9 s is about 28 a second, so the graph must tick steadily over the whole time
    // and not just now and then.
    EXPECT_GE(ticked, 139);
    // This stretch runs from 4.9 s to 5.2 s and so contains the end of the five seconds; the next
    // check begins after it.
    EXPECT_GT(TicksOver(0.3f), 0);
    EXPECT_EQ(TicksOver(1.0f), 0) << "frozen once the five seconds are up";
    EXPECT_FALSE(update->isRunning);
}

TEST_F(FSMManualUpdateTest, WhenTheTimedTickingEndsWithThePlayerNearItCarriesOnUntilThePlayerLeaves) {
    MakeDrawer();
    update->TempManualUpdate();
    update->ManualUpdate(); // an interaction during the timed ticking
    // At 5.2 s the timed ticking is over. Ticks counted from here on come from the player being 1
    // m away.
    StepSeconds(5.2f);
    EXPECT_GT(TicksOver(1.0f), 20) << "handed over to the near-player ticking, not frozen mid-sequence";
    playerBody->SetPosition({3.1f, 0, 0});
    Step();
    EXPECT_EQ(TicksOver(1.0f), 0);

    update->ManualUpdate();
    EXPECT_EQ(TicksOver(0.5f), 0) << "3.1 m: nothing to tick";
    playerBody->SetPosition({1, 0, 0});
    update->ManualUpdate();
    // Here the interaction comes first and the save second. The player's leaving ends the
    // near-player ticking, but must not cut the timed ticking short.
    update->TempManualUpdate(); // a save while the player stands by
    playerBody->SetPosition({20, 0, 0});
    EXPECT_GT(TicksOver(4.0f), 100) << "the save's five seconds still run";
}

TEST_F(FSMManualUpdateTest, WithDelaySetupTheGraphRunsNormallyForTwoSecondsThenFreezes) {
    MakeDrawer(true);
    EXPECT_GT(TicksOver(1.9f), 40);
    // Brings the total to 2.1 s, just past the two seconds after which the owner is switched to
    // Manual.
    StepSeconds(0.2f);
    EXPECT_EQ(owner->updateMode, UpdateMode::Manual);
    EXPECT_EQ(TicksOver(1.0f), 0);
    update->ManualUpdate();
    EXPECT_GT(TicksOver(0.5f), 10);
}

TEST_F(FSMManualUpdateTest, AnOwnerThatDoesNotStartByItselfIsLeftAloneUntilItDoes) {
    playerBody = &Make("Player").transform();
    GameObject& drawer = Make("Drawer");
    owner = &Graphed(drawer);
    // Set while the drawer is still inactive, so that setup sees it on activation and leaves the
    // owner in Normal mode.
    owner->startOnEnable = false;
    update = &drawer.AddComponent<FSMManualUpdate>();
    drawer.SetActive(true);
    Step();
    EXPECT_FALSE(update->isSetup);
    EXPECT_EQ(owner->updateMode, UpdateMode::Normal);
    owner->startOnEnable = true;
    // ManualUpdate tries the setup again when it has not been done yet, so an owner that is
    // allowed to start later is still taken over.
    update->ManualUpdate();
    EXPECT_TRUE(update->isSetup);
    EXPECT_EQ(owner->updateMode, UpdateMode::Manual);
}

TEST_F(FSMManualUpdateTest, UpdateWhenNearbyTicksOncePerPhysicsStepWhileThePlayerOverlapsItsTrigger) {
    GameObject& area = Make("Area");
    owner = &Graphed(area);
    area.AddComponent<UpdateWhenNearby>();
    area.AddComponent<BoxCollider2D>().SetSize({2, 2});
    area.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    area.SetActive(true);
    GameObject& body = Make("Player");
    body.SetTag("Player");
    body.transform().SetPosition({10, 0, 0});
    body.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
    body.AddComponent<BoxCollider2D>().SetSize({0.5f, 0.5f});
    const int started = Ticks(); // the graph's start runs its first step
    StepSeconds(0.35f);
    EXPECT_EQ(Ticks(), started);
    // The trigger reaches from -1 to 1 on x and the player's box from 0.25 to 0.75, so they
    // overlap. At x = 10 they are far apart.
    body.transform().SetPosition({0.5f, 0, 0});
    // One step lets physics notice the overlap before counting starts, and another does the same
    // after the player has left. The ticks of these two steps are not part of the counts.
    Step(0.035f);
    const int before = Ticks();
    for (int i = 0; i < 10; ++i) Step(0.035f);
    EXPECT_EQ(Ticks() - before, 10) << "one tick per physics step";
    body.transform().SetPosition({10, 0, 0});
    Step(0.035f);
    const int after = Ticks();
    StepSeconds(0.35f);
    EXPECT_EQ(Ticks(), after);
}

TEST_F(FSMManualUpdateTest, CleanUpFreesTheListedGraphsWhenDestroyed) {
    GameObject& drawer = Make("Drawer");
    owner = &Graphed(drawer);
    drawer.SetActive(true);
    GameObject& gone = Make("Gone");
    GraphOwner& goneOwner = Graphed(gone);
    QUARLCleanUp& cleanUp = Make("CleanUp").AddComponent<QUARLCleanUp>();
    cleanUp.disabledFSM = {Ref<GraphOwner>(owner), Ref<GraphOwner>(&goneOwner)};
    // Leaves a dead reference in the list, which the clean-up has to pass over while still freeing
    // the graph of the other owner.
    world().DestroyImmediate(gone);
    ASSERT_NE(owner->graph(), nullptr);
    world().DestroyImmediate(cleanUp.gameObject());
    // The drawer and its owner still exist at this point; what has been freed is the graph that
    // the owner held.
    EXPECT_EQ(owner->graph(), nullptr);
}

} // namespace
} // namespace nh::test
