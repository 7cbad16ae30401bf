#include <gtest/gtest.h>

#include "engine/graph/GraphOwner.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "flow/menus/TitleMenu.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// A new game, started as the headless program starts one: the start-up scene hands over to the title,
// which goes on into a new game at once; the house opens from black with the cinematic bars and a notice,
// then gives the player the house.
class OpeningFromANewGameTest : public HouseScenario {
protected:
    GameObject& Hud(const char* path) {
        GameObject* widgets = GameObject::Find("HudWidgets");
        Transform* found = widgets ? widgets->transform().Find(path) : nullptr;
        if (!found) {
            ADD_FAILURE() << path << " is not in the house";
            std::abort();
        }
        return found->gameObject();
    }
    void StartANewGame() {
        const std::string start = Connect();
        LoadInputMaps();
        ASSERT_EQ(start, "StartUp");
        TitleMenu::NewGameAtOnce = true;
        std::string error;
        ASSERT_TRUE(world().LoadSceneNow(start, LoadSceneMode::Single, &error)) << error;
        for (int i = 0; i < 150 && SceneManager::GetActiveScene()->name() != "House"; ++i) PlayFrames(1);
        ASSERT_EQ(SceneManager::GetActiveScene()->name(), "House");
    }
};

TEST_F(OpeningFromANewGameTest, TheHouseOpensFromBlackWithTheBarsAndANoticeThenPlayBegins) {
    StartANewGame();
    Play(0.2f);
    GameObject& black = Hud("ScreenFade/FadeCanvas");
    GameObject& bars = Hud("Letterbox/LetterboxBars");
    GameObject& notice = Hud("InfoDisplay/InfoPanel");
    EXPECT_TRUE(black.activeSelf());
    EXPECT_GT(black.GetComponent<Image>()->color.a, 0.5f) << "the house starts dark";
    EXPECT_TRUE(bars.activeSelf());
    Play(1.0f);
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_EQ(Hud("InfoDisplay/InfoPanel/InfoText").GetComponent<Text>()->text,
              "GET OUT OF THE HOUSE BEFORE HE FINDS YOU");
    Play(1.2f);
    EXPECT_FALSE(black.activeSelf()) << "the screen has cleared";
    Play(3.5f);
    EXPECT_FALSE(notice.activeSelf());
    EXPECT_FALSE(bars.activeSelf()) << "the bars have left";
    GameObject* opening = GameObject::Find("OpeningSequence");
    ASSERT_NE(opening, nullptr);
    EXPECT_FALSE(opening->GetComponent<GraphOwner>()->isRunning()) << "it plays once";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

// Escape during the opening pauses the game: the pause menu, and the document list it opens, draw over the
// opening's notice and bars, so its buttons can be seen and clicked.
TEST_F(OpeningFromANewGameTest, ThePauseMenuOpenedDuringTheOpeningDrawsOverItsNoticeAndBars) {
    StartANewGame();
    Play(1.2f);
    GameObject& bars = Hud("Letterbox/LetterboxBars");
    GameObject& notice = Hud("InfoDisplay/InfoPanel");
    ASSERT_TRUE(bars.activeInHierarchy() && notice.activeInHierarchy());
    Press("Escape");
    PlayFrames(2);
    GameObject* panel = Child(GameObject::Find("PauseMenu"), "PausedPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    const int pause = panel->GetComponent<Canvas>()->sortingOrder;
    EXPECT_GT(pause, bars.GetComponent<Canvas>()->sortingOrder);
    EXPECT_GT(pause, Hud("InfoDisplay").GetComponent<Canvas>()->sortingOrder);
    GameObject* documents = Child(Child(GameObject::Find("Player"), "Documents"), "DocumentViewer");
    ASSERT_NE(documents, nullptr);
    EXPECT_GT(documents->GetComponent<Canvas>()->sortingOrder, pause) << "the document list opens over the pause menu";
}

} // namespace
} // namespace nh::test
