#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/effects/BleedBehavior.h"
#include "core/effects/Gamma.h"
#include "core/modes/DifficultyManager.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/tables/Tags.h"
#include "core/util/InstanceParent.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "flow/menus/TitleMenu.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

// The shipped build list and scene files, played headless at the app's fixed 1/30 s frame.
class StartUpIntoHouseTest : public nh::test::HouseScenario {};

TEST_F(StartUpIntoHouseTest, TheStartUpSceneHandsOverThroughTheTitleToTheHouseWithThePlayersSpawnInIt) {
    const std::string start = Connect();
    LoadInputMaps();
    ASSERT_EQ(start, "StartUp");
    // Debug scenes come after the game's four, whose build indexes saves and menus rely on.
    ASSERT_GE(world().buildList().size(), 4u);
    EXPECT_EQ(std::vector<std::string>(world().buildList().begin(), world().buildList().begin() + 4),
              (std::vector<std::string>{"StartUp", "House", "HouseLoad", "Title"}));
    std::string error;
    ASSERT_TRUE(world().LoadSceneNow(start, nh::LoadSceneMode::Single, &error)) << error;
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->buildIndex(), 0);

    StepSeconds(1.0f, 1.0f / 30.0f);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "Title");
    // What the headless game does: past the title into a new game.
    TitleMenu::NewGameAtOnce = true;
    ASSERT_TRUE(world().LoadSceneNow("Title", nh::LoadSceneMode::Single, &error)) << error;
    StepSeconds(0.5f, 1.0f / 30.0f);
    nh::Scene* active = nh::SceneManager::GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), "House");
    EXPECT_EQ(active->buildIndex(), 1);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
    // A start with nothing wrong warns of nothing.
    for (const nh::LogLine& line : log.lines()) EXPECT_NE(line.level, nh::LogLevel::Warning) << line.text;

    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->CompareTag(Tags::Player));
    EXPECT_NEAR(player->transform().position().z, -1.5f, 1e-4f);
    ASSERT_NE(nh::Camera::main(), nullptr);
    EXPECT_NE(nh::Camera::main()->GetComponent<Gamma>(), nullptr);
    EXPECT_NE(nh::FindObjectOfType<BleedBehavior>(), nullptr);
    ASSERT_TRUE(InstanceParent::i);
    EXPECT_TRUE(PlatformSceneController::PerformanceMode);
    // The start-up object outlived its scene; the store objects went with the mobile choice.
    ASSERT_TRUE(PlatformStartUp::instance);
    EXPECT_EQ(GameObject::Find("Steam"), nullptr);

    // Medium: the medium supplies show, the easy ones and the hard barricade do not.
    EXPECT_NE(GameObject::Find("MediumSupplies"), nullptr);
    EXPECT_EQ(GameObject::Find("EasySupplies"), nullptr);
    EXPECT_EQ(GameObject::Find("HardBarricade"), nullptr);
    EXPECT_EQ(GameObject::Find("ExploreSign"), nullptr);
    // Uncensored: the controller put itself away and the gore stays.
    EXPECT_EQ(GameObject::Find("Censorship"), nullptr);
    EXPECT_NE(GameObject::Find("BloodPool"), nullptr);
    // The kitchen clock's sound player got its clips from the scene data, by name.
    GameObject* clock = GameObject::Find("KitchenClock");
    ASSERT_NE(clock, nullptr);
    auto* ticking = clock->GetComponent<nh::AudioSource>();
    ASSERT_TRUE(ticking && ticking->clip);
    EXPECT_TRUE(ticking->isPlaying());
    EXPECT_EQ(clock->GetComponent<AudioSourceRandom>()->Audio.clips.size(), 2u);
}

TEST_F(StartUpIntoHouseTest, TheSavedGameSceneLoadsAtBuildIndexTwoOnHard) {
    Connect();
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    std::string error;
    ASSERT_TRUE(world().LoadSceneNow(world().buildList()[2], nh::LoadSceneMode::Single, &error)) << error;
    StepSeconds(1.2f, 1.0f / 30.0f);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->buildIndex(), 2);
    EXPECT_NE(GameObject::Find("Player"), nullptr);
    EXPECT_NE(GameObject::Find("HardBarricade"), nullptr);
    EXPECT_EQ(GameObject::Find("MediumSupplies"), nullptr);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(StartUpIntoHouseTest, LoadingTheSavedGameFromTheHouseHandsTheSceneServicesOver) {
    Connect();
    std::string error;
    ASSERT_TRUE(world().LoadSceneNow("House", nh::LoadSceneMode::Single, &error)) << error;
    Step(1.0f / 30.0f);
    InstanceParent* old = InstanceParent::i.Get();
    ASSERT_NE(old, nullptr);
    nh::SceneManager::LoadScene(2);
    StepFrames(3, 1.0f / 30.0f);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "HouseLoad");
    ASSERT_TRUE(InstanceParent::i);
    EXPECT_EQ(InstanceParent::i->gameObject().scene(), nh::SceneManager::GetActiveScene());
    EXPECT_EQ(nh::FindObjectsOfType<InstanceParent>().size(), 1u);
}

} // namespace
