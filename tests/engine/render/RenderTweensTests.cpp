/*
 * Runs tweens on camera, light and material values over stepped world time and checks them midway,
 * at the end and after a target has gone away early.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTweens.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using RenderTweens = WorldFixture;

TEST_F(RenderTweens, ComponentTargetsReachTheirEndAndEndWithTheirObject) {
    GameObject& go = Make("camera");
    auto& camera = go.AddComponent<Camera>();
    auto& light = Make("lamp").AddComponent<Light>();
    TweenFieldOfView(camera, 90, 0.2f).SetEase(Ease::Linear);
    Tween fading = TweenIntensity(light, 0, 0.2f).SetEase(Ease::Linear);
    Step(0.1f);
    // Half of the 0.2 s has passed on a linear ease, so 75 on the way to 90 means a start of 60,
    // and 0.5 on the way to 0 means a start of 1.
    EXPECT_NEAR(camera.fieldOfView, 75, 1e-3);
    EXPECT_NEAR(light.intensity, 0.5f, 1e-3);
    world().DestroyImmediate(light.gameObject());
    StepFrames(4, 0.05f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 90);
    EXPECT_FALSE(fading.IsActive());
}

TEST_F(RenderTweens, MaterialTweensStopQuietlyWhenTheMaterialIsGone) {
    auto material = std::make_shared<Material>();
    material->SetColor(Color::black());
    TweenFade(material, 0, 0.2f).SetEase(Ease::Linear);
    TweenColor(material, Color::white(), 0.2f).SetEase(Ease::Linear);
    StepFrames(5, 0.05f);
    EXPECT_NEAR(material->color().r, 1, 1e-3);
    auto other = std::make_shared<Material>();
    TweenFloat(other, "_Glossiness", 1, 0.2f);
    // Drops the test's only reference before the tween has had a step, so the tween has to cope
    // with a target that ends under it.
    other.reset();
    StepFrames(5, 0.05f); // nothing to write to: no crash, no log
    EXPECT_FALSE(log.Contains("error"));
}

} // namespace
} // namespace nh::test
