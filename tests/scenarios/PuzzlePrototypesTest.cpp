/*
 * Works the prototypes' debug scene with keys and mouse clicks and judges success mainly by
 * counting lines in the log. Open prepares input and screen before loading the scene on its own;
 * Find walks down the scene by names and Click turns an element's place on screen into mouse
 * events. The solutions are written out in the tests, so they depend on the values and layout in
 * the scene. The last two tests cover the ways in and out, including the log setting and time
 * scale that must be put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/prototypes/PipesPuzzle.h"

namespace nh::test {
namespace {

// The puzzle prototypes' debug scene as a developer meets it on a 1280x720 screen: keys slide the marker,
// the mouse presses the level buttons and switches the pipe tiles, and the log says what was solved.
class PuzzlePrototypesTest : public HouseScenario {
protected:
    void Open() {
        Connect();
        LoadInputMaps();
        // Set before the scene loads, so the interface is laid out for this size and the
        // rectangles Click reads match the mouse's coordinates.
        UiSystem::Of(world()).SetScreenSize({1280, 720});
        LoadScene("PuzzlePrototypes");
        Play(0.1f);
    }
    static std::string ActiveScene() {
        Scene* scene = SceneManager::GetActiveScene();
        return scene ? scene->name() : std::string();
    }
    // An object of the scene by its path of names below the root.
    static GameObject* Find(std::vector<std::string_view> path) {
        // Each name is looked up among the children of the object before it, so DrainPuzzle then
        // levelText gives the label inside that puzzle. The names are only views and must live
        // until the call returns.
        GameObject* at = GameObject::Find("PuzzlePrototypes");
        for (std::string_view name : path) at = Child(at, name);
        return at;
    }
    // A left click in the middle of the element, as a person with the mouse gives it.
    void Click(GameObject* element) {
        ASSERT_NE(element, nullptr);
        // Moving, pressing and releasing each get a frame of their own, so the interface sees the
        // pointer over the element before the button goes down and sees the press before the
        // release.
        keys().MouseMove(element->GetComponent<RectTransform>()->screenRect().center());
        Step(Frame);
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        Step(Frame);
    }
    // How many log lines say exactly this.
    int Lines(std::string_view text) {
        int count = 0;
        // The match is on the whole line and its case: the pipes report Solved, the other two
        // puzzles SOLVED.
        for (const LogLine& line : log.lines()) count += line.text == text ? 1 : 0;
        return count;
    }
};

TEST_F(PuzzlePrototypesTest, TheSlidePathIsSolvedWithTheKeysAndSaysSoInTheLog) {
    Open();
    Play(1.1f); // keys are taken a second after the start
    // Letters and arrows are mixed on purpose of coverage, as both must slide the marker. Each
    // slide gets 0.8 s to finish before the next key.
    for (const char* key : {"D", "W", "Right Arrow", "Up Arrow"}) {
        Press(key);
        Play(0.8f);
    }
    EXPECT_EQ(Lines("SOLVED"), 0) << "four slides bring the marker next to the goal's row";
    Press("Right Arrow");
    Play(0.5f);
    EXPECT_EQ(Lines("SOLVED"), 1);
}

TEST_F(PuzzlePrototypesTest, TheLevelButtonsFailPastAHundredAndAreSolvedInTheRightOrder) {
    Open();
    // The joined name is a temporary that lives until the end of the whole expression, so the view
    // to it is still valid while Find runs.
    auto button = [](int i) { return Find({"DrainPuzzle", "DrainButton" + std::to_string(i)}); };
    // The values are +40 -30 +50 +10 -20 +30 +20: +50 +40 +30 goes past 100.
    for (int i : {2, 0, 5}) Click(button(i));
    // The sums were 50, 90 and 120. Passing 100 fails once and sets the level back to 0%, with the
    // buttons usable again.
    Play(0.3f);
    EXPECT_EQ(Lines("Fail"), 1);
    Text* level = Find({"DrainPuzzle", "levelText"})->GetComponent<Text>();
    EXPECT_EQ(level->text, "0%");
    // The level runs 40, 70, 50, 100, 70, 80. It touches exactly 100 on the fourth press, which
    // neither fails nor solves the puzzle while buttons remain; the last +20 then ends on 100.
    for (int i : {0, 5, 4, 2, 1, 3}) Click(button(i));
    EXPECT_EQ(level->text, "80%");
    EXPECT_EQ(Lines("SOLVED"), 0);
    Click(button(6));
    EXPECT_EQ(level->text, "100%");
    EXPECT_EQ(Lines("SOLVED"), 1);
    Play(0.5f);
    EXPECT_EQ(Lines("Fail"), 1);
}

TEST_F(PuzzlePrototypesTest, ThePipeFlowIsSolvedBySwitchingTheTilesOnTheWayBeforeTheWaterComes) {
    Open();
    // The way through: 0 -> 1 -> 2 -> 6 (a crossing) -> 10 -> 11 -> 15.
    struct Way {
        int tile;
        // The four flags read up, right, down, left on a grid four tiles wide. Tile 10 takes the
        // water from 6 above it and passes it to 11 on its right, so its first two are true.
        PipeSides sides;
    } way[] = {
        {1, {false, true, false, true}},  {2, {false, false, true, true}},  {6, {true, true, true, true}},
        {10, {true, true, false, false}}, {11, {false, false, true, true}},
    };
    for (const Way& w : way) {
        GameObject* go = Find({"PipesPuzzle", "PipeGrid", "PipeTile" + std::to_string(w.tile)});
        ASSERT_NE(go, nullptr);
        PipeTile* tile = go->GetComponent<PipeTile>();
        // A click moves the tile on to another of its pieces. A tile that already fits gets no
        // click, and two clicks must be enough for the others.
        for (int clicks = 0; clicks < 2 && tile->CurrentPiece()->Sides != w.sides; ++clicks) Click(go);
        EXPECT_EQ(tile->CurrentPiece()->Sides, w.sides) << "tile " << w.tile;
    }
    EXPECT_LT(world().clocks().realtime, 2.0) << "laid before the water moves";
    // Two seconds before the water moves, four for each of the six steps from tile 0 to tile 15,
    // and one to spare: 27 s.
    Play(2.0f + 6 * 4.0f + 1.0f);
    EXPECT_EQ(Lines("Solved"), 1);
    EXPECT_EQ(Lines("Gonna hit wall"), 0);
}

TEST_F(PuzzlePrototypesTest, EscapeOrThePadsMenuButtonLeavesForTheTitleAndTheGameGoesOn) {
    struct Case {
        const char* from;
        bool throughTheTitle;  // else started in the prototypes, as --scene does
        const char* padButton; // else Escape on the keyboard
    } cases[] = {
        {"the title, by Escape", true, nullptr},
        {"a start in the scene, by Escape", false, nullptr},
        {"a start in the scene, by the pad", false, "Menu Button"},
    };
    for (const Case& c : cases) {
        if (c.throughTheTitle) {
            Connect();
            LoadInputMaps();
            LoadScene("StartUp");
            // The start-up scene must have gone on to the title by itself within this second.
            Play(1.0f);
            ASSERT_EQ(ActiveScene(), "Title");
            SceneManager::LoadScene("PuzzlePrototypes");
            Play(0.5f);
        } else {
            Open();
        }
        ASSERT_EQ(ActiveScene(), "PuzzlePrototypes") << c.from;
        // As with the slide puzzle, the scene has to run for more than a second before it takes
        // input.
        Play(1.2f);
        if (c.padButton) {
            keys().ConnectJoystick(0);
            Step(Frame);
            // The pad's button is pressed and let go in separate frames, so the game sees a
            // complete press.
            keys().JoystickElement(0, c.padButton, 1);
            Step(Frame);
            keys().JoystickElement(0, c.padButton, 0);
            Step(Frame);
        } else {
            Press("Escape");
        }
        Play(0.5f);
        EXPECT_EQ(ActiveScene(), "Title") << c.from;
        EXPECT_FALSE(Application::quitRequested()) << c.from;
        EXPECT_NE(GameObject::Find("TitleMenu"), nullptr) << c.from;
        // Each case begins with a fresh world, so a connected pad or a scene already visited does
        // not carry over.
        ResetWorld();
    }
}

TEST_F(PuzzlePrototypesTest, TheHousesDebugPanelOpensThePrototypesWithTheLogOn) {
    LoadHouse();
    Play(0.5f);
    EXPECT_FALSE(Log::Enabled()) << "the house plays with the engine log off";
    keys().KeyDown("Left Control");
    keys().KeyDown("Left Alt");
    keys().KeyDown("Page Up");
    // The three keys are held together for two frames; it is the combination that brings up the
    // debug panel.
    PlayFrames(2);
    keys().KeyUp("Page Up");
    keys().KeyUp("Left Alt");
    keys().KeyUp("Left Control");
    PlayFrames(1);
    GameObject* panel = Child(GameObject::Find("DebugOverlay"), "DebugPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeSelf());
    GameObject* open = Child(panel, "prototypes");
    ASSERT_NE(open, nullptr);
    open->GetComponent<Button>()->Press();
    Play(0.5f);
    EXPECT_EQ(ActiveScene(), "PuzzlePrototypes");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the panel's pause ends with it";
    EXPECT_TRUE(Log::Enabled()) << "the prototypes report only in the log";
    EXPECT_TRUE(InputSystem::Of(world()).cursorVisible());
    Press("Escape");
    Play(0.5f);
    EXPECT_EQ(ActiveScene(), "Title");
    // Leaving must restore the log setting found on entry, which was off in the house.
    EXPECT_FALSE(Log::Enabled()) << "as it was before";
}

} // namespace
} // namespace nh::test
