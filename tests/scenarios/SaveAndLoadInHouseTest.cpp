#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "core/save/SaveFile.h"
#include "engine/base/Mathf.h"
#include "engine/graph/GraphOwner.h"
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

extern char** environ;

namespace nh::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The data folder a saving run hands to the loading run it starts.
constexpr const char* SavedHouseVariable = "NH_SAVED_HOUSE_DIR";
constexpr const char* LoadHalf = "SaveAndLoadInHouseTest.TheHouseSavedByAnotherRunLoadsBackKeyForKey";

// A play-through saved into slot 1 by one run of the game that quits within the write delay, then
// loaded by a second run (a process of its own, as the player starting the game again), as the slot
// menu does it: the house starts, the slot is chosen, the load request brings up the house of build
// index 2, whose start-up restores the save.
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
    static OrsolinClone::SafeBearTrapInteractable* KillerTrap(std::string_view prefix) {
        for (auto* safe : FindObjectsOfType<OrsolinClone::SafeBearTrapInteractable>(true))
            if (safe->gameObject().name().starts_with(prefix)) return safe;
        return nullptr;
    }
    // The slot's document: every key with its type and value.
    static Json Slot(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string text;
        EXPECT_EQ(store_format::Decode(bytes, "", text), store_format::DecodeStatus::Ok) << file;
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
    // Runs one test of this program in a process of its own with `folder` in its environment; returns
    // the process's exit status, its output in `output`.
    static int RunInFreshProcess(const char* test, const fs::path& folder, std::string& output) {
        const fs::path log = fs::path(folder.string() + ".log");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with(SavedHouseVariable)) env.emplace_back(*e);
        env.push_back(std::string(SavedHouseVariable) + "=" + folder.string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe", filter = std::string("--gtest_filter=") + test;
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
};

TEST_F(SaveAndLoadInHouseTest, AHouseSavedJustBeforeQuittingLoadsIntoTheSameHouseInTheNextRun) {
    withKiller = true;
    LoadHouse();
    Play(0.5f);
    Enter();
    // The killer is kept out of the way until the trap is down.
    GameObject* killer = GameObject::Find("Killer");
    ASSERT_NE(killer, nullptr);
    killer->SetActive(false);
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
    // Sights lowered: an aimed revolver cannot leave the hands.
    keys().MouseButton(1, true);
    Step(Frame);
    keys().MouseButton(1, false);
    Play(0.6f);

    // The hall's killer trap is taken into the hands (from the carousel's pick-up: the revolver in
    // hand answers the use key), and set down in the middle of the hall. Registered with the save
    // system, a killer trap carries its place in the registry in its name.
    OrsolinClone::SafeBearTrapInteractable* hallTrap = KillerTrap("HallSafeBearTrap_");
    ASSERT_NE(hallTrap, nullptr);
    ASSERT_TRUE(inventory->PickupItem(hallTrap));
    Play(1.5f);
    ASSERT_EQ(inventory->EquippedItem.Get(), hallTrap);
    player->transform().SetPosition({0, 0, 0.5f});
    body->mouseLook.characterTargetRot = Quaternion::Euler(0, 0, 0);
    body->mouseLook.cameraTargetRot = Quaternion::Euler(30, 0, 0);
    Play(0.3f);
    Press("E");
    Play(1.5f);
    ASSERT_TRUE(hallTrap->isSetUp) << "set on the floor";
    // The vent room's goes into the pack and is carried across the save.
    OrsolinClone::SafeBearTrapInteractable* carriedTrap = KillerTrap("SafeBearTrap_");
    ASSERT_NE(carriedTrap, nullptr);
    ASSERT_TRUE(inventory->PickupItem(carriedTrap));
    Play(1.5f);
    const Vector3 trapAt = hallTrap->transform().position();

    // The killer comes into the house only now (its round would take it over the trap before its time) and
    // walks into it, the player out of its sight and out of its way.
    player->GetComponent<Detectable::SightDetectable>()->canScanIllumination = false;
    killer->SetActive(true);
    Play(0.3f);
    player->transform().SetPosition({40, 0, 40});
    auto* killerGraph = killer->GetComponent<GraphOwner>();
    Blackboard& board = *killerGraph->activeBlackboard();
    Transform& first = world().CreateObject("KillerFirstPoint").transform();
    first.SetPosition({trapAt.x, 0, trapAt.z + 3});
    board.Set("PatrolPt0", Ref<Transform>(&first));
    board.Set("PatrolWait", 30.0f);
    Transform& start = world().CreateObject("KillerStart").transform();
    start.SetPosition({trapAt.x, 0, trapAt.z - 3});
    killer->GetComponent<Humanoid::Agent::NavigationController>()->WarpTo(start, true);
    killerGraph->RestartGraph();
    bool trapped = false;
    for (float t = 0; t < 8 && !trapped; t += Frame) {
        Step(Frame);
        trapped = killerGraph->currentStateName() == "Trapped";
    }
    ASSERT_TRUE(trapped) << "it walks over the trap";
    ASSERT_TRUE(hallTrap->caughtKiller);
    ASSERT_TRUE(board.Get<bool>("inTheTrap"));

    // Back in the hall, the game saved into slot 1 and quit a second later, before the delayed write.
    StandAndFace({1.5f, 0.05f, -1.0f}, trapAt);
    SavingManager* saving = SavingManager::Of(world());
    ASSERT_NE(saving, nullptr);
    saving->SaveGameFile(1);
    Play(1.0f);
    ASSERT_FALSE(fs::exists(data / "SaveFile1")) << "still waiting for its write";
    std::set<std::string> trapItems; // a loaded trap is made again from its record, under a name of its own
    for (const auto& registered : saving->savedSafeBearTraps)
        if (registered) trapItems.insert(registered->name());
    Json expected;
    expected["bullets"] = RevolverInteractable::Bullets;
    const Vector3 standing = player->transform().position();
    expected["standing"] = {standing.x, standing.y, standing.z};
    expected["carried"] = inventory->items.size();
    expected["trapItems"] = trapItems;
    expected["spentTrap"] = hallTrap->gameObject().name();
    ResetWorld();
    SaveFile::Reset();
    ASSERT_TRUE(fs::exists(data / "SaveFile1")) << "quitting wrote the waiting save";
    std::ofstream(data / "expected.json") << expected.dump();

    std::string output;
    const int status = RunInFreshProcess(LoadHalf, data, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the load half ran:\n" << output;
}

// The second run of the test above. It exists only in the run that test starts (the variable names the data
// it saved), so that a listing of the tests, and a run of them all, never holds it.
class TheHouseSavedByAnotherRun : public SaveAndLoadInHouseTest {
public:
    void TestBody() override;
};
[[maybe_unused]] const bool loadHalfRegistered = [] {
    if (!std::getenv(SavedHouseVariable)) return false;
    ::testing::RegisterTest("SaveAndLoadInHouseTest", "TheHouseSavedByAnotherRunLoadsBackKeyForKey", nullptr, nullptr,
                            __FILE__, __LINE__,
                            []() -> SaveAndLoadInHouseTest* { return new TheHouseSavedByAnotherRun; });
    return true;
}();

void TheHouseSavedByAnotherRun::TestBody() {
    const char* saved = std::getenv(SavedHouseVariable);
    fs::copy(saved, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in(data / "expected.json");
    const Json expected = Json::parse(in);
    const Json before = Slot(data / "SaveFile1");
    std::set<std::string> trapItems;
    for (const Json& name : expected["trapItems"]) trapItems.insert(name.get<std::string>());

    withKiller = true;
    LoadHouse();
    Play(0.5f);
    SavingManager* fresh = SavingManager::Of(world());
    ASSERT_NE(fresh, nullptr);
    fresh->Set_SaveFileSlot(1);
    fresh->LoadSavedGame();
    Play(1.0f);
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
    ASSERT_TRUE(log.Contains("Loading the saved game from 'SaveFile1'"));
    Enter();

    // What the player sees.
    EXPECT_EQ(SavingManager::CheckPoint, 2);
    EXPECT_EQ(SavingManager::destroyedTVs, 1);
    EXPECT_EQ(RevolverInteractable::Bullets, expected["bullets"].get<int>());
    GameObject* tvAgain = GameObject::Find("KitchenTelevision");
    EXPECT_TRUE(!tvAgain || !tvAgain->activeInHierarchy()) << "the television stays broken";
    const Vector3 standing{expected["standing"][0], expected["standing"][1], expected["standing"][2]};
    EXPECT_LT(Vector3::Distance(player->transform().position(), standing), 0.2f);
    EXPECT_EQ(inventory->items.size(), expected["carried"].get<size_t>());
    EXPECT_TRUE(inventory->CheckForItem("Revolver"));
    EXPECT_TRUE(inventory->CheckForItem("CellKey"));
    auto* adaAgain = GameObject::Find("Victim_Ada")->GetComponent<VictimBindData>();
    EXPECT_NE(adaAgain->GetCurrentState(), VictimStates::InCage) << "Ada stays free";
    size_t trapsCarried = 0;
    for (const auto& item : inventory->items)
        trapsCarried += item && item->GetComponent<OrsolinClone::SafeBearTrapInteractable>() != nullptr;
    EXPECT_EQ(trapsCarried, 1u) << "the vent room's trap is in the pack again";
    EXPECT_EQ(FindObjectsOfType<OrsolinClone::SafeBearTrapInteractable>(true).size(), 1u)
        << "the spent trap does not come back, and the carried one is there once";
    // The save keeps no hold of a trap on the killer: it starts its night again, free.
    GameObject* killer = GameObject::Find("Killer");
    ASSERT_NE(killer, nullptr);
    auto* killerGraph = killer->GetComponent<GraphOwner>();
    EXPECT_NE(killerGraph->currentStateName(), "Trapped");
    EXPECT_FALSE(killerGraph->activeBlackboard()->Get<bool>("inTheTrap"));
    killer->SetActive(false);

    // Saved again at once, the slot holds what the first save held, key for key.
    fresh = SavingManager::Of(world());
    ASSERT_NE(fresh, nullptr);
    fresh->SaveGameFile(2);
    fresh->FlushPendingWrite();
    const Json again = Slot(data / "SaveFile2");
    // Differences that belong to the load and not to lost state: the time of saving; the world pose
    // of carried items (it follows the view's pitch, which is not saved); recreated traps under the
    // run-time parent and their new names; a freed captive walking on during the load's half second;
    // the killer's health (a trapped killer is hurt by the jaws).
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
    for (const auto& [name, entry] : before.items()) {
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
        EXPECT_TRUE(before.contains(name)) << name << " is new";
    }
    EXPECT_EQ(trapRecordsAgain, 1u) << "the carried trap once";
    EXPECT_EQ(trapRecords, trapItems.size());
    EXPECT_NEAR(again["ElapsedTime"]["v"].get<double>(), before["ElapsedTime"]["v"].get<double>(), 2.0);
}

// A saved game loads into a house of its own (build index 2): it must hold everything the house holds.
// A loaded game goes on where it was saved: it does not open again as a new game does.
TEST(HouseLoadSceneTest, TheHouseASavedGameLoadsIntoHoldsEveryObjectOfTheHouseButItsOpeningAndAddsItsLoader) {
    auto objects = [](const char* scene) {
        std::ifstream in(GameData::AssetsRoot() / "scenes" / scene);
        return Json::parse(in).at("objects");
    };
    const Json house = objects("House.scene.json");
    const Json load = objects("HouseLoad.scene.json");
    const auto opening = [](const Json& object) { return object.value("template", "") == "Opening"; };
    EXPECT_EQ(std::count_if(house.begin(), house.end(), opening), 1) << "a new game opens";
    EXPECT_EQ(std::count_if(load.begin(), load.end(), opening), 0) << "a loaded game does not";
    for (const Json& object : house)
        if (!opening(object))
            EXPECT_NE(std::find(load.begin(), load.end(), object), load.end())
                << "HouseLoad.scene.json lacks or differs in " << object.value("id", "?");
    ASSERT_EQ(load.size(), house.size());
    EXPECT_EQ(load.back().value("id", ""), "loadSaved");
}

} // namespace
} // namespace nh::test
