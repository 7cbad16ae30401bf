/*
 * Tests the camera's geometry: projecting world points to viewport and screen, casting rays back,
 * frustum culling, and the choice and order of cameras. The world is never stepped here, so each
 * answer must follow from the transform, fields and screen size as they stand at the call.
 * Viewport positions run from 0 to 1 and screen positions are in pixels, while z carries the depth
 * in front of the camera in both.
 */
#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class CameraTest : public test::WorldFixture {
protected:
    Camera& MakeCamera(std::string name = "Camera") {
        GameObject& go = Make(std::move(name));
        return go.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, PointStraightAheadLandsInTheMiddleOfTheScreenAtItsDistance) {
    RenderSystem::Of(World::Current()).SetScreenSize(800, 600);
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({1, 2, 3});
    // The camera stands at z 3 and the point at z 13, so the depth is 10, and the middle of an 800
    // by 600 screen is (400, 300).
    const Vector3 p = cam.WorldToScreenPoint({1, 2, 13});
    EXPECT_NEAR(p.x, 400, 1e-3);
    EXPECT_NEAR(p.y, 300, 1e-3);
    EXPECT_NEAR(p.z, 10, 1e-4);
    // This point lies 10 units behind the camera. The sign of z is what tells a caller that x and
    // y do not describe something in view.
    EXPECT_LT(cam.WorldToViewportPoint({1, 2, -7}).z, 0);
}

TEST_F(CameraTest, TopEdgeOfTheFieldOfViewMapsToViewportOneAndRightIsRight) {
    RenderSystem::Of(World::Current()).SetScreenSize(200, 100);
    Camera& cam = MakeCamera();
    cam.fieldOfView = 90;
    EXPECT_NEAR(cam.aspect(), 2.0f, 1e-6);
    // The field of view is vertical: at 90 degrees half the visible height equals the depth (tan
    // 45 = 1), so at depth 5 a height of 5 lies exactly on the top edge.
    EXPECT_NEAR(cam.WorldToViewportPoint({0, 5, 5}).y, 1.0f, 1e-4);
    EXPECT_GT(cam.WorldToViewportPoint({1, 0, 5}).x, 0.5f);
    cam.transform().SetRotation(Quaternion::Euler(0, 90, 0)); // now looking down +X
    EXPECT_NEAR(cam.WorldToViewportPoint({5, 0, 0}).x, 0.5f, 1e-4);
    EXPECT_NEAR(cam.WorldToViewportPoint({5, 0, 0}).z, 5.0f, 1e-4);
}

TEST_F(CameraTest, ScreenRaysRoundTripThroughWorldToScreen) {
    RenderSystem::Of(World::Current()).SetScreenSize(640, 480);
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({0, 1, -4});
    cam.transform().SetRotation(Quaternion::Euler(20, 30, 0));
    // The middle, the corner and an off-centre point. The middle alone would not reveal a wrong
    // scale or a flipped axis.
    for (Vector3 screen : {Vector3{320, 240, 0}, Vector3{0, 0, 0}, Vector3{600, 50, 0}}) {
        const Ray ray = cam.ScreenPointToRay(screen);
        // Any distance along the ray must project to the same pixel; 7 is just one such distance.
        const Vector3 back = cam.WorldToScreenPoint(ray.GetPoint(7.0f));
        EXPECT_NEAR(back.x, screen.x, 0.05) << screen.x;
        EXPECT_NEAR(back.y, screen.y, 0.05) << screen.y;
        // Here z is depth along the camera's forward axis, not length along the ray. The two
        // differ away from the centre, hence the separate check.
        const Vector3 world = cam.ScreenToWorldPoint({screen.x, screen.y, 5.0f});
        EXPECT_NEAR(cam.WorldToScreenPoint(world).z, 5.0f, 1e-3);
    }
    // The ray through the viewport centre must follow the forward axis, so the dot product of the
    // two unit vectors is 1.
    const Ray centre = cam.ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_NEAR(Vector3::Dot(centre.direction, cam.transform().forward()), 1.0f, 1e-5);
}

TEST_F(CameraTest, FrustumTestKeepsBoxesInsideCrossingAndDropsBehindBeyondFarAndToTheSide) {
    Camera& cam = MakeCamera();
    cam.farClipPlane = 50;
    struct Case {
        Vector3 centre;
        float size;
        bool seen;
    };
    // A box counts as seen once some part of it is inside. The one at 50.4 has its centre past the
    // far plane at 50 but reaches back over it, and the one at the camera's position reaches past
    // the near plane. The small box at 0.1 ends before the near plane at 0.3.
    for (const Case& c : {Case{{0, 0, 10}, 1, true}, Case{{0, 0, -10}, 1, false}, Case{{0, 0, 60}, 1, false},
                          Case{{0, 0, 50.4f}, 1, true}, Case{{100, 0, 10}, 1, false}, Case{{0, 0, 0}, 1, true},
                          Case{{0, 0, 0.1f}, 0.1f, false}}) {
        EXPECT_EQ(cam.CanSee(Bounds(c.centre, Vector3::one() * c.size)), c.seen)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }
    const FrustumPlanes planes = cam.frustumPlanes();
    EXPECT_NEAR(planes[4].GetDistanceToPoint({0, 0, 1}), 0.7f, 1e-4); // near plane at 0.3, facing in
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    Camera& other = MakeCamera("Other");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = MakeCamera("First");
    first.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &first);
    // There is no fallback: with the tagged camera disabled the result is null, although another
    // enabled camera exists.
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Both cameras now carry the tag, and the disabled one must be passed over.
    other.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &other);
}

TEST_F(CameraTest, TargetTextureGivesPixelSizeAndAspect) {
    Camera& cam = MakeCamera();
    cam.targetTexture = std::make_shared<RenderTexture>(256, 128);
    EXPECT_EQ(cam.pixelWidth(), 256);
    EXPECT_EQ(cam.pixelHeight(), 128);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    // A ratio set by hand wins over the 256 / 128 = 2 taken from the texture.
    cam.SetAspect(1.5f);
    EXPECT_FLOAT_EQ(cam.aspect(), 1.5f);
}

TEST_F(CameraTest, CamerasDrawByDepthAndCullingMaskDropsLayers) {
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    a.depth = 2;
    b.depth = -1;
    const auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    // Lower depth comes first: -1 before 2, although this camera was created second.
    EXPECT_EQ(all[0], &b);
    a.cullingMask = 1 << 5;
    // True means the layer is left out. Only bit 5 is set in the mask, so layer 5 is kept and
    // layer 0 is dropped.
    EXPECT_FALSE(a.CullsLayer(5));
    EXPECT_TRUE(a.CullsLayer(0));
}

} // namespace
} // namespace nh
