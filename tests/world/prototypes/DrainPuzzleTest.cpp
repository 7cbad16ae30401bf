/*
 * Plays a button puzzle in which seven presses add their values to a level that must end on 100
 * without leaving the range 0 to 100 on the way. MakePuzzle builds the scene, the tests press
 * buttons by their place in the list, and results are read from the text, the slider and the log.
 * A failure has two stages: the level shows at once, while the log line and the reset follow a
 * fifth of a second later. A static event puts the buttons back in play.
 */
#include "world/prototypes/DrainPuzzle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// Seven buttons of the given values, a 0..100 slider in whole numbers and its text.
class DrainPuzzleTest : public WorldFixture {
protected:
    // Buttons are appended, so a second call needs the list cleared first. Their names come from
    // their values and can repeat, which is why the tests go by place.
    void MakePuzzle(const std::vector<int>& values) {
        GameObject& canvas = Make("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        GameObject& level = Make("Level", &canvas.transform());
        level.AddComponent<RectTransform>();
        slider = &level.AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 100;
        slider->wholeNumbers = true;
        GameObject& label = Make("LevelText", &canvas.transform());
        label.AddComponent<RectTransform>();
        text = &label.AddComponent<Text>();
        puzzle = &Make("Puzzle").AddComponent<DrainPuzzle>();
        puzzle->Slider1 = slider;
        puzzle->SliderText1 = text;
        for (int value : values) {
            GameObject& go = Make("Button" + std::to_string(value), &canvas.transform());
            go.AddComponent<RectTransform>();
            buttons.push_back(&go.AddComponent<Button>());
            go.AddComponent<DrainButtons>().Value = value;
        }
        Step(Frame);
    }
    // Presses the buttons at these places in order, a frame apart.
    void Press(std::initializer_list<int> order) {
        for (int i : order) {
            buttons[size_t(i)]->Press();
            Step(Frame);
        }
    }
    int Interactable() {
        int count = 0;
        for (Button* b : buttons) count += b->interactable ? 1 : 0;
        return count;
    }

    // These point into the current world: ResetWorld leaves them stale until MakePuzzle sets them
    // again.
    Slider* slider = nullptr;
    Text* text = nullptr;
    DrainPuzzle* puzzle = nullptr;
    std::vector<Button*> buttons;
};

TEST_F(DrainPuzzleTest, FiftyFiftyLessTwentyTwentyAndThreeNoughtsSolveIt) {
    MakePuzzle({50, 50, -20, 20, 0, 0, 0});
    // The level runs 50, 100, 80, 100, 100, 100. Standing at 100 early is not enough; the seventh
    // press has to be made too.
    Press({0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(log.Contains("SOLVED"));
    EXPECT_EQ(text->text, "100%");
    EXPECT_EQ(Interactable(), 1) << "each button is pressed once";
    Press({6});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SOLVED"));
    // Longer than the failure delay, so a Fail still pending would have been logged by now.
    StepSeconds(0.5f, Frame);
    EXPECT_FALSE(log.Contains("Fail"));
}

TEST_F(DrainPuzzleTest, APressPastAHundredFailsAtOnceAndEverythingResetsAFifthOfASecondLater) {
    MakePuzzle({50, 50, -20, 20, 0, 0, 0});
    Press({0, 3});
    // 50 and 20 make 70, and another 50 makes 120. No step follows, so the text and the slider
    // must change within the press itself.
    buttons[1]->Press(); // 120: over the top on the third press
    EXPECT_EQ(text->text, "120%");
    EXPECT_EQ(slider->value, 100) << "the slider keeps to its range";
    EXPECT_FALSE(log.Contains("Fail")) << "the failure is written a fifth of a second later";
    Step(Frame);
    // Had this press counted, -20 would have brought the level back to 100.
    Press({2});
    EXPECT_EQ(text->text, "120%") << "a press before the reset changes nothing";
    // About 0.27 seconds have passed since the failing press, enough for the delayed reset.
    StepSeconds(0.2f, Frame);
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
    ASSERT_TRUE(log.Contains(LogLevel::Info, "Fail"));
    EXPECT_EQ(text->text, "0%");
    EXPECT_EQ(slider->value, 0);
    EXPECT_EQ(puzzle->buttonsClicked, 0);
    EXPECT_EQ(Interactable(), 7) << "every button is back in play";
    Press({0, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SOLVED")) << "and the puzzle can be solved afresh";
}

TEST_F(DrainPuzzleTest, TheLevelMustNeitherDropBelowNoughtNorEndBelowAHundred) {
    struct Case {
        std::vector<int> values;
        int failingPress;
        const char* text; // after the failing press
    } cases[] = {
        {{-10, 50, 50, 0, 0, 0, 10}, 1, "-10%"},
        {{10, 10, 10, 10, 10, 10, 10}, 7, "70%"},
        {{100, 10, 0, 0, 0, 0, 0}, 2, "110%"},
        {{60, 50, -30, 0, 0, 0, 20}, 2, "110%"},
    };
    // In the first and last cases the seven values add up to 100, yet the level leaves the range
    // on the way and that alone fails them. The second case stays in range throughout but ends at
    // 70.
    for (const Case& c : cases) {
        ResetWorld();
        // The old buttons went with the old world, and Press would otherwise index into them.
        buttons.clear();
        MakePuzzle(c.values);
        for (int i = 0; i < c.failingPress; ++i) Press({i});
        EXPECT_EQ(text->text, c.text);
        StepSeconds(0.3f, Frame);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Fail")) << c.text;
        EXPECT_FALSE(log.Contains("SOLVED")) << c.text;
        // Without this, the Fail logged here would satisfy the next case.
        log.Clear();
    }
}

TEST_F(DrainPuzzleTest, AClickWithNoPuzzleListeningOnlyTakesTheButtonOutOfPlay) {
    MakePuzzle({40});
    puzzle->gameObject().SetActive(false);
    buttons[0]->Press();
    Step(Frame);
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(text->text, "");
    // The event is static, so it can be raised while the puzzle is inactive, and the button
    // answers it without the puzzle's help.
    DrainPuzzle::ResetEvent.Raise();
    EXPECT_TRUE(buttons[0]->interactable);
}

} // namespace
} // namespace nh::test
