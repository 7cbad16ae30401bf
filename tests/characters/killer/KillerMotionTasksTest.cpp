/*
 * Checks the tasks that steer the killer's gaze, walk, crouch and animation layers on a walker
 * built by the fixture. A test fills a task's inputs, ticks it and then reads the result from the
 * part it drives: the look-at IK, the blackboard, the motor or the animator. Some tasks set their
 * values within Tick, while others go on by tweens or hub messages after it, so the tests step the
 * world and look at the status later. Tasks that are cut short must leave neither tweens nor
 * listeners behind, which is counted on the hub.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "characters/AgentMovementTasks.h"
#include "characters/killer/KillerMotionTasks.h"
#include "core/hub/Message.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/base/StringHash.h"
#include "engine/graph/Blackboard.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "tests/characters/WalkerFixture.h"

namespace nh::test {
namespace {

using SpeedNav = Humanoid::Agent::NavigationController::SpeedNav;

TEST(LookWeightForDistance, PicksTheBandAndScalesItByTheMaximum) {
    struct Case {
        float distance, expected;
    };
    // Bands (1, 6): under 0.2, in 1, over 0.5, times a maximum of 0.8. The bounds belong to the range.
    for (const Case& c : {Case{0.5f, 0.16f}, Case{1, 0.8f}, Case{3, 0.8f}, Case{6, 0.8f}, Case{6.01f, 0.4f}}) {
        // Under the range 0.2 * 0.8 = 0.16, over it 0.5 * 0.8 = 0.4. At exactly 1 and 6 the result
        // is 1 * 0.8 = 0.8, while 6.01 already drops to the outer weight.
        EXPECT_NEAR(GraphTasks::LookWeightForDistance(c.distance, {1, 6}, 0.2f, 1, 0.5f, 0.8f), c.expected, 1e-5f)
            << "at " << c.distance << " m";
    }
}

// The walker with a look-at IK over a small rig, a look marker and a player-like target.
class KillerMotionTasksTest : public WalkerTaskFixture {
protected:
    KillerMotionTasksTest() {
        GameObject& headBone = Make("head", &walker->transform());
        headBone.transform().SetLocalPosition({0, 1.7f, 0});
        ik = &walker->AddComponent<LookAtIK>();
        ik->head = &headBone.transform();
        marker = &Make("LookMarker");
        // 3 m from the head and thus inside the range of 1 to 6 m that WeightTask sets. A test
        // that leaves the marker alone gets the in-range weight.
        marker->transform().SetPosition({-5, 1.7f, 3});
        ik->target = &marker->transform();
        blackboard = &walker->AddComponent<Blackboard>();
        context.blackboard = blackboard;
        Step();
    }
    // The mode is static and would carry over into later tests. Resetting it in the destructor
    // works even when a test returns early on a failed ASSERT.
    ~KillerMotionTasksTest() override { PlatformSceneController::PerformanceMode = false; }

    // In range the look weight is 1 * 0.8 = 0.8, and over the range it is 0, so the two bands are
    // easy to tell apart. Zero seconds make the weights jump within one tick.
    std::unique_ptr<GraphTasks::LookIkWeightByDistance> WeightTask(float seconds) {
        auto task = Task<GraphTasks::LookIkWeightByDistance>();
        task->Seconds.SetLiteral(seconds);
        task->FocusRangeDistance.SetLiteral(Vector2{1, 6});
        task->underRangeWeight.SetLiteral(0.2f);
        task->inRangeWeight.SetLiteral(1);
        task->overRangeWeight.SetLiteral(0);
        task->weightMax.SetLiteral(0.8f);
        task->bodyWeight.SetLiteral(0.3f);
        task->headWeight.SetLiteral(0.6f);
        task->clampWeight.SetLiteral(0.2f);
        task->clampHeadWeight.SetLiteral(0.4f);
        task->clampSmothing.SetLiteral(3);
        task->IkTargetMarker.SetLiteral(&marker->transform());
        return task;
    }

    LookAtIK* ik = nullptr;
    GameObject* marker = nullptr;
    Blackboard* blackboard = nullptr;
};

TEST_F(KillerMotionTasksTest, LookWeightsSnapWithoutSecondsAndEaseByTheFrameShareWithThem) {
    auto snap = WeightTask(0);
    EXPECT_EQ(snap->Tick(), Status::Running);
    EXPECT_FLOAT_EQ(ik->IKPositionWeight, 0.8f) << "3 m: in range";
    EXPECT_FLOAT_EQ(ik->bodyWeight, 0.3f);
    EXPECT_FLOAT_EQ(ik->headWeight, 0.6f);
    EXPECT_FLOAT_EQ(ik->clampWeight, 0.2f);
    EXPECT_FLOAT_EQ(ik->clampWeightHead, 0.4f);
    EXPECT_EQ(ik->clampSmoothing, 3);
    // The task keeps running and would write the same IK as the ones that follow, so it is ended
    // first.
    snap->Interrupt();

    ik->IKPositionWeight = 0;
    auto ease = WeightTask(0.35f); // a 0.035 s frame moves a tenth of the way
    // The step supplies the frame time the easing uses. From 0 towards 0.8, a share of 0.035 /
    // 0.35 = 0.1 gives 0.08.
    Step();
    ease->Tick();
    EXPECT_NEAR(ik->IKPositionWeight, 0.08f, 1e-4f);

    // WeightTask asks for a head weight of 0.6, so the zero below can come only from the mode.
    PlatformSceneController::PerformanceMode = true;
    auto mobile = WeightTask(0);
    mobile->Tick();
    EXPECT_FLOAT_EQ(ik->headWeight, 0) << "no head turn in performance mode";
}

TEST_F(KillerMotionTasksTest, AHeadColliderInUseKeepsTheHeadStillAndAnOverlapFadesTheLook) {
    GameObject& headBall = Make("HeadBall");
    headBall.transform().SetPosition({-5, 1.7f, 0});
    auto& sphere = headBall.AddComponent<SphereCollider>();
    sphere.SetRadius(0.2f);
    sphere.SetIsTrigger(true);
    auto task = WeightTask(0);
    // Giving the task a head collider is enough to hold the head weight at 0, before anything
    // overlaps it. The look weight is judged separately and falls only on an overlap with the
    // masked layer.
    task->headCollider.SetLiteral(&sphere);
    task->headLayerMask.SetLiteral(LayerMaskBits{1u << 9});
    task->Tick();
    EXPECT_FLOAT_EQ(ik->headWeight, 0);
    EXPECT_FLOAT_EQ(ik->IKPositionWeight, 0.8f) << "nothing in the way: the band's weight";

    GameObject& wall = Make("Wall");
    wall.SetLayer(9);
    // The wall is 0.1 m thick around z = 0.2, so its near face is at 0.15. That lies within the
    // ball's radius of 0.2 m, and the two overlap.
    wall.transform().SetPosition({-5, 1.7f, 0.2f});
    wall.AddComponent<BoxCollider>().SetSize({1, 1, 0.1f});
    Step();
    task->Tick();
    EXPECT_FLOAT_EQ(ik->IKPositionWeight, 0) << "the head is in the wall";

    // The wall is still there: the flag brings the head weight back to 0.6 although the collider
    // remains set.
    task->ignoreHeadColliderIK.SetLiteral(true);
    task->Tick();
    EXPECT_FLOAT_EQ(ik->headWeight, 0.6f);
}

TEST_F(KillerMotionTasksTest, LookLockedOnATargetCarriesTheMarker) {
    GameObject& player = Make("Player");
    player.transform().SetPosition({-5, 1.6f, 7.5f});
    auto task = WeightTask(0);
    // The marker is carried to the player before the distance is taken, within the same tick.
    // Measured at its old place, 3 m away, the weight would be 0.8 instead of 0.
    task->lockedToTarget.SetLiteral(&player.transform());
    task->Tick();
    EXPECT_NEAR(marker->transform().position().z, 7.5f, 1e-4f);
    EXPECT_FLOAT_EQ(ik->IKPositionWeight, 0) << "7.5 m: over range";
}

TEST_F(KillerMotionTasksTest, LookAtIkSetSetsAtOnceOrTweensAndASecondCallReplacesTheFirst) {
    GameObject& other = Make("Other");
    // Duration is not set, so the values are written within Tick. The body weight isn't given
    // either and comes out as 0.
    auto set = Task<GraphTasks::LookAtIkSet>();
    set->Target.SetLiteral(&other.transform());
    set->Weight.SetLiteral(1);
    set->HeadWeight.SetLiteral(0.7f);
    set->ClampSmoothing.SetLiteral(1);
    EXPECT_EQ(set->Tick(), Status::Success);
    EXPECT_EQ(ik->target.Get(), &other.transform());
    EXPECT_FLOAT_EQ(ik->IKPositionWeight, 1);
    EXPECT_FLOAT_EQ(ik->headWeight, 0.7f);
    EXPECT_FLOAT_EQ(ik->bodyWeight, 0);
    EXPECT_EQ(ik->clampSmoothing, 1);

    auto fade = Task<GraphTasks::LookAtIkSet>();
    fade->Target.SetLiteral(&marker->transform());
    fade->Weight.SetLiteral(0);
    fade->HeadWeight.SetLiteral(0.2f);
    fade->Duration.SetLiteral(1);
    fade->Tick();
    StepSeconds(0.5f);
    EXPECT_GT(ik->IKPositionWeight, 0.05f) << "on its way";
    // Starts halfway through the fade to 0 and sets no target. The 1.1 s that follow run past the
    // end of both calls, so a leftover tween of the first would show as a weight pulled towards 0,
    // or 0.2 for the head.
    auto again = Task<GraphTasks::LookAtIkSet>();
    again->Weight.SetLiteral(0.5f);
    again->HeadWeight.SetLiteral(0.9f);
    again->Duration.SetLiteral(1);
    again->Tick();
    StepSeconds(1.1f);
    EXPECT_NEAR(ik->IKPositionWeight, 0.5f, 1e-4f) << "the first call's tweens no longer pull";
    EXPECT_NEAR(ik->headWeight, 0.9f, 1e-4f);
    // The tweens are registered on the IK component, which is how a later call can find and
    // replace them. None may be left once the values are reached.
    EXPECT_FALSE(Tweens::IsTweening(*ik));
}

TEST_F(KillerMotionTasksTest, EnemyIkParametersWritesTheNineLookVariables) {
    // Just the maximum and the lock target are given here; the other seven values checked below
    // are the task's defaults. The variable names are plain strings, so a renamed one is caught
    // here and not by the compiler.
    auto task = Task<GraphTasks::EnemyIkParameters>();
    task->weightMax.SetLiteral(0.9f);
    task->lockOnTarget.SetLiteral(&marker->transform());
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook Seconds"), 0.5f);
    EXPECT_EQ(blackboard->Get<Vector2>("IkLook DistFocusRange"), (Vector2{0, 6}));
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook WeightMax"), 0.9f);
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook BodyWeight"), 1);
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook HeadWeight"), 0.449f);
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook ClampWeight"), 0.116f);
    EXPECT_FLOAT_EQ(blackboard->Get<float>("IkLook ClampHeadWeight"), 0.5f);
    EXPECT_EQ(blackboard->Get<int>("IkLook ClampSmoothing"), 2);
    EXPECT_EQ(blackboard->Get<Ref<Transform>>("IkLook LockOnTarget").Get(), &marker->transform());
    EXPECT_EQ(task->Summary(), "LookIK. Weight: 0.9, Seconds: 0.5, FocusRange: (0, 6)");
    // The summary follows the input at once, without a tick: a maximum of 0 reads as off, whatever
    // the other values are.
    task->weightMax.SetLiteral(0);
    EXPECT_EQ(task->Summary(), "LookIK <b>OFF</b>");
}

TEST_F(KillerMotionTasksTest, SetAndNavigateToTargetEndsOnArrivalByItself) {
    GameObject& spot = Make("Spot");
    auto task = Task<GraphTasks::SetAndNavigateToTarget>();
    task->Target.SetLiteral(&target->transform());
    task->TargetMarker.SetLiteral(&spot.transform());
    task->StoppingDistance.SetLiteral(0.3f);
    EXPECT_EQ(task->Tick(), Status::Running);
    EXPECT_NEAR(Vector3::Distance(spot.transform().position(), target->transform().position()), 0, 1e-4f);
    int raised = 0;
    auto count = [&raised](Transform*) { ++raised; };
    // Subscribe takes an object and one of its member functions, so the lambda is wrapped in a
    // small type. The counter is declared before the subscription and so outlives it.
    struct Counter {
        std::function<void(Transform*)> f;
        void On(Transform* t) { f(t); }
    } counter{count};
    auto sub = Message::Agent::ReachedNavigationTargetEvent.Subscribe(&counter, &Counter::On);
    // The task is not ticked in this loop, so it has to end by itself when the walker arrives. 300
    // steps of 1/30 s cap the wait at 10 s.
    for (int i = 0; i < 300 && task->isRunning(); ++i) Step(1.0f / 30);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_EQ(raised, 1) << "the arrival reaches the hub once";
    EXPECT_LT(Vector3::Distance(walker->transform().position(), target->transform().position()), 0.5f);
}

TEST_F(KillerMotionTasksTest, SetAndNavigateToTargetEndsWithTheFirstMatchAndStoppingKillsTheOther) {
    auto task = Task<GraphTasks::SetAndNavigateToTarget>();
    task->Target.SetLiteral(&target->transform());
    task->StoppingDistance.SetLiteral(0.3f);
    task->matchPosition.SetLiteral(true);
    task->matchRotation.SetLiteral(true);
    task->Tick();
    // Waits for the agent to stop, which comes before the end of the task: on arrival the position
    // and rotation matching still have to run.
    for (int i = 0; i < 300 && !agent->isStopped(); ++i) Step(1.0f / 30);
    ASSERT_TRUE(agent->isStopped()) << "arrived and lining up";
    EXPECT_TRUE(task->isRunning());
    StepSeconds(0.6f, 1.0f / 30);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_NEAR(walker->transform().rotation().eulerAngles().y, 90, 1);

    // Stopped while lining up: neither tween goes on.
    target->transform().SetPosition({-5.5f, 0, -1});
    // A run that ended between ticks keeps its result: the first Tick hands out that Success, and
    // the second starts a new run towards the moved target.
    EXPECT_EQ(task->Tick(), Status::Success) << "the holder reads the result";
    EXPECT_EQ(task->Tick(), Status::Running);
    // The interrupt has to hit the short time in which a matching tween is at work, so the loop
    // stops at the first one it sees.
    for (int i = 0; i < 300 && !Tweens::IsTweening(walker->transform()); ++i) Step(1.0f / 30);
    ASSERT_TRUE(Tweens::IsTweening(walker->transform()));
    task->Interrupt();
    EXPECT_FALSE(Tweens::IsTweening(walker->transform()));
    // Interrupting must also drop the arrival listener, or a later arrival would reach a task that
    // is no longer running.
    EXPECT_EQ(Message::Agent::ReachedNavigationTargetEvent.handlerCount(), 0u);
}

TEST_F(KillerMotionTasksTest, CroutchAndCrouchNavMeshCrouchTheBodyThroughTheLowArea) {
    auto crouch = Task<GraphTasks::Croutch>();
    crouch->Toggle.SetLiteral(true);
    EXPECT_EQ(crouch->Tick(), Status::Success);
    // The task has to change both: the controller's crawl flag and the motor's own crouch state.
    EXPECT_TRUE(controller->isCrawling);
    EXPECT_TRUE(motor->isCrouching);
    EXPECT_EQ(crouch->Summary(), "Crouch <b>True</b>");
    crouch->Toggle.SetLiteral(false);
    crouch->Tick();
    EXPECT_FALSE(controller->isCrawling);

    NavBuildSource src = TwoRooms(true);
    // The area is laid over the middle, between the start at x = -5 and the goal at x = 5, so the
    // walker has to cross it.
    src.volumes.push_back({{0, 0, 0}, {3, 2, 2}, 0, NavMesh::GetAreaFromName("Crouch")});
    Build(src);
    auto low = Task<GraphTasks::CrouchNavMesh>();
    EXPECT_EQ(low->Tick(), Status::Running);
    // No area name was given: the mask comes from the task's default name, looked up by the first
    // tick.
    EXPECT_EQ(low->crouchNavMask, NavMesh::AreaMask(NavMesh::GetAreaFromName("Crouch")));
    controller->NavTo(Vector3{5, 0, 0});
    bool crouchedInside = false, crouchedInRoom = false;
    for (int i = 0; i < 400; ++i) {
        Step(1.0f / 30);
        // Ticked at each step, as the walker's place in the low area changes along the way.
        // Crouching is looked for below 3 m from the centre and ruled out beyond 3.5 m; the gap
        // leaves room for the change itself.
        low->Tick();
        const float x = walker->transform().position().x;
        if (motor->isCrouching && std::abs(x) < 3) crouchedInside = true;
        if (motor->isCrouching && std::abs(x) > 3.5f) crouchedInRoom = true;
    }
    EXPECT_TRUE(crouchedInside);
    EXPECT_FALSE(crouchedInRoom);
    EXPECT_FALSE(motor->isCrouching) << "up again in the far room";
    EXPECT_NEAR(walker->transform().position().x, 5, 0.6f);

    auto unknown = Task<GraphTasks::CrouchNavMesh>();
    // A name without an area fails the first tick instead of running with a mask that matches
    // nothing.
    unknown->crouchNavArea.SetLiteral("Tunnel");
    EXPECT_EQ(unknown->Tick(), Status::Failure);
}

// An animator with a base layer and two extra layers, to fade.
class LayerWeightTasksTest : public KillerMotionTasksTest {
protected:
    // Both extra layers start with weight 0, so a weight seen later comes from the task. The
    // walker's own animator is reused and just gets a new controller.
    LayerWeightTasksTest() {
        std::string error;
        auto layers = AnimatorController::Parse(
            R"({"parameters": [],
                "layers": [{"name": "Base", "states": [{"name": "Idle", "loop": true}, {"name": "Roar", "length": 1}]},
                           {"name": "Arms", "weight": 0, "states": [{"name": "Reach", "loop": true}]},
                           {"name": "Face", "weight": 0, "states": [{"name": "Grin", "loop": true}]}]})",
            "layers", error);
        EXPECT_TRUE(layers) << error;
        animator = walker->GetComponent<Animator>();
        animator->SetController(layers);
    }
    // Raises the exit on the hub by hand, so a test decides when a state ends without playing it
    // through. The name's hash is what tells the states apart: \"Idle\" is ignored and \"Roar\"
    // ends the wait.
    void ExitState(const char* name) {
        AnimatorStateInfo info;
        info.shortNameHash = StringHash(name);
        info.valid = true;
        Message::AnimatorStateMachineBehaviour::StateExitEvent.Raise(animator, info);
    }
    std::unique_ptr<GraphTasks::AnimationPlayAndAdjustLayerWeights> Play(bool wait, bool back) {
        auto task = Task<GraphTasks::AnimationPlayAndAdjustLayerWeights>();
        task->AnimationName.SetLiteral("Roar");
        task->EndingAnimationName.SetLiteral("Roar");
        // In each pair x is the layer index and y its weight: layer 1 goes to 1 and layer 2 to
        // 0.5, and the defaults take both back to 0.
        task->LayerWeights.SetLiteral(Value::List{Vector2{1, 1}, Vector2{2, 0.5f}});
        task->DefaultLayerWeights.SetLiteral(Value::List{Vector2{1, 0}, Vector2{2, 0}});
        task->transitionDuration.SetLiteral(0.2f);
        task->backDuration.SetLiteral(0.3f);
        task->waitActionFinished.SetLiteral(wait);
        task->returnToDefault.SetLiteral(back);
        return task;
    }
    Animator* animator = nullptr;
};

TEST_F(LayerWeightTasksTest, TwoFadedLayersListenOnceAndTheTaskEndsOnceAfterTheReturn) {
    auto task = Play(true, true);
    EXPECT_EQ(task->Tick(), Status::Running);
    // Longer than the 0.2 s transition, so both fades are done. Each of them could have added a
    // listener of its own, and a doubled one would end the task twice.
    StepSeconds(0.3f);
    EXPECT_NEAR(animator->GetLayerWeight(1), 1, 1e-4f);
    EXPECT_NEAR(animator->GetLayerWeight(2), 0.5f, 1e-4f);
    EXPECT_EQ(Message::AnimatorStateMachineBehaviour::StateExitEvent.handlerCount(), 1u) << "one per run";
    ExitState("Idle");
    EXPECT_TRUE(task->isRunning()) << "another state's exit";
    // The listener goes as soon as the right state ends, before the way back begins. The task then
    // runs on for the 0.3 s of backDuration, which the next 0.4 s cover.
    ExitState("Roar");
    EXPECT_EQ(Message::AnimatorStateMachineBehaviour::StateExitEvent.handlerCount(), 0u);
    EXPECT_TRUE(task->isRunning()) << "returning to the defaults";
    StepSeconds(0.4f);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_NEAR(animator->GetLayerWeight(1), 0, 1e-4f);
    EXPECT_NEAR(animator->GetLayerWeight(2), 0, 1e-4f);
    // A second exit of the same state after the end must find no listener and change nothing.
    ExitState("Roar");
    EXPECT_EQ(task->status(), Status::Success);
}

TEST_F(LayerWeightTasksTest, WithoutWaitingItEndsAtOnceAndStoppingLeavesNoListener) {
    auto task = Play(false, false);
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_EQ(task->Summary(), "Animation Play <b>Roar</b>");
    // Steps past the end of the fades, which go on after the task has ended, to show that their
    // end adds no listener either.
    StepSeconds(0.3f);
    EXPECT_EQ(Message::AnimatorStateMachineBehaviour::StateExitEvent.handlerCount(), 0u);

    auto waiting = Play(true, false);
    waiting->Tick();
    StepSeconds(0.3f);
    EXPECT_EQ(Message::AnimatorStateMachineBehaviour::StateExitEvent.handlerCount(), 1u);
    // Interrupted while it still waits for the ending state, the one moment at which a listener is
    // present and has to be removed.
    waiting->Interrupt();
    EXPECT_EQ(Message::AnimatorStateMachineBehaviour::StateExitEvent.handlerCount(), 0u);
}

TEST_F(LayerWeightTasksTest, NoLayersToFadeStillEndsOnTheEndingState) {
    auto task = Play(true, false);
    task->AnimationName.SetLiteral("");
    task->LayerWeights.SetLiteral(Value::List{});
    EXPECT_EQ(task->Summary(), "Animation Play <b>Return to Locomotion</b>");
    // With no fade to wait for, the listener must be in place right after this tick: the exit is
    // raised with no step in between. The empty animation name doesn't matter, as the ending name
    // is set apart from it.
    task->Tick();
    ExitState("Roar");
    EXPECT_EQ(task->status(), Status::Success);
}

} // namespace
} // namespace nh::test
