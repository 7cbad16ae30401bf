/*
 * Checks helper objects that follow, face or hang from something else in the house, and layout
 * aids that must not show in play. Each test loads the house, moves the player or lets time pass,
 * and compares world positions and rotations within small tolerances.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;
using nh::Quaternion;
using nh::Vector3;

class SceneUtilitiesInHouseTest : public nh::test::HouseScenario {
protected:
    static GameObject& Named(const char* name) {
        GameObject* object = GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
};

TEST_F(SceneUtilitiesInHouseTest, TheHallsDollWatchesThePlayerAndTheLampCarriesItsTagAndFringe) {
    LoadHouse();
    Play(0.5f);
    GameObject& doll = Named("WatchingDoll");
    GameObject& player = Named("Player");
    // Compares two unit vectors, so a difference under 0.01 means about half a degree. The target
    // is the camera, not the player's feet.
    const auto facesCamera = [&] {
        const Vector3 to = (nh::Camera::main()->transform().position() - doll.transform().position()).normalized();
        return (doll.transform().forward() - to).magnitude() < 0.01f;
    };
    EXPECT_TRUE(facesCamera());
    const Vector3 before = doll.transform().forward();
    player.transform().SetPosition({1.5f, 0, 2.0f});
    Play(0.3f);
    EXPECT_TRUE(facesCamera()) << "it turns as the player walks about";
    // Shows that the doll really turned: 0.2 between unit vectors is about 11 degrees.
    EXPECT_GT((doll.transform().forward() - before).magnitude(), 0.2f);

    // The lamp swings; its tag hangs from it, and the fringe trails its swing from just below.
    GameObject& lamp = Named("SwayingLamp");
    GameObject& tag = Named("LampTag");
    GameObject& fringe = Named("LampFringe");
    EXPECT_EQ(tag.transform().parent(), &lamp.transform());
    float largestSwing = 0;
    // 40 samples three frames apart follow the lamp for 120 frames, so the largest swing does not
    // hang on one lucky moment.
    for (int i = 0; i < 40; ++i) {
        PlayFrames(3);
        largestSwing = std::max(largestSwing, std::abs(nh::Mathf::DeltaAngle(0, lamp.transform().eulerAngles().z)));
        // The offset is straight down in world space and does not tilt with the lamp. Only the
        // rotation may lag, by less than 6 degrees.
        EXPECT_LT((fringe.transform().position() - (lamp.transform().position() + Vector3{0, -0.1f, 0})).magnitude(),
                  1e-3f);
        EXPECT_LT(Quaternion::Angle(fringe.transform().rotation(), lamp.transform().rotation()), 6.0f);
    }
    EXPECT_GT(largestSwing, 3.0f) << "the lamp did swing";
    EXPECT_GT(std::abs(nh::Mathf::DeltaAngle(0, fringe.transform().eulerAngles().z)), 1.0f);
}

TEST_F(SceneUtilitiesInHouseTest, TheBlobShadowStaysUnderThePlayerAndLayoutAidsAreHiddenAtLoad) {
    LoadHouse();
    GameObject& player = Named("Player");
    EXPECT_TRUE(Named("CobwebEast").activeSelf());
    EXPECT_TRUE(Named("CobwebWest").activeSelf());
    EXPECT_EQ(GameObject::Find("LayoutMark"), nullptr);
    EXPECT_FALSE(Named("PitDraftVolume").GetComponent<nh::MeshRenderer>()->enabled());
    Play(0.2f);
    EXPECT_FALSE(Named("DollPlacementGuide").GetComponent<nh::MeshRenderer>()->enabled());
    GameObject& shadow = Named("PlayerBlobShadow");
    for (const Vector3& place : {Vector3{0, 0, -1.5f}, Vector3{1, 0, 1}, Vector3{6, 0, 1}}) {
        player.transform().SetPosition(place);
        Play(0.2f);
        // Read back after playing, so the shadow is compared with where the player ended up and
        // not with the place asked for.
        const Vector3 feet = player.transform().position();
        EXPECT_NEAR(shadow.transform().position().x, feet.x, 1e-3f);
        EXPECT_NEAR(shadow.transform().position().z, feet.z, 1e-3f);
        EXPECT_NEAR(shadow.transform().position().y, feet.y + 0.012f, 0.02f);
    }
}

} // namespace
