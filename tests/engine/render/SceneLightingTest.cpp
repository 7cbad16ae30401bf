/*
 * Checks that a SceneLighting component sets the ambient colour of the drawn frame while its
 * object is active, and that the earlier colour returns on deactivation.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneLighting.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class SceneLightingTest : public test::WorldFixture {};

TEST_F(SceneLightingTest, TheSceneAmbientIsDrawnWhileItsObjectLivesAndTheOldOneComesBackAfter) {
    Make("Camera").AddComponent<Camera>();
    RenderSystem& render = RenderSystem::Of(world());
    const Color before = render.ambientLight;
    GameObject& night = Make("Night");
    // Keeps the component dormant until its colour is set, so that activation already finds the
    // values to apply.
    night.SetActive(false);
    night.AddComponent<SceneLighting>().ambientLight = {0.05f, 0.05f, 0.07f, 1};
    night.SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(render.nullBackend()->lastFrame().ambient.b, 0.07f);
    night.SetActive(false);
    Step();
    EXPECT_FLOAT_EQ(render.nullBackend()->lastFrame().ambient.b, before.b);
}

} // namespace
} // namespace nh
