/*
 * Steps a blur effect through its fades and checks brightness, blur radius and motion amount
 * against the rest values 1, 0, 0 and the maxima 8, 10, 0.92. The fixture puts camera, filters and
 * effect on one object; each test then starts a fade and moves the clock just short of its end or
 * past it. Values and on/off state are checked separately, because an adjustment can change the
 * values while the effect is off.
 */
#include <gtest/gtest.h>

#include "core/effects/Gamma.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/tween/Tween.h"
#include "player/BlurredVision.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::BlurredVision;

// The effect camera as a scene sets it up: the camera, the three filters and the effect together.
class BlurredVisionTest : public WorldFixture {
protected:
    BlurredVisionTest() {
        GameObject& eye = Make("BlurCamera");
        // Inactive while the components are added, so nothing is activated until the effect and
        // everything it drives are in place.
        eye.SetActive(false);
        camera = &eye.AddComponent<Camera>();
        gamma = &eye.AddComponent<Gamma>();
        blur = &eye.AddComponent<BlurFilter>();
        smear = &eye.AddComponent<MotionBlurFilter>();
        vision = &eye.AddComponent<BlurredVision>();
        eye.SetActive(true);
    }
    void ExpectValues(float brightness, float blurSize, float motion) {
        EXPECT_NEAR(gamma->gamma, brightness, 1e-4f);
        EXPECT_NEAR(blur->radius, blurSize, 1e-4f);
        EXPECT_NEAR(smear->amount, motion, 1e-4f);
    }
    void ExpectSwitched(bool on) {
        EXPECT_EQ(vision->isOn, on);
        EXPECT_EQ(camera->enabled(), on);
        EXPECT_EQ(gamma->enabled(), on);
        EXPECT_EQ(blur->enabled(), on);
        EXPECT_EQ(smear->enabled(), on);
    }

    Camera* camera = nullptr;
    Gamma* gamma = nullptr;
    BlurFilter* blur = nullptr;
    MotionBlurFilter* smear = nullptr;
    BlurredVision* vision = nullptr;
};

TEST_F(BlurredVisionTest, StartsOffAndFadesInToItsMaximaOverTheDuration) {
    ExpectSwitched(false);
    ExpectValues(1, 0, 0);
    vision->BlurOn(2.0f);
    ExpectSwitched(true);
    StepSeconds(1.0f);
    EXPECT_GT(gamma->gamma, 1.0f);
    EXPECT_LT(gamma->gamma, 8.0f);
    StepSeconds(1.05f);
    ExpectValues(8, 10, 0.92f);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(BlurredVisionTest, AFadeInBeforeTheSwitchOffCancelsItAndStartsAgainFromClearSight) {
    vision->BlurOn(0.5f);
    StepSeconds(0.6f);
    // This switch-off is due after 2 s. The new fade-in starts 1 s in, so the 1.5 s step below
    // crosses the old deadline, and 1.5 + 0.6 s completes the new 2 s fade.
    vision->BlurOff(2.0f);
    StepSeconds(1.0f);
    vision->BlurOn(2.0f);
    ExpectValues(1, 0, 0);
    StepSeconds(1.5f); // past the first switch-off's time
    ExpectSwitched(true);
    StepSeconds(0.6f);
    ExpectValues(8, 10, 0.92f);
}

TEST_F(BlurredVisionTest, FadingOutToAFloorSettlesThereAndThenSwitchesOffAnyway) {
    vision->BlurOn(0.5f);
    StepSeconds(0.6f);
    vision->BlurOff(1.0f, 0.5f);
    StepSeconds(0.98f);
    EXPECT_NEAR(blur->radius, 0.5f, 0.05f);
    EXPECT_NEAR(gamma->gamma, 1.0f, 0.05f);
    ExpectSwitched(true);
    // 0.98 + 0.1 s passes the end of the 1 s fade, and the switch-off resets the radius to 0
    // instead of leaving it at the 0.5 floor.
    StepSeconds(0.1f);
    ExpectSwitched(false);
    ExpectValues(1, 0, 0);
}

TEST_F(BlurredVisionTest, AdjustingWhileOffChangesTheValuesUnseenAndEveryChangeKeepsThreeTweens) {
    vision->BlurAdjust(1.0f, 2.0f, 3.0f, 0.1f);
    // Six calls with three tweens each would leave 18 running if a new adjustment did not replace
    // the earlier ones.
    for (int i = 0; i < 5; ++i) {
        vision->BlurAdjust(1.0f, 2.0f, 3.0f, 0.1f);
        Step();
        EXPECT_EQ(Tweens::activeCount(), 3);
    }
    StepSeconds(1.1f);
    ExpectValues(2, 3, 0.1f);
    ExpectSwitched(false);
}

} // namespace
} // namespace nh::test
