#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/GameData.h"
#include "core/achievements/AchievementManager.h"
#include "core/effects/BleedBehavior.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/save/SaveFile.h"
#include "engine/base/Mathf.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/UiSystem.h"
#include "player/FirstPersonController.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// The shipped data played headless at the app's fixed 1/30 s frame, from input injected by the test, with a data
// folder of the test's own. The statics a run leaves behind (difficulty, platform switches, screen blood, the
// storage facade) are put back before and after by the world fixture, so tests of one program do not see each
// other.
class HouseScenario : public WorldFixture {
protected:
    static constexpr float Frame = 1.0f / 30.0f;

    HouseScenario() {
        data =
            std::filesystem::temp_directory_path() / ("nh-scenario-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        DataFolder::Set(data.string());
    }
    ~HouseScenario() override {
        SaveFile::Reset(); // before the data folder goes: nothing it caches may be written there later
        DataFolder::Reset();
        std::filesystem::remove_all(data);
    }

    // Connects the shipped data as the app does and returns the build list's start scene.
    std::string Connect() {
        std::string start, error;
        EXPECT_TRUE(GameData::Connect(world(), GameData::AssetsRoot(), start, error)) << error;
        return start;
    }
    // Gives input the shipped maps, as the app's start-up does.
    void LoadInputMaps() {
        std::string error;
        InputConfig maps;
        ASSERT_TRUE(InputConfig::LoadDirectory((GameData::AssetsRoot() / "input").string(), maps, error)) << error;
        InputSystem::Of(world()).SetConfig(std::move(maps));
    }
    // Scenarios of the killer set withKiller; the others play the house with the killer taken out, so
    // that its hunt neither hurts nor blocks the player they drive.
    void LoadScene(std::string_view scene) {
        std::string error;
        ASSERT_TRUE(world().LoadSceneNow(std::string(scene), LoadSceneMode::Single, &error)) << error;
        if (!withKiller)
            if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
    }
    // The house as a new game enters it (or one of its start scenes, "HouseAt..."), without the start-up scene
    // before it.
    void LoadHouse(std::string_view scene = "House") {
        Connect();
        LoadInputMaps();
        LoadScene(scene);
    }
    // A scene as a player meets it on a 1280x720 screen in English: prompts and labels read as shipped.
    void LoadInEnglish(std::string_view scene) {
        Connect();
        LoadInputMaps();
        UiSystem::Of(world()).SetScreenSize({1280, 720});
        Tessoral::Tools::Language::LanguageTranslation english;
        english.TranslationIdx = 0;
        Tessoral::Tools::Language::LanguageController::SetActiveLanguage(english);
        LoadScene(scene);
    }
    void LoadHouseInEnglish() { LoadInEnglish("House"); }

    InjectedInputBackend& keys() { return *InputSystem::Of(world()).injected(); }
    void Play(float seconds) { StepSeconds(seconds, Frame); }
    void PlayFrames(int count) { StepFrames(count, Frame); }
    // A key pressed for one frame and released the next.
    void Press(const char* key) {
        keys().KeyDown(key);
        Step(Frame);
        keys().KeyUp(key);
        Step(Frame);
    }

    // Stands the player `distance` metres in front of `target` (on the floor, on the side of `from`) and turns
    // the view onto it, as someone walking up to it would.
    void StandFacing(GameObject& player, OrsolinClone::FirstPersonController& body, const Vector3& target,
                     const Vector3& from, float distance = 1.1f) {
        Vector3 flat = from - target;
        flat.y = 0;
        flat = flat.magnitude() > 0.01f ? flat.normalized() : Vector3{0, 0, -1};
        Vector3 stand = target + flat * distance;
        stand.y = 0;
        player.transform().SetPosition(stand);
        Play(0.2f);
        const Vector3 to = target - Camera::main()->transform().position();
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        body.mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body.mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Play(0.3f);
    }

    // Panels start hidden, and hidden objects are not found by name: look under their owner.
    static GameObject* Child(GameObject* parent, std::string_view name) {
        if (!parent) return nullptr;
        for (Transform* child : parent->transform().children())
            if (child->gameObject().name() == name) return &child->gameObject();
        return nullptr;
    }

    std::filesystem::path data;
    bool withKiller = false;
};

} // namespace nh::test
