/*
 * Drives the password entry screen by direct calls, injected keys and mouse clicks. One candidate
 * character is stepped through a fixed alphabet, kept or removed by keys, and a click compares the
 * whole entry with the valid password. Input is read while the world steps, so each change of a
 * key or button is followed by a step before the result is checked.
 */
#include "world/screens/PasswordScreenTEMP.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Computer::PasswordScreenTEMP;

class PasswordScreenTEMPTest : public WorldFixture {
protected:
    PasswordScreenTEMPTest() {
        GameObject& go = Make("Password");
        input = &go.AddComponent<Text>();
        GameObject& labels = Make("Labels");
        label = &labels.AddComponent<Text>();
        GameObject& invalids = Make("Invalids");
        invalid = &invalids.AddComponent<Text>();
        screen = &go.AddComponent<PasswordScreenTEMP>();
        screen->InputText = input;
        screen->FailedLabel = label;
        screen->FailedPassword = invalid;
        screen->ValidPassword = "Owl";
        screen->CompleteEvent.AddListener([this] { ++completed; });
        // One frame, so that the screen has started before a test sends input or steps the
        // candidate.
        Step(0.01f);
    }
    InjectedInputBackend& keys() { return *InputSystem::Of(world()).injected(); }

    PasswordScreenTEMP* screen = nullptr;
    Text* input = nullptr;
    Text* label = nullptr;
    Text* invalid = nullptr;
    int completed = 0;
};

TEST_F(PasswordScreenTEMPTest, TheCandidateStepsThroughTheAlphabetAndWrapsBothWays) {
    ASSERT_EQ(screen->validCharacters.size(), 37u);
    struct Case {
        int steps; // forward when positive
        std::string entry;
    } cases[] = {{1, "A"}, {25, "Z"}, {1, "1"}, {9, "0"}, {1, "_"}, {-1, "0"}, {-36, "_"}, {-1, "0"}};
    // The cases run on from one another: A is index 1, Z 26, "1" 27 and "0" 36, so one more step
    // wraps to "_" at 0 and one back from there returns to 36.
    for (const Case& c : cases) {
        for (int i = 0; i < std::abs(c.steps); ++i) screen->NextCharacter(c.steps > 0);
        EXPECT_EQ(screen->PasswordInput, c.entry) << c.steps;
    }
}

TEST_F(PasswordScreenTEMPTest, HoldingWStepsAboutEveryFifteenHundredthsAndTheEntryBlinksItsCandidate) {
    keys().KeyDown("W");
    StepSeconds(0.01f, 0.01f);
    EXPECT_EQ(screen->PasswordInput, "A") << "the first press after the start shows A";
    StepSeconds(0.6f, 0.01f);
    keys().KeyUp("W");
    Step(0.01f);
    // A after the first frame is index 1, and 0.6 / 0.15 = 4 more steps give 5; a step either way
    // is allowed for frame rounding.
    EXPECT_NEAR(screen->CharacterIndex, 5, 1) << "one step every 0.15 s held";
    const std::string entry = screen->PasswordInput;
    // With a single character in the entry, hiding the candidate leaves an empty text. Both looks
    // have to turn up within 30 frames, 0.3 s.
    bool shownWhole = false, shownWithout = false;
    for (int i = 0; i < 30; ++i) {
        Step(0.01f);
        shownWhole |= input->text == entry;
        shownWithout |= input->text.empty();
    }
    EXPECT_TRUE(shownWhole && shownWithout) << "the candidate blinks";
}

TEST_F(PasswordScreenTEMPTest, SpaceKeepsTheCandidateBackspaceRemovesAndAClickChecksIgnoringCase) {
    auto press = [&](const char* key) {
        keys().KeyDown(key);
        Step(0.01f);
        keys().KeyUp(key);
        Step(0.2f);
    };
    auto click = [&] {
        keys().MouseButton(0, true);
        Step(0.01f);
        keys().MouseButton(0, false);
        Step(0.01f);
    };
    for (int i = 0; i < 15; ++i) screen->NextCharacter(true); // O
    press("Space");
    // The kept O is followed by a new candidate that starts at the same letter.
    EXPECT_EQ(screen->PasswordInput, "OO");
    press("Backspace");
    EXPECT_EQ(screen->PasswordInput, "O");
    click();
    EXPECT_EQ(label->text, "PASSWORD:");
    EXPECT_EQ(invalid->text, "INVALID");
    EXPECT_EQ(screen->PasswordInput, "_");
    EXPECT_EQ(screen->CharacterIndex, 0);
    // After a failure the entry is only "_", which fails this second check as well.
    click();
    EXPECT_EQ(label->text, "PASSWORD:\nPASSWORD:") << "failures stack on separate lines";
    EXPECT_EQ(invalid->text, "INVALID\nINVALID");
    EXPECT_EQ(completed, 0);

    screen->PasswordInput = "oWL";
    click();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains("COMPLETE"));
    EXPECT_EQ(PasswordScreenTEMP::trimLastChar(""), "");
}

} // namespace
} // namespace nh::test
