/*
 * Checks how animation states turn into global messages by stepping an Animator by hand and
 * comparing what listeners heard. The fixture hooks plain functions to the message events; each
 * function appends a short text to one shared list, and the tests take that list out piece by
 * piece. A test first builds an animator at rest, then switches state and advances time, so the
 * order and the moment of each message can be read from the list. The last two tests need no
 * animator: one covers rejected behaviour settings, the other events fired by index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/animation/AnimationEventHandler.h"
#include "core/animation/AnimationEventTimer.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/base/StringHash.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// "Attack" (tag "Swing", 1 s) opens the damage window at 0.3 and closes it at 0.6; "SwingLoop" is the
// same looping; "Loop2" is a 1 s loop that counts its play-throughs; "Rest" has no behaviours.
const char* BridgeController = R"({
  "name": "Bridges",
  "layers": [{"name": "Base", "defaultState": "Rest", "states": [
    {"name": "Rest", "loop": true},
    {"name": "Attack", "tag": "Swing", "length": 1, "behaviours": [
      {"type": "MeleeWeaponCauseDamageToggle",
       "colliderToggles": [{"NormalizedTime": 0.3, "Toggle": true}, {"NormalizedTime": 0.6, "Toggle": false}]},
      {"type": "MeleeWeaponSwingStarted", "startTimeNormalized": 0.1},
      {"type": "AnimationStarted"}, {"type": "StateExit"}]},
    {"name": "SwingLoop", "tag": "Swing", "length": 1, "loop": true, "behaviours": [
      {"type": "MeleeWeaponCauseDamageToggle",
       "colliderToggles": [{"NormalizedTime": 0.3, "Toggle": true}, {"NormalizedTime": 0.6, "Toggle": false}]}]},
    {"name": "Loop2", "length": 1, "loop": true, "behaviours": [{"type": "AnimationFinished"}]}
  ]}]
})";

// The list lives outside the fixture because the listeners are free functions with no object to
// write to. It outlasts a single test, so the fixture constructor empties it.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
void OnToggle(const int& hash, const bool& open) {
    // The event carries the hash of the state's tag, not of its name: both "Attack" and
    // "SwingLoop" are heard as "Swing".
    Heard().push_back(std::string(open ? "open " : "close ") + (hash == StringHash("Swing") ? "Swing" : "other"));
}
void OnSwing(const int& hash) { Heard().push_back(hash == StringHash("Swing") ? "swing Swing" : "swing other"); }
void OnFinished(Animator* const&, const AnimatorStateInfo& state) {
    // The cast to int drops the fraction, leaving the number of completed play-throughs. The added
    // 0.001 covers rounding in the summed steps: 0.9999 becomes 1.0009 and is counted as 1, not 0.
    Heard().push_back("finished " + std::to_string(int(state.normalizedTime + 0.001f)));
}
void OnStarted(Animator* const&, const AnimatorStateInfo&) { Heard().push_back("started"); }
void OnExit(Animator* const&, const AnimatorStateInfo&) { Heard().push_back("exit"); }

class AnimatorBridgesTest : public WorldFixture {
protected:
    using M = Message::AnimatorStateMachineBehaviour;
    AnimatorBridgesTest() {
        // Clearing comes before the hooks are added, so each test starts with an empty list.
        Heard().clear();
        M::MeleeWeaponCauseDamageToggleEvent.Add(&OnToggle);
        M::MeleeWeaponSwingStartEvent.Add(&OnSwing);
        M::AnimationFinishedEvent.Add(&OnFinished);
        M::AnimationStartedEvent.Add(&OnStarted);
        M::StateExitEvent.Add(&OnExit);
    }
    ~AnimatorBridgesTest() override {
        // The events are shared by the whole program. A listener left here would still be hooked
        // when the next test adds it again, and messages could then be heard twice.
        M::MeleeWeaponCauseDamageToggleEvent.Remove(&OnToggle);
        M::MeleeWeaponSwingStartEvent.Remove(&OnSwing);
        M::AnimationFinishedEvent.Remove(&OnFinished);
        M::AnimationStartedEvent.Remove(&OnStarted);
        M::StateExitEvent.Remove(&OnExit);
    }
    Animator& MakeAnimator() {
        std::string error;
        auto controller = AnimatorController::Parse(BridgeController, "animators/bridges.json", error);
        // A fatal ASSERT cannot be used in a function that returns a value, so a parse error is
        // reported here with its text and the function goes on.
        EXPECT_TRUE(controller) << error;
        Animator& animator = Make("character").AddComponent<Animator>();
        animator.SetController(controller);
        // One short step settles the animator in "Rest" before a test switches state. "Rest" has
        // no behaviours, so this adds nothing to the list.
        animator.Step(0.01f);
        return animator;
    }
    // Steps the animator alone, `step` seconds at a time, and returns what was heard since the last
    // call (a Play in between enters and leaves states at once).
    std::vector<std::string> Play(Animator& animator, float seconds, float step = 0.05f) {
        // The small margin stops rounding from adding a step. For 0.25 s in steps of 0.05 the loop
        // runs at t = 0 to 0.2, five times, and ends even if the sum comes out just below 0.25.
        for (float t = 0; t < seconds - 1e-4f; t += step) animator.Step(step);
        // Taking the list leaves an empty one behind, so consecutive calls report separate
        // stretches of time.
        return std::exchange(Heard(), {});
    }
};

using Heard_ = std::vector<std::string>;

TEST_F(AnimatorBridgesTest, AnAttackOpensAndClosesItsDamageWindowOnce) {
    Animator& animator = MakeAnimator();
    Heard().clear();
    animator.Play("Attack");
    // The three calls end at 0.25, 0.35 and 0.85 s of a 1 s state. The first passes the swing
    // start at 0.1, the second the opening at 0.3 and the third the closing at 0.6.
    EXPECT_EQ(Play(animator, 0.25f), (Heard_{"started", "swing Swing"}));
    EXPECT_EQ(Play(animator, 0.1f), (Heard_{"open Swing"}));
    EXPECT_EQ(Play(animator, 0.5f), (Heard_{"close Swing"}));
}

TEST_F(AnimatorBridgesTest, ALoopingSwingOpensAndClosesInEveryPlayThrough) {
    Animator& animator = MakeAnimator();
    animator.Play("SwingLoop");
    // 2.9 s covers the entries at 0.3, 0.6, 1.3, 1.6, 2.3 and 2.6, three pairs in all.
    EXPECT_EQ(Play(animator, 2.9f, 0.1f),
              (Heard_{"open Swing", "close Swing", "open Swing", "close Swing", "open Swing", "close Swing"}));
}

TEST_F(AnimatorBridgesTest, ALongFrameFiresEveryPassedEntryInOrder) {
    Animator& animator = MakeAnimator();
    animator.Play("Attack");
    animator.Step(0.2f);
    Heard().clear();
    // A single step goes from 0.2 to 0.7 and passes both entries at once; neither may be skipped
    // or swapped.
    EXPECT_EQ(Play(animator, 0.5f, 0.5f), (Heard_{"open Swing", "close Swing"}));
}

TEST_F(AnimatorBridgesTest, LeavingTheStateWithTheWindowOpenClosesIt) {
    Animator& animator = MakeAnimator();
    animator.Play("Attack");
    Play(animator, 0.4f);
    Heard().clear();
    animator.Play("Rest");
    // At 0.4 s the window is open, so leaving must close it, and the closing comes before the exit
    // message.
    EXPECT_EQ(Play(animator, 0.1f), (Heard_{"close Swing", "exit"}));
    animator.Play("Attack");
    // The second visit ends at 0.2, before the window opens at 0.3, so leaving has nothing to
    // close.
    Play(animator, 0.2f);
    Heard().clear();
    animator.Play("Rest");
    EXPECT_EQ(Play(animator, 0.1f), (Heard_{"exit"})) << "no window was open this visit";
}

TEST_F(AnimatorBridgesTest, AnimationFinishedComesAtTheEndOfEachPlayThrough) {
    Animator& animator = MakeAnimator();
    animator.Play("Loop2");
    // The extra 0.05 s carries the time clearly past the second end at 2.0, whatever the rounding
    // of the summed steps.
    EXPECT_EQ(Play(animator, 2.05f), (Heard_{"finished 1", "finished 2"}));
}

TEST_F(AnimatorBridgesTest, BadSettingsKeepTheBehaviourOffAndNameTheKey) {
    std::string error;
    // The accepted key is "startTimeNormalized"; an unknown key makes creation fail instead of
    // being ignored.
    EXPECT_EQ(StateMachineBehaviour::Create("MeleeWeaponSwingStarted",
                                            R"({"type": "MeleeWeaponSwingStarted", "startTime": 1})", error),
              nullptr);
    EXPECT_NE(error.find("startTime"), std::string::npos) << error;
    EXPECT_EQ(StateMachineBehaviour::Create("MeleeWeaponCauseDamageToggle",
                                            R"({"colliderToggles": [{"NormalizedTime": "late", "Toggle": true}]})",
                                            error),
              nullptr);
    // The error gives the full path with the array index, so a bad entry in a long list can be
    // found.
    EXPECT_NE(error.find("colliderToggles[0].NormalizedTime"), std::string::npos) << error;
}

TEST_F(AnimatorBridgesTest, AnimationEventHandlerFiresTheEventAtItsIndex) {
    auto& handler = Make("handler").AddComponent<AnimationEventHandler>();
    handler.Events.resize(4);
    int fired = -1;
    // Each listener captures its own copy of i, so the value in fired tells which event ran. The
    // starting -1 matches no index.
    for (int i = 0; i < 4; ++i) handler.Events[size_t(i)].AddListener([&fired, i] { fired = i; });
    handler.Event3();
    EXPECT_EQ(fired, 3);
    handler.Event7();
    // An index past the end runs no listener, so the 3 from the earlier call stays.
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(log.Contains("no event 7 (it has 4)"));
}

} // namespace
} // namespace nh::test
