/*
 * Checks three pieces of level logic by their effects: the fog and warning bulb in the pit, the
 * emptying of the pockets on a new game, and the doll that falls from its shelf. The house tests
 * move the player by setting its position and then run frames, so that the level can notice where
 * the player is. The title test instead sends an event to a graph and reads static values straight
 * afterwards. Values that must return or change by a set amount are read before the first move, to
 * be compared later.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/util/InstanceParent.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlobalFog.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "interactables/PickLock.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

// Adds nothing to the base and loads nothing itself, because one test starts from the title and
// the others from the house.
class LevelGraphTasksInHouseTest : public nh::test::HouseScenario {};

TEST_F(LevelGraphTasksInHouseTest, ThePitsDraftFogsTheViewAndLightsItsWarningBulbUntilThePlayerLeaves) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* bulb = GameObject::Find("DraftWarningBulb");
    ASSERT_TRUE(player && bulb);
    nh::Camera* camera = nh::Camera::main();
    ASSERT_NE(camera, nullptr);
    auto* fog = camera->GetComponent<nh::GlobalFog>();
    ASSERT_NE(fog, nullptr);
    const std::shared_ptr<nh::Material>& glass = bulb->GetComponent<nh::MeshRenderer>()->sharedMaterial();
    ASSERT_NE(glass, nullptr);
    // Kept from before the descent, so that the end can show the house's own fog distance restored
    // and not merely some other value.
    const float houseFogEnd = camera->fog().end;
    EXPECT_FALSE(fog->enabled());
    EXPECT_FLOAT_EQ(glass->GetFloat("_Glow"), 0);

    // Down at the bottom of the stairwell's pit.
    player->transform().SetPosition({-6.5f, -6.0f, -1.0f});
    Play(0.5f);
    EXPECT_TRUE(fog->enabled());
    EXPECT_TRUE(camera->fog().enabled);
    EXPECT_FLOAT_EQ(camera->fog().end, 7.0f) << "the draft's close fog, not the house's";
    EXPECT_GT(glass->color().r, 0.9f);
    // The glow is checked in several places, since the colour, the emission colour, the keyword
    // and the _Glow value are set separately on a material.
    EXPECT_GT(glass->GetColor("_EmissionColor").r, 0.9f);
    EXPECT_TRUE(glass->IsKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(glass->GetFloat("_Glow"), 1);

    // Back up at the pit's rim, into the hall.
    player->transform().SetPosition({-2.5f, 0, 0.5f});
    Play(0.5f);
    // The way out is made in two moves with frames after each, first to the rim and then into the
    // hall, and the checks wait for the second.
    player->transform().SetPosition({0, 0, -1.5f});
    Play(0.5f);
    EXPECT_FALSE(fog->enabled());
    EXPECT_FLOAT_EQ(camera->fog().end, houseFogEnd);
    EXPECT_FLOAT_EQ(glass->GetFloat("_Glow"), 0);
    EXPECT_LT(glass->GetColor("_EmissionColor").r, 0.01f);
}

TEST_F(LevelGraphTasksInHouseTest, ANewGameFromTheTitleEmptiesThePocketsOfTheLastOne) {
    Connect();
    LoadInputMaps();
    LoadScene("Title");
    // The scene is loaded and has run a frame before the pockets are filled, so nothing done at
    // its start can be what empties them.
    PlayFrames(1);
    ::LockpickItem::lockpickCount = 3;
    BulletReserve::Bullets = 6;
    OrsolinClone::PickLock::savedLockpickHealth = 20;
    GameObject* newGame = GameObject::Find("NewGame");
    ASSERT_NE(newGame, nullptr);
    // The values are read right after this call with no frame between, so the graph has to handle
    // the event at once.
    ASSERT_TRUE(newGame->GetComponent<nh::GraphOwner>()->SendEvent("NewGame"));
    EXPECT_EQ(::LockpickItem::lockpickCount, 0);
    EXPECT_EQ(BulletReserve::Bullets, 0);
    // The pick's health returns to 100, unlike the two counts, which go to 0.
    EXPECT_EQ(OrsolinClone::PickLock::savedLockpickHealth, 100.0f);
}

TEST_F(LevelGraphTasksInHouseTest, TheDollDropsOffItsShelfOnceThePlayerComesNearAndItsGraphStops) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* doll = GameObject::Find("WatchingDoll");
    ASSERT_TRUE(player && doll);
    auto* graph = doll->GetComponent<nh::GraphOwner>();
    // A copy of the place on the shelf, since the doll's own position changes with the fall.
    const nh::Vector3 onShelf = doll->transform().position();
    EXPECT_TRUE(graph->isRunning());

    player->transform().SetPosition({-1.2f, 0, 1.2f});
    Play(1.0f);
    const nh::Vector3 fallen = doll->transform().position();
    EXPECT_NEAR(fallen.y, onShelf.y - 1.73f, 1e-3f) << "down to the floor";
    EXPECT_NEAR(fallen.x, onShelf.x, 1e-4f);
    ASSERT_NE(InstanceParent::i.Get(), nullptr);
    EXPECT_EQ(doll->transform().parent(), InstanceParent::i->Transform.Get()) << "a loose object of the scene now";
    EXPECT_FALSE(graph->isRunning()) << "it falls once";

    // Back out and in again: it stays on the floor.
    player->transform().SetPosition({0, 0, -1.5f});
    Play(0.5f);
    player->transform().SetPosition({-1.2f, 0, 1.2f});
    Play(1.0f);
    // A second drop would put the doll another 1.73 m lower, so an unchanged height shows that
    // coming near again does nothing.
    EXPECT_NEAR(doll->transform().position().y, fallen.y, 1e-4f);
}

} // namespace
