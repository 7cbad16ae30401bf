/*
 * Saves and reloads the records of single items and hazard traps, checking where an item ends up
 * when its old place needs special handling. The fixture gives the manager a player whose
 * inventory has no room. The item tests save an object, change its position, parent or owner, load
 * it back and compare; the records pass through the SaveFile cache, filed under the object's name,
 * and no test waits for a write to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "flow/save/SavingManager.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/ItemInteractable.h"
#include "player/Inventory.h"
#include "player/pReferences.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

namespace fs = std::filesystem;

// Item records on a few objects made in code, against a player whose inventory is full.
class SavingManagerRecordsTest : public WorldFixture {
protected:
    SavingManagerRecordsTest() {
        folder = fs::temp_directory_path() / ("nh-records-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        saving = &Make("SavingManager").AddComponent<SavingManager>();
        GameObject& player = Make("Player");
        auto& refs = player.AddComponent<OrsolinClone::pReferences>();
        inventory = &player.AddComponent<OrsolinClone::Inventory>();
        refs.inventory = inventory;
        // A limit of 0 makes the empty inventory count as full from the start; a test that needs
        // room raises it.
        inventory->maxItems = 0;
        saving->player = &refs;
        Step();
    }
    ~SavingManagerRecordsTest() override {
        // The world goes first, so the manager is destroyed while the slot facade and the folder
        // it may write to are still there.
        ResetWorld();
        SaveFile::Reset();
        DataFolder::Reset();
        fs::remove_all(folder);
    }

    GameObject& Item(const char* name, Vector3 at) {
        GameObject& go = Make(name);
        go.AddComponent<OrsolinClone::ItemInteractable>();
        go.transform().SetPosition(at);
        return go;
    }

    fs::path folder;
    SavingManager* saving = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
};

TEST_F(SavingManagerRecordsTest, AnItemSavedInACabinetLandsOnTheCabinetsFloorKeepingItsDepth) {
    GameObject& cabinet = Make("Cabinet");
    cabinet.SetStableId("house/cabinet"); // as the scene's objects have: what references are saved by
    cabinet.AddComponent<OrsolinClone::CabinetsInteractable>();
    cabinet.transform().SetPosition({2, 1, 0});
    GameObject& item = Item("Candle", {2.3f, 1.4f, 0.2f});
    item.transform().SetParent(&cabinet.transform(), true);
    saving->SaveItemStruct(&item);

    // Out of the cabinet and far away, so both the parent and the position checked below can only
    // come from the record.
    item.transform().SetParent(nullptr, true);
    item.transform().SetPosition({9, 9, 9});
    saving->LoadItemStruct(&item);
    EXPECT_EQ(item.transform().parent(), &cabinet.transform());
    // The item was saved at (2.3, 1.4, 0.2) in a cabinet at (2, 1, 0), an offset of (0.3, 0.4,
    // 0.2). Only the x part survives the load, and y and z become 0. x is a float difference and
    // needs a tolerance, while the other two are compared exactly.
    const Vector3 local = item.transform().localPosition();
    EXPECT_NEAR(local.x, 0.3f, 1e-4f);
    EXPECT_EQ(local.y, 0);
    EXPECT_EQ(local.z, 0);
}

TEST_F(SavingManagerRecordsTest, AnItemSavedInTheInventoryStaysWhereTheSceneHasItWhenTheInventoryIsFull) {
    GameObject& item = Item("Key", {1, 0, 1});
    auto* key = item.GetComponent<OrsolinClone::ItemInteractable>();
    inventory->maxItems = 1;
    inventory->items.emplace_back(key);
    saving->SaveItemStruct(&item);
    SavingManager::Item record;
    ASSERT_TRUE(SaveFile::GetCache().TryLoad("Key", record));
    ASSERT_TRUE(record.inInventory);

    // The record says the item is carried, but now nothing fits, so the load has to fall back to
    // the recorded position. Moving the item to (4, 0, 4) first shows that it is really put back
    // at (1, 0, 1) and not merely left alone.
    inventory->items.clear();
    inventory->maxItems = 0;
    item.transform().SetPosition({4, 0, 4});
    saving->LoadItemStruct(&item);
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(item.transform().position(), (Vector3{1, 0, 1})) << "placed by its record instead";
}

TEST_F(SavingManagerRecordsTest, ObjectsWithoutAnItemOrWithoutAKeyAreLeftAlone) {
    GameObject& plain = Make("Crate");
    saving->SaveItemStruct(&plain);
    EXPECT_FALSE(SaveFile::GetCache().KeyExists("Crate"));
    GameObject& item = Item("Lantern", {3, 0, 3});
    item.SetActive(false);
    // No "Lantern" record exists. An empty record applied here could move the item or switch it
    // on, so both its position and its inactive state are checked.
    saving->LoadItemStruct(&item);
    EXPECT_EQ(item.transform().position(), (Vector3{3, 0, 3}));
    EXPECT_FALSE(item.activeSelf());
    saving->LoadItemStruct(nullptr);
    saving->SaveItemStruct(nullptr);
}

TEST_F(SavingManagerRecordsTest, ADisarmedOrInactiveHazardTrapGetsNoRecord) {
    GameObject& armed = Make("ArmedTrap");
    GameObject& parked = Make("ParkedTrap");
    GameObject& disarmed = Make("DisarmedTrap");
    for (GameObject* trap : {&armed, &parked, &disarmed}) saving->AddBearTrapToItems(trap);
    parked.SetActive(false);
    saving->RemoveBearTrapItems(&disarmed);
    saving->SaveBearTraps();
    // The empty list is the fallback for a missing key, so that case fails on the size check,
    // which has to stop the test before records[0] is read.
    const auto records = SaveFile::GetCache().Load("BearTrapsDataList", std::vector<SavingManager::BearTrapStruct>{});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].isDisabled);
    EXPECT_EQ(saving->savedBearTrapsData.size(), 1u);
}

} // namespace
} // namespace nh::test
