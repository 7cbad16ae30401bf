/*
 * Checks that the flickering, blinking and jittering components keep their timing, ranges and
 * routine counts while a test world is stepped by hand in short frames. A test builds objects,
 * adds a component, sets its fields and only then steps or activates, because a component that
 * plays by itself begins at that point with the values it finds. Results are read from active
 * flags, transforms and raised events. The count of routines running in the world shows whether
 * one was started twice or left behind.
 */
#include "world/scripts/FlickerScripts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class FlickerScriptsTest : public WorldFixture {
protected:
    static constexpr float Dt = 0.01f;
    void Run(float seconds) { StepSeconds(seconds, Dt); }
    // The lengths of the spans `object` stayed on (or off), over `seconds`, whole spans only.
    std::vector<float> Spans(const GameObject& object, bool on, float seconds) {
        std::vector<float> spans;
        // A state seen in n frames in a row measures n * Dt, because the frame that shows a change
        // opens the new span at Dt and not at 0. Twelve frames give 0.12 s.
        bool last = object.activeSelf();
        float span = 0;
        bool counting = false; // only spans seen from their start
        for (float t = 0; t < seconds; t += Dt) {
            Step(Dt);
            const bool now = object.activeSelf();
            if (now == last) {
                span += Dt;
                continue;
            }
            // The span ending here belongs to the old state, so it is kept only when that is the
            // state asked for. A span still open when the time runs out is not returned.
            if (counting && last == on) spans.push_back(span);
            counting = true;
            span = Dt;
            last = now;
        }
        return spans;
    }
};

TEST_F(FlickerScriptsTest, AFlickerHoldsEachStateForHalfARandomTimeWithinItsRate) {
    GameObject& sign = Make("Sign");
    GameObject& lit = Make("Lit", &sign.transform());
    GameObject& dark = Make("Dark", &sign.transform());
    auto& toggle = sign.AddComponent<FlickerObjectToggle>();
    toggle.target1 = Ref<GameObject>(lit);
    toggle.target2 = Ref<GameObject>(dark);
    // The wait is half of a random value from this range, so 0.2 to 0.6 gives the 0.1 to 0.3 s
    // expected in the cases below.
    toggle.rate = {0.2f, 0.6f};
    GameObject& neon = Make("Neon");
    GameObject& tube = Make("Tube", &neon.transform());
    auto& flicker = neon.AddComponent<FlickerObject>();
    flicker.target = Ref<GameObject>(tube);
    flicker.rate = {0.2f, 0.6f};
    Step(Dt);
    EXPECT_NE(lit.activeSelf(), dark.activeSelf()) << "the two targets show by turns";

    struct Case {
        const char* name;
        const GameObject& object;
        bool on;
        float min, max; // the wait, plus the frame between cycles after the second state
    } cases[] = {
        {"target1 shown", lit, true, 0.1f, 0.3f},
        {"target1 hidden", lit, false, 0.1f, 0.31f},
        {"target on", tube, true, 0.1f, 0.3f},
        {"target off", tube, false, 0.1f, 0.31f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spans steps the world, so the cases are measured one after another on the same two
        // running flickers. A full cycle takes at most about 0.63 s with frame rounding, so 6 s
        // still holds nine whole spans after the cut one at the start is dropped.
        const std::vector<float> spans = Spans(c.object, c.on, 6.0f);
        ASSERT_GT(spans.size(), 8u);
        for (float span : spans) {
            EXPECT_GE(span, c.min - Dt / 2);
            // A wait ends in the first frame at or after its time, up to one frame late. The extra
            // half frame here, and the one below the minimum, absorbs the error of summing Dt.
            EXPECT_LE(span, c.max + Dt * 1.5f);
        }
    }
}

TEST_F(FlickerScriptsTest, PlayWhileAFlickerRunsDoesNothingSoOneStopStopsIt) {
    GameObject& sign = Make("Sign");
    GameObject& lit = Make("Lit");
    GameObject& dark = Make("Dark");
    auto& toggle = sign.AddComponent<FlickerObjectToggle>();
    toggle.target1 = Ref<GameObject>(lit);
    toggle.target2 = Ref<GameObject>(dark);
    toggle.rate = {0.1f, 0.1f};
    GameObject& neon = Make("Neon");
    GameObject& tube = Make("Tube");
    auto& flicker = neon.AddComponent<FlickerObject>();
    flicker.target = Ref<GameObject>(tube);
    flicker.rate = {0.1f, 0.1f};
    Step(Dt);
    EXPECT_EQ(world().routines().RunningCount(), 2u);
    // Copies of the handles: had Play started another routine, the stored handle would differ from
    // its copy and the count below would exceed 2.
    const RoutineHandle toggleRoutine = toggle.flickerRoutine, flickerRoutine = flicker.flickerRoutine;
    toggle.Play();
    flicker.Play();
    EXPECT_EQ(toggle.flickerRoutine, toggleRoutine);
    EXPECT_EQ(flicker.flickerRoutine, flickerRoutine);
    EXPECT_EQ(world().routines().RunningCount(), 2u);
    EXPECT_EQ(Scheduler::KillTag("Flicker"), 2) << "both start under the tag \"Flicker\" at start";
    // The kill above ended both routines from outside the components, and Play must see that and
    // start again. The single Stop for each below then has to bring the count to 0.
    toggle.Play();
    flicker.Play();
    Run(0.5f);
    toggle.Stop();
    flicker.Stop();
    EXPECT_EQ(world().routines().RunningCount(), 0u);
    const bool litNow = lit.activeSelf(), tubeNow = tube.activeSelf();
    Run(1.0f);
    EXPECT_EQ(lit.activeSelf(), litNow);
    EXPECT_EQ(tube.activeSelf(), tubeNow) << "a stopped flicker stays as it was";
}

TEST_F(FlickerScriptsTest, EndStopsTheToggleWithTheFirstTargetOffAndTheSecondOn) {
    GameObject& sign = Make("Sign");
    GameObject& lit = Make("Lit");
    GameObject& dark = Make("Dark");
    auto& toggle = sign.AddComponent<FlickerObjectToggle>();
    toggle.target1 = Ref<GameObject>(lit);
    toggle.target2 = Ref<GameObject>(dark);
    toggle.rate = {0.1f, 0.1f};
    // Set before the first step, or the toggle would already run there and the count of 0 below
    // would fail.
    toggle.playOnAwake = false;
    Step(Dt);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
    toggle.Play();
    Run(0.3f);
    toggle.End();
    // Half a second is many times the 0.05 s wait, so a toggle that survived End would go on
    // switching the targets during it.
    Run(0.5f);
    EXPECT_FALSE(lit.activeSelf());
    EXPECT_TRUE(dark.activeSelf());
    EXPECT_EQ(world().routines().RunningCount(), 0u);
}

TEST_F(FlickerScriptsTest, BlinkObjectBlinksItsOwnObjectUntilDestroyed) {
    GameObject& light = Make("Indicator");
    auto& blink = light.AddComponent<BlinkObject>();
    // The component switches off the very object that carries it, so its routine must keep running
    // while that object is inactive. Otherwise the light would go dark once and never produce an
    // on span.
    blink.rate = 0.25f;
    Step(Dt);
    EXPECT_FALSE(light.activeSelf()) << "off first";
    // On spans end near 0.5, 1.0, 1.5, 2.0 and 2.5 s. The sixth would end at about 3 s, which
    // frame rounding moves past the window, so 5 are whole.
    EXPECT_EQ(Spans(light, true, 3.0f).size(), 5u) << "on a quarter second, off a quarter second";
    world().Destroy(light);
    Run(0.5f);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
}

TEST_F(FlickerScriptsTest, JitterMovesAboutTheOriginItReadsOnEveryEnableAndStopsWhenDeactivated) {
    GameObject& item = Make("MenuItem");
    // The object stays inactive until its position and ranges are set, because the origin is read
    // at the moment of enabling.
    item.SetActive(false);
    item.transform().SetLocalPosition({1, 0, 0});
    auto& jitter = item.AddComponent<Jitter>();
    jitter.rate = 0.1f;
    jitter.xJitter = {0.05f, 0.1f};
    jitter.yJitter = {-0.02f, 0.02f};
    item.SetActive(true);
    for (int i = 0; i < 20; ++i) {
        Step(Dt * 3);
        const Vector3 p = item.transform().localPosition();
        // The origin is x = 1 and the offset 0.05 to 0.1, so x stays in 1.05 to 1.1. Offsets are
        // added to the origin and not to the last position, or x would climb with each jitter.
        EXPECT_GE(p.x, 1.05f - 1e-4f);
        EXPECT_LE(p.x, 1.1f + 1e-4f);
        EXPECT_LE(std::fabs(p.y), 0.02f + 1e-4f);
    }
    item.SetActive(false);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
    const Vector3 left = item.transform().localPosition();
    // Deactivating leaves the object at its last jittered place, and enabling takes that as the
    // new origin within this call, before any step. Left at x = 1.08, it would next move between
    // 1.13 and 1.18.
    item.SetActive(true);
    EXPECT_EQ(jitter.origin, left) << "the origin is where it stood when enabled again";
    Run(1.0f);
    EXPECT_GE(item.transform().localPosition().x, left.x + 0.05f - 1e-4f);
    EXPECT_EQ(world().routines().RunningCount(), 1u);
    jitter.SetEnabled(false);
    jitter.SetEnabled(true);
    EXPECT_EQ(world().routines().RunningCount(), 1u) << "one jitter after a re-enable";
}

TEST_F(FlickerScriptsTest, JitterRotWithAJitterTimeRattlesThenRaisesItsStopEventAndSettlesBack) {
    GameObject& lid = Make("Lid");
    lid.transform().SetLocalEulerAngles({0, 90, 0});
    GameObject& started = Make("Started");
    GameObject& stopped = Make("Stopped");
    started.SetActive(false);
    stopped.SetActive(false);
    auto& rattle = lid.AddComponent<JitterRot>();
    rattle.rate = 0.1f;
    rattle.xJitter = {5, 10};
    rattle.jitterTime = 2.0f;
    rattle.playOnAwake = true;
    // Each event activates an object that starts inactive, so the active flags tell whether and
    // when the events were raised.
    rattle.startEvent.AddCall({Ref<GameObject>(started), "started", "", "SetActive", OpArg::Bool(true)});
    rattle.stopEvent.AddCall({Ref<GameObject>(stopped), "stopped", "", "SetActive", OpArg::Bool(true)});
    Step(Dt);
    EXPECT_TRUE(started.activeSelf());
    EXPECT_NEAR(rattle.origin.y, 90.0f, 1e-3f);
    Run(1.0f);
    EXPECT_GT(Quaternion::Angle(lid.transform().localRotation(), Quaternion::Euler({0, 90, 0})), 1.0f);
    EXPECT_FALSE(stopped.activeSelf());
    // Play began in the first step, so about 2.05 s have now passed and the 2 s limit is just
    // behind. The next 0.15 s covers the 0.1 s return to the start angles.
    Run(1.05f);
    EXPECT_TRUE(stopped.activeSelf()) << "stops by itself after 2 s";
    Run(0.15f);
    EXPECT_LT(Quaternion::Angle(lid.transform().localRotation(), Quaternion::Euler({0, 90, 0})), 0.01f)
        << "back at its start angles within `rate`";
    Run(1.0f);
    EXPECT_LT(Quaternion::Angle(lid.transform().localRotation(), Quaternion::Euler({0, 90, 0})), 0.01f);
}

TEST_F(FlickerScriptsTest, JitterRotPlayedAgainRestartsItsAutomaticStop) {
    GameObject& lid = Make("Lid");
    auto& rattle = lid.AddComponent<JitterRot>();
    rattle.rate = 0.1f;
    rattle.zJitter = {5, 10};
    rattle.jitterTime = 1.0f;
    Step(Dt);
    rattle.Play();
    Run(0.8f);
    rattle.Play();
    // Counted from the first Play, the second comes at 0.8 s and moves the stop from 1.0 to 1.8 s.
    // The checks at 1.6 and 1.9 s lie on either side of the new stop, and the first is well past
    // the old one.
    Run(0.8f);
    EXPECT_TRUE(Scheduler::IsRunning(rattle.jitterRoutine)) << "the first automatic stop was cancelled";
    Run(0.3f);
    EXPECT_FALSE(Scheduler::IsRunning(rattle.jitterRoutine));
}

} // namespace
} // namespace nh::test
