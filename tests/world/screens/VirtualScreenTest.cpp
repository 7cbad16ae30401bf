/*
 * Tests a screen in the world that passes the player's pointer on to a canvas drawn into a
 * texture. A click is given in view pixels, hits the screen's mesh, turns into a texture
 * coordinate and from there into a canvas position where the button may lie. This happens only
 * while the screen is in use and nothing stands in front of it.
 */
#include "world/screens/VirtualScreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// The player's camera at the origin looking down +Z at a 2 x 2 screen 3 m away; the screen's canvas is a
// 200 x 100 texture with a button over its right half.
class VirtualScreenTest : public WorldFixture {
protected:
    VirtualScreenTest() {
        // Both systems need the same size, because positions from the eye camera are handed to the
        // event system as they are.
        RenderSystem::Of(world()).SetScreenSize(800, 600);
        UiSystem::Of(world()).SetScreenSize({800, 600});
        GameObject& eyeObject = Make("Eye");
        eyeObject.SetTag("MainCamera");
        eye = &eyeObject.AddComponent<Camera>();

        GameObject& screenObject = Make("Screen");
        screenObject.transform().SetPosition({0, 0, 3});
        screenObject.transform().SetLocalScale({2, 2, 1});
        // The winding 0, 2, 1 turns the face to -Z, toward the eye. The corner texture coordinates
        // run from 0 to 1, which ties a hit on the mesh to a place in the texture.
        screenObject.AddComponent<MeshCollider>().SetMesh(
            {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 2, 1, 0, 3, 2},
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        screenObject.AddComponent<MeshRenderer>().primitive = PrimitiveType::Quad;

        GameObject& cameraObject = Make("ScreenCamera");
        cameraObject.transform().SetPosition({0, -50, 0});
        Camera& camera = cameraObject.AddComponent<Camera>();
        camera.targetTexture = std::make_shared<RenderTexture>(200, 100);
        camera.cullingMask = 0;

        GameObject& canvasObject = Make("ScreenCanvas");
        canvasObject.AddComponent<RectTransform>();
        Canvas& canvas = canvasObject.AddComponent<Canvas>();
        canvas.renderMode = RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = &camera;
        GraphicRaycaster& own = canvasObject.AddComponent<GraphicRaycaster>();
        // Switched off so the event system does not reach the canvas by this raycaster directly;
        // the virtual screen is given it below.
        own.SetEnabled(false);

        GameObject& buttonObject = Make("Right", &canvasObject.transform());
        RectTransform& rect = buttonObject.AddComponent<RectTransform>();
        // Anchored from half to full width with no extra size, the button covers x 100 to 200 of
        // the 200 x 100 canvas.
        rect.anchorMin = {0.5f, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        buttonObject.AddComponent<Image>();
        buttonObject.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });

        screen = &screenObject.AddComponent<VirtualScreen>();
        screen->screenCamera = &camera;
        screen->screenCaster = &own;
        Step();
    }
    void Click(Vector2 at) {
        EventSystem::Of(world()).ProcessPointer(PointerEventData::MouseId, at, true, false);
        EventSystem::Of(world()).ProcessPointer(PointerEventData::MouseId, at, false, true);
    }
    // Where a point of the screen's plane shows in the player's view.
    Vector2 OnView(Vector3 world) const {
        const Vector3 p = eye->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    Camera* eye = nullptr;
    VirtualScreen* screen = nullptr;
    int clicks = 0;
};

TEST_F(VirtualScreenTest, APointerOnTheScreenPressesTheCanvasWhereTheTextureShowsIt) {
    screen->ChangeIsInUse(true);
    // World x 0.5 is a quarter of the mesh width right of the middle, so u is 0.75 and the pointer
    // lands at pixel (150, 50), on the button. The second point gives (50, 75), left of it.
    struct Case {
        Vector3 onScreen;
        int clicks;
        const char* what;
    } cases[] = {
        {{0.5f, 0, 3}, 1, "the right half holds the button"},
        {{-0.5f, 0.5f, 3}, 0, "the left half is empty"},
        {{3, 0, 3}, 0, "a pointer beside the screen finds nothing"},
    };
    for (const Case& c : cases) {
        clicks = 0;
        Click(OnView(c.onScreen));
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(VirtualScreenTest, NotInUseItCastsOnlyItsOwnCanvasAndSoPressesNothing) {
    Click(OnView({0.5f, 0, 3}));
    EXPECT_EQ(clicks, 0);
    std::vector<RaycastResult> hits;
    PointerEventData data;
    // This is in view pixels, right of the middle at y 300, well outside the 200 x 100 canvas, so
    // casting it unconverted finds nothing.
    data.position = OnView({0.5f, 0, 3});
    screen->Raycast(data, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(VirtualScreenTest, AnObjectInFrontOfTheScreenBlocksThePointer) {
    screen->ChangeIsInUse(true);
    GameObject& wall = Make("Wall");
    // The ray to (0.5, 0, 3) passes z = 2 at x of about 0.33, well inside the 4 wide wall.
    wall.transform().SetPosition({0, 0, 2});
    wall.AddComponent<BoxCollider>().SetSize({4, 4, 0.1f});
    Step();
    Click(OnView({0.5f, 0, 3}));
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace nh::test
