/*
 * Steps a test world frame by frame and checks where small scene props end up: clock hands,
 * padlock wheels, a camera-facing sign, spinners, a muzzle flash and several single-task helpers.
 * A typical test builds its objects through the shared fixture, sets a component's fields, steps
 * the world so that the component starts and runs, then reads back transforms and fields. Where a
 * component must find its settings in place as it wakes, the object is made inactive first and
 * activated last. Angles mostly go through Repeat or DeltaAngle, because the same pose can read as
 * -1 or 359.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/WorldFixture.h"
#include "world/props/Billboard.h"
#include "world/props/Clock.h"
#include "world/props/MuzzleFlash.h"
#include "world/props/PadlockController.h"
#include "world/props/PistolBreathing.h"
#include "world/props/Rotate.h"
#include "world/props/SimpleMove.h"
#include "world/props/SmallProps.h"

namespace nh::test {
namespace {

// The tests run at 30 frames a second, so 15 frames are half a second; several tolerances below
// are sized to what moves in one such frame.
constexpr float Frame = 1.0f / 30.0f;

// Wraps the local z angle into the range from 0 up to 360, so -36 reads as 324. A reading just
// under 360 still differs from 0 by almost a whole turn, which is why the wheel test adds
// DeltaAngle on top.
float Z(const Transform& t) { return Mathf::Repeat(t.localEulerAngles().z, 360.0f); }

class ScenePropsTest : public WorldFixture {
protected:
    ScenePropsTest() { Step(Frame); } // the clocks run from here

    // A wheel made inactive, given its digit and woken, as a scene builds one.
    CylinderController& Wheel(int position, Transform* parent = nullptr, const char* name = "Cylinder") {
        GameObject& object = Make(name, parent);
        // The digit has to be set before the wheel wakes, because its first angle is expected to
        // match CurrentPosition at 36 degrees a digit. The step after activation lets it start, so
        // callers receive a wheel already standing on its digit.
        object.SetActive(false);
        CylinderController& wheel = object.AddComponent<CylinderController>();
        wheel.CurrentPosition = position;
        object.SetActive(true);
        Step(Frame);
        return wheel;
    }
    // The digits a wheel comes to rest on, in order, until it stands still.
    std::vector<int> Rests(CylinderController& wheel, float seconds) {
        // Runs for the full time even after the wheel has stopped, so a surplus step shows up as
        // an extra entry. The starting digit is left out, and a wheel that does not move gives an
        // empty list.
        std::vector<int> shown;
        int last = wheel.CurrentPosition;
        for (float t = 0; t < seconds; t += Frame) {
            Step(Frame);
            if (wheel.CurrentPosition != last) shown.push_back(last = wheel.CurrentPosition);
        }
        return shown;
    }
};

TEST_F(ScenePropsTest, TheClockCarriesSecondsIntoMinutesAndHoursAndSetsItsHands) {
    struct Case {
        int hour, minutes;
        float seconds; // played from hh:mm:00
        int expectHour, expectMinutes, expectSeconds;
    } cases[] = {
        {0, 59, 60.0f, 1, 0, 0}, {23, 59, 60.0f, 0, 0, 0}, {10, 10, 30.5f, 10, 10, 30}, {4, 0, 125.0f, 4, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minutes << " + " << c.seconds);
        GameObject& face = Make("Clock");
        face.SetActive(false);
        // The test assigns no hands: the clock has to pick them out of these children when it
        // starts, so they must exist before the face is activated.
        Make("rotation_axis_pointer_seconds", &face.transform());
        Make("rotation_axis_pointer_minutes", &face.transform());
        Make("rotation_axis_pointer_hour", &face.transform());
        Clock& clock = face.AddComponent<Clock>();
        clock.hour = c.hour;
        clock.minutes = c.minutes;
        face.SetActive(true);
        // The extra frame is a thirtieth of a second, which the whole-second expectations absorb:
        // 30.5 seconds become about 30.53 and still read 30.
        Step(Frame); // it starts (and runs a frame)
        // This is an ASSERT because the checks below dereference the hands.
        ASSERT_TRUE(clock.secondHand.Get() && clock.minuteHand.Get() && clock.hourHand.Get());
        // For the 125-second case this is one jump of 124 seconds, which must carry two minutes at
        // once: 4:00:00 becomes 4:02:04, and the last second makes it 4:02:05.
        clock.Advance(c.seconds - 1); // a second short: the minute counter never reads 60 on the way
        EXPECT_LT(clock.minutes, 60);
        clock.Advance(1);
        EXPECT_EQ(clock.hour, c.expectHour);
        EXPECT_EQ(clock.minutes, c.expectMinutes);
        EXPECT_EQ(clock.seconds, c.expectSeconds);
        // The second hand moves in whole seconds of 6 degrees: after 30.5 seconds it stands at
        // 180, with no trace of the half.
        EXPECT_NEAR(Z(*clock.secondHand), c.expectSeconds * 6.0f, 1e-3f);
        EXPECT_NEAR(Z(*clock.minuteHand), c.expectMinutes * 6.0f, 1e-3f);
        // The hour hand creeps half a degree a minute on top of 30 degrees an hour, so 10:10 puts
        // it at 300 + 5 = 305.
        EXPECT_NEAR(Z(*clock.hourHand), Mathf::Repeat(c.expectMinutes * 0.5f + c.expectHour * 30.0f, 360), 1e-3f);
        World::Current().Destroy(face);
    }
}

// Targets count modulo ten and the shorter way round wins. From 3, a target of -3 means 7: four
// steps up against six down, so the wheel goes up. From 2 to 7 both ways take five steps, and the
// tie goes down through 1, 0, 9 and 8. From 5, a target of 15 means 5 again and nothing moves.
TEST_F(ScenePropsTest, AWheelTurnsTheShorterWayOneStepASecondAndATieGoesDown) {
    struct Case {
        int from;
        int target; // -1 for a click
        std::vector<int> rests;
    } cases[] = {{9, -1, {0}},   {3, -3, {4, 5, 6, 7}}, {2, 7, {1, 0, 9, 8, 7}},
                 {1, 9, {0, 9}}, {8, 1, {9, 0, 1}},     {5, 15, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.target);
        CylinderController& wheel = Wheel(c.from);
        EXPECT_NEAR(Z(wheel.transform()), c.from * 36.0f, 1e-3f);
        if (c.target == -1)
            wheel.OnMouseDown();
        else
            wheel.SetTargetPosition(c.target);
        // A C++ remainder keeps the sign, so -3 % 10 is -3; adding 10 and taking the remainder
        // again gives 7. A click aims one digit up, with 9 wrapping to 0.
        EXPECT_EQ(wheel.CurrentTarget, c.target == -1 ? (c.from + 1) % 10 : ((c.target % 10) + 10) % 10);
        // Allows a second for each expected step and 1.5 more, enough for one surplus step to
        // finish and be recorded.
        const std::vector<int> rests = Rests(wheel, c.rests.size() + 1.5f);
        EXPECT_EQ(rests, c.rests);
        EXPECT_FALSE(wheel.Moving);
        // A wheel that has come round to 0 may read 359.99, so the shortest angle between the two
        // is measured instead of their plain difference.
        EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(Z(wheel.transform()), wheel.CurrentPosition * 36.0f)), 0, 0.02f)
            << "it stands on its digit";
    }
}

TEST_F(ScenePropsTest, AStepTakesASecond) {
    CylinderController& wheel = Wheel(0);
    wheel.SetTargetPosition(1);
    // Half a second is half of a 36 degree step; the tolerance of 1.5 is a little more than the
    // 1.2 degrees turned in one frame.
    StepFrames(15, Frame);
    EXPECT_TRUE(wheel.Moving);
    EXPECT_NEAR(Z(wheel.transform()), 18.0f, 1.5f);
    // That makes 32 frames in all, two past the full second.
    StepFrames(17, Frame);
    EXPECT_FALSE(wheel.Moving);
    EXPECT_EQ(wheel.CurrentPosition, 1);
}

TEST_F(ScenePropsTest, ThePadlockOpensOnlyOnceTheLastWheelRestsOnItsDigit) {
    GameObject& lock = Make("Padlock");
    // Keeps the lock and the wheels below it asleep until the starting digits and the combination
    // are in place.
    lock.SetActive(false);
    GameObject& body = Make("BodyGroup", &lock.transform());
    std::vector<CylinderController*> wheels;
    for (int i = 1; i <= 4; ++i) {
        GameObject& object = Make("Cylinder" + std::to_string(i), &body.transform());
        wheels.push_back(&object.AddComponent<CylinderController>());
    }
    wheels[0]->CurrentPosition = 1;
    wheels[1]->CurrentPosition = 9;
    PadlockController& padlock = lock.AddComponent<PadlockController>();
    padlock.Combination = {1, 9, 8, 4};
    lock.SetActive(true);
    Step(Frame);
    // The test does not fill Cylinders: the padlock has to find its wheels and keep them in order,
    // or digits would be compared with the wrong places of the combination.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(padlock.Cylinders[i].Get(), wheels[i]);
    // The wheels read 1, 9, 0, 0 against 1, 9, 8, 4.
    EXPECT_FALSE(padlock.CheckCombination());
    wheels[2]->SetTargetPosition(8); // 0 to 8: two steps down
    // Rests merely passes the time here; three seconds cover the two steps.
    Rests(*wheels[2], 3);
    EXPECT_FALSE(padlock.opened);
    wheels[3]->SetTargetPosition(4); // four steps up
    // These 105 frames are 3.5 of the 4 seconds needed, which catches the wheel in the middle of
    // its last step.
    StepFrames(3 * 30 + 15, Frame);
    EXPECT_TRUE(wheels[3]->Moving);
    EXPECT_FALSE(padlock.CheckCombination()) << "the last wheel is still turning";
    EXPECT_FALSE(padlock.opened);
    // That makes 125 frames, past the 120 that four steps take. CheckCombination is not called
    // again, so the padlock must notice the last wheel stopping by itself.
    StepFrames(20, Frame);
    EXPECT_FALSE(wheels[3]->Moving);
    EXPECT_TRUE(padlock.opened);
}

TEST_F(ScenePropsTest, ABillboardFacesTheCameraAboutTheAxesItLeavesFree) {
    GameObject& view = Make("Main Camera");
    view.SetTag("MainCamera");
    // Seen from a sign at the origin, the camera has equal x and z, hence a yaw of 45 degrees. Its
    // height of 4 would add a pitch, which must not show when y alone is free.
    view.transform().SetPosition({3, 4, 3});
    struct Case {
        Vector3 free;
        Vector3 expected;
    } cases[] = {{{0, 1, 0}, {0, 45, 0}}, {{1, 1, 1}, {0, 0, 0}}};
    for (const Case& c : cases) {
        GameObject& sign = Make("Sign");
        billboard& face = sign.AddComponent<billboard>();
        face.freeRotation = c.free;
        Step(Frame);
        const Vector3 angles = sign.transform().eulerAngles();
        // With x locked the angles can be checked one by one. With all axes free the facing
        // direction is compared instead, since different Euler angles can describe the same
        // facing; that case leaves its expected angles unread.
        if (c.free.x == 0) {
            EXPECT_NEAR(Mathf::DeltaAngle(angles.x, 0), 0, 1e-3f);
            EXPECT_NEAR(Mathf::DeltaAngle(angles.z, 0), 0, 1e-3f);
            EXPECT_NEAR(Mathf::DeltaAngle(angles.y, c.expected.y), 0, 1e-2f);
        } else {
            const Vector3 to = (view.transform().position() - sign.transform().position()).normalized();
            EXPECT_NEAR((sign.transform().forward() - to).magnitude(), 0, 1e-3f) << "it looks straight at the camera";
        }
        World::Current().Destroy(sign);
    }
    EXPECT_EQ(billboard::cam.Get(), &view.transform()) << "every billboard shares the camera";
}

TEST_F(ScenePropsTest, SpinnersTurnAtTheirRateAboutTheirOwnOrTheWorldsAxes) {
    GameObject& tilted = Make("Tilted");
    tilted.transform().SetRotation(Quaternion::Euler(90, 0, 0)); // its up points along the world's forward
    Rotate& worldSpin = tilted.AddComponent<Rotate>();
    worldSpin.rotation = {0, 90, 0};
    GameObject& tilted2 = Make("TiltedLocal");
    tilted2.transform().SetRotation(Quaternion::Euler(90, 0, 0));
    Rotate& localSpin = tilted2.AddComponent<Rotate>();
    localSpin.rotation = {0, 90, 0};
    localSpin.local = true;
    GameObject& top = Make("Top");
    top.AddComponent<Rotate2>();
    // At 90 degrees a second this is a quarter turn: the world spin carries the up axis from z to
    // x, while the local spin turns about that axis and leaves it where it was.
    StepSeconds(1.0f, Frame);
    // Turning about the world's vertical keeps the object's up axis horizontal; about its own up, fixed.
    EXPECT_NEAR(tilted.transform().up().y, 0, 1e-3f);
    EXPECT_GT(std::fabs(tilted.transform().up().x), 0.9f);
    EXPECT_NEAR((tilted2.transform().up() - Vector3{0, 0, 1}).magnitude(), 0, 1e-3f);
    // Rotate2 runs on its default settings; the tolerance of 1.5 is a little more than the one
    // degree it turns in a frame.
    EXPECT_NEAR(Mathf::DeltaAngle(top.transform().eulerAngles().y, 30), 0, 1.5f) << "30 degrees a second";
}

TEST_F(ScenePropsTest, SimpleMoveCirclesTheOriginOnTheGround) {
    GameObject& floor = Make("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. The toy starts at 0.4 and
    // must come down to that height.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    GameObject& toy = Make("Toy");
    toy.transform().SetPosition({2, 0.4f, 0});
    toy.AddComponent<SimpleMove>().AngularSpeed = 90;
    // A quarter turn takes x and z from (2, 0) to (0, -2) and must leave the radius of 2
    // unchanged.
    StepSeconds(1.0f, Frame);
    const Vector3 at = toy.transform().position();
    EXPECT_NEAR(at.y, 0, 1e-3f) << "on the floor";
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.z * at.z), 2, 1e-2f);
    EXPECT_NEAR(at.z, -2, 0.1f) << "a quarter turn";
}

TEST_F(ScenePropsTest, AMuzzleFlashTurnsAtRandomAndGoesOutAfterItsLifeTime) {
    GameObject& flash = Make("Flash");
    flash.SetActive(false);
    flash.AddComponent<muzzle_flash>().lifeTime = 0.1f;
    // The same object is fired twice, so being switched on again must restart its life time and
    // not leave it spent.
    for (int shot = 0; shot < 2; ++shot) {
        flash.SetActive(true);
        Step(Frame);
        const float yaw = flash.transform().localEulerAngles().y;
        // The yaw is random, so its form is checked and not its value: whole degrees, with 358 the
        // highest allowed.
        EXPECT_NEAR(yaw, std::round(yaw), 1e-2f);
        EXPECT_LE(yaw, 358.5f);
        // Five frames in all make about 0.17 seconds, past the life time of 0.1.
        StepFrames(4, Frame);
        EXPECT_FALSE(flash.activeSelf()) << shot;
    }
}

TEST_F(ScenePropsTest, HelpersDoTheirOneJob) {
    // Unparent: stays where it was when its parent moves on.
    GameObject& cart = Make("Cart");
    GameObject& load = Make("Load", &cart.transform());
    load.transform().SetLocalPosition({1, 0, 0});
    load.AddComponent<Unparent>();
    // Unparent acts in this frame, while the cart is still at the origin. A load still attached
    // would follow the cart to x = 6.
    Step(Frame);
    cart.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(load.transform().parent(), nullptr);
    EXPECT_EQ(load.transform().position(), (Vector3{1, 0, 0}));

    // ScaleOnStart: reaches its goal, then calls its event once.
    GameObject& box = Make("Box");
    box.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    ScaleOnStart& grow = box.AddComponent<ScaleOnStart>();
    grow.scaleGoal = {2, 2, 2};
    int completed = 0;
    grow.onCompleteEvent.AddListener([&] { ++completed; });
    // The duration is left at its default; the two checks place the end between 0.3 and 0.7
    // seconds.
    StepSeconds(0.3f, Frame);
    EXPECT_EQ(completed, 0);
    StepSeconds(0.4f, Frame);
    EXPECT_EQ(completed, 1);
    // The comparison is exact, so the last step has to land on the goal itself and not merely
    // close to it.
    EXPECT_EQ(box.transform().localScale(), (Vector3{2, 2, 2}));

    // DecalPreProcessor: an offset between 0.1 and 1 mm.
    GameObject& stain = Make("Stain");
    stain.SetActive(false);
    Decal& decal = stain.AddComponent<Decal>();
    stain.AddComponent<DecalPreProcessor>();
    // No step follows, so the offset must be chosen as the object becomes active.
    stain.SetActive(true);
    EXPECT_GE(decal.offsetDistance, 0.0001f);
    EXPECT_LE(decal.offsetDistance, 0.001f);

    // DeselectButton: clears the selection only when it is the selected one.
    GameObject& button = Make("Button");
    DeselectButton& deselect = button.AddComponent<DeselectButton>();
    GameObject& other = Make("Other");
    EventSystem& events = EventSystem::Of(world());
    events.SetSelectedGameObject(&other);
    deselect.DeselectClickedButton();
    EXPECT_EQ(events.currentSelectedGameObject(), &other);
    events.SetSelectedGameObject(&button);
    deselect.DeselectClickedButton();
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);

    // Dance_mocap_04_follow_player: east of the player, up high.
    GameObject& walker = Make("Walker");
    walker.transform().SetPosition({1, 0, 2});
    GameObject& follower = Make("Follower");
    follower.AddComponent<Dance_mocap_04_follow_player>().player = &walker;
    Step(Frame);
    // For a player at (1, 0, 2) this is 5 further along x, at height 10, with the same z.
    EXPECT_EQ(follower.transform().position(), (Vector3{6, 10, 2}));
}

TEST_F(ScenePropsTest, TheLegacyPlayerFadesIntoIdleAtHalfSpeed) {
    GameObject& figure = Make("Figure");
    figure.SetActive(false);
    Animation& clips = figure.AddComponent<Animation>();
    // With automatic play off, Idle02 playing at the end can be put down to the legacy player.
    clips.playAutomatically = false;
    clips.AddClip("Walk", {}, true);
    clips.AddClip("Idle02", {}, true);
    figure.AddComponent<AnimationLegacyPlayer>();
    figure.SetActive(true);
    Step(Frame);
    EXPECT_FLOAT_EQ(clips.GetState("Walk")->speed, 0.5f);
    EXPECT_FLOAT_EQ(clips.GetState("Idle02")->speed, 0.5f);
    EXPECT_TRUE(clips.IsPlaying("Idle02"));
}

TEST_F(ScenePropsTest, ThePistolBreathesADegreeDownAndBackEverySecond) {
    GameObject& pistol = Make("Pistol");
    pistol.AddComponent<PistolBreathing>();
    // Spends one frame on starting the component, so the seconds below count from a running state.
    Step(Frame);
    StepSeconds(1.0f, Frame);
    // An angle of -1 may read back as 359, which DeltaAngle treats as the same. The tolerance of
    // 0.1 is about three frames of movement at an average of a thirtieth of a degree each.
    EXPECT_NEAR(Mathf::DeltaAngle(pistol.transform().localEulerAngles().x, -1), 0, 0.1f);
    // A full cycle takes two seconds: -1 after one second, 0 after two and -1 again after three.
    StepSeconds(1.0f, Frame);
    EXPECT_NEAR(Mathf::DeltaAngle(pistol.transform().localEulerAngles().x, 0), 0, 0.1f);
    StepSeconds(1.0f, Frame);
    EXPECT_NEAR(Mathf::DeltaAngle(pistol.transform().localEulerAngles().x, -1), 0, 0.1f) << "and again";
}

} // namespace
} // namespace nh::test
