/*
 * Checks the way from the title scene into the house, and then the moving pieces and fog of its
 * hall. The first test sends the title's graph an event and waits a few frames for the house to
 * become the active scene. The second samples positions and fog at set times while it moves the
 * player into the hall and out again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

class HallEffectsInHouseTest : public nh::test::HouseScenario {};

TEST_F(HallEffectsInHouseTest, ANewGameLoadsTheHouseInTheBackgroundAndMakesItActive) {
    // LoadHouse would go straight to the house, so its steps are made here one by one with the
    // title scene in its place.
    Connect();
    LoadInputMaps();
    LoadScene("Title");
    GameObject* newGame = GameObject::Find("NewGame");
    ASSERT_NE(newGame, nullptr);
    PlayFrames(1);
    ASSERT_TRUE(newGame->GetComponent<nh::GraphOwner>()->SendEvent("NewGame"));
    // The load runs over several frames, so the active scene is read only after four of them.
    PlayFrames(4);
    nh::Scene* active = nh::SceneManager::GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), "House");
    EXPECT_EQ(nh::SceneManager::GetSceneByName("Title"), nullptr) << "a single load replaces the title scene";
    EXPECT_NE(GameObject::Find("SwayingLamp"), nullptr);
}

TEST_F(HallEffectsInHouseTest, TheHallsLampSignAndBeamMoveAndItsFogClosesInAsThePlayerEnters) {
    LoadHouse();
    GameObject* lamp = GameObject::Find("SwayingLamp");
    GameObject* sign = GameObject::Find("HangingSign");
    GameObject* beam = GameObject::Find("SlidingBeam");
    GameObject* entry = GameObject::Find("HallEntry");
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(lamp && sign && beam && entry && player);
    // Taken before any time passes: the sign and the beam are later compared with where they
    // started, 2.5 s on, and each must have moved more than 0.3 along x.
    const float startX = sign->transform().position().x;
    const float beamX = beam->transform().position().x;
    Play(1.0f);
    EXPECT_LT(lamp->GetComponent<nh::Light>()->intensity, 0.9f) << "the lamp dims as it swings";
    EXPECT_NE(lamp->transform().localEulerAngles().z, 0.0f);
    Play(1.5f);
    EXPECT_GT(sign->transform().position().x, startX + 0.3f);
    EXPECT_GT(beam->transform().position().x, beamX + 0.3f);

    nh::Camera* view = nh::Camera::main();
    ASSERT_NE(view, nullptr);
    // The player is set down inside the hall instead of walking there. The fog then has 2.5 s to
    // come within 0.5 of its end distance of 14.
    player->transform().SetPosition({0, 0, 1.5f});
    Play(2.5f);
    EXPECT_NEAR(view->fogEnd, 14.0f, 0.5f);
    // Staying in the hall for the whole wait still counts as a single visit.
    EXPECT_EQ(entry->GetComponent<nh::Blackboard>()->Get<int>("Visits"), 1);

    player->transform().SetPosition({0, 0, -2.0f});
    Play(3.0f);
    EXPECT_NEAR(view->fogEnd, 200.0f, 1.0f) << "leaving the hall clears the fog again";
}

} // namespace
