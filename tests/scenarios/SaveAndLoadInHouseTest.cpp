#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "core/save/SaveFile.h"
#include "engine/base/Mathf.h"
#include "engine/base/StaticResets.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/store/DataFolder.h"
#include "engine/store/StoreFormat.h"
#include "flow/save/SavingManager.h"
#include "interactables/ItemInteractable.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "interactables/TelevisionSmash.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Json = nlohmann::json;

// A play-through saved into slot 1, then loaded back in a fresh world (the statics and the storage
// facade put back as a new process has them), as the slot menu does it: the house starts, the slot is
// chosen, the load request brings up the house of build index 2, whose start-up restores the save.
class SaveAndLoadInHouseTest : public HouseScenario {
protected:
    void Enter() {
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        ASSERT_TRUE(body && inventory);
    }
    void StandAndFace(Vector3 feet, Vector3 point) {
        player->transform().SetPosition(feet);
        Physics::SyncTransforms();
        const Vector3 to = point - Camera::main()->transform().parent()->position();
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Camera::main()->transform().parent()->SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
        PlayFrames(2);
    }
    void Fire() {
        const Camera* camera = Camera::main();
        keys().MouseMove({float(camera->pixelWidth()) / 2, float(camera->pixelHeight()) / 2});
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        Play(1.2f);
    }
    // The slot's document: every key with its type and value.
    Json Slot(const std::string& name) const {
        std::ifstream in(data / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string text;
        EXPECT_EQ(store_format::Decode(bytes, "", text), store_format::DecodeStatus::Ok) << name;
        return Json::parse(text);
    }
    // Numbers within `tolerance` (positions settle by a hair after a load), everything else exactly.
    static bool Same(const Json& a, const Json& b, double tolerance) {
        if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= tolerance;
        if (a.type() != b.type() || a.size() != b.size()) return false;
        if (a.is_array()) {
            for (size_t i = 0; i < a.size(); ++i)
                if (!Same(a[i], b[i], tolerance)) return false;
            return true;
        }
        if (a.is_object()) {
            for (const auto& [key, value] : a.items())
                if (!b.contains(key) || !Same(value, b[key], tolerance)) return false;
            return true;
        }
        return a == b;
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
};

TEST_F(SaveAndLoadInHouseTest, APlayThroughSavedAndLoadedInAFreshWorldComesBackKeyForKey) {
    LoadHouse();
    Play(0.5f);
    Enter();
    RevolverInteractable::Bullets = 6;

    // Take the cell key and free Ada.
    auto* key = GameObject::Find("CellKey")->GetComponent<OrsolinClone::ItemInteractable>();
    ASSERT_NE(key, nullptr);
    StandFacing(*player, *body, key->transform().position(), {1.2f, 0, 12.5f});
    Press("E");
    Play(0.8f);
    ASSERT_EQ(inventory->EquippedItem.Get(), key);
    GameObject* door = Child(GameObject::Find("CellA"), "CageDoor");
    ASSERT_NE(door, nullptr);
    StandFacing(*player, *body, door->transform().position(), {-1.6f, 0, 17.5f}, 1.2f);
    Press("E");
    Play(0.2f);
    auto* ada = GameObject::Find("Victim_Ada")->GetComponent<VictimBindData>();
    ASSERT_NE(ada->GetCurrentState(), VictimStates::InCage);

    // Take the revolver and shoot the kitchen television.
    GameObject* gunObject = GameObject::Find("Revolver");
    ASSERT_NE(gunObject, nullptr);
    auto* gun = gunObject->GetComponent<RevolverInteractable>();
    const Vector3 lying = gun->collider->bounds().center;
    StandAndFace({lying.x - 0.1f, 0.05f, lying.z + 0.9f}, lying);
    Press("E");
    Play(1.5f);
    ASSERT_EQ(inventory->EquippedItem.Get(), gun);
    GameObject* tv = GameObject::Find("KitchenTelevision");
    ASSERT_NE(tv, nullptr);
    const Vector3 screen = tv->transform().position();
    StandAndFace({screen.x - 2.0f, 0.05f, screen.z - 1.0f}, screen); // beside the pool
    keys().MouseButton(1, true);
    Step(Frame);
    keys().MouseButton(1, false);
    Play(0.6f);
    Fire();
    ASSERT_TRUE(tv->GetComponent<TelevisionSmash>()->GetDamanged());
    ASSERT_EQ(SavingManager::destroyedTVs, 1);

    // Take the hall's killer trap along.
    // Registered with the save system, a killer trap carries its place in the registry in its name.
    OrsolinClone::SafeBearTrapInteractable* trap = nullptr;
    for (auto* safe : FindObjectsOfType<OrsolinClone::SafeBearTrapInteractable>())
        if (safe->gameObject().name().starts_with("HallSafeBearTrap")) trap = safe;
    ASSERT_NE(trap, nullptr);
    GameObject* trapObject = &trap->gameObject();
    // Taken into the hands from the carousel's pick-up (the revolver in hand answers the use key).
    ASSERT_TRUE(inventory->PickupItem(trap));
    Play(1.5f);
    ASSERT_EQ(inventory->EquippedItem.Get(), trap);

    // Save into slot 1 and let the delayed write reach the disk.
    SavingManager* saving = SavingManager::Of(world());
    ASSERT_NE(saving, nullptr);
    saving->SaveGameFile(1);
    Play(4.5f);
    ASSERT_TRUE(std::filesystem::exists(data / "SaveFile1"));
    const Json saved = Slot("SaveFile1");
    std::set<std::string> trapItems; // a loaded trap is made again from its record, under a name of its own
    for (const auto& registered : saving->savedSafeBearTraps)
        if (registered) trapItems.insert(registered->name());
    ASSERT_FALSE(trapItems.empty());
    const int bullets = RevolverInteractable::Bullets;
    const Vector3 standing = player->transform().position();
    const size_t carried = inventory->items.size();
    const size_t killerTraps = FindObjectsOfType<OrsolinClone::SafeBearTrapInteractable>(true).size();

    // A fresh world, as a new process starts.
    ResetWorld();
    SaveFile::Reset();
    StaticResets::ResetAll();
    DataFolder::Set(data.string());
    log.Clear();
    LoadHouse();
    Play(0.5f);
    SavingManager* fresh = SavingManager::Of(world());
    ASSERT_NE(fresh, nullptr);
    fresh->Set_SaveFileSlot(1);
    fresh->LoadSavedGame();
    Play(1.0f);
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
    ASSERT_TRUE(log.Contains("Loading the saved game from 'SaveFile1'"));
    if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
    Enter();

    // What the player sees.
    EXPECT_EQ(SavingManager::CheckPoint, 2);
    EXPECT_EQ(SavingManager::destroyedTVs, 1);
    EXPECT_EQ(RevolverInteractable::Bullets, bullets);
    GameObject* tvAgain = GameObject::Find("KitchenTelevision");
    EXPECT_TRUE(!tvAgain || !tvAgain->activeInHierarchy()) << "the television stays broken";
    EXPECT_LT(Vector3::Distance(player->transform().position(), standing), 0.2f);
    EXPECT_EQ(inventory->items.size(), carried);
    EXPECT_TRUE(inventory->CheckForItem("Revolver"));
    EXPECT_TRUE(inventory->CheckForItem("CellKey"));
    auto* adaAgain = GameObject::Find("Victim_Ada")->GetComponent<VictimBindData>();
    EXPECT_NE(adaAgain->GetCurrentState(), VictimStates::InCage) << "Ada stays free";
    bool trapCarried = false;
    for (const auto& item : inventory->items)
        trapCarried |= item && item->GetComponent<OrsolinClone::SafeBearTrapInteractable>() != nullptr;
    EXPECT_TRUE(trapCarried) << "the killer trap is carried again";
    EXPECT_EQ(FindObjectsOfType<OrsolinClone::SafeBearTrapInteractable>(true).size(), killerTraps)
        << "no trap is there twice";

    // Saved again at once, the slot holds what the first save held, key for key.
    fresh = SavingManager::Of(world());
    ASSERT_NE(fresh, nullptr);
    fresh->SaveGameFile(2);
    fresh->FlushPendingWrite();
    const Json again = Slot("SaveFile2");
    // Differences that belong to the load and not to lost state: the time of saving; the world pose
    // of carried items (it follows the view's pitch, which is not saved); recreated traps under the
    // run-time parent and their new names; a freed captive walking on during the load's half second.
    const std::set<std::string> timeOfSaving = {"SavedAt", "SaveName", "ElapsedTime"};
    auto comparable = [](const std::string& name, Json entry) {
        Json& value = entry["v"];
        if (value.is_object() && value.value("inInventory", false)) value.erase("position"), value.erase("rotation");
        if (name == "BearTrapsDataList" || name == "SafeBearTrapsDataList")
            for (Json& record : value) {
                record.erase("parent");
                if (record.value("inInventory", false)) record.erase("position");
            }
        return entry;
    };
    size_t trapRecords = 0;
    for (const auto& [name, entry] : saved.items()) {
        if (timeOfSaving.contains(name)) continue;
        if (trapItems.contains(name)) {
            ++trapRecords;
            continue;
        }
        ASSERT_TRUE(again.contains(name)) << name << " is saved again";
        const double tolerance = name.starts_with("Victim_") && name.ends_with("_position") ? 1.0 : 0.05;
        EXPECT_TRUE(Same(comparable(name, entry), comparable(name, again[name]), tolerance))
            << name << ": " << entry.dump() << " then " << again[name].dump();
    }
    size_t trapRecordsAgain = 0;
    for (const auto& [name, entry] : again.items()) {
        if (name.starts_with("safebeartrap_")) {
            ++trapRecordsAgain;
            continue;
        }
        EXPECT_TRUE(saved.contains(name)) << name << " is new";
    }
    EXPECT_EQ(trapRecordsAgain, trapRecords) << "each killer trap once";
    EXPECT_NEAR(again["ElapsedTime"]["v"].get<double>(), saved["ElapsedTime"]["v"].get<double>(), 2.0);
}

} // namespace
} // namespace nh::test
