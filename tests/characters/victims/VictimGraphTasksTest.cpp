/*
 * The tests tick victim graph tasks directly instead of running them inside a graph. Each task is
 * bound to a context whose owner is the captive's machine and whose agent is its object, then gets
 * its parameters as literals. Results are read from the task's output parameters, the captive's
 * bind data, the hook or the creator.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/victims/VictimGraphTasks.h"
#include "characters/victims/VictimHook.h"
#include "engine/nav/NavMeshAgent.h"
#include "player/FirstPersonController.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

using Speed = Humanoid::Agent::NavigationController::SpeedNav;

class VictimGraphTasksTest : public VictimFixture {
protected:
    VictimGraphTasksTest() {
        captive = MakeCaptive("Victim_Ada");
        context.owner = captive.machine;
        context.agent = captive.object;
    }
    template <class T>
    std::unique_ptr<T> Task() {
        // The task is given the address of the fixture's context, so it must not outlive the
        // fixture; the tests keep their tasks as locals.
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }

    Captive captive;
    GraphContext context;
};

// Either condition is enough to run. The distance limit is exclusive: exactly 4 apart is still a
// brisk walk, while 4.01 is a run.
TEST_F(VictimGraphTasksTest, TheCaptiveRunsWhenThePlayerRunsOrIsFartherThanTheRunDistance) {
    GameObject& player = Make("Player");
    auto& fps = player.AddComponent<OrsolinClone::FirstPersonController>();
    auto speed = Task<GraphTasks::VictimDetermineSpeed>();
    speed->playerFPS.SetLiteral(&fps);
    speed->distanceToStartRun.SetLiteral(4);
    struct Case {
        float apart;
        bool running;
        Speed expected;
    };
    for (const Case& c : {Case{4, false, Speed::WalkBrisk}, Case{4.01f, false, Speed::Run},
                          Case{1, false, Speed::WalkBrisk}, Case{1, true, Speed::Run}}) {
        player.transform().SetPosition({0, 0, c.apart});
        fps.isRunning = c.running;
        EXPECT_EQ(speed->Tick(), Status::Success);
        EXPECT_EQ(speed->speed.value(), c.expected) << c.apart << (c.running ? " running" : "");
    }
}

TEST_F(VictimGraphTasksTest, AHidingSpotIsKeptWhenNoneCanBeReached) {
    auto hide = Task<GraphTasks::VictimPanicFindHideSpot>();
    Transform& before = Make("Before").transform();
    // The output is filled beforehand, so a task that clears it on finding nothing would be
    // caught.
    hide->hidePlace.SetLiteral(&before);
    EXPECT_EQ(hide->Tick(), Status::Success) << "no spots at all";
    EXPECT_EQ(hide->hidePlace.value().Get(), &before);

    // No walkable ground in this world: every path is incomplete.
    NavMeshAgent& agent = captive.object->AddComponent<NavMeshAgent>();
    hide->navAgent.SetLiteral(&agent);
    // With two candidates the search has something to reject. It must still succeed and leave the
    // earlier place alone.
    hide->hidingSpots.SetLiteral(
        {Value(Ref<Component>(&Make("Far").transform())), Value(Ref<Component>(&Make("Farther").transform()))});
    EXPECT_EQ(hide->Tick(), Status::Success);
    EXPECT_EQ(hide->hidePlace.value().Get(), &before);
}

TEST_F(VictimGraphTasksTest, SettingTheHookPointWaitsUntilTheHookIsThere) {
    auto set = Task<GraphTasks::VictimSetHookPt>();
    Transform& bare = Make("BarePoint").transform();
    captive.bind->HookPt = &bare;
    // Running means the task keeps waiting: the point exists, but no hook is found for it yet.
    EXPECT_EQ(set->Tick(), Status::Running) << "a point without a hook";
    // The waiting run is ended so that the next tick starts the task afresh with the new point.
    set->Interrupt();

    GameObject& hookObject = Make("Hook");
    VictimHook& hook = hookObject.AddComponent<VictimHook>();
    Transform& point = Make("HookPt", &hookObject.transform()).transform();
    captive.bind->HookPt = &point;
    EXPECT_EQ(set->Tick(), Status::Success) << "the hook on the point's parent";
    EXPECT_EQ(hook.victim.Get(), captive.object);
    EXPECT_EQ(set->hookPt.value().Get(), &point);

    auto assign = Task<GraphTasks::VictimAssignHook>();
    // Unlike the task above, this one accepts a point without a hook and simply replaces the
    // captive's HookPt.
    assign->hookPt.SetLiteral(&bare);
    assign->victim.SetLiteral(captive.object);
    EXPECT_EQ(assign->Tick(), Status::Success);
    EXPECT_EQ(captive.bind->HookPt.Get(), &bare);
}

TEST_F(VictimGraphTasksTest, RescuedCaptivesAreCheckedAndTalkedToTogether) {
    // The same task object answers before and after the creator is made, so the creator has to be
    // looked up at the check and not when the task is bound.
    auto anyone = Task<GraphTasks::VictimCheckSavedVictims>();
    EXPECT_FALSE(anyone->Check()) << "no creator";
    MakeCreator();
    // A creator with an empty saved list also gives false.
    EXPECT_FALSE(anyone->Check());
    Captive bo = MakeCaptive("Victim_Bo");
    creator->AddSavedVictim(captive.bind);
    creator->AddSavedVictim(bo.bind);
    EXPECT_TRUE(anyone->Check());
    auto change = Task<GraphTasks::ChangeAllSavedVictimsDialogue>();
    change->newDiaState.SetLiteral(VictimDialogueStates::MainSafe);
    EXPECT_EQ(change->Tick(), Status::Success);
    EXPECT_EQ(captive.bind->DialogueState, VictimDialogueStates::MainSafe);
    EXPECT_EQ(bo.bind->DialogueState, VictimDialogueStates::MainSafe);
}

} // namespace
} // namespace nh::test
