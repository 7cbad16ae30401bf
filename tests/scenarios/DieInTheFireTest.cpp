#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/GameData.h"
#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/save/SaveFile.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/store/DataFolder.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using nh::GameObject;

int deaths = 0;
void CountDeath() { ++deaths; }

// The house as shipped, played headless at the app's 1/30 s frame with keys pressed on injected input.
class DieInTheFireTest : public nh::test::WorldFixture {
protected:
    DieInTheFireTest() {
        data = fs::temp_directory_path() / ("nh-scenario-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        nh::DataFolder::Set(data.string());
        SaveFile::Reset();
        Reset();
        deaths = 0;
        Message::PlayerDied.Add(&CountDeath);
    }
    ~DieInTheFireTest() override {
        Message::PlayerDied.Remove(&CountDeath);
        Reset();
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(data);
    }
    static void Reset() {
        PlatformStartUp::instance = nullptr;
        PlatformSceneController::PerformanceMode = false;
        PlatformSceneController::isConsole = false;
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
        BleedBehavior::BloodAmount = 0;
        nh::Log::SetEnabled(true);
    }
    void EnterHouse() {
        std::string start, error;
        ASSERT_TRUE(nh::GameData::Connect(world(), nh::GameData::AssetsRoot(), start, error)) << error;
        // The app's start-up gives input its maps; here the test does.
        nh::InputConfig maps;
        ASSERT_TRUE(nh::InputConfig::LoadDirectory((nh::GameData::AssetsRoot() / "input").string(), maps, error))
            << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(maps));
        ASSERT_TRUE(world().LoadSceneNow("House", nh::LoadSceneMode::Single, &error)) << error;
        StepSeconds(0.5f, Frame);
    }
    // Panels start hidden, and hidden objects are not found by name: look under their owner.
    static GameObject* Child(GameObject* parent, std::string_view name) {
        if (!parent) return nullptr;
        for (nh::Transform* child : parent->transform().children())
            if (child->gameObject().name() == name) return &child->gameObject();
        return nullptr;
    }
    nh::InjectedInputBackend& keys() { return *nh::InputSystem::Of(world()).injected(); }

    static constexpr float Frame = 1.0f / 30.0f;
    fs::path data;
};

TEST_F(DieInTheFireTest, WalkingIntoTheFireKillsThePlayerOnceByFire) {
    EnterHouse();
    GameObject* player = GameObject::Find("Player");
    GameObject* fire = GameObject::Find("Fire");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(fire, nullptr);
    auto* health = player->GetComponent<OrsolinClone::fpsHealth>();
    auto* states = player->GetComponent<OrsolinClone::PlayerStates>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Normal);

    // In the bedroom, facing the fire in its corner: walk forward into it and stay there.
    const nh::Vector3 firePosition = fire->transform().position();
    player->transform().SetPosition({firePosition.x, 0.0f, firePosition.z - 1.8f});
    StepFrames(2, Frame);
    keys().KeyDown("W");
    StepSeconds(1.0f, Frame);
    keys().KeyUp("W");
    EXPECT_NEAR(player->transform().position().z, firePosition.z, 0.6f);

    StepSeconds(4.0f, Frame);
    EXPECT_TRUE(health->isDying);
    EXPECT_LE(health->HealthMeter(), 0.0f);
    EXPECT_EQ(deaths, 1);
    GameObject* gameOver = GameObject::Find("GameOver");
    ASSERT_NE(gameOver, nullptr);
    EXPECT_EQ(gameOver->GetComponent<nh::GraphOwner>()->currentStateName(), "Burned");
    GameObject* panel = Child(gameOver, "DeathPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());

    // The fire keeps burning; the dead stay dead once.
    StepSeconds(3.0f, Frame);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(DieInTheFireTest, ThePauseKeyShowsThePausedPanelAndBringsThePlayerBack) {
    EnterHouse();
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* states = player->GetComponent<OrsolinClone::PlayerStates>();
    GameObject* panel = Child(GameObject::Find("PauseMenu"), "PausedPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeInHierarchy());

    keys().KeyDown("Escape");
    StepFrames(2, Frame);
    keys().KeyUp("Escape");
    StepFrames(2, Frame);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Menu);
    EXPECT_TRUE(panel->activeInHierarchy());

    keys().KeyDown("Escape");
    StepFrames(2, Frame);
    keys().KeyUp("Escape");
    StepFrames(2, Frame);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Normal);
    EXPECT_FALSE(panel->activeInHierarchy());
}

} // namespace
