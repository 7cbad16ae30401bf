/*
 * Builds scenes of lights and boxes, steps once and reads the recorded frame to pin down which
 * lights get shadow maps, at what resolution, and which meshes are gathered as casters. The
 * helpers place objects mostly along z, so a depth doubles as an identity and the tests compare
 * positions instead of names. Lights come as hard-shadowed point lights with a range of 4 unless a
 * test says otherwise, and the reach cases depend on that number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

// The camera stands at the origin looking along +z.
class ShadowSelectionTest : public test::WorldFixture {
protected:
    void SetUp() override { Make("Camera").AddComponent<Camera>(); }

    Light& MakeLight(const std::string& name, Vector3 position, LightShadows shadows = LightShadows::Hard,
                     LightType type = LightType::Point) {
        GameObject& go = Make(name);
        go.transform().SetPosition(position);
        Light& light = go.AddComponent<Light>();
        light.type = type;
        light.range = 4;
        light.shadows = shadows;
        return light;
    }
    MeshRenderer& MakeBox(const std::string& name, Vector3 position) {
        GameObject& go = Make(name);
        go.transform().SetPosition(position);
        return go.AddComponent<MeshRenderer>();
    }
    // Steps before reading, so lights, boxes and quality settings must be in place before the
    // call.
    const RenderFrame& Frame() {
        Step();
        return RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    }
    // The shadowed lights by the z of their position.
    static std::vector<int> ShadowedAt(const RenderFrame& frame) {
        std::vector<int> at;
        // The frame lists shadowed lights as indices into its lights, hence the lookup. The cast
        // drops fractions, so lights should stand at whole z values.
        for (int i : frame.shadowedLights)
            at.push_back(static_cast<int>(frame.lights[static_cast<size_t>(i)].position.z));
        return at;
    }
};

TEST_F(ShadowSelectionTest, TheNearestLightsAskingForShadowsGetMapsUpToTheLevelsBudget) {
    // Created out of distance order, so a result of 3, 6, 9 shows that distance decides and not
    // creation.
    for (int z : {20, 3, 12, 6, 9}) MakeLight("Lamp" + std::to_string(z), {0, 0, float(z)});
    MakeLight("Plain", {0, 0, 1}, LightShadows::None);
    MakeLight("Sun", {0, 50, 0}, LightShadows::Soft, LightType::Directional);
    RenderSystem& render = RenderSystem::Of(World::Current());
    struct Case {
        int level;
        std::vector<int> shadowed;
    };
    // Levels 0 to 4 give 0, 0, 1, 3 and 4 maps. The plain lamp at z 1 is the nearest of all and
    // would lead every list if it counted.
    for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{2, {3}}, Case{3, {3, 6, 9}}, Case{4, {3, 6, 9, 12}}}) {
        SCOPED_TRACE(c.level);
        render.SetQualityLevel(c.level);
        EXPECT_EQ(ShadowedAt(Frame()), c.shadowed) << "no map for the plain lamp nor the sun";
    }
}

TEST_F(ShadowSelectionTest, LightsWhoseReachEndsBeyondTheShadowDistanceCastNone) {
    MakeLight("Near", {0, 0, 5});
    MakeLight("Far", {0, 0, 30});
    // With a range of 4, Near spans z 1 to 9 and fits within 10, while Far spans 26 to 34 and lies
    // wholly past it.
    RenderSystem::Of(World::Current()).SetShadowDistance(10);
    EXPECT_EQ(ShadowedAt(Frame()), (std::vector<int>{5}));
}

TEST_F(ShadowSelectionTest, ALightsResolutionIsItsOwnOrTheLevelsWithinTheLargestMap) {
    MakeLight("Own", {0, 0, 2}).shadowResolution = 128;
    MakeLight("Level", {0, 0, 3});
    MakeLight("Huge", {0, 0, 4}).shadowResolution = 100000;
    RenderSystem::Of(World::Current()).SetQualityLevel(3);
    // Creation order and distance order agree here (2, 3, 4), so the indices below fit the lights
    // under either.
    const RenderFrame& frame = Frame();
    ASSERT_EQ(frame.lights.size(), 3u);
    EXPECT_EQ(frame.lights[0].shadowResolution, 128);
    EXPECT_EQ(frame.lights[1].shadowResolution, RenderSystem::Of(World::Current()).quality().shadowResolution);
    EXPECT_EQ(frame.lights[2].shadowResolution, MaxShadowResolution);
}

TEST_F(ShadowSelectionTest, CastersAreTheMeshesInALightsReachWhetherTheCameraSeesThemOrNot) {
    Light& lamp = MakeLight("Lamp", {0, 0, 2});
    MakeBox("InFront", {0, 0, 4});
    MakeBox("BehindTheCamera", {0, 0, -1}); // within the lamp's 4 m, out of the camera's view
    MakeBox("OutOfReach", {0, 0, 9});
    MakeBox("NoShadow", {1, 0, 3}).shadowCastingMode = ShadowCastingMode::Off;
    MakeBox("ShadowOnly", {-1, 0, 3}).shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    GameObject& hidden = MakeBox("OnAnUnlitLayer", {0, 1, 3}).gameObject();
    hidden.SetLayer(5);
    // Clears bit 5 alone: the other boxes stay lit, and the hidden one is left out by its layer,
    // not by its distance.
    lamp.cullingMask = ~(1 << 5);
    const RenderFrame& frame = Frame();
    ASSERT_EQ(frame.shadowedLights.size(), 1u);
    std::vector<float> casters;
    for (const ShadowCaster& caster : frame.shadowCasters) {
        EXPECT_EQ(caster.lights, 1u);
        // Folds z and x into one number per box: z 3 with x -1 gives 29, z 4 gives 40. The boxes
        // that must be missing would show as 90, 31 and 30, so a wrong caster can be told from its
        // value.
        casters.push_back(caster.bounds.center.z * 10 + caster.bounds.center.x);
    }
    // The order in which casters are gathered is not part of the rule, so it is evened out before
    // comparing.
    std::sort(casters.begin(), casters.end());
    EXPECT_EQ(casters, (std::vector<float>{-10, 29, 40})) << "behind the camera, shadow only, in front";
}

TEST_F(ShadowSelectionTest, NoShadowedLightMeansNoCastersAreGathered) {
    MakeLight("Plain", {0, 0, 2}, LightShadows::None);
    MakeBox("Box", {0, 0, 3});
    EXPECT_TRUE(Frame().shadowCasters.empty());
}

} // namespace
} // namespace nh
