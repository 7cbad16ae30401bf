/*
 * Feeds look input to a bare MouseLook, with no player controller around it, and reads the result
 * back from a body transform and the head transform parented to it. Touch drags go in through the
 * static fields of MobileController, while mouse and stick input go through the injected backend
 * and need a Step before the look reads them. A look step is one LookRotation call, and the
 * fixture runs Init on the same two transforms beforehand. Swipe leaves the static touch switch
 * on, so a test that wants mouse input after a swipe has to clear it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/input/MobileController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Mathf.h"
#include "player/MouseLook.h"
#include "tests/player/PlayerBodyFixture.h"

namespace playertest {
namespace {

using OrsolinClone::MouseLook;

// A rotation about x alone stores sin(a/2) in x and cos(a/2) in w, so twice the arctangent of
// their ratio is the signed angle. This holds only while no other axis is mixed in, which is why
// pitch is read from the head's local rotation and yaw from the body's.
float PitchOf(const nh::Transform& t) {
    return 2 * nh::Mathf::Rad2Deg * std::atan(t.localRotation().x / t.localRotation().w);
}
float YawOf(const nh::Transform& t) {
    return 2 * nh::Mathf::Rad2Deg * std::atan(t.localRotation().y / t.localRotation().w);
}

class MouseLookTest : public PlayerBodyFixture {
protected:
    // Members are initialised in declaration order, so turned must stay declared before pitched,
    // whose parent it is.
    MouseLookTest() : turned(Make("Body").transform()), pitched(Make("Head", &turned).transform()) {
        look.Init(turned, pitched);
    }
    // One look step with a touch drag of (x, y) pixels.
    void Swipe(float x, float y) {
        MobileController::isTouchControls = true;
        MobileController::swipex = x;
        MobileController::swipey = y;
        look.LookRotation(turned, pitched);
    }
    nh::Transform& turned;
    nh::Transform& pitched;
    MouseLook look;
};

TEST_F(MouseLookTest, YawTurnsTheBodyAndPitchTheHeadWithInversion) {
    Swipe(10, 0); // 10 px x sensitivity 2 x 0.1
    EXPECT_NEAR(YawOf(turned), 2, 1e-3f);
    // A positive y drag lowers the pitch: 10 x 2 x 0.1 = 2 degrees off zero. Inverted, the same
    // drag adds the 2 degrees back and ends at 0.
    Swipe(0, 10);
    EXPECT_NEAR(PitchOf(pitched), -2, 1e-3f);
    look.InvertVertical = true;
    Swipe(0, 10);
    EXPECT_NEAR(PitchOf(pitched), 0, 1e-3f);
    // The yaw adds to the body's rotation as it is now, so other code may turn it meanwhile.
    turned.SetLocalRotation(nh::Quaternion::AngleAxis(90, nh::Vector3::up()));
    Swipe(10, 0);
    EXPECT_NEAR(turned.localEulerAngles().y, 92, 1e-2f);
}

TEST_F(MouseLookTest, PitchStopsAtTheLimitsOnlyWhileClamped) {
    look.VerticalAxisRange = {-80, 80};
    // Each drag asks for 10 degrees, so 1000 degrees are requested and the clamp has to hold at
    // 80.
    for (int i = 0; i < 100; ++i) Swipe(0, -50);
    EXPECT_NEAR(PitchOf(pitched), 80, 1e-2f);
    for (int i = 0; i < 200; ++i) Swipe(0, 50);
    EXPECT_NEAR(PitchOf(pitched), -80, 1e-2f);
    look.ClampVerticalRotation = false;
    // Ten unclamped steps of 10 degrees lead from -80 to about -180. The angle from identity is
    // measured instead of PitchOf, because w is close to zero there; a clamp still in force would
    // keep it at 80, below the 85 asked for.
    for (int i = 0; i < 10; ++i) Swipe(0, 50);
    EXPECT_GT(std::fabs(nh::Quaternion::Angle(pitched.localRotation(), nh::Quaternion::identity())), 85);
}

TEST_F(MouseLookTest, SmoothingTakesAFifthOfEachPitchStepAndEasesTowardsIt) {
    look.isSmooth = true;
    look.ClampVerticalRotation = false;
    Step();       // a frame time for the easing
    Swipe(0, 50); // 10 degrees unsmoothed
    // The target takes its fifth at once, 10 / 5 = 2 degrees, while the head transform lags behind
    // it.
    EXPECT_NEAR(2 * nh::Mathf::Rad2Deg * std::atan(look.cameraTargetRot.x / look.cameraTargetRot.w), -2, 1e-3f);
    const float eased = PitchOf(pitched);
    EXPECT_LT(eased, 0);
    EXPECT_GT(eased, -2); // part of the way, at SmoothTime x frame time
    // Empty drags leave the target alone, but each call still eases the head further towards it.
    for (int i = 0; i < 60; ++i) Swipe(0, 0);
    EXPECT_NEAR(PitchOf(pitched), -2, 1e-2f);
}

TEST_F(MouseLookTest, AimingSlowsMouseLookButNotTouchLook) {
    Swipe(10, 0);
    look.SlowLook = true;
    Swipe(10, 0); // touch: unchanged
    EXPECT_NEAR(YawOf(turned), 4, 1e-3f);
    MobileController::isTouchControls = false;
    keys().MouseMotion({10, 0});
    Step();
    look.LookRotation(turned, pitched);
    // The two swipes already turned the body by 4 degrees, so they are taken off to leave the
    // mouse's share.
    const float slow = YawOf(turned) - 4;
    look.SlowLook = false;
    keys().MouseMotion({10, 0});
    Step();
    look.LookRotation(turned, pitched);
    const float full = YawOf(turned) - 4 - slow;
    // Only the ratio of the two turns is compared, so the mouse's own scale does not matter; a
    // zero turn would make the division meaningless.
    ASSERT_GT(full, 0);
    EXPECT_NEAR(slow / full, 0.4f, 1e-3f);
}

TEST_F(MouseLookTest, TheCursorStaysFreeUnlessTheBuildCapturesItForMouseLook) {
    look.UpdateCursorLock();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::None);
    EXPECT_TRUE(keys().cursorVisible);

    look.CaptureCursor = true;
    look.UpdateCursorLock();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::Locked);
    EXPECT_FALSE(keys().cursorVisible);
    look.SetCursorLock(false); // a cursor mode
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::None);
    EXPECT_TRUE(keys().cursorVisible);
    // The released cursor has to stay free here: an update must not lock it again until
    // SetCursorLock(true) asks for it.
    look.UpdateCursorLock();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::None);
    look.SetCursorLock(true);
    look.UpdateCursorLock();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::Locked);
    MobileController::isTouchControls = true; // touch play never captures
    look.UpdateCursorLock();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::None);
}

TEST_F(MouseLookTest, TheHeldItemSwaysTowardsTheLookInputAtThreePerSecond) {
    std::string error;
    auto controller = nh::AnimatorController::Parse(
        R"({"parameters": [{"name": "Look_Horizontal", "type": "float"}, {"name": "Look_Vertical", "type": "float"}],
            "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
        "sway", error);
    ASSERT_TRUE(controller) << error;
    nh::Animator& item = Make("Item").AddComponent<nh::Animator>();
    item.SetController(controller);
    keys().ConnectJoystick(1);
    keys().JoystickElement(1, "Right Stick X", 1);
    Step();
    look.LookRotation(turned, pitched, &item);
    // One call moves the parameter from 0 by 3 x 0.035 = 0.105 towards the full stick value of 1.
    EXPECT_NEAR(item.GetFloat("Look_Horizontal"), 0.035f * 3, 1e-4f);
    EXPECT_NEAR(item.GetFloat("Look_Vertical"), 0, 1e-6f);
    // No Step in between: the calls reuse the same frame time and stick value, and the sway must
    // settle at 1 without passing it.
    for (int i = 0; i < 100; ++i) look.LookRotation(turned, pitched, &item);
    EXPECT_NEAR(item.GetFloat("Look_Horizontal"), 1, 1e-3f);
    // Without an animator the sway is skipped and the look still turns.
    const nh::Quaternion before = turned.localRotation();
    look.LookRotation(turned, pitched, nullptr);
    EXPECT_NEAR(nh::Quaternion::Angle(before, turned.localRotation()), 2, 1e-2f);
}

} // namespace
} // namespace playertest
