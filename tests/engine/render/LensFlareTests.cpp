/*
 * Checks that a lens flare writes its colour times its brightness into its renderer's own material
 * on each step, leaving the shared material untouched. Brightness may be set directly or driven by
 * a tween, and a flare without a renderer must still work.
 */
#include "engine/render/LensFlare.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using LensFlareTest = WorldFixture;

TEST_F(LensFlareTest, ItsRenderersOwnMaterialTakesItsColourTimesItsBrightnessAsItChanges) {
    GameObject& object = Make("Flare");
    auto& renderer = object.AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>("Unlit/Color");
    shared->SetColor(Color{1, 1, 1, 0.5f});
    renderer.SetSharedMaterial(shared);
    auto& flare = object.AddComponent<LensFlare>();
    flare.color = Color{1.0f, 0.5f, 0.25f, 0.5f};
    flare.brightness = 0.5f;
    Step(0.05f);
    // Brightness scales red, green and blue only: (1, 0.5, 0.25) times 0.5, while alpha stays at
    // 0.5.
    EXPECT_EQ(renderer.material().color(), (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    EXPECT_EQ(shared->color(), (Color{1, 1, 1, 0.5f})) << "the shared material is left alone";
    TweenBrightness(flare, 2.0f, 0.2f).SetEase(Ease::Linear);
    // Five steps of 0.05 s make 0.25 s, enough to finish the 0.2 s tween. The resulting red of 2
    // shows that colours are not cut off at 1.
    StepFrames(5, 0.05f);
    EXPECT_FLOAT_EQ(flare.brightness, 2.0f);
    EXPECT_EQ(renderer.material().color(), (Color{2.0f, 1.0f, 0.5f, 0.5f}));
    flare.brightness = -1.0f;
    Step(0.05f);
    EXPECT_EQ(renderer.material().color(), (Color{0, 0, 0, 0.5f})) << "no negative light";
}

TEST_F(LensFlareTest, AFlareWithoutRendererHoldsItsValuesAndItsTweenEndsWithIt) {
    GameObject& object = Make("Flare");
    auto& flare = object.AddComponent<LensFlare>();
    Tween fade = TweenBrightness(flare, 0.0f, 1.0f);
    Step(0.05f);
    EXPECT_LT(flare.brightness, 1.0f);
    // The tween has most of its second left, so it can only become inactive because its flare is
    // gone.
    world().DestroyImmediate(object);
    Step(0.05f);
    EXPECT_FALSE(fade.IsActive());
}

} // namespace
} // namespace nh::test
