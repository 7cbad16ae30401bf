/*
 * Exercises the components that vary a level: one switches on a random subset of objects, and two
 * hand items out to random places. A test builds objects through the fixture, fills a component's
 * lists, and then steps the world once, because the choice is made on that frame and not when the
 * lists are filled. Results are read from active flags, parents and positions. Two pieces of
 * global state steer the outcome: the random seed, and the checkpoint number that tells a new game
 * from a loaded one.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "flow/decl/SavingManager.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/RandomActivate.h"
#include "interactables/RandomPlaceItem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class LevelRandomisationTest : public WorldFixture {
protected:
    // The checkpoint is static and outlives the test that sets it, so it goes back to 0 here;
    // otherwise later tests would run as a loaded game and nothing would be placed.
    ~LevelRandomisationTest() override { SavingManagerStatics::CheckPoint = 0; }

    // Object i stands at x = 10 * i with a yaw of 30 * i degrees, so number 2 is at (20, 0, 0)
    // turned by 60. Two lists built this way overlap index by index, which matters when items and
    // points are compared.
    std::vector<GameObject*> Objects(int count, const char* name) {
        std::vector<GameObject*> objects;
        for (int i = 0; i < count; ++i) {
            GameObject& object = Make(std::string(name) + std::to_string(i));
            object.transform().SetPosition({float(i) * 10, 0, 0});
            object.transform().SetRotation(Quaternion::Euler(0, float(i) * 30, 0));
            objects.push_back(&object);
        }
        return objects;
    }
    // The names of the objects switched on by one RandomActivate over five objects.
    std::vector<std::string> Activated(int numberToActivate, const std::vector<GameObject*>& objects) {
        // Each call adds a fresh component over the same objects, so the objects enter with
        // whatever active flags the previous call left.
        auto& activate = Make("Activate").AddComponent<RandomActivate>();
        activate.numberToActivate = numberToActivate;
        for (GameObject* object : objects) activate.activateThese.push_back(object);
        Step();
        std::vector<std::string> on;
        // Names are gathered in list order, not in the order of choosing, so two results can be
        // compared directly.
        for (GameObject* object : objects)
            if (object->activeSelf()) on.push_back(object->name());
        return on;
    }
    RandomPlaceItem& Placer(const std::vector<GameObject*>& items, const std::vector<GameObject*>& points) {
        auto& placer = Make("Placer").AddComponent<RandomPlaceItem>();
        for (GameObject* item : items) placer.items.push_back(&item->transform());
        for (GameObject* point : points) placer.placePts.push_back(&point->transform());
        return placer;
    }
};

TEST_F(LevelRandomisationTest, RandomActivateSwitchesOnExactlyThatManyAndTheSameForOneSeed) {
    auto objects = Objects(5, "Candle");
    Random::InitState(77);
    const auto first = Activated(3, objects);
    EXPECT_EQ(first.size(), 3u);
    // Reseeding right before the second draw puts the generator in the same state as for the first
    // one. The objects themselves now start partly switched off, which must not influence the
    // choice.
    Random::InitState(77);
    EXPECT_EQ(Activated(3, objects), first) << "a run repeats from its seed";
    EXPECT_EQ(Activated(9, objects).size(), 5u) << "more than the list switches on the whole list";
    // The call before left all five on, so an empty result shows that unchosen objects are
    // switched off and not merely left alone.
    EXPECT_TRUE(Activated(0, objects).empty());
}

TEST_F(LevelRandomisationTest, EveryPointTakesOneItemAtItsOriginAndRotation) {
    auto items = Objects(3, "Key");
    auto points = Objects(3, "Spot");
    // Without this shift Key1 and Spot1 would share a position, and an item that was parented but
    // not moved could still read a local position of zero.
    for (GameObject* point : points) point->transform().SetPosition(point->transform().position() + Vector3{0, 0, 5});
    Placer(items, points);
    Step();
    std::set<Transform*> used;
    for (GameObject* item : items) {
        Transform* parent = item->transform().parent();
        ASSERT_NE(parent, nullptr);
        used.insert(parent);
        EXPECT_EQ(item->transform().localPosition(), Vector3::zero());
        EXPECT_NEAR(Quaternion::Angle(item->transform().rotation(), parent->rotation()), 0, 0.01f);
    }
    // A set drops duplicates, so three entries for three items mean that no point was used twice.
    EXPECT_EQ(used.size(), 3u);
}

TEST_F(LevelRandomisationTest, TooFewPointsWarnsAndTheItemsLeftOverStayWhereAuthored) {
    auto items = Objects(4, "Key");
    auto points = Objects(3, "Spot");
    const Vector3 authored = items[3]->transform().position();
    Placer(items, points);
    Step();
    EXPECT_TRUE(log.Contains("Not enought placePts of the amount of items you have"));
    std::set<Transform*> used;
    // With three points for four items, the first three in list order are served and index 3 is
    // the one left over.
    for (int i = 0; i < 3; ++i) used.insert(items[size_t(i)]->transform().parent());
    EXPECT_EQ(used.size(), 3u);
    EXPECT_EQ(items[3]->transform().parent(), nullptr);
    EXPECT_EQ(items[3]->transform().position(), authored);
}

TEST_F(LevelRandomisationTest, ALoadedGameLeavesTheItemsToTheSave) {
    // The value has to be in place before the step, since that is when the placers decide whether
    // to act.
    SavingManagerStatics::CheckPoint = 2;
    auto items = Objects(2, "Key");
    auto points = Objects(2, "Spot");
    Placer(items, points);
    auto& meshPlacer = Make("MeshPlacer").AddComponent<RandomMeshColliderPlaceItem>();
    meshPlacer.items.push_back(&items[0]->transform());
    Step();
    for (GameObject* item : items) EXPECT_EQ(item->transform().parent(), nullptr);
}

TEST_F(LevelRandomisationTest, AMeshColliderItemLiesAboveItsCentreAndMovesWithIt) {
    GameObject& shelf = Make("Shelf");
    shelf.transform().SetPosition({2, 1, 3});
    auto& surface = shelf.AddComponent<MeshCollider>();
    // A flat square of 1 m by 1 m around the local origin, made of two triangles, so its centre
    // coincides with the shelf's position.
    surface.SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, {0, 1, 2, 0, 2, 3});
    GameObject& key = Make("Key");
    auto& placer = Make("Placer").AddComponent<RandomMeshColliderPlaceItem>();
    placer.items.push_back(&key.transform());
    placer.placePts.push_back(&surface);
    Step();
    EXPECT_EQ(key.transform().parent(), &shelf.transform());
    // The shelf is at height 1 and the item rests 0.05 above the surface centre, giving 1.05.
    EXPECT_NEAR(Vector3::Distance(key.transform().position(), {2, 1.05f, 3}), 0, 1e-4f);
    shelf.transform().SetPosition({2, 1, 4});
    EXPECT_NEAR(key.transform().position().z, 4, 1e-4f);
}

TEST_F(LevelRandomisationTest, AnItemOnADrawerLiesOnItsAxisAndTravelsWithIt) {
    GameObject& drawer = Make("Drawer");
    drawer.transform().SetPosition({1, 0.8f, 2});
    auto& bottom = drawer.AddComponent<MeshCollider>();
    // The bottom runs from z = -0.2 to 0.4, so its centre is at 0.1. An item at local z = 0
    // therefore lies on the drawer's own axis and not at the mesh centre, and a local y of 0 shows
    // that the 0.05 lift is absent here.
    bottom.SetMesh({{-0.3f, 0, -0.2f}, {0.3f, 0, -0.2f}, {0.3f, 0, 0.4f}, {-0.3f, 0, 0.4f}}, {0, 1, 2, 0, 2, 3});
    drawer.AddComponent<OrsolinClone::CabinetsInteractable>();
    GameObject& key = Make("Key");
    auto& placer = Make("Placer").AddComponent<RandomMeshColliderPlaceItem>();
    placer.items.push_back(&key.transform());
    placer.placePts.push_back(&bottom);
    Step();
    ASSERT_EQ(key.transform().parent(), &drawer.transform());
    EXPECT_FLOAT_EQ(key.transform().localPosition().y, 0);
    EXPECT_FLOAT_EQ(key.transform().localPosition().z, 0);
    drawer.transform().SetPosition({1, 0.8f, 2.5f});
    EXPECT_NEAR(key.transform().position().z, 2.5f, 1e-4f) << "it travels with the drawer";
}

} // namespace
} // namespace nh::test
