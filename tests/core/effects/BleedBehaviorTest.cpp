/*
 * Tests the blood overlay by setting its wound values, stepping 30 frames per second and reading
 * the strength the material would draw with. The wound values are static members, shared by the
 * whole program rather than held by one overlay, so a test writes them directly on the class. Each
 * step lets a wound fade, moves the drawn strength and turns the camera on or off.
 */
#include <gtest/gtest.h>

#include "core/effects/BleedBehavior.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

namespace {

// At this length 30 steps make one second, which turns the frame counts below into times.
constexpr float Frame = 1.0f / 30.0f;

// The overlay on its own camera, as the player's blood camera carries it.
class BleedBehaviorTest : public nh::test::WorldFixture {
protected:
    BleedBehavior& MakeOverlay() {
        // The camera is added first, so it is already on the object when the overlay arrives.
        nh::GameObject& go = Make("BloodCamera");
        camera = &go.AddComponent<nh::Camera>();
        overlay = &go.AddComponent<BleedBehavior>();
        return *overlay;
    }
    // The value handed to the material can lag behind TargetAmount, which answers at once without
    // a step.
    float Drawn() { return overlay->filterMaterial().GetFloat("_BlendAmount"); }

    nh::Camera* camera = nullptr;
    BleedBehavior* overlay = nullptr;
};

TEST_F(BleedBehaviorTest, AFullWoundPeaksNearPointNineOnTheFourthFrameThenFadesAndSwitchesTheCameraOff) {
    MakeOverlay();
    Step(Frame);
    EXPECT_FALSE(camera->enabled()); // unhurt: the overlay costs nothing

    BleedBehavior::BloodAmount = 1.0f;
    float peak = 0.0f;
    int peakFrame = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        Step(Frame);
        // The strict comparison keeps the first frame that reaches the highest value.
        if (Drawn() > peak) peak = Drawn(), peakFrame = frame;
    }
    // The drawn strength climbs over several frames while the wound already fades, so the two meet
    // below full strength, near 0.9.
    EXPECT_EQ(peakFrame, 4);
    EXPECT_NEAR(peak, 0.9f, 0.01f);

    // One second after the hit the wound is about 0.46 of its first value.
    StepFrames(20, Frame);
    EXPECT_NEAR(BleedBehavior::BloodAmount, 0.46f, 0.01f);
    // 10 + 20 frames have passed since the hit. The limit of 200 ends the loop if the wound never
    // reaches 0, and the time check below then fails.
    int frames = 30;
    while (BleedBehavior::BloodAmount > 0.0f && frames < 200) Step(Frame), ++frames;
    EXPECT_NEAR(frames * Frame, 3.9f, 0.1f);
    EXPECT_FALSE(camera->enabled()); // off on the frame the wound reaches 0
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 0.0f);
}

TEST_F(BleedBehaviorTest, TheTargetStrengthLiftsByTheFloorAndClampsTheWoundSum) {
    auto& overlay = MakeOverlay();
    struct Case {
        float blood, bleed, floor, target;
    };
    const Case cases[] = {
        {0.0f, 0.2f, 0.0f, 0.2f},  // steady bleeding alone: a faint overlay
        {1.0f, 0.2f, 0.0f, 1.0f},  // the sum is clamped
        {0.0f, 0.0f, 0.5f, 0.5f},  // the floor alone
        {0.5f, 0.0f, 0.5f, 0.75f}, // a wound fills the rest above the floor
    };
    for (const Case& c : cases) {
        BleedBehavior::BloodAmount = c.blood;
        BleedBehavior::BleedAmount = c.bleed;
        BleedBehavior::minBloodAmount = c.floor;
        // The cases fit floor + (1 - floor) * clamp(blood + bleed). The last gives 0.5 + 0.5 * 0.5
        // = 0.75.
        EXPECT_NEAR(overlay.TargetAmount(), c.target, 1e-5f) << c.blood << " " << c.bleed << " " << c.floor;
    }
    overlay.minAlpha = 0.2f;
    overlay.maxAlpha = 0.6f;
    BleedBehavior::BloodAmount = 0.0f;
    BleedBehavior::BleedAmount = 0.0f;
    BleedBehavior::minBloodAmount = 0.5f;
    // The alpha limits rescale the result: 0.5 of the way from 0.2 to 0.6 is 0.4.
    EXPECT_NEAR(overlay.TargetAmount(), 0.4f, 1e-5f);
}

TEST_F(BleedBehaviorTest, SteadyBleedingHoldsItsStrengthWithoutFading) {
    MakeOverlay();
    BleedBehavior::BleedAmount = 0.2f;
    // Ten seconds, far longer than the 3.9 s a full wound takes to fade.
    StepFrames(300, Frame);
    EXPECT_TRUE(camera->enabled());
    EXPECT_NEAR(Drawn(), 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, 0.2f);
}

TEST_F(BleedBehaviorTest, DestroyingTheOverlayClearsTheWoundsButKeepsTheFloor) {
    MakeOverlay();
    BleedBehavior::BloodAmount = 0.8f;
    BleedBehavior::BleedAmount = 0.2f;
    BleedBehavior::minBloodAmount = 0.3f;
    Step(Frame);
    // Only the component is destroyed, and at once, so the values can be checked without another
    // step.
    world().DestroyImmediate(*overlay);
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 0.0f);
    EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, 0.0f);
    EXPECT_FLOAT_EQ(BleedBehavior::minBloodAmount, 0.3f);
}

TEST_F(BleedBehaviorTest, AMissingBloodPictureIsReportedWithItsFieldAndTheOverlayStillRuns) {
    std::string error;
    // Loading still succeeds: a missing picture is logged as an error and does not reject the
    // scene.
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [{"id": "cam",
      "components": [{"type": "Camera"}, {"type": "BleedBehavior", "Image": "NoSuchBlood", "cam": "cam"}]}]})",
                                            &error))
        << error;
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "field \"Image\""));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "NoSuchBlood"));
    BleedBehavior::BloodAmount = 1.0f;
    Step(Frame);
    EXPECT_TRUE(nh::GameObject::Find("cam")->GetComponent<nh::Camera>()->enabled());
}

} // namespace
