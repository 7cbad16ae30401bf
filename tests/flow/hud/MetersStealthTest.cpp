/*
 * Checks the stealth HUD's two needles, its effect on ambient light, the light gauge's pickup and
 * the toggle that hides the whole HUD. Sound reaches the meters through hub events, while light is
 * written straight into the player's detectable and picked up on the following frames. Angles are
 * compared as signed degrees about forward, and frames of 0.1 s keep the expected easing easy to
 * work out by hand.
 */
#include <gtest/gtest.h>

#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "engine/object/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "flow/hud/MetersStealth.h"
#include "tests/support/WorldFixture.h"

namespace {

using Global::Ui::MetersStealth;
using nh::Quaternion;

class MetersStealthTest : public nh::test::WorldFixture {
protected:
    MetersStealthTest() {
        nh::GameObject& hud = Make("StealthHud");
        // The HUD stays inactive while its parts are made, so the meters do not come to life until
        // the references below are set.
        hud.SetActive(false);
        meters = &hud.AddComponent<MetersStealth>();
        group = &hud.AddComponent<nh::CanvasGroup>();
        lightGauge = &Make("LightGauge", &hud.transform());
        soundGauge = &Make("SoundGauge", &hud.transform());
        lightNeedle = &Make("LightNeedle", &lightGauge->transform()).transform();
        soundNeedle = &Make("SoundNeedle", &soundGauge->transform()).transform();
        player = &Make("Player").AddComponent<Detectable::SightDetectable>();
        player->SetEnabled(false); // the tests set the light level themselves
        meters->lightNeedle = lightNeedle;
        meters->soundNeedle = soundNeedle;
        meters->lightMeterUI = lightGauge;
        meters->sightDetectablePlayer = player;
        hud.SetActive(true);
        Step(0.1f); // Start: the loop begins next frame
    }
    static float Angle(const nh::Transform& needle) {
        // The signed angle about forward, from the Euler (0, 180, angle) form the needles are set in.
        const Quaternion q = Quaternion::Inverse(Quaternion::Euler(0, 180, 0)) * needle.localRotation();
        float angle = q.eulerAngles().z;
        // Euler angles come back between 0 and 360, so the rest position of -60 reads as 300 and
        // becomes 300 - 360 = -60.
        return angle > 180 ? angle - 360 : angle;
    }
    void SetLight(float level) { player->Illumination = level; }

    MetersStealth* meters;
    nh::CanvasGroup* group;
    nh::GameObject *lightGauge, *soundGauge;
    nh::Transform *lightNeedle, *soundNeedle;
    Detectable::SightDetectable* player;
};

TEST_F(MetersStealthTest, NoiseAlertSetsTheSoundNeedleByRadiusThenItSinksBack) {
    struct Case {
        float radius, angle;
    } cases[] = {{0.5f, -45}, {2, -45}, {2.01f, -30}, {3, -30}, {4, -30}, {6, 0}, {8, 0}, {8.01f, 60}, {10, 60}};
    for (const Case& c : cases) {
        // The event puts the needle at its angle at once, wherever it was, so the cases need no
        // reset between them.
        Message::Detectable::NoiseAlertEvent.Raise(nullptr, nh::Vector3(), c.radius);
        EXPECT_NEAR(Angle(*soundNeedle), c.angle, 1e-3f) << c.radius;
        // 30 % of the way to rest (-60) at 0.1 s a frame and a return speed of 3.
        Step(0.1f);
        // For a radius of 10 the needle goes from 60 to 60 + (-120) x 0.3 = 24 in one frame.
        EXPECT_NEAR(Angle(*soundNeedle), c.angle + (-60 - c.angle) * 0.3f, 0.05f) << c.radius;
    }
}

TEST_F(MetersStealthTest, LastingNoiseTremblesTheNeedleNearTheTopForItsLength) {
    Message::Detectable::NoiseLengthEvent.Raise(100, 2);
    float low = 999, high = -999;
    // Nineteen frames make 1.9 s, just inside the noise's 2 s, so no sample is taken while the
    // needle sinks.
    for (int frame = 0; frame < 19; ++frame) {
        Step(0.1f);
        low = std::min(low, Angle(*soundNeedle));
        high = std::max(high, Angle(*soundNeedle));
    }
    EXPECT_GE(low, 45 - 1e-3f);
    EXPECT_LE(high, 59 + 1e-3f);
    EXPECT_GT(high - low, 1) << "it trembles";
    // These frames run to 2.4 s. Even from 59, a single sinking frame gives 59 - 0.3 x 119 = 23.3,
    // already under the limit of 30.
    StepFrames(5, 0.1f);
    EXPECT_LT(Angle(*soundNeedle), 30) << "after the noise the needle sinks back";
}

TEST_F(MetersStealthTest, LightNeedleAimsAtTheLightLevelWithOneTweenAtATime) {
    struct Case {
        // The level is clamped to 0..1 and spread over 140 degrees from -74: 0.5 gives -74 + 70 =
        // -4, and 3 gives the same 66 as 1.
        float light, angle;
    } cases[] = {{-1, -74}, {0, -74}, {0.5f, -4}, {1, 66}, {3, 66}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MetersStealth::LightNeedleAngle(c.light), c.angle) << c.light;

    SetLight(1);
    // Other tweens may exist already, so the count is compared with this start value. Sixty frames
    // follow, and tweens that were not replaced could pile up well past one more.
    const int before = nh::Tweens::activeCount();
    StepFrames(60, 1.0f / 30);
    EXPECT_NEAR(Angle(*lightNeedle), 66, 0.5f) << "the needle reaches the light within two seconds";
    EXPECT_LE(nh::Tweens::activeCount(), before + 1) << "each frame's tween replaces the last";
    SetLight(0.5f);
    StepFrames(60, 1.0f / 30);
    EXPECT_NEAR(Angle(*lightNeedle), -4, 0.5f);
}

TEST_F(MetersStealthTest, DarknessLiftsTheAmbientLightLessOnHard) {
    // A reference to the live render setting: writing it sets the start colour, and reading it
    // shows what the meters made of it.
    nh::Color& ambient = nh::RenderSystem::Of(world()).ambientLight;
    struct Case {
        float light;
        DifficultyLevel difficulty;
        nh::Color target;
    };
    const Case cases[] = {{0.19f, DifficultyLevel::Medium, meters->ambientLightHidden},
                          {0.19f, DifficultyLevel::Hard, meters->HARD_ambientLightHidden},
                          {0.2f, DifficultyLevel::Medium, nh::Color(0, 0, 0, 1)}};
    for (const Case& c : cases) {
        DifficultyManager::CurrentDifficulty = c.difficulty;
        SetLight(c.light);
        ambient = nh::Color(0.5f, 0.5f, 0.5f, 1);
        Step(0.1f); // t = 5 x 0.1: half way
        EXPECT_NEAR(ambient.r, 0.5f + (c.target.r - 0.5f) * 0.5f, 1e-4f) << c.light;
        // The distance halves each frame, so twenty more shrink what is left about a million
        // times, far below the tolerance.
        StepFrames(20, 0.1f);
        EXPECT_NEAR(ambient.b, c.target.b, 1e-3f) << c.light;
    }
}

TEST_F(MetersStealthTest, SoundMeterOnlyLeavesTheLightNeedleAndAmbientAlone) {
    meters->soundMeterOnly = true;
    nh::Color& ambient = nh::RenderSystem::Of(world()).ambientLight;
    ambient = nh::Color(0.3f, 0.3f, 0.3f, 1);
    const Quaternion needle = lightNeedle->localRotation();
    // Light at full would otherwise swing the needle towards 66 and pull the ambient light to
    // black, so an unchanged state shows that both are skipped.
    SetLight(1);
    StepFrames(10, 0.1f);
    EXPECT_TRUE(ambient.Equals(nh::Color(0.3f, 0.3f, 0.3f, 1)));
    EXPECT_EQ(lightNeedle->localRotation(), needle);
}

TEST_F(MetersStealthTest, LightGaugeShowsASecondAfterThePickupAndGoesWithTheMeter) {
    EXPECT_FALSE(lightGauge->activeSelf()) << "hidden at start";
    Message::PickupLightmeterEvent.Raise();
    // The gauge is still hidden at 0.9 s, and the next two frames reach 1.1 s, past the one-second
    // delay.
    StepSeconds(0.9f, 0.1f);
    EXPECT_FALSE(lightGauge->activeSelf());
    StepSeconds(0.2f, 0.1f);
    EXPECT_TRUE(lightGauge->activeSelf());
    EXPECT_TRUE(meters->HasLightMeter());
    meters->DropLightMeter();
    EXPECT_FALSE(lightGauge->activeSelf());
    EXPECT_FALSE(meters->HasLightMeter());
}

TEST_F(MetersStealthTest, PickupPendingWhenTheHudGoesIsDroppedSafely) {
    Message::PickupLightmeterEvent.Raise();
    world().DestroyImmediate(meters->gameObject());
    StepSeconds(1.5f, 0.1f); // under AddressSanitizer: the delayed call finds no meters
    // With the meters destroyed, a subscription that outlived them would be called here. The test
    // has no expectations of its own and passes by running through.
    Message::Detectable::NoiseLengthEvent.Raise(100, 1);
    StepSeconds(1.5f, 0.1f);
}

TEST_F(MetersStealthTest, ToggleShowsOrHidesTheWholeHudAndLabelsIt) {
    auto& toggle = Make("Toggle").AddComponent<Global::Ui::StealthMetersToggle>();
    auto& label = Make("Label").AddComponent<nh::Text>();
    toggle.meters = meters;
    toggle.display = &label;
    // The group is handed over only in this test, as the toggle works through its alpha: 0 hides
    // the HUD and 1 shows it.
    meters->canvasGroup = group;
    toggle.ToggleStealthMeters(false);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(label.text, "OFF");
    EXPECT_FALSE(toggle.GetToggled());
    toggle.ToggleStealthMeters(true);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(label.text, "ON");
    EXPECT_TRUE(toggle.GetToggled());
}

} // namespace
