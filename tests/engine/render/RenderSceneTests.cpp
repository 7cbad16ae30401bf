/*
 * Loads small JSON scenes into the fixture's world and checks what reaches the components and then
 * the drawn frame. The first test reads fields straight from the loaded objects and from the light
 * list of the world's RenderSystem, and steps only when it comes to visibility. The second keeps
 * one scene, changes the fog effect between steps and reads the result from the frame last
 * recorded by the null back end.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlobalFog.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class RenderSceneTest : public test::WorldFixture {};

TEST_F(RenderSceneTest, SceneFilesPlaceCamerasLightsAndRenderers) {
    std::string error;
    ASSERT_TRUE(test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
        {"id": "cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 75, "farClipPlane": 40,
            "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0], "fogEnabled": true, "fogEnd": 30}]},
        {"id": "lamp", "position": [0, 2, 0], "components": [{"type": "Light", "lightType": "Spot"}]},
        {"id": "ball", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "primitive": "Sphere",
            "shadowCastingMode": "Off"}]}]})",
                                        &error))
        << error;
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 75);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_TRUE(cam->fog().enabled);
    auto* ball = GameObject::Find("ball")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->primitive, PrimitiveType::Sphere);
    EXPECT_EQ(ball->drawnMesh()->name, "Sphere") << "a primitive is named as data names it";
    EXPECT_EQ(ball->shadowCastingMode, ShadowCastingMode::Off);
    ASSERT_EQ(RenderSystem::Of(World::Current()).lights().size(), 1u);
    EXPECT_EQ(RenderSystem::Of(World::Current()).lights()[0]->type, LightType::Spot);
    // The checks above need no frame, but isVisible reports the outcome of a visibility pass,
    // which has not run until the world steps.
    Step();
    EXPECT_TRUE(ball->isVisible());
}

TEST_F(RenderSceneTest, AnEnabledGlobalFogEffectReplacesTheCamerasFogInTheDrawnView) {
    std::string error;
    ASSERT_TRUE(test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
        {"id": "cam", "tag": "MainCamera", "components": [{"type": "Camera", "fogEnabled": false, "fogEnd": 30},
            {"type": "GlobalFog", "enabled": false, "fogColor": "#102030", "fogStart": 2, "fogEnd": 9}]}]})",
                                        &error))
        << error;
    Camera* cam = Camera::main();
    auto* effect = cam->GetComponent<GlobalFog>();
    ASSERT_TRUE(effect);
    auto& backend = static_cast<NullRenderBackend&>(RenderSystem::Of(world()).backend());
    // The camera's own fog is off and ends at 30, the effect's ends at 9, so the end value tells
    // whose fog was drawn. The effect wins only with both flags true: {true, true} gives fog
    // ending at 9, while either flag false gives the camera's 30 and no fog.
    struct Case {
        bool enabled, distanceFog, fogged;
        float end;
    } cases[] = {{false, true, false, 30}, {true, true, true, 9}, {true, false, false, 30}};
    for (const Case& c : cases) {
        effect->SetEnabled(c.enabled);
        effect->distanceFog = c.distanceFog;
        Step();
        ASSERT_EQ(backend.lastFrame().cameras.size(), 1u);
        const CameraFog& fog = backend.lastFrame().cameras[0].fog;
        EXPECT_EQ(fog.enabled, c.fogged) << c.enabled << c.distanceFog;
        EXPECT_EQ(fog.end, c.end) << c.enabled << c.distanceFog;
    }
    // The last case switches distanceFog off, so the effect's start of 2 must not linger from the
    // case before.
    EXPECT_NEAR(backend.lastFrame().cameras[0].fog.start, 0, 1e-6f) << "the camera's own again";
}

} // namespace
} // namespace nh
