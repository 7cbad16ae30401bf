#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/store/KeyValueFile.h"
#include "flow/save/SavingManager.h"
#include "interactables/ItemInteractable.h"
#include "interactables/RevolverInteractable.h"
#include "player/Inventory.h"
#include "player/pReferences.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The house saved into a slot after some play: the killer in, an item taken, the television shot.
class SaveInHouseTest : public HouseScenario {
protected:
    SaveInHouseTest() {
        withKiller = true;
        LoadHouse();
        Play(0.5f);
        saving = SavingManager::Of(world());
    }

    OrsolinClone::Inventory* inventory() const {
        OrsolinClone::pReferences* refs = saving ? saving->player.Get() : nullptr;
        return refs ? refs->inventory.Get() : nullptr;
    }
    static KeyValueFile OnDisk(const char* file) {
        FileSettings settings;
        settings.name = file;
        return KeyValueFile(settings);
    }

    SavingManager* saving = nullptr;
};

TEST_F(SaveInHouseTest, AHouseSaveWritesEveryKeyWithItsTypeAndReachesTheDiskFourSecondsLater) {
    ASSERT_NE(saving, nullptr);
    GameObject* knife = GameObject::Find("Knife");
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(inventory(), nullptr);
    knife->GetComponent<OrsolinClone::ItemInteractable>()->Interact(); // as the look-at pick-up does
    GameObject* tv = GameObject::Find("KitchenTelevision");
    ASSERT_NE(tv, nullptr);
    Message::GunDamageEvent.Raise(tv->GetComponent<Collider>(), 500, tv->transform().position());
    Play(1);
    ASSERT_EQ(inventory()->items.size(), 1u);

    saving->SaveGameFile(1);
    const struct {
        const char* key;
        const char* type;
    } keys[] = {
        {"SavedAt", "string"},
        {"SaveName", "string"},
        {"ReadDocuments", "list<string>"},
        {"ElapsedTime", "double"},
        {"LockPickHealth", "float"},
        {"PlayerPosition", "vector3"},
        {"PlayerRotation", "quaternion"},
        {"CrouchingPlayer", "bool"},
        {"PlayerInVent", "bool"},
        {"DifficultyLevel", "string"},
        {"newDocumentSave", "bool"},
        {"BabyActive", "bool"},
        {"Backpack", "bool"},
        {"LightMeterFound", "bool"},
        {"LightMeterLocation", "vector3"},
        {"FlashlightFound", "bool"},
        {"FlashlightOn", "bool"},
        {"Bullets", "int"},
        {"Paperclips", "int"},
        {"Health", "float"},
        {"isBleeding", "bool"},
        {"ActiveStates", "list<bool>"},
        {"DestroyedObjects", "list<bool>"},
        {"CurrentStates", "list<int>"},
        {"ItemsUsedInStates", "list<string>"},
        {"LightSwitchesStates", "list<bool>"},
        {"NodeGraphPuzzles", "list<bool>"},
        {"ActiveNodeGraphs", "list<bool>"},
        {"Knife", "record<SavingManager.Item>"},
        {"Revolver", "record<SavingManager.Item>"},
        {"Revolver_reload", "record<ReloadMechanic>"},
        {"MovablesState", "list<bool>"},
        {"DeactivateIfCanMove", "list<bool>"},
        {"Bug_0", "bool"},
        {"Bug_4", "bool"},
        {"BottleFill_0", "float"},
        {"PickLockSolveAngles", "list<float>"},
        {"StateIntsToDisable", "list<bool>"},
        {"ClosetDoorLockAgain", "bool"},
        {"FlippedBeds", "list<bool>"},
        {"RandomPositions", "list<vector3>"},
        {"AlarmCounter", "float"},
        {"AlarmTime", "int"},
        {"BearTrapsDataList", "list<record<SavingManager.BearTrapStruct>>"},
        {"SafeBearTrapsDataList", "list<record<SavingManager.SafeBearTrapStruct>>"},
        {"ElevatorLocation", "vector3"},
        {"hp_Killer", "float"},
        {"hp_TrainingTarget", "float"},
        {"MotherDead", "bool"},
        {"MotherOffTV", "bool"},
        {"MotherDay3", "bool"},
        {"isDogDead", "bool"},
        {"isDogFree", "bool"},
        {"isDogBunker", "bool"},
        {"isDogBunkerClear", "bool"},
        {"isBabyDead", "bool"},
        {"TVsDestroyed", "int"},
    };
    KeyValueFile& cache = SaveFile::GetCache();
    for (const auto& k : keys) EXPECT_EQ(cache.TypeOf(k.key), k.type) << k.key;
    EXPECT_FALSE(cache.KeyExists("RopeState")) << "the house has no rope puzzle";
    EXPECT_EQ(cache.Load("TVsDestroyed", 0), 1);
    const auto destroyed = cache.Load("DestroyedObjects", std::vector<bool>{});
    ASSERT_FALSE(destroyed.empty());
    EXPECT_TRUE(destroyed[0]) << "the television";
    EXPECT_EQ(cache.Load("ItemsUsedInStates", std::vector<std::string>{}).size(),
              cache.Load("CurrentStates", std::vector<int>{}).size());
    SavingManager::Item knifeRecord;
    ASSERT_TRUE(cache.TryLoad("Knife", knifeRecord));
    EXPECT_TRUE(knifeRecord.inInventory);
    EXPECT_FALSE(knifeRecord.isColliderActive);
    const auto safeTraps = cache.Load("SafeBearTrapsDataList", std::vector<SavingManager::SafeBearTrapStruct>{});
    EXPECT_EQ(safeTraps.size(), saving->savedSafeBearTraps.size());
    EXPECT_GE(safeTraps.size(), 2u) << "the hall's and the vent room's killer traps";
    const size_t keyCount = cache.KeyCount();

    Play(3.8f);
    EXPECT_FALSE(KeyValueFile::FileExists("SaveFile1"));
    Play(0.4f);
    ASSERT_TRUE(KeyValueFile::FileExists("SaveFile1"));
    KeyValueFile disk = OnDisk("SaveFile1");
    EXPECT_EQ(disk.KeyCount(), keyCount);
    EXPECT_EQ(disk.Load("SaveName", std::string()), cache.Load("SaveName", std::string()));
}

TEST_F(SaveInHouseTest, KillerTrapsPlacedInTheHouseEachGetAnItemKeyOfTheirOwn) {
    ASSERT_NE(saving, nullptr);
    std::vector<std::string> names;
    for (const auto& trap : saving->savedSafeBearTraps) {
        ASSERT_TRUE(trap);
        names.push_back(trap->name());
    }
    ASSERT_GE(names.size(), 2u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(names[i].ends_with("_" + std::to_string(i + 1))) << names[i];
    saving->SaveGameFile(0);
    for (const std::string& name : names)
        EXPECT_EQ(SaveFile::GetCache().TypeOf(name), "record<SavingManager.Item>") << name;
}

} // namespace
} // namespace nh::test
