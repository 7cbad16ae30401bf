/*
 * Checks how the quality level limits shadows and the number of lights each camera uses. Tests set
 * a level, step the world and read the recorded frame, in which the frame holds the lights and
 * each camera lists the ones it uses by index. The level's light limit applies to that list, with
 * the sun first and then the nearest lights that the camera's mask lets through.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class QualityLevelTest : public test::WorldFixture {
protected:
    // Hard shadows are the default here so that a frame without shadows shows the level's doing
    // and not the light's own setting.
    Light& MakeLight(const char* name, LightType type, Vector3 position, LightShadows shadows = LightShadows::Hard) {
        GameObject& go = Make(name);
        go.transform().SetPosition(position);
        Light& light = go.AddComponent<Light>();
        light.type = type;
        light.range = 5;
        light.shadows = shadows;
        return light;
    }
    // Returns a reference to the backend's last frame, so finish with one result before calling
    // this again.
    const RenderFrame& Frame() {
        Step();
        return RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    }
    // Turns a camera's light indices into readable names, in the camera's order: "sun" for a
    // directional light, otherwise the whole part of its z, so a lamp at z 12 becomes "12". The
    // view must belong to the given frame, or the indices point at other lights.
    static std::vector<std::string> LitBy(const RenderFrame& frame, const CameraView& view) {
        std::vector<std::string> names;
        for (int i : view.lights)
            names.push_back(frame.lights[static_cast<size_t>(i)].type == LightType::Directional
                                ? "sun"
                                : std::to_string(static_cast<int>(frame.lights[static_cast<size_t>(i)].position.z)));
        return names;
    }
};

TEST_F(QualityLevelTest, EachLevelSetsShadowsAndTheLightsPerCamera) {
    Make("Camera").AddComponent<Camera>();
    MakeLight("Shadowed", LightType::Point, {0, 0, 3});
    struct Case {
        int level;
        bool shadows;
        float distance;
        int lights;
    };
    // The columns are level, whether shadows are drawn, their distance, and the lights allowed per
    // camera.
    for (const Case& c : {Case{0, false, 0, 2}, Case{1, false, 0, 4}, Case{2, true, 20, 6}, Case{3, true, 40, 8},
                          Case{5, true, 150, 8}}) {
        SCOPED_TRACE(c.level);
        RenderSystem::Of(World::Current()).SetQualityLevel(c.level);
        EXPECT_EQ(RenderSystem::Of(World::Current()).quality().pixelLightCount, c.lights);
        const RenderFrame& frame = Frame();
        ASSERT_EQ(frame.lights.size(), 1u);
        // The light asks for shadows at each level, but levels 0 and 1 override it.
        EXPECT_EQ(frame.lights[0].shadows, c.shadows);
        EXPECT_FLOAT_EQ(frame.shadowDistance, c.distance);
    }
}

TEST_F(QualityLevelTest, LevelsOutsideTheListAreClampedAndTheDefaultIsHigh) {
    RenderSystem& render = RenderSystem::Of(World::Current());
    EXPECT_EQ(render.qualityLevel(), 3);
    EXPECT_EQ(render.qualityNames()[3], "High");
    // There are six levels, 0 to 5: 99 is held at 5 and -4 at 0.
    render.SetQualityLevel(99);
    EXPECT_EQ(render.qualityLevel(), 5);
    render.SetQualityLevel(-4);
    EXPECT_EQ(render.qualityLevel(), 0);
    EXPECT_FLOAT_EQ(render.shadowDistance(), 0);
}

TEST_F(QualityLevelTest, AShadowDistanceSetByHandLastsUntilTheNextLevelIsSet) {
    RenderSystem& render = RenderSystem::Of(World::Current());
    render.SetShadowDistance(12);
    EXPECT_FLOAT_EQ(render.shadowDistance(), 12);
    render.SetShadowDistance(-3);
    EXPECT_FLOAT_EQ(render.shadowDistance(), 0);
    // Set again so that the level change has a nonzero value to replace; level 4 brings its own
    // 70.
    render.SetShadowDistance(12);
    render.SetQualityLevel(4);
    EXPECT_FLOAT_EQ(render.shadowDistance(), 70);
    // A level without shadows reports none whatever distance is set.
    render.SetQualityLevel(1);
    // The call is accepted but has no visible effect, because this level draws no shadows.
    render.SetShadowDistance(12);
    EXPECT_FLOAT_EQ(render.shadowDistance(), 0);
}

TEST_F(QualityLevelTest, ALowLevelKeepsTheSunAndTheNearestLightsOfEachCamera) {
    Make("Camera").AddComponent<Camera>();
    // Created out of order, so the sorted lists below cannot come from the order of creation.
    for (int z : {30, 4, 12, 20, 8})
        MakeLight(("Lamp" + std::to_string(z)).c_str(), LightType::Point, {0, 0, float(z)});
    MakeLight("Sun", LightType::Directional, {0, 50, 0});
    RenderSystem::Of(World::Current()).SetQualityLevel(0);
    const RenderFrame& low = Frame();
    ASSERT_EQ(low.cameras.size(), 1u);
    // Level 0 allows two lights. The sun takes one place whatever its position, which leaves one
    // for the nearest lamp.
    EXPECT_EQ(LitBy(low, low.cameras[0]), (std::vector<std::string>{"sun", "4"}));
    RenderSystem::Of(World::Current()).SetQualityLevel(3);
    const RenderFrame& high = Frame();
    // Level 3 allows eight, so all six fit, with the lamps ordered from near to far.
    EXPECT_EQ(LitBy(high, high.cameras[0]), (std::vector<std::string>{"sun", "4", "8", "12", "20", "30"}));
}

TEST_F(QualityLevelTest, LightsOutsideTheCamerasMaskLeaveRoomForOthers) {
    Camera& camera = Make("Camera").AddComponent<Camera>();
    camera.cullingMask = 1 << 3;
    // Shares no bit with the camera's mask. It is the nearest light, but it must be dropped before
    // counting, or it would use up one of the two places.
    MakeLight("Near", LightType::Point, {0, 0, 1}).cullingMask = 1 << 4;
    MakeLight("Far", LightType::Point, {0, 0, 9}).cullingMask = 1 << 3;
    // -1 has all bits set, so this light matches any camera mask that is not empty.
    MakeLight("Farther", LightType::Point, {0, 0, 15}).cullingMask = -1;
    RenderSystem::Of(World::Current()).SetQualityLevel(0);
    const RenderFrame& frame = Frame();
    EXPECT_EQ(LitBy(frame, frame.cameras[0]), (std::vector<std::string>{"9", "15"}));
}

} // namespace
} // namespace nh
