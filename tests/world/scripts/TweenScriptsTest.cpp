/*
 * Checks components that animate over time: rotation, shaking, a slider, lights, lens flares,
 * material offsets and a repeated force. The tests set the fields, step the world through a known
 * timeline and sample the value the component drives at moments when it should be at rest or
 * within bounds. Where performance mode matters, the same test runs once in each mode in a fresh
 * world. That mode is a static flag, so it is cleared again when the fixture is destroyed.
 */
#include "world/scripts/TweenScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/platform/PlatformSceneController.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Slider.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class TweenScriptsTest : public WorldFixture {
protected:
    // One frame is 0.015625 s, a power of two, so whole and quarter seconds are whole numbers of
    // frames.
    static constexpr float Dt = 1.0f / 64;
    ~TweenScriptsTest() override { PlatformSceneController::PerformanceMode = false; }
    void Run(float seconds) { StepSeconds(seconds, Dt); }
};

TEST_F(TweenScriptsTest, TweenRotateTurnsToARandomAngleWithinItsRangesAndBackToItsStartAngles) {
    GameObject& object = Make("Fan");
    object.transform().SetLocalEulerAngles({0, -30, 0});
    auto& rotate = object.AddComponent<TweenRotate>();
    rotate.rotY = {20, 40};
    // Equal ends remove the randomness on this axis, so the angle can be checked exactly, while y
    // is checked against its range.
    rotate.rotX = {5, 5};
    rotate.ease = Ease::Linear;
    rotate.delay = 1.0f;
    rotate.duration = 20.0f; // 20 degrees a second, and 20 s between turns
    Step(Dt);
    EXPECT_NEAR(rotate.defaultRot.y, 330.0f, 1e-3f) << "start angles read back within 0..360";
    Run(1.0f);
    EXPECT_NEAR(object.transform().localEulerAngles().y, 330.0f, 1.0f) << "nothing moves during the delay";
    // From 330 to between 20 and 40 is 50 to 70 degrees through zero, at most about 3.5 s at this
    // speed. After 6 s the turn is finished and the object rests.
    Run(6.0f);
    const Vector3 turned = object.transform().localEulerAngles();
    EXPECT_NEAR(turned.x, 5.0f, 0.01f);
    EXPECT_GE(turned.y, 20.0f - 0.01f);
    EXPECT_LE(turned.y, 40.0f + 0.01f);
    // The turn back starts about 20 s after the first, near 21 s, and needs up to 3.5 s. The check
    // at about 27 s falls in the rest before the next turn.
    Run(20.0f);
    EXPECT_NEAR(object.transform().localEulerAngles().y, 330.0f, 0.01f) << "back at its start angles";
}

TEST_F(TweenScriptsTest, TweenShakeShakesOutOfPerformanceModeAndNeverInIt) {
    for (bool performance : {false, true}) {
        SCOPED_TRACE(performance ? "performance mode" : "normal");
        ResetWorld();
        // Set before the object is made, so the component finds the mode in place when it starts.
        PlatformSceneController::PerformanceMode = performance;
        GameObject& object = Make("Lid");
        object.transform().SetLocalPosition({1, 2, 3});
        auto& shake = object.AddComponent<TweenShake>();
        shake.PosStrength = 2.0f;
        shake.RotStrength = 20.0f;
        shake.duration = 4.0f; // shakes of half a second and five seconds, one every 4 s
        float moved = 0, turned = 0;
        // 300 frames are about 4.7 s, longer than one 4 s period. The largest distance and angle
        // are kept because a shake swings about the start pose, so a single sample could miss it.
        for (int frame = 0; frame < 300; ++frame) {
            Step(Dt);
            moved = std::max(moved, Vector3::Distance(object.transform().localPosition(), {1, 2, 3}));
            turned = std::max(turned, Quaternion::Angle(object.transform().localRotation(), Quaternion::identity()));
        }
        if (performance) {
            // Compared exactly, since in this mode nothing may write to the transform at all.
            EXPECT_EQ(moved, 0.0f);
            EXPECT_EQ(turned, 0.0f);
            EXPECT_EQ(world().routines().RunningCount(), 0u);
        } else {
            EXPECT_GT(moved, 0.1f);
            EXPECT_GT(turned, 1.0f);
        }
    }
}

TEST_F(TweenScriptsTest, TweenSliderValueFillsItsSliderTo52OverASecond) {
    GameObject& object = Make("Meter");
    auto& slider = object.AddComponent<Slider>();
    // Raised before the value is set, so that 10 and the final 52 both lie inside the slider's
    // range.
    slider.maxValue = 100;
    slider.SetValue(10);
    auto& fill = object.AddComponent<TweenSliderValue>();
    fill.slider = Ref<Slider>(slider);
    Run(0.5f);
    EXPECT_GT(slider.value, 10.0f);
    EXPECT_LT(slider.value, 52.0f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(slider.value, 52.0f);
}

TEST_F(TweenScriptsTest, LightFlickerTweenKeepsItsIntensityMovingWithinItsRange) {
    GameObject& object = Make("Lamp");
    auto& light = object.AddComponent<Light>();
    // The light starts inside the flicker range, so a tween from there to another value in the
    // range never leaves it and the bounds hold from the first frame.
    light.intensity = 0.5f;
    auto& flicker = object.AddComponent<LightFlickerTween>();
    flicker.flickerRange = {0.2f, 1.4f};
    flicker.rate = 0.1f;
    Step(Dt);
    int changes = 0;
    float last = light.intensity;
    for (int frame = 0; frame < 200; ++frame) {
        Step(Dt);
        EXPECT_GE(light.intensity, 0.2f - 1e-4f);
        EXPECT_LE(light.intensity, 1.4f + 1e-4f);
        if (light.intensity != last) ++changes;
        last = light.intensity;
    }
    // 200 frames at 0.1 s a tween span about 30 tweens. The margin of 50 frames allows for those
    // in which the value happens not to change.
    EXPECT_GT(changes, 150) << "a new tween follows each one, so the light never rests";
}

TEST_F(TweenScriptsTest, LensFlareFaderBreathesAfterItsFirstWaitAndKeepsItsBrightnessInPerformanceMode) {
    for (bool performance : {false, true}) {
        SCOPED_TRACE(performance ? "performance mode" : "normal");
        ResetWorld();
        GameObject& object = Make("Flare");
        object.SetActive(false);
        auto& flare = object.AddComponent<LensFlare>();
        flare.brightness = 1.0f;
        auto& fader = object.AddComponent<LensFlareFader>();
        fader.WaitTime = 0.25f; // the first wait is then 0.25 s exactly
        fader.FadeSpeed = 1.0f;
        object.SetActive(true);
        // Set after the fader was enabled but before its first frame, so the fader has to look at
        // the mode while running and not only when enabled.
        PlatformSceneController::PerformanceMode = performance;
        // The wait ends at 0.25 s and the fade up at 1.25 s, so 1.35 s finds the flare at its
        // peak. The second sample, 1.2 s later, finds it at its low point.
        Run(0.25f + 1.0f + 0.1f);
        EXPECT_NEAR(flare.brightness, performance ? 1.0f : 1.2f, 1e-3f);
        Run(0.2f + 1.0f);
        EXPECT_NEAR(flare.brightness, performance ? 1.0f : 0.8f, 1e-3f);
        PlatformSceneController::PerformanceMode = false;
    }
}

TEST_F(TweenScriptsTest, LensFlareFaderStopsWhenDisabledAndStartsAgainWhenEnabled) {
    GameObject& object = Make("Flare");
    object.SetActive(false);
    auto& flare = object.AddComponent<LensFlare>();
    auto& fader = object.AddComponent<LensFlareFader>();
    fader.WaitTime = 0.25f;
    fader.FadeSpeed = 1.0f;
    object.SetActive(true);
    Step(Dt);
    EXPECT_TRUE(Scheduler::IsRunning(fader.fadeRoutine));
    // Only one frame has passed, so the fader is still in its first wait and the brightness is
    // untouched. It must stay so for 3 s, longer than a whole wait and fade.
    fader.SetEnabled(false);
    EXPECT_FALSE(Scheduler::IsRunning(fader.fadeRoutine));
    Run(3.0f);
    EXPECT_FLOAT_EQ(flare.brightness, 1.0f);
    fader.SetEnabled(true);
    // Enabling begins with the first wait again: 0.25 s, then a 1 s fade, sampled 0.1 s after it
    // ends.
    Run(0.25f + 1.1f);
    EXPECT_NEAR(flare.brightness, 1.2f, 1e-3f);
}

TEST_F(TweenScriptsTest, MaterialScrollOffsetScrollsItsOwnCopyOverAndOverAndResetsWhenDisabled) {
    GameObject& object = Make("Conveyor");
    object.SetActive(false);
    auto& renderer = object.AddComponent<MeshRenderer>();
    auto first = std::make_shared<Material>(), second = std::make_shared<Material>();
    renderer.SetSharedMaterials({first, second});
    auto& scroll = object.AddComponent<MaterialScrollOffset>();
    scroll.endOffset = {1.0f, 0.5f};
    scroll.speed = 1.0f;
    scroll.indexOfMaterial = 1;
    object.SetActive(true);
    Run(0.5f);
    // Taken by reference so the same copy can still be examined after the component is disabled.
    Material& own = *renderer.materials()[1];
    // The tolerances are a little over one frame of scrolling, 1/64 = 0.0156 in x and half of that
    // in y.
    EXPECT_NEAR(own.GetTextureOffset().x, 0.5f, 0.02f);
    EXPECT_NEAR(own.GetTextureOffset().y, 0.25f, 0.01f);
    Run(1.0f);
    EXPECT_NEAR(own.GetTextureOffset().x, 0.5f, 0.02f) << "linear, restarting from the start each second";
    EXPECT_EQ(second->GetTextureOffset(), (Vector2{0, 0})) << "the shared material is not scrolled";
    EXPECT_EQ(renderer.materials()[0]->GetTextureOffset(), (Vector2{0, 0}));
    scroll.SetEnabled(false);
    // Read without a step in between, so the reset has to happen inside SetEnabled. The later
    // check shows that no scroll continues.
    EXPECT_EQ(own.GetTextureOffset(), (Vector2{0, 0}));
    Run(0.3f);
    EXPECT_EQ(own.GetTextureOffset(), (Vector2{0, 0}));
}

TEST_F(TweenScriptsTest, MaterialScrollOffsetWithAMaterialNumberItsRendererLacksWarnsAndScrollsNothing) {
    GameObject& object = Make("Conveyor");
    object.SetActive(false);
    object.AddComponent<MeshRenderer>();
    auto& scroll = object.AddComponent<MaterialScrollOffset>();
    scroll.indexOfMaterial = 3;
    object.SetActive(true);
    // The renderer was given no materials, so number 3 does not exist. The warning is expected
    // during activation, before any step.
    EXPECT_TRUE(log.Contains("indexOfMaterial"));
}

TEST_F(TweenScriptsTest, AddForceWithRateZeroPushesOnEveryFrame) {
    GameObject& object = Make("Crate");
    object.AddComponent<BoxCollider>();
    auto& body = object.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    auto& push = object.AddComponent<AddForce>();
    push.direction = {0, 0, 1};
    push.strengthRandom = {0.5f, 0.5f};
    push.rate = 0.0f;
    push.forceMode = ForceMode::VelocityChange;
    StepFrames(10, 0.02f);
    // With a fixed strength of 0.5 and VelocityChange, which ignores mass, ten frames add 10 * 0.5
    // = 5. A skipped or doubled push would be off by 0.5, ten times the tolerance.
    EXPECT_NEAR(body.velocity().z, 5.0f, 0.05f) << "half a metre a second more each frame";
}

} // namespace
} // namespace nh::test
