/*
 * Drives an Animator by hand through Step, or through the world's frame loop, and checks state
 * times, fades, root motion, bones, events and callbacks. Most tests build the shared controller,
 * set parameters or start a state, advance by a chosen time and compare with values worked out
 * from the controller data. EventReceiver and Recorder write into a list owned by the test, which
 * makes the order of events and state callbacks visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/StringHash.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/anim/AnimatorTestFixture.h"

namespace nh {

// Receives animation events through the registry.
class EventReceiver : public Component {
public:
    // Borrowed from the test; while it is null the events are received but not recorded.
    std::vector<std::string>* calls = nullptr;
    void Footstep(int foot) {
        if (calls) calls->push_back("Footstep " + std::to_string(foot));
    }
    void Swing() {
        if (calls) calls->push_back("Swing");
    }
    void Recover() {
        if (calls) calls->push_back("Recover");
    }
};
// The names given here must match the "op" strings in the controller data, because events reach
// the methods by name. Footstep takes the event's "arg" as its parameter.
NH_REGISTER(EventReceiver, "EventReceiver")
    .Op("Footstep", &EventReceiver::Footstep)
    .Op("Swing", &EventReceiver::Swing)
    .Op("Recover", &EventReceiver::Recover);

namespace {

// Logs entry and exit in all cases, but updates only on request, since an update comes with each
// step and would swamp the expected lists. It holds a reference to the list, which must outlive
// it.
class Recorder : public StateMachineBehaviour {
public:
    std::vector<std::string>& calls;
    std::string name;
    bool updates;
    Recorder(std::vector<std::string>& c, std::string n, bool u = false) : calls(c), name(std::move(n)), updates(u) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { calls.push_back("enter " + name); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override {
        if (updates) calls.push_back("update " + name);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { calls.push_back("exit " + name); }
};

using AnimatorTest = test::AnimatorFixture;

TEST_F(AnimatorTest, ParametersByNameAndHashAndTriggersAreUsedByTransitions) {
    Animator& a = MakeAnimator();
    log.Clear(); // the missing hand bone
    a.SetFloat(StringHash("Forward"), 0.5f);
    EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.5f);
    a.SetBool("Crouch", true);
    EXPECT_TRUE(a.GetBool(StringHash("Crouch")));
    EXPECT_EQ(a.GetInteger("Mode"), 2);
    a.SetTrigger("Attack");
    EXPECT_TRUE(a.GetBool("Attack"));
    // A trigger reads as true until a transition takes it. The step is shorter than the 0.2 s
    // fade, so the transition is still under way afterwards.
    a.Step(0.05f);
    EXPECT_FALSE(a.GetBool("Attack")); // used by the transition
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Attack"));

    // Three bad calls give two warnings: the unknown name is reported once however often it is
    // used, and setting the float "Forward" as a bool is reported separately.
    a.SetFloat("Nope", 1);
    a.SetFloat("Nope", 2);
    a.SetBool("Forward", true);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(AnimatorTest, DampedFloatEasesTowardsTheTarget) {
    Animator& a = MakeAnimator();
    float previous = 0;
    for (int i = 0; i < 10; ++i) {
        // The last two arguments are the damping time and the time step. Ten steps make 0.35 s, or
        // 3.5 damping times, enough to pass 0.9 without overshooting the target. With a damping
        // time of 0, as below, the value is set at once.
        a.SetFloat("Forward", 1, 0.1f, 0.035f);
        const float v = a.GetFloat("Forward");
        EXPECT_GT(v, previous);
        EXPECT_LT(v, 1.0001f);
        previous = v;
    }
    EXPECT_GT(previous, 0.9f);
    a.SetFloat("Forward", 0.25f, 0, 0.035f);
    EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.25f);
}

TEST_F(AnimatorTest, NormalisedTimeGrowsAcrossLoopsAndPastOneForAHeldState) {
    Animator& a = MakeAnimator();
    a.Step(2.5f); // locomotion at Forward 0: length 1, looping
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Locomotion"));
    EXPECT_TRUE(info.IsName("Base.Locomotion"));
    EXPECT_TRUE(info.IsTag("Move"));
    EXPECT_TRUE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-4);

    // A state with no way out (Attack leaves at 0.9 exit time, so play the Hand layer's).
    a.Play("HoldBoth");
    // The state was found in layer 1 without naming a layer. It is 1 s long and does not loop, yet
    // its time keeps counting past 1 to 3.
    a.Step(3.0f);
    info = a.GetCurrentAnimatorStateInfo(1);
    EXPECT_EQ(info.shortNameHash, StringHash("HoldBoth"));
    EXPECT_FALSE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 3.0f, 1e-4);

    a.Play("Idle", 0, 0.25f); // length 2, speed from the "Rate" parameter
    a.SetFloat("Rate", 2);
    // The time starts at 0.25 and gains 0.5 s × speed 2 / length 2 = 0.5, giving 0.75.
    a.Step(0.5f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).speed, 2);
}

TEST_F(AnimatorTest, PlayKeepsTheCurrentStateUnlessGivenATime) {
    Animator& a = MakeAnimator();
    a.Step(0.4f);
    // Playing the state that is already current, with no time given, changes nothing; an explicit
    // time of 0 restarts it.
    a.Play("Locomotion");
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4);
    a.Play("Locomotion", 0, 0);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, CrossFadeTimingInFixedAndNormalisedTime) {
    Animator& a = MakeAnimator();
    a.Step(0.1f);
    a.CrossFadeInFixedTime("Idle", 0.5f);
    // 0.4 s of the 0.5 s fade gives progress 0.8. Until the fade ends, the old state stays
    // "current" and the new one is "next"; the fifth step completes it and leaves no valid next
    // state.
    for (int i = 0; i < 4; ++i) a.Step(0.1f);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_NEAR(a.GetTransitionProgress(0), 0.8f, 1e-4);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
    EXPECT_NEAR(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4); // 0.4 s of a 2 s state
    a.Step(0.1f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(a.GetNextAnimatorStateInfo(0).valid);

    // Normalised: a quarter of the 2 s idle is 0.5 s. The hand state is found in its own layer.
    a.CrossFade("Locomotion", 0.25f);
    // The fraction is measured on the state being left. Measured on the 1 s Locomotion, the fade
    // would last 0.25 s and be over by now.
    a.Step(0.45f);
    EXPECT_TRUE(a.IsInTransition(0));
    a.Step(0.1f);
    EXPECT_FALSE(a.IsInTransition(0));
    a.CrossFadeInFixedTime("HoldBoth", 0.5f);
    EXPECT_TRUE(a.IsInTransition(1));
    EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, ExitTimeTransitionLeavesAtItsTime) {
    Animator& a = MakeAnimator();
    a.Play("Attack");
    a.Step(1.7f); // 0.85 of 2 s
    EXPECT_FALSE(a.IsInTransition(0));
    a.Step(0.1f); // 0.9: the fade back begins
    EXPECT_TRUE(a.IsInTransition(0));
    // The fade home lasts 0.1 s, so this single step finishes it.
    a.Step(0.1f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
}

TEST_F(AnimatorTest, RootMotionVelocityComesFromTheBlend) {
    Animator& a = MakeAnimator();
    a.SetFloat("Forward", 0.5f);
    // Forward 0.5 lies halfway between the two children: speed 0 to 2 gives 1, turn 0 to 90 gives
    // 45 degrees a second. The position delta is that velocity times 0.1 s, and it is computed
    // even while root motion is not applied.
    a.Step(0.1f);
    EXPECT_TRUE(a.velocity() == Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(a.angularVelocity(), 45);
    EXPECT_TRUE(a.deltaPosition() == Vector3(0, 0, 0.1f));
    EXPECT_TRUE(a.transform().position() == Vector3::zero()); // root motion off

    a.applyRootMotion = true;
    a.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The yaw grows by 45 × 0.1 = 4.5 degrees, from 90 to 94.5.
    a.Step(0.1f);
    EXPECT_TRUE(a.transform().position() == Vector3(0.1f, 0, 0)); // forward is +X after a 90 degree yaw
    EXPECT_TRUE(a.transform().rotation() == Quaternion::Euler(0, 94.5f, 0));

    Vector3 handed;
    a.SetRootMotionHook([&](Animator& self) { handed = self.deltaPosition(); });
    const Vector3 before = a.transform().position();
    a.Step(0.1f);
    EXPECT_TRUE(a.transform().position() == before); // the hook moves the body, not the animator
    EXPECT_NEAR(handed.magnitude(), 0.1f, 1e-4);

    // With Turn 1 and Forward 0 the blend point sits on the sideways child, so its velocity
    // applies alone. velocity() is in world space, so the body's rotation is undone before
    // comparing.
    a.Play("Strafe");
    a.SetFloat("Turn", 1);
    a.SetFloat("Forward", 0);
    a.Step(0.1f);
    EXPECT_TRUE(Quaternion::Inverse(a.transform().rotation()) * a.velocity() == Vector3(1, 0, 0));
}

TEST_F(AnimatorTest, HeldStateHasNoRootMotion) {
    Animator& a = MakeAnimator(R"({"layers": [{"name": "B", "states": [
        {"name": "Lunge", "length": 1, "velocity": [0, 0, 3]}]}]})");
    a.Step(0.5f);
    EXPECT_TRUE(a.velocity() == Vector3(0, 0, 3));
    // At 1.5 s the non-looping state is past its 1 s length; it holds its end pose, and a body
    // must not keep sliding under a still pose.
    a.Step(1.0f);
    EXPECT_TRUE(a.velocity() == Vector3::zero());
}

TEST_F(AnimatorTest, CallbacksAndEventsComeInOrder) {
    Animator& a = MakeAnimator();
    std::vector<std::string> calls;
    a.gameObject().AddComponent<EventReceiver>().calls = &calls;
    a.AddStateBehaviour("Locomotion", std::make_shared<Recorder>(calls, "Locomotion"));
    a.AddStateBehaviour("Attack", std::make_shared<Recorder>(calls, "Attack", true));
    // Passes the footstep at 0.5. The entry into Locomotion is still reported, although the
    // controller was set before its behaviour was added.
    a.Step(0.6f);
    a.SetTrigger("Attack");
    a.Step(0.1f); // fade of 0.2 s begins
    // The attack began at time 0 in the previous step, so it is now 0.15 s in and the 0.2 s fade
    // is still running.
    a.Step(0.15f);
    // 0.55 of 2 s is 0.275, past the Swing event at 0.25. Within one step the event comes first,
    // then the update, and the exit of the faded-out state last.
    a.Step(0.4f); // 0.55 s into the attack: its first event is due, and the fade is over
    EXPECT_EQ(calls, (std::vector<std::string>{"enter Locomotion", "Footstep 1", "enter Attack", "update Attack",
                                               "update Attack", "Swing", "update Attack", "exit Locomotion"}));
    calls.clear();
    // 1.85 s is 0.925 of the attack, past both the event at 0.75 and the exit time. Attack still
    // gets its update because the fade home has only just begun.
    a.Step(1.3f); // the second event, then the exit time (0.9 of 2 s) starts the fade home
    EXPECT_EQ(calls, (std::vector<std::string>{"Recover", "enter Locomotion", "update Attack"}));
}

TEST_F(AnimatorTest, LoopingEventsFireEveryPlayThroughAndALongFrameFiresEach) {
    Animator& a = MakeAnimator();
    std::vector<std::string> calls;
    a.gameObject().AddComponent<EventReceiver>().calls = &calls;
    std::vector<float> times;
    a.onAnimationEvent = [&](Animator&, const AnimationEvent& e) { times.push_back(e.state.normalizedTime); };
    // One step crosses 0.5, 1.5 and 2.5, so the footstep fires three times. Both the component's
    // op and the onAnimationEvent callback receive each one.
    a.Step(2.7f);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(times.size(), 3u);
}

TEST_F(AnimatorTest, LayerWeightsAreClampedAndTheBaseLayerAlwaysWeighsOne) {
    Animator& a = MakeAnimator();
    EXPECT_EQ(a.layerCount(), 2);
    EXPECT_EQ(a.GetLayerIndex("Hand"), 1);
    EXPECT_EQ(a.GetLayerIndex("Nope"), -1);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0);
    // 3 is clamped to 1. Setting the base layer's weight has no effect.
    a.SetLayerWeight(1, 3);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1);
    a.SetLayerWeight(0, 0.2f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1);
}

TEST_F(AnimatorTest, BonesFollowTheLayerPoseAndCarryTheirParts) {
    GameObject& root = Make("killer");
    GameObject& hand = Make("Hand.R", &root.transform());
    GameObject& knife = Make("knife", &hand.transform());
    knife.transform().SetLocalPosition({0, 0, 0.5f});
    Animator& a = root.AddComponent<Animator>();
    a.SetController(Controller());
    ASSERT_EQ(a.FindBone("Hand.R"), &hand.transform());
    a.Play("HoldBoth");
    // Halfway between the keys at y 1 and 2 the pose is 1.5, but at layer weight 0 the hand does
    // not move.
    a.Step(0.5f);
    EXPECT_TRUE(hand.transform().localPosition() == Vector3::zero()); // layer weight 0
    a.SetLayerWeight(1, 0.5f);
    // A step of zero time reapplies the pose with the new weight without advancing the state: half
    // of 1.5 is 0.75. At full weight the knife, a child of the hand, is carried to 1.5 with its
    // own 0.5 offset along z.
    a.Step(0.0f);
    EXPECT_TRUE(hand.transform().localPosition() == Vector3(0, 0.75f, 0));
    a.SetLayerWeight(1, 1);
    a.Step(0.0f);
    EXPECT_TRUE(knife.transform().position() == Vector3(0, 1.5f, 0.5f));
}

TEST_F(AnimatorTest, FrameLoopStepsOnScaledTimeAndCullingSkipsUnseen) {
    Animator& a = MakeAnimator();
    StepFrames(4, 0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4);
    // Time scale 0 freezes the state at 0.4. Unscaled mode ignores the scale, so two frames add
    // 0.2.
    world().SetTimeScale(0);
    StepFrames(4, 0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4);
    a.updateMode = AnimatorUpdateMode::UnscaledTime;
    StepFrames(2, 0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
    a.cullingMode = AnimatorCullingMode::CullCompletely;
    a.SetVisible(false);
    StepFrames(2, 0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
    a.SetEnabled(false);
    // Made visible again so that being disabled is the one thing left to hold the time at 0.6.
    a.SetVisible(true);
    StepFrames(2, 0.1f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
}

TEST_F(AnimatorTest, ACallbackMayDestroyTheAnimator) {
    Animator& a = MakeAnimator();
    // Destroys the animator's object from inside its own update, so the animator's step is still
    // on the call stack when it goes.
    struct Destroyer : StateMachineBehaviour {
        World* world;
        void OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) override {
            world->DestroyImmediate(animator.gameObject());
        }
    };
    auto d = std::make_shared<Destroyer>();
    d->world = &world();
    a.AddStateBehaviour("Locomotion", d);
    // Ref turns false once its target is destroyed, whereas the plain reference must not be used
    // after stepping.
    Ref<Animator> ref(a);
    StepFrames(3, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(AnimatorTest, DataBehavioursAreMadeByRegisteredFactories) {
    // Static so that the factory can count without capturing anything, and reset because the value
    // outlives one run of the test.
    static int made;
    made = 0;
    StateMachineBehaviour::Register("Counter", [](std::string_view settings, std::string&) {
        ++made;
        // The factory receives the behaviour's settings as compact JSON: the space after the colon
        // in the source text is gone.
        EXPECT_NE(settings.find("\"every\":2"), std::string_view::npos);
        return std::make_shared<StateMachineBehaviour>();
    });
    Animator& a = MakeAnimator(R"({"layers": [{"name": "B", "states": [
        {"name": "S", "behaviours": [{"type": "Counter", "every": 2}, {"type": "Unknown"}]}]}]})");
    // An unregistered type logs an error naming it but does not spoil the controller or the
    // behaviour beside it.
    EXPECT_EQ(made, 1);
    EXPECT_NE(a.GetBehaviour<StateMachineBehaviour>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknown"));
}

} // namespace
} // namespace nh
