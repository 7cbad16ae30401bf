/*
 * Drives trigger volumes and timers, mostly by calling their contact handlers directly, then
 * advances the world clock and compares a journal of fired events. An accepted contact makes a
 * volume busy, fires its event after the delay and keeps it closed through the wind-down; the
 * variants differ in which contacts they drop meanwhile. Record must be attached before the event
 * fires, and StepTo takes absolute world times, so the times in one test must rise. Further tests
 * use real physics contacts, a distance check on the player and the state of a graph.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/triggers/CheckFSMStateTrigger.h"
#include "core/triggers/EventTimer.h"
#include "core/triggers/EventTrigger.h"
#include "core/triggers/EventTriggerDist.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Every fired event leaves "<label>@<seconds>" in the journal, seconds rounded to a tenth.
class TriggerVolumesTest : public WorldFixture {
protected:
    std::vector<std::string> journal;

    void Record(SceneEvent& event, std::string label) {
        event.AddListener([this, label] { journal.push_back(label + "@" + Now()); });
    }
    std::string Now() {
        char text[16];
        // With steps of 0.05 s, a fire one frame after time 0 reads 0.1 and one at 2.55 reads 2.6.
        std::snprintf(text, sizeof text, "%.1f", world().clocks().time);
        return text;
    }
    Collider& Body(const char* tag) {
        GameObject& body = Make(std::string(tag) + "Body");
        body.SetTag(tag);
        return body.AddComponent<BoxCollider>();
    }
    template <class Volume>
    Volume& MakeVolume(float delay, float windDown) {
        GameObject& object = Make("Volume");
        Volume& volume = object.AddComponent<Volume>();
        volume.delay = delay;
        volume.windDown = windDown;
        return volume;
    }
    // The small margin absorbs rounding error in the summed clock, so StepTo(1.0f) stops after
    // twenty steps of 0.05 s instead of taking one more.
    void StepTo(float seconds) {
        while (world().clocks().time < seconds - 1e-4f) Step(0.05f);
    }
};

TEST_F(TriggerVolumesTest, EventTriggerIgnoresAnEntryWhileWindingDown) {
    auto& volume = MakeVolume<EventTrigger>(0, 2);
    Record(volume.OnEnter, "enter");
    Collider& player = Body("Player");
    volume.OnTriggerEnter(player);
    StepTo(1.0f);
    // At 1.0 the wind-down of 2 s still runs and this entry is lost, not queued; the one at 2.5
    // comes after it has ended.
    volume.OnTriggerEnter(player);
    StepTo(2.5f);
    volume.OnTriggerEnter(player);
    StepTo(2.7f);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter@0.1", "enter@2.6"})) << "fired a frame after each entry";
}

TEST_F(TriggerVolumesTest, EventTriggerFiresAfterItsDelayAndExitIsNeverGated) {
    auto& volume = MakeVolume<EventTrigger>(0.5f, 5);
    Record(volume.OnEnter, "enter");
    Record(volume.OnExit, "exit");
    Record(volume.OnStay, "stay");
    Collider& player = Body("Player");
    Collider& crate = Body("Scenario");
    volume.OnTriggerEnter(crate);
    volume.OnTriggerExit(crate);
    EXPECT_FALSE(volume.isBusy) << "a collider of another tag leaves it open";
    volume.OnTriggerEnter(player);
    EXPECT_TRUE(volume.isBusy);
    StepTo(0.3f);
    // The volume is busy here, yet the exit passes and takes the same delay: 0.3 + 0.5 gives 0.8.
    // The stay sent with it leaves no entry.
    volume.OnTriggerExit(player);
    volume.OnTriggerStay(player);
    StepTo(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter@0.5", "exit@0.8"}));
}

TEST_F(TriggerVolumesTest, EventTriggerWithExitDropsAnExitWhileBusyFromTheEntry) {
    auto& volume = MakeVolume<EventTriggerWithExit>(0, 3);
    Record(volume.OnEnter, "enter");
    Record(volume.OnExit, "exit");
    Collider& player = Body("Player");
    volume.OnTriggerEnter(player);
    StepTo(0.8f);
    // At 0.8 the volume is still within the 3 s that began with the entry, so this exit is dropped
    // for good; the one at 4.0 is accepted and fires a frame later.
    volume.OnTriggerExit(player);
    StepTo(4.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter@0.1"}));
    volume.OnTriggerExit(player);
    StepTo(4.2f);
    EXPECT_EQ(journal.back(), "exit@4.1") << "open again after the wind-down";
}

TEST_F(TriggerVolumesTest, EventTriggerWithExitIsMadeBusyByAnyCollider) {
    auto& volume = MakeVolume<EventTriggerWithExit>(0, 1);
    Record(volume.OnEnter, "enter");
    // The wrong tag fires nothing but still starts the wind-down of 1 s, which then swallows the
    // player's entry.
    volume.OnTriggerEnter(Body("Scenario")); // a thrown bottle
    EXPECT_TRUE(volume.isBusy);
    volume.OnTriggerEnter(Body("Player"));
    StepTo(0.5f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerVolumesTest, EventTriggerWithStayFiresOncePerWindDownWhileInside) {
    auto& volume = MakeVolume<EventTriggerWithStay>(0, 1);
    Record(volume.OnEnter, "enter");
    Record(volume.OnStay, "stay");
    Collider& player = Body("Player");
    volume.OnTriggerEnter(player);
    // Sends a stay every frame, as a collider resting inside would cause. Entry and stays share
    // the one wind-down, so fires come about 1 s apart, and the loop ends before a third stay is
    // due near 3.1.
    while (world().clocks().time < 2.45f) {
        volume.OnTriggerStay(player);
        Step(0.05f);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"enter@0.1", "stay@1.1", "stay@2.1"}));
}

TEST_F(TriggerVolumesTest, PendingFireOfADisabledVolumeComesButOneOfADestroyedVolumeIsDropped) {
    auto& kept = MakeVolume<EventTrigger>(0.5f, 0);
    auto& gone = MakeVolume<EventTrigger>(0.5f, 0);
    Record(kept.OnEnter, "kept");
    Record(gone.OnEnter, "gone");
    Collider& player = Body("Player");
    kept.OnTriggerEnter(player);
    gone.OnTriggerEnter(player);
    // Disabling leaves the fire already under way, while destroying the object ends it before the
    // 0.5 s are over.
    kept.SetEnabled(false);
    world().Destroy(gone.gameObject());
    StepTo(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"kept@0.5"}));
}

TEST_F(TriggerVolumesTest, TheVolumeHearsThePhysicsContactsOfItsTriggerCollider) {
    GameObject& object = Make("Volume");
    object.AddComponent<BoxCollider>().SetIsTrigger(true);
    auto& volume = object.AddComponent<EventTriggerWithStay>();
    volume.windDown = 0.5f;
    // OnStay is not recorded, so stays fired while the player is inside cannot upset the count of
    // two.
    Record(volume.OnEnter, "enter");
    Record(volume.OnExit, "exit");
    GameObject& player = Make("Player");
    player.SetTag("Player");
    player.transform().SetPosition({5, 0, 0});
    player.AddComponent<BoxCollider>();
    player.AddComponent<Rigidbody>().SetIsKinematic(true);
    StepTo(0.2f);
    player.transform().SetPosition({0, 0, 0});
    StepTo(0.6f);
    player.transform().SetPosition({5, 0, 0});
    StepTo(1.0f);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].substr(0, 5), "enter");
    EXPECT_EQ(journal[1].substr(0, 4), "exit");
}

TEST_F(TriggerVolumesTest, EventTimerEnabledTwiceWithinItsDelayFiresOnceAfterTheSecondEnable) {
    GameObject& object = Make("Timer");
    // The object stays inactive until mode, delay and listener are set, because activation itself
    // starts the timer in Enable mode.
    object.SetActive(false);
    auto& timer = object.AddComponent<EventTimer>();
    timer.mode = EventTimer::ModeType::Enable;
    timer.delay = 1;
    Record(timer.timerEvent, "timer");
    object.SetActive(true);
    StepTo(0.5f);
    // The first run would have fired at 1.0; enabling again at 0.5 replaces it, and 0.5 + 1 gives
    // 1.5.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    StepTo(2.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"timer@1.5"}));
}

TEST_F(TriggerVolumesTest, EventTimerOfADestroyedObjectNeverFires) {
    auto& timer = Make("Timer").AddComponent<EventTimer>();
    timer.delay = 0.5f;
    Record(timer.timerEvent, "timer");
    timer.sendEvent();
    world().Destroy(timer.gameObject());
    StepTo(1.0f);
    EXPECT_TRUE(journal.empty());
}

class EventTriggerDistTest : public TriggerVolumesTest {
protected:
    // The reference must be bound at construction, so a lambda called on the spot makes the
    // player, 10 units away and out of reach of the volumes under test.
    GameObject& player = [this]() -> GameObject& {
        GameObject& p = Make("Player");
        p.SetTag("Player");
        p.transform().SetPosition({10, 0, 0});
        return p;
    }();
    EventTriggerDist& MakeDist(bool loop) {
        GameObject& object = Make("DistVolume");
        // Stays inactive so that scale and flags are in place before the volume starts; callers
        // activate it themselves. With autoSetDist the scale of 6 gives a dist of 3.
        object.SetActive(false);
        object.transform().SetLocalScale({6, 1, 1});
        auto& volume = object.AddComponent<EventTriggerDist>();
        volume.autoSetDist = true;
        volume.loop = loop;
        Record(volume.OnEnter, "enter");
        return volume;
    }
    void PlayerAt(float x, float untilSeconds) {
        player.transform().SetPosition({x, 0, 0});
        StepTo(untilSeconds);
    }
};

TEST_F(EventTriggerDistTest, FiresOnceWhenThePlayerComesWithinHalfItsScale) {
    EventTriggerDist& volume = MakeDist(false);
    volume.gameObject().SetActive(true);
    PlayerAt(3.05f, 0.5f);
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(volume.dist, 3);
    PlayerAt(2.9f, 1.0f);
    PlayerAt(10, 1.5f);
    // The player left for 10 and is back within 3, yet a volume without loop does not fire a
    // second time.
    PlayerAt(1, 2.0f);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_TRUE(volume.PlayerInDistance());
    volume.SetEnabled(false);
    volume.SetEnabled(true);
    PlayerAt(1, 2.5f);
    EXPECT_EQ(journal.size(), 1u) << "a one-shot volume that fired stays silent after re-enabling";
}

TEST_F(EventTriggerDistTest, WithLoopEveryReentryFiresAgain) {
    EventTriggerDist& volume = MakeDist(true);
    volume.gameObject().SetActive(true);
    PlayerAt(2, 0.5f);
    PlayerAt(3, 1.0f); // 3 m is out
    EXPECT_FALSE(volume.PlayerInDistance());
    PlayerAt(2, 1.5f);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(EventTriggerDistTest, ItsGraphSleepsUntilThePlayerComesNear) {
    EventTriggerDist& volume = MakeDist(false);
    auto& owner = volume.gameObject().AddComponent<GraphOwner>();
    auto loaded = LoadGraphText(
        R"({"version": 1, "type": "StateMachine", "start": "Idle", "states": [{"name": "Idle"}]})", "test graph");
    ASSERT_TRUE(loaded.graph);
    owner.SetGraph(std::move(loaded.graph));
    // The graph owner is added before activation, because the volume puts it on Manual updates as
    // soon as it becomes active.
    volume.gameObject().SetActive(true);
    EXPECT_EQ(owner.updateMode, UpdateMode::Manual);
    PlayerAt(1, 0.5f);
    EXPECT_EQ(owner.updateMode, UpdateMode::Normal);
    EXPECT_TRUE(owner.isRunning());
}

TEST_F(EventTriggerDistTest, DisableTriggerSwitchesItsObjectOff) {
    EventTriggerDist& volume = MakeDist(false);
    volume.gameObject().SetActive(true);
    PlayerAt(1, 0.5f);
    volume.DisableTrigger();
    EXPECT_FALSE(volume.PlayerInDistance());
    EXPECT_FALSE(volume.gameObject().activeSelf());
}

TEST_F(TriggerVolumesTest, CheckFSMStateTriggerBranchesOnTheGraphsState) {
    GameObject& object = Make("Checker");
    auto& owner = object.AddComponent<GraphOwner>();
    auto loaded = LoadGraphText(R"({"version": 1, "type": "StateMachine", "start": "Idle", "states": [
        {"name": "Idle", "transitions": [{"to": "Searching", "event": "Search"}, {"to": "Asleep", "event": "Sleep"}]},
        {"name": "Searching"}, {"name": "Asleep"}]})",
                                "test graph");
    ASSERT_TRUE(loaded.graph);
    owner.SetGraph(std::move(loaded.graph));
    owner.StartGraph();
    auto& check = object.AddComponent<CheckFSMStateTrigger>();
    check.fsmToCheck = &owner;
    check.statesToTrigger = {"Chasing", "Searching"};
    Record(check.successEvents, "success");
    Record(check.failedEvents, "failed");

    check.OnTriggerEnter(Body("Enemy"));
    EXPECT_TRUE(journal.empty()) << "a collider with the wrong tag fires nothing";
    // The graph is still in Idle, which is not listed, so this contact counts as failed.
    check.OnTriggerEnter(Body("Player"));
    owner.SendEvent("Search");
    check.OnTriggerEnter(Body("Player"));
    // A null graph counts as failed, although fsmToCheck is in a listed state at this moment.
    check.Check(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"failed@0.0", "success@0.0", "failed@0.0"}));
}

} // namespace
} // namespace nh::test
