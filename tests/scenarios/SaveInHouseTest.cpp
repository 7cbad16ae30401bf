/*
 * Runs the house for a while, saves it through SavingManager and checks the result in three
 * places: the in-memory cache, the slot file on disk, and a second house that takes the records
 * back. The fixture loads the house and finds the saving manager before each test body runs. A
 * save fills the cache at once and reaches the disk later, either after a delay in played time or
 * at once through FlushPendingWrite, so each test picks the moment it looks. The last test forks
 * processes that save in a loop and kills them, then reads what they left in the slot.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/store/KeyValueFile.h"
#include "engine/store/StoreFormat.h"
#include "flow/save/SavingManager.h"
#include "interactables/ItemInteractable.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/RevolverReloadView.h"
#include "player/Inventory.h"
#include "player/pReferences.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The house saved into a slot after some play: the killer in, an item taken, the television shot.
class SaveInHouseTest : public HouseScenario {
protected:
    // GoogleTest builds a new fixture for each test, so each starts from its own freshly loaded
    // house. The killer flag has to be set before LoadHouse. ASSERT macros cannot be used in a
    // constructor, so each test checks `saving` for null itself.
    SaveInHouseTest() {
        withKiller = true;
        LoadHouse();
        Play(0.5f);
        saving = SavingManager::Of(world());
    }

    // Goes from the saving manager to its player references and on to the inventory, giving null
    // when a link is missing. It looks the chain up on every call, so it stays right after a test
    // replaces the house and reassigns `saving`.
    OrsolinClone::Inventory* inventory() const {
        OrsolinClone::pReferences* refs = saving ? saving->player.Get() : nullptr;
        return refs ? refs->inventory.Get() : nullptr;
    }
    // Opens the slot by name as a separate object, so what it reports comes from the file and not
    // from SaveFile's cache.
    static KeyValueFile OnDisk(const char* file) {
        FileSettings settings;
        settings.name = file;
        return KeyValueFile(settings);
    }

    // Belongs to the current world. After ResetWorld it must be fetched again before use, as the
    // reload test does.
    SavingManager* saving = nullptr;
};

// The types are checked in the cache straight after the save, and the file only once the write
// delay has run out in played time.
TEST_F(SaveInHouseTest, AHouseSaveWritesEveryKeyWithItsTypeAndReachesTheDiskFourSecondsLater) {
    ASSERT_NE(saving, nullptr);
    GameObject* knife = GameObject::Find("Knife");
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(inventory(), nullptr);
    knife->GetComponent<OrsolinClone::ItemInteractable>()->Interact(); // as the look-at pick-up does
    GameObject* tv = GameObject::Find("KitchenTelevision");
    ASSERT_NE(tv, nullptr);
    // The damage is raised as an event on the television's collider, so no aiming or shooting is
    // needed.
    Message::GunDamageEvent.Raise(tv->GetComponent<Collider>(), 500, tv->transform().position());
    Play(1);
    ASSERT_EQ(inventory()->items.size(), 1u);

    saving->SaveGameFile(1);
    // Pairs each key with the type name stored beside its value. A value saved under another type
    // fails here even if its key is present.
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
        {"Bug0_0", "bool"},
        {"Bug4_4", "bool"},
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
    // The two lists run in parallel, one entry per state, so their lengths must agree.
    EXPECT_EQ(cache.Load("ItemsUsedInStates", std::vector<std::string>{}).size(),
              cache.Load("CurrentStates", std::vector<int>{}).size());
    // A carried item is recorded with its collider off, which shows that the record was taken
    // after the pick-up.
    SavingManager::Item knifeRecord;
    ASSERT_TRUE(cache.TryLoad("Knife", knifeRecord));
    EXPECT_TRUE(knifeRecord.inInventory);
    EXPECT_FALSE(knifeRecord.isColliderActive);
    const auto safeTraps = cache.Load("SafeBearTrapsDataList", std::vector<SavingManager::SafeBearTrapStruct>{});
    EXPECT_EQ(safeTraps.size(), saving->savedSafeBearTraps.size());
    EXPECT_GE(safeTraps.size(), 2u) << "the hall's and the vent room's killer traps";
    // Counted before the delay runs, to be compared with the file once it is written.
    const size_t keyCount = cache.KeyCount();

    // The two waits bracket the four-second delay: at 3.8 seconds there is no file yet, at 3.8 +
    // 0.4 = 4.2 seconds there must be one.
    Play(3.8f);
    EXPECT_FALSE(KeyValueFile::FileExists("SaveFile1"));
    Play(0.4f);
    ASSERT_TRUE(KeyValueFile::FileExists("SaveFile1"));
    KeyValueFile disk = OnDisk("SaveFile1");
    EXPECT_EQ(disk.KeyCount(), keyCount);
    // An equal SaveName ties the file to this very save.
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
    // The suffix is the place in the registry counted from one: the trap at index 0 ends in "_1",
    // the one at index 1 in "_2". Distinct suffixes keep two traps from sharing one item key.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(names[i].ends_with("_" + std::to_string(i + 1))) << names[i];
    saving->SaveGameFile(0);
    for (const std::string& name : names)
        EXPECT_EQ(SaveFile::GetCache().TypeOf(name), "record<SavingManager.Item>") << name;
}

// Saves a changed house, replaces it with a fresh one, then calls the loading steps one by one.
TEST_F(SaveInHouseTest, TheRecordsBringBackItemsTheRevolverAndTheTrapsInAFreshHouse) {
    ASSERT_NE(saving, nullptr);
    GameObject* knife = GameObject::Find("Knife");
    ASSERT_NE(knife, nullptr);
    knife->GetComponent<OrsolinClone::ItemInteractable>()->Interact();
    auto* gun = GameObject::Find("Revolver")->GetComponent<RevolverInteractable>();
    ASSERT_NE(gun, nullptr);
    ASSERT_GE(gun->reloadSlots.size(), 2u);
    // The two slots get different states, so a load that swapped them or gave both the same value
    // would be noticed.
    gun->currentBullet = 1;
    gun->reloadSlots[0]->state = OrsolinClone::bulletState::Stale;
    gun->reloadSlots[1]->state = OrsolinClone::bulletState::Empty;
    const Vector3 trapAt{1.5f, 0, -1.0f};
    ASSERT_NE(InstantiateTemplate("BearTrap", nullptr, trapAt, Quaternion::identity()), nullptr);
    Play(0.5f);
    // Both counts are taken before the reset, because the registries they come from go away with
    // the world.
    const size_t safeTraps = saving->savedSafeBearTraps.size();
    const size_t hazards = saving->savedBearTraps.size();
    ASSERT_GE(hazards, 1u);
    saving->SaveGameFile(1);
    // Puts the slot on disk now, as the fresh house has to read it back from there.
    saving->FlushPendingWrite();

    // World and cache are both dropped, so nothing held in memory can stand in for the file. Every
    // object pointer taken so far is dead from here on, which is why `saving`, `knife` and `gun`
    // are looked up again below.
    ResetWorld();
    SaveFile::Reset();
    LoadHouse();
    Play(0.5f);
    saving = SavingManager::Of(world());
    ASSERT_NE(saving, nullptr);
    // The slot must be chosen before the load calls below, which read their records from it.
    saving->Set_SaveFileSlot(1);
    GameObject* book = GameObject::Find("Book");
    ASSERT_NE(book, nullptr);
    // Items are recorded under their object's name. No record exists for "RenamedBook", so loading
    // must leave this item where the scene put it.
    book->SetName("RenamedBook");
    const Vector3 bookAt = book->transform().position();
    knife = GameObject::Find("Knife");
    ASSERT_NE(knife, nullptr);

    // Collected before LoadBearTraps, which replaces these traps with copies made from the
    // records.
    std::vector<std::string> sceneTraps;
    for (const auto& trap : saving->savedSafeBearTraps) sceneTraps.push_back(trap->name());
    ASSERT_FALSE(sceneTraps.empty());
    saving->LoadBearTraps();
    for (const auto& item : saving->savedItems) saving->LoadItemStruct(item.Get());
    for (const auto& g : saving->savedGuns) saving->LoadGunStruct(g.Get());
    inventory()->LoadGameInventory(); // the load's last word on the hands
    Play(0.5f);

    auto* carried = knife->GetComponent<OrsolinClone::ItemInteractable>();
    ASSERT_EQ(inventory()->items.size(), 1u);
    EXPECT_EQ(inventory()->items[0].Get(), carried);
    EXPECT_NE(inventory()->CheckEquippedItem(), carried) << "picked up again and put away";
    EXPECT_EQ(book->transform().position(), bookAt) << "an item without a key keeps its scene placement";

    gun = GameObject::Find("Revolver")->GetComponent<RevolverInteractable>();
    EXPECT_EQ(gun->currentBullet, 1);
    EXPECT_EQ(gun->reloadSlots[0]->state, OrsolinClone::bulletState::Stale);
    EXPECT_EQ(gun->reloadSlots[1]->state, OrsolinClone::bulletState::Empty);

    EXPECT_EQ(saving->savedBearTraps.size(), hazards) << "each copy registered itself when it was enabled";
    // The test does not rely on which index the added trap received; one hazard within a
    // centimetre of the spot is enough.
    bool placed = false;
    for (size_t i = 0; i < hazards; ++i) {
        GameObject* hazard = GameObject::Find("_beartrap_" + std::to_string(i));
        ASSERT_NE(hazard, nullptr) << i;
        placed |= (hazard->transform().position() - trapAt).magnitude() < 0.01f;
    }
    EXPECT_TRUE(placed) << "the trap set during play is back where it was";
    EXPECT_EQ(saving->savedSafeBearTraps.size(), safeTraps);
    for (size_t i = 0; i < safeTraps; ++i)
        EXPECT_NE(GameObject::Find("safebeartrap_" + std::to_string(i)), nullptr) << i;
    for (const std::string& name : sceneTraps)
        EXPECT_EQ(GameObject::Find(name), nullptr) << name << ": the scene's own trap gave way to its record";
}

// The slot is written by a process killed at random points of its saves: the slot on disk is always a
// whole save, the one before or the one after, never a damaged file or a mix of two. Each save of the
// killed process counts its televisions up by one, so the slot shows which save it holds.
TEST_F(SaveInHouseTest, AGameKilledDuringItsSaveWritesLeavesTheSlotWhole) {
    ASSERT_NE(saving, nullptr);
    // A complete save before the first kill supplies the key count and the contents that later
    // slots are measured against.
    saving->SaveGameFile(2);
    saving->FlushPendingWrite();
    const size_t keys = SaveFile::GetCache().KeyCount();
    // Everything but the time of saving and the count is the same in every save.
    const auto comparable = [&] {
        std::ifstream in(data / "SaveFile2", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string text;
        // A slot that cannot be decoded becomes a null document, which cannot equal the reference.
        if (store_format::Decode(bytes, "", text) != store_format::DecodeStatus::Ok) return nlohmann::json();
        nlohmann::json slot = nlohmann::json::parse(text);
        for (const char* key : {"SavedAt", "SaveName", "TVsDestroyed"}) slot.erase(key);
        return slot;
    };
    const nlohmann::json reference = comparable();
    // With a null reference, an undecodable slot would compare equal to it and pass.
    ASSERT_FALSE(reference.is_null());
    // The fixed seed gives the same delays on each run, though where in a write the kill lands
    // still depends on the machine.
    std::mt19937 random(7);
    for (int trial = 0; trial < 12; ++trial) {
        // The pipe lets the child report that its first save is finished; until then the parent
        // waits in read.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child works on its own copy of the house and never leaves this loop, so it
            // cannot run on into the rest of the test. No frames are played between saves, so only
            // the count and the time of saving change.
            for (int n = 1;; ++n) {
                SavingManager::destroyedTVs = n;
                saving->SaveGame();
                saving->FlushPendingWrite();
                // Sent only after the first flush has returned, so even a delay of zero kills the
                // child after one finished save.
                if (n == 1) (void)!::write(ready[1], "r", 1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own writing end, so if the child dies early, read returns 0
        // and the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // Up to 20 milliseconds, so that kills fall at different points of the saves that follow.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Opened only after waitpid, when the child can no longer be writing.
        KeyValueFile slot = OnDisk("SaveFile2");
        ASSERT_EQ(slot.openResult(), StoreOpenResult::Opened) << "trial " << trial;
        EXPECT_EQ(slot.KeyCount(), keys) << "trial " << trial;
        // A missing key yields -1 and fails the check below.
        const int count = slot.Load("TVsDestroyed", -1);
        EXPECT_GE(count, 1) << "trial " << trial << ": at least the first save of the run is on disk";
        EXPECT_EQ(comparable(), reference) << "trial " << trial << ": save " << count << " whole";
    }
}

} // namespace
} // namespace nh::test
