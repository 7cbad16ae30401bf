/*
 * Runs a walker through NavigationController and the graph movement tasks in a stepped world, then
 * reads the agent, motor, body and marker back. A call such as NavTo or StartFollow sets the
 * agent's destination, and the steps that follow let the motor carry the body along that way. The
 * task tests share the same controller and agent but drive them through tasks ticked by hand.
 * Calls take effect over frames, so most walking tests step the world before they check. The
 * preset tests also write the global difficulty, which the fixture puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "characters/AgentMovementTasks.h"
#include "characters/Motor2d.h"
#include "characters/NavigationController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/anim/Animator.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Scheduler.h"
#include "tests/characters/WalkerFixture.h"

namespace nh::test {
namespace {

using Humanoid::Motor2d;
using Humanoid::Agent::NavigationController;
using SpeedNav = NavigationController::SpeedNav;

// SpeedFor takes the clamp as a plain flag, so no difficulty is set here. With the flag on, 4
// comes down to 3, 12 to 10 and 1.3 to 1; with it off, the three values pass through unchanged.
TEST(NavigationSpeedPresets, EasyWithTheClampOnCapsSpeedAccelerationAndRootMotionScale) {
    NavigationController::NavSpeedSetting fast;
    fast.navAgentSpeed = 4;
    fast.navAgentAcceleration = 12;
    fast.motor2dMoveSpeedMultiplier = 1.3f;
    struct Case {
        bool clamp;
        float speed, acceleration, multiplier;
    };
    for (const Case& c : {Case{true, 3, 10, 1}, Case{false, 4, 12, 1.3f}}) {
        const auto applied = NavigationController::SpeedFor(fast, c.clamp);
        EXPECT_FLOAT_EQ(applied.agentSpeed, c.speed);
        EXPECT_FLOAT_EQ(applied.agentAcceleration, c.acceleration);
        EXPECT_FLOAT_EQ(applied.moveSpeedMultiplier, c.multiplier);
    }
}

class NavigationControllerTest : public WalkerFixture {};

// The fixture has already stepped one frame, so these are the values the controller leaves after
// its own set-up. The avoidance priority is held only to the range 1 to 99, not to one value.
TEST_F(NavigationControllerTest, SetUpLeavesTheBodyThePositionAndGivesTheWalkPreset) {
    EXPECT_FALSE(agent->updatePosition) << "the body moves; the agent is re-seated on it";
    EXPECT_FALSE(agent->updateRotation);
    EXPECT_FLOAT_EQ(agent->radius, 0.26f);
    EXPECT_GE(agent->avoidancePriority, 1);
    EXPECT_LE(agent->avoidancePriority, 99);
    EXPECT_EQ(controller->Speed(), SpeedNav::Walk);
    EXPECT_FLOAT_EQ(controller->CurrentSpeed, 0.4f);
    ASSERT_NE(controller->navMarker.Get(), nullptr);
    EXPECT_EQ(controller->navMarker->gameObject().name(), "Marker Walker");
}

// The fixture holds two Run records, the second with a speed of 9. Reading 4 or 3 here shows that
// the first one was taken. The lower values need both Easy and the flag: Easy without it gives 4,
// and Medium with it also gives 4.
TEST_F(NavigationControllerTest, PresetsFollowTheDifficultyAndTheFirstMatchingRecordWins) {
    struct Case {
        DifficultyLevel level;
        bool clamp;
        float speed, acceleration, multiplier;
    };
    const Case cases[] = {{DifficultyLevel::Easy, true, 3, 10, 1},
                          {DifficultyLevel::Easy, false, 4, 12, 1.3f},
                          {DifficultyLevel::Medium, true, 4, 12, 1.3f},
                          {DifficultyLevel::Hard, true, 4, 12, 1.3f},
                          {DifficultyLevel::Explore, true, 4, 12, 1.3f}};
    for (const Case& c : cases) {
        DifficultyManager::CurrentDifficulty = c.level;
        controller->CHangeSpeedPerDifficulty = c.clamp;
        controller->SetSpeed(SpeedNav::Run);
        EXPECT_FLOAT_EQ(agent->speed, c.speed) << int(c.level) << c.clamp;
        EXPECT_FLOAT_EQ(agent->acceleration, c.acceleration);
        EXPECT_FLOAT_EQ(motor->MoveSpeedMultiplier, c.multiplier);
        EXPECT_FLOAT_EQ(agent->angularSpeed, 400) << "never clamped";
        EXPECT_FLOAT_EQ(walker->GetComponent<Animator>()->speed, 1.5f);
    }
    // Emptying the log first ties the message found below to the Crawling request, for which the
    // fixture has no record.
    log.Clear();
    controller->SetSpeed(SpeedNav::Crawling);
    EXPECT_EQ(controller->Speed(), SpeedNav::Run) << "a preset without a record changes nothing";
    EXPECT_TRUE(log.Contains("no speed preset"));
}

// A stopping distance of 0 becomes 0.1, while 0.7 is left as it is. The target is asked for 1.5 m
// above the floor, so a marker near y = 0 must have taken the sampled point.
TEST_F(NavigationControllerTest, NavToRaisesAZeroStoppingDistanceAndMovesTheMarkerToTheMeshPoint) {
    agent->stoppingDistance = 0;
    EXPECT_TRUE(controller->NavTo(Vector3{5, 1.5f, 0}));
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.1f);
    const Vector3 marker = controller->navMarker->position();
    EXPECT_NEAR(marker.y, 0, 0.1f) << "the point on the mesh, not the one asked for";
    EXPECT_NEAR(marker.x, 5, 0.1f);
    agent->stoppingDistance = 0.7f;
    controller->NavTo(Vector3{4, 0, 1});
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.7f);
}

// The first walk gives the agent a way to lose. The refused target must return false and change
// neither the destination nor the marker, so a caller can try a point without breaking the walk
// under way.
TEST_F(NavigationControllerTest, ATargetWithNoMeshInRangeKeepsTheWayAndReportsNoPath) {
    ASSERT_TRUE(controller->NavTo(Vector3{5, 0, 0}));
    const Vector3 destination = agent->destination();
    EXPECT_FALSE(controller->NavTo(Vector3{0, 0, 30}));
    EXPECT_NEAR(Vector3::Distance(agent->destination(), destination), 0, 0.1f);
    EXPECT_NEAR(controller->navMarker->position().x, 5, 0.1f) << "the marker stays where the walk goes";
}

// In this mode the destination goes to the agent alone: it reads x = 5 while the marker keeps its
// old position. The rotation passed along still reaches the marker, as its yaw of 90 shows.
TEST_F(NavigationControllerTest, SetDestinationModeLeavesTheMarkerAndTurnsItOnlyForARotation) {
    controller->Mode = NavigationController::ModeType::SetDestination;
    const Vector3 before = controller->navMarker->position();
    controller->NavTo(Vector3{5, 0, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_NEAR(Vector3::Distance(controller->navMarker->position(), before), 0, 1e-4f);
    EXPECT_NEAR(controller->navMarker->rotation().eulerAngles().y, 90, 0.1f);
    EXPECT_NEAR(agent->destination().x, 5, 0.1f);
}

// Ten frames of walking raise ForwardAmount above 0 first, so the later 0 is a real change. If the
// controller merely stopped calling the motor after StopNav, the last amount could stay and the
// body would walk on.
TEST_F(NavigationControllerTest, AStoppedAgentStillDrivesTheMotorWithAZeroMove) {
    controller->NavTo(Vector3{5, 0, 0});
    StepFrames(10, 1.0f / 30);
    EXPECT_GT(motor->ForwardAmount, 0);
    controller->StopNav();
    StepFrames(2, 1.0f / 30);
    EXPECT_FLOAT_EQ(motor->ForwardAmount, 0);
    EXPECT_TRUE(motor->isGrounded) << "the ground check still runs";
}

// The way from x = -5 to 5 is 10 m, so 14 s asks for an average of about 0.7 m/s. The agent does
// not move the transform itself, so its simulated position could drift from the body; the 0.3 m
// bound catches that.
TEST_F(NavigationControllerTest, TheBodyWalksTheAgentsPathAndTheAgentStaysWithIt) {
    controller->NavTo(Vector3{5, 0, 0});
    StepSeconds(14, 1.0f / 30);
    EXPECT_NEAR(walker->transform().position().x, 5, 0.6f) << "through the corridor into the other room";
    EXPECT_LT(Vector3::Distance(agent->nextPosition(), walker->transform().position()), 0.3f);
}

// The two targets lie on opposite sides, at x = 4 and x = -6, so the destination tells which
// follow is steering. The default of 0.4 differs from both follow distances, 1.2 and 0.8, so
// reading it at the end proves it was put back.
TEST_F(NavigationControllerTest, AFollowReplacesTheRunningOneAndDisablingEndsItWithTheStoppingDistanceBack) {
    agent->stoppingDistance = 0.4f;
    controller->stoppingDistanceDefault = 0.4f;
    GameObject& a = Make("A");
    a.transform().SetPosition({4, 0, 0});
    GameObject& b = Make("B");
    b.transform().SetPosition({-6, 0, 1});
    controller->StartFollow(a.transform(), SpeedNav::Run, 1.2f);
    controller->StartFollow(b.transform(), SpeedNav::Walk, 0.8f);
    EXPECT_EQ(controller->followTarget.Get(), &b.transform());
    // The wait gives a leftover loop for A time to write its own destination, which a check right
    // after the second call would miss.
    StepSeconds(1.2f, 1.0f / 30);
    EXPECT_NEAR(agent->destination().x, -6, 0.2f) << "no second loop steering back to A";
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.8f);
    EXPECT_EQ(controller->Speed(), SpeedNav::Walk);
    controller->SetEnabled(false);
    EXPECT_FALSE(controller->isFollowing());
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.4f);
}

// The follow runs for two frames before its target goes. The end is looked for 0.6 s later, so it
// may come at a later update and not in the frame of the destruction.
TEST_F(NavigationControllerTest, AFollowEndsWhenItsTargetIsDestroyed) {
    GameObject& a = Make("A");
    a.transform().SetPosition({4, 0, 0});
    controller->StartFollow(a.transform(), SpeedNav::Walk, 1);
    StepFrames(2);
    world().Destroy(a);
    StepSeconds(0.6f, 1.0f / 30);
    EXPECT_FALSE(controller->isFollowing());
}

// The toggle reaches the motor and its capsule through the frame updates, hence the two steps
// after each call. Standing up must also give the capsule its full shape back.
TEST_F(NavigationControllerTest, ACrouchToggleByCodeCrouchesTheMotorAndShrinksItsCapsule) {
    controller->CrouchToggle(true);
    StepFrames(2);
    EXPECT_TRUE(motor->isCrouching);
    EXPECT_TRUE(motor->capsuleCrouched());
    controller->CrouchToggle(false);
    StepFrames(2);
    EXPECT_FALSE(motor->capsuleCrouched());
}

// Building again replaces the fixture's mesh with one that has a Crawl area around the origin. The
// 200 frames last about 6.7 s, in which the run has to cover 10 m and pass through the area.
TEST_F(NavigationControllerTest, WithCanCrawlTheCharacterCrawlsWhereThePathAheadCrossesACrawlArea) {
    NavBuildSource src = TwoRooms(true);
    src.volumes.push_back({{0, 0, 0}, {3, 2, 2}, 0, NavMesh::GetAreaFromName("Crawl")});
    Build(src);
    controller->canCrawl = true;
    controller->SetSpeed(SpeedNav::Run);
    controller->NavTo(Vector3{5, 0, 0});
    bool crawled = false, crawledInRoom = false, shrunk = false;
    for (int i = 0; i < 200; ++i) {
        Step(1.0f / 30);
        const float x = walker->transform().position().x;
        // Only crawling frames count, sorted by position: within 3 m of the middle is expected,
        // farther out is a failure. The flags latch, so one crawling frame in a room is enough to
        // fail the test.
        if (!controller->isCrawling) continue;
        (std::abs(x) < 3 ? crawled : crawledInRoom) = true;
        shrunk = shrunk || motor->capsuleCrouched();
    }
    EXPECT_TRUE(crawled) << "through the low corridor";
    EXPECT_FALSE(crawledInRoom) << "and upright in the rooms";
    EXPECT_TRUE(shrunk) << "the capsule crouched with it";
    EXPECT_NEAR(walker->transform().position().x, 5, 0.6f);
}

// Without the mesh the agent is switched off and the body is kinematic, so neither steering nor
// physics moves the character from the spot. The second warp must undo both, or it could not walk
// again.
TEST_F(NavigationControllerTest, WarpingParksTheCharacterOrPutsItBackOnTheMesh) {
    GameObject& spot = Make("Spot");
    spot.transform().SetPosition({6, 0, 1});
    controller->WarpTo(spot.transform(), false);
    EXPECT_FALSE(agent->enabled());
    EXPECT_TRUE(controller->body()->isKinematic());
    EXPECT_NEAR(walker->transform().position().x, 6, 1e-4f);
    controller->WarpTo(spot.transform(), true);
    EXPECT_TRUE(agent->enabled());
    EXPECT_FALSE(controller->body()->isKinematic());
}

// The movement tasks on the walker, run by hand as a graph runs them.
class AgentMovementTasksTest : public WalkerTaskFixture {};

// No waiting is asked for, so one tick sets the destination and succeeds at once. The target's z
// of 1.5 shows up in the agent's destination.
TEST_F(AgentMovementTasksTest, NavigateToTargetWithAZeroStoppingDistanceGoesWithATenthOfAMetre) {
    auto task = Task<GraphTasks::NavigateToTarget>();
    task->Target.SetLiteral(&target->transform());
    task->StoppingDistance.SetLiteral(0);
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.1f);
    EXPECT_NEAR(agent->destination().z, 1.5f, 0.1f);
}

// The task is ticked once, and afterwards only the world steps, so arrival and matching must
// advance without further ticks. Stopping the agent and finishing the task are separate moments:
// the status stays Running until the pose matches, here the target's yaw of 90.
TEST_F(AgentMovementTasksTest, ArrivalStopsTheAgentMatchesThePoseAndEndsAfterTheMatch) {
    auto task = Task<GraphTasks::NavigateToTarget>();
    task->Target.SetLiteral(&target->transform());
    task->StoppingDistance.SetLiteral(0.3f);
    task->waitTillComplete.SetLiteral(true);
    task->matchPos.SetLiteral(true);
    task->matchRot.SetLiteral(true);
    EXPECT_EQ(task->Tick(), Status::Running);
    // The limit of 300 frames, 10 s, ends the loop if the walker never arrives, and the assertion
    // after it then fails instead of hanging.
    for (int i = 0; i < 300 && !agent->isStopped(); ++i) Step(1.0f / 30);
    ASSERT_TRUE(agent->isStopped()) << "arrived";
    EXPECT_EQ(task->status(), Status::Running) << "still matching the pose";
    StepSeconds(0.6f, 1.0f / 30);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_NEAR(walker->transform().rotation().eulerAngles().y, 90, 1);
}

// The second walk ends about 0.22 m from the interrupted task's target, inside its stopping
// distance of 0.3. A watch left running would stop the agent or report success, and the third walk
// would show it.
TEST_F(AgentMovementTasksTest, ANavigateStoppedEarlyNeverStopsALaterWalk) {
    auto task = Task<GraphTasks::NavigateToTarget>();
    task->Target.SetLiteral(&target->transform());
    task->StoppingDistance.SetLiteral(0.3f);
    task->waitTillComplete.SetLiteral(true);
    task->Tick();
    task->Interrupt();
    controller->SetStoppingDistance(0.3f);
    controller->NavTo(Vector3{-4.2f, 0, 1.4f}); // a later walk the old watch would have seen arrive
    StepSeconds(5, 1.0f / 30);
    controller->NavTo(Vector3{5, 0, 0});
    StepSeconds(1, 1.0f / 30);
    EXPECT_FALSE(agent->isStopped());
    EXPECT_NE(task->status(), Status::Success);
}

// The other object at x = 5 and the target at x = -4 tell the two follows apart. FollowStop is
// checked only for ending the follow; a stopped agent is checked after NavigationStop.
TEST_F(AgentMovementTasksTest, FollowTargetStopsTheEarlierFollowAndFollowStopEndsIt) {
    GameObject& other = Make("Other");
    other.transform().SetPosition({5, 0, 0});
    controller->StartFollow(other.transform(), SpeedNav::Run, 2);
    auto follow = Task<GraphTasks::FollowTarget>();
    follow->Target.SetLiteral(&target->transform());
    follow->StoppingDistance.SetLiteral(0.5f);
    EXPECT_EQ(follow->Tick(), Status::Success);
    EXPECT_EQ(controller->followTarget.Get(), &target->transform());
    StepSeconds(1.1f, 1.0f / 30);
    EXPECT_NEAR(agent->destination().x, -4, 0.2f);
    auto stop = Task<GraphTasks::FollowStop>();
    EXPECT_EQ(stop->Tick(), Status::Success);
    EXPECT_FALSE(controller->isFollowing());
    auto halt = Task<GraphTasks::NavigationStop>();
    EXPECT_EQ(halt->Tick(), Status::Success);
    EXPECT_TRUE(agent->isStopped());
}

TEST_F(AgentMovementTasksTest, TheAgentHelpersSampleTheMeshSnapAPointAndResizeTheAgent) {
    auto sample = Task<GraphTasks::SampleNavMeshPosition>();
    GameObject& marker = Make("Marker");
    sample->target.SetLiteral(&target->transform());
    sample->marker.SetLiteral(&marker.transform());
    target->transform().SetPosition({-4, 0.6f, 1.5f});
    EXPECT_TRUE(sample->Check());
    EXPECT_NEAR(marker.transform().position().y, 0, 0.1f) << "on the mesh below";
    // There is no mesh near z = 20, so the check fails and the marker must keep the z of 1.5 from
    // the sample before.
    target->transform().SetPosition({0, 0, 20});
    EXPECT_FALSE(sample->Check());
    EXPECT_NEAR(marker.transform().position().z, 1.5f, 0.1f) << "the marker stays";

    GameObject& parent = Make("Parent");
    GameObject& thing = Make("Thing", &parent.transform());
    thing.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    // The target still stands off the mesh at z = 20, so a match to 1e-4 shows that the point is
    // copied without sampling. Only the position changes: the yaw stays 30 although the target's
    // is 90.
    auto snap = Task<GraphTasks::SetPreciseTransformPosition>();
    snap->obj.SetLiteral(&thing.transform());
    snap->toPosition.SetLiteral(&target->transform());
    EXPECT_EQ(snap->Tick(), Status::Success);
    EXPECT_NEAR(Vector3::Distance(thing.transform().position(), target->transform().position()), 0, 1e-4f);
    EXPECT_EQ(thing.transform().parent(), &parent.transform());
    EXPECT_NEAR(thing.transform().rotation().eulerAngles().y, 30, 0.01f);

    auto radius = Task<GraphTasks::SetNavMeshAgentRadius>();
    radius->newRadiusSize.SetLiteral(0.4f);
    EXPECT_EQ(radius->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(agent->radius, 0.4f);
}

TEST_F(AgentMovementTasksTest, MoveToAnimatorTurnsTheAgentTowardsItsWayAndWritesTheBlends) {
    controller->NavTo(Vector3{5, 0, 0});
    controller->SetEnabled(false); // no motor: the task alone turns the body and drives the animator
    // The stop flag is cleared after the controller is disabled, so the agent has a way to go
    // whatever disabling did to it.
    agent->SetIsStopped(false);
    auto task = Task<GraphTasks::NavMeshAgentMoveToAnimator>();
    task->ForwardAnimator.SetLiteral("Forward");
    task->TurnAnimator.SetLiteral("Turn");
    EXPECT_EQ(task->Tick(), Status::Running);
    Step(1.0f / 30);
    task->Tick();
    auto* animator = walker->GetComponent<Animator>();
    EXPECT_GT(animator->GetFloat("Turn"), 0) << "the way lies to the right";
    // Each step is followed by a tick, because the task turns the body and writes the blends from
    // the tick. The 60 rounds give it 2 s to turn from 0 to 90 degrees.
    for (int i = 0; i < 60; ++i) {
        Step(1.0f / 30);
        task->Tick();
    }
    EXPECT_NEAR(walker->transform().rotation().eulerAngles().y, 90, 5) << "facing the way";
    EXPECT_GT(animator->GetFloat("Forward"), 0.2f);
    EXPECT_EQ(task->status(), Status::Running) << "it does not end by itself";
}

} // namespace
} // namespace nh::test
