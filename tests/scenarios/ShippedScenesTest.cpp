#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/object/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// Every scene the game ships can be started with --scene: each loads whole and plays a second without an
// error, the ones that start the player somewhere in the house included.
std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GameData::AssetsRoot() / "scenes")) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".scene.json")) names.push_back(file.substr(0, file.size() - 11));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedScenesTest : public HouseScenario, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedScenesTest, LoadsWholeAndPlaysWithoutAnError) {
    Connect();
    LoadInputMaps();
    LoadScene(GetParam());
    if (HasFatalFailure()) return;
    Play(1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
    // Only the new game's opening starts from black and fades in; elsewhere the player sees where they are.
    GameObject* widgets = GameObject::Find("HudWidgets");
    const Transform* fade = widgets ? widgets->transform().Find("ScreenFade/FadeCanvas") : nullptr;
    if (fade && !GameObject::Find("OpeningSequence")) {
        Play(2.0f);
        const Image* black = fade->gameObject().GetComponent<Image>();
        EXPECT_FALSE(fade->gameObject().activeInHierarchy() && black && black->color.a > 0.1f) << "the screen is black";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ShippedScenesTest, ::testing::ValuesIn(ShippedScenes()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace nh::test
