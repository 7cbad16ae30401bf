/*
 * Drives a DialogueSystemUi through the message hub and checks what its canvas, labels, answer
 * buttons and arrow end up showing. Build assembles the box as a small object tree, switches the
 * canvas off and steps one frame; after that a test raises dialogue events or calls the component
 * directly and reads its public fields back. Answers return through ChoiceMadeEvent into
 * `answers`, so a press is visible only as the number it reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/dialogue/DialogueSystemUi.h"
#include "flow/dialogue/Typewriter.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A box with a name label, a text label, an arrow and `buttons` answer buttons, each with its label.
class DialogueSystemUiTest : public WorldFixture {
protected:
    static constexpr float Frame = 1.0f / 30.0f;

    // Has to run first in each test, since `ui` is null until then. Labels are appended in the
    // order the buttons are made, so labels[i] belongs to the button "Answer i".
    void Build(int buttons) {
        GameObject& root = Make("DialogueBox");
        GameObject& canvas = Make("Canvas", &root.transform());
        ui = &root.AddComponent<DialogueSystemUi>();
        root.AddComponent<Typewriter>();
        ui->dialogueCanvas = &canvas;
        ui->characterNameUi = &Make("Name", &canvas.transform()).AddComponent<Text>();
        ui->dialogueUi = &Make("Line", &canvas.transform()).AddComponent<Text>();
        ui->arrow = &Make("Arrow", &canvas.transform()).AddComponent<RectTransform>();
        for (int i = 0; i < buttons; ++i) {
            GameObject& button = Make("Answer" + std::to_string(i), &canvas.transform());
            button.AddComponent<RectTransform>();
            button.AddComponent<Button>();
            labels.push_back(&Make("Label", &button.transform()).AddComponent<Text>());
        }
        // The canvas is hidden before the first Step, so the box has to find its answer buttons
        // below an inactive parent.
        canvas.SetActive(false);
        // The Subscription is kept in a member so that it lasts as long as the fixture whose
        // method it calls.
        made_ = Message::FpsDialogue::ChoiceMadeEvent.Subscribe(this, &DialogueSystemUiTest::OnChoice);
        Step(Frame);
    }
    int Shown() const {
        int shown = 0;
        for (auto& [button, label] : ui->choiceButtons) shown += button.Get()->gameObject().activeSelf() ? 1 : 0;
        return shown;
    }
    void OnChoice(int answer) { answers.push_back(answer); }

    DialogueSystemUi* ui = nullptr;
    std::vector<Text*> labels;
    std::vector<int> answers;

private:
    Subscription made_;
};

struct ButtonsCase {
    int buttons;
    int answers;
    int shown;
};

class AnswerButtons : public DialogueSystemUiTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(AnswerButtons, ShowAsManyAnswersAsThereAreBothAnswersAndButtons) {
    const ButtonsCase c = GetParam();
    Build(c.buttons);
    std::vector<std::string> offered;
    for (int i = 0; i < c.answers; ++i) offered.push_back("Answer " + std::to_string(i));
    Message::FpsDialogue::ChoiceDialogueEvent.Raise("", "", offered);
    EXPECT_EQ(Shown(), c.shown);
    // Matching indexes show that answers fill the buttons from the first one on; with 2 buttons
    // and 3 answers, "Answer 2" has no button and is left out.
    for (int i = 0; i < c.shown; ++i) EXPECT_EQ(labels[size_t(i)]->text, offered[size_t(i)]);
}

// The expected count is the smaller of the two numbers, with too many answers, too few, an exact
// fit and none at all.
INSTANTIATE_TEST_SUITE_P(DialogueBox, AnswerButtons,
                         ::testing::Values(ButtonsCase{2, 3, 2}, ButtonsCase{3, 1, 1}, ButtonsCase{3, 3, 3},
                                           ButtonsCase{3, 0, 0}));

TEST_F(DialogueSystemUiTest, ALineShowsTheBoxHidesTheAnswersAndAnEmptySpeakerHasAnEmptyName) {
    Build(2);
    EXPECT_EQ(ui->choiceButtons.size(), 2u) << "buttons are found with the box, hidden or not";
    Message::FpsDialogue::ChoiceDialogueEvent.Raise("", "", {"Yes", "No"});
    EXPECT_EQ(Shown(), 2);
    // An old name is planted so that the empty name below proves the event overwrote it.
    ui->characterNameUi.Get()->text = "stale";
    Message::FpsDialogue::SayDialogueEvent.Raise("", "0000-missing");
    EXPECT_TRUE(ui->dialogueCanvas.Get()->activeSelf());
    EXPECT_EQ(ui->characterNameUi.Get()->text, "");
    EXPECT_EQ(ui->dialogueUi.Get()->text, "") << "a missing translation shows empty";
    EXPECT_EQ(Shown(), 0);
    Message::FpsDialogue::DialogueUiToggle.Raise(false);
    EXPECT_FALSE(ui->dialogueCanvas.Get()->activeSelf());
}

TEST_F(DialogueSystemUiTest, AnAnswerPressedWhileTheLineIsTypedDoesNothingAndAfterwardsReportsItsNumber) {
    Build(2);
    Message::FpsDialogue::ChoiceDialogueEvent.Raise("", "", {"Yes", "No"});
    // The text has 28 characters at about a hundredth of a second each, so it is still being typed
    // at the first press and finished after the 0.4 s stepped below.
    ui->typewriter.Get()->Type("A question still being typed", ui->dialogueUi.Get());
    ui->MakeChoice(1);
    EXPECT_TRUE(answers.empty());
    StepSeconds(0.4f, Frame);
    ui->MakeChoice(1);
    EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(DialogueSystemUiTest, TheArrowBobsTenUnitsDownAndBackEveryHalfSecond) {
    Build(0);
    RectTransform* arrow = ui->arrow.Get();
    // Each half second the arrow reaches 10 units below its rest and comes back to it.
    for (int bob = 0; bob < 3; ++bob) {
        // Both start values give way to real samples: -100 lies far below the arrow's path, and 0
        // is its rest height, the top of the bob.
        float lowest = 0, highest = -100;
        // 30 frames of 1/60 s make one half second, a whole bob. The tolerances allow for frames
        // that fall just beside the turning points.
        for (int frame = 0; frame < 30; ++frame) {
            Step(1 / 60.f);
            lowest = std::min(lowest, arrow->anchoredPosition.y);
            highest = std::max(highest, arrow->anchoredPosition.y);
        }
        EXPECT_NEAR(lowest, -10, 0.5f) << "bob " << bob;
        EXPECT_NEAR(highest, 0, 1.0f) << "bob " << bob;
    }
}

TEST_F(DialogueSystemUiTest, DisabledTheBoxNoLongerHearsTheDialogueEvents) {
    Build(1);
    // Build left the canvas hidden, so finding it still hidden after the event shows that the
    // disabled component did not react.
    ui->SetEnabled(false);
    Message::FpsDialogue::SayDialogueEvent.Raise("", "");
    EXPECT_FALSE(ui->dialogueCanvas.Get()->activeSelf());
}

} // namespace
} // namespace nh::test
