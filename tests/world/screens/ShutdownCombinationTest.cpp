/*
 * Tests a panel whose buttons have to be pressed in the order that spells its solution. A press
 * goes through the button's click listener to ButtonPress, which joins the button's name to the
 * current entry and raises solvedEvent or failedEvent; the fixture counts both and collects the
 * objects announced through the global selection message. Power decides whether a press counts at
 * all, and the last test follows the blinking of the button colours in game time.
 */
#include "world/screens/ShutdownCombination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "tests/world/screens/ScreenPuzzleFixture.h"

namespace nh::test {
namespace {

// A panel of buttons named by the given names, each bound to press itself.
class ShutdownCombinationTest : public ScreenPuzzleFixture {
protected:
    ShutdownCombinationTest() {
        Message::Input::UiOnSelectDefault.Add(this, &ShutdownCombinationTest::OnSelectDefault);
    }
    ~ShutdownCombinationTest() override {
        // The message outlives the fixture, so a listener left behind would be called on a
        // destroyed object in a later test.
        Message::Input::UiOnSelectDefault.Remove(this, &ShutdownCombinationTest::OnSelectDefault);
    }
    void OnSelectDefault(GameObject* go) { announced.push_back(go); }

    ShutdownCombination& MakePanel(const std::vector<std::string>& names, const std::string& solution) {
        ShutdownCombination& panel = Make("Panel").AddComponent<ShutdownCombination>();
        panel.solution = solution;
        panel.press = &MakeSound("Press");
        panel.pressClick = &MakeSound("Click");
        panel.activatedColors.normalColor = Color{0, 1, 0, 1};
        panel.deactivatedColors.normalColor = Color{0.2f, 0.2f, 0.2f, 1};
        for (const std::string& name : names) {
            Button& button = MakeButton(name);
            ShutdownCombination* owner = &panel;
            Button* self = &button;
            button.onClick.AddListener([owner, self] { owner->ButtonPress(self); });
            panel.buttons.push_back(&button);
        }
        panel.solvedEvent.AddListener([this] { ++solved; });
        panel.failedEvent.AddListener([this] { ++failed; });
        Step();
        return panel;
    }
    Button& ButtonOf(ShutdownCombination& panel, const std::string& name) {
        for (auto& b : panel.buttons)
            if (b->gameObject().name() == name) return *b;
        // The failure is recorded without stopping the test, and the first button is returned so
        // that the reference is valid; the panel needs at least one button.
        ADD_FAILURE() << name;
        return *panel.buttons.front();
    }
    std::string Enabled(ShutdownCombination& panel) {
        std::string out;
        for (auto& b : panel.buttons)
            if (b->interactable) out += b->gameObject().name();
        return out;
    }

    std::vector<GameObject*> announced;
    int solved = 0, failed = 0;
};

TEST_F(ShutdownCombinationTest, PressesSpellTheSolutionOrFailAtTheFirstWrongOne) {
    // A right press sounds, joins the entry and switches its button off. With "ABC" pressed as A,
    // C, the A sounds, the C fails without a sound and empties the entry, and both stay off,
    // leaving "B". D after the solved entry fails as well, and names compare with case, so "a"
    // does not start "AB".
    struct Case {
        std::vector<std::string> names;
        std::string solution;
        std::vector<std::string> presses;
        int solved, failed, pressSounds;
        std::string enabledAfter;
        std::string current;
    } cases[] = {
        {{"A", "B", "C"}, "ABC", {"A", "B", "C"}, 1, 0, 3, "", "ABC"},
        {{"A", "B", "C"}, "ABC", {"B"}, 0, 1, 0, "AC", ""},
        {{"A", "B", "C"}, "ABC", {"A", "C"}, 0, 1, 1, "B", ""},
        {{"A", "B", "C", "D"}, "ABC", {"A", "B", "C", "D"}, 1, 1, 3, "", ""},
        {{"RED", "GREEN", "BLUE"}, "BLUEREDGREEN", {"BLUE", "RED", "GREEN"}, 1, 0, 3, "", "BLUEREDGREEN"},
        {{"a", "B"}, "AB", {"a"}, 0, 1, 0, "B", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solution + " by " + std::to_string(c.presses.size()) + " presses");
        ShutdownCombination& panel = MakePanel(c.names, c.solution);
        panel.PowerActivateToggle(true);
        solved = failed = 0;
        announced.clear();
        // Every case makes a sound named "Press" on the same backend, so only the difference
        // belongs to this case.
        const int soundsBefore = Plays(*panel.press);
        for (const std::string& name : c.presses) ButtonOf(panel, name).Press();
        EXPECT_EQ(solved, c.solved);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(Plays(*panel.press) - soundsBefore, c.pressSounds);
        EXPECT_EQ(Enabled(panel), c.enabledAfter);
        EXPECT_EQ(panel.current, c.current);
        EXPECT_EQ(announced.size(), c.presses.size()) << "every powered press keeps navigation on its button";
        panel.ResetPuzzle();
        // Enabled returns joined names, so all buttons are on again when its length is the sum of
        // theirs, 12 for RED, GREEN and BLUE.
        EXPECT_EQ(Enabled(panel).size(), [&] {
            size_t n = 0;
            for (auto& s : c.names) n += s.size();
            return n;
        }());
        EXPECT_EQ(panel.current, "");
        world().DestroyImmediate(panel.gameObject());
    }
}

TEST_F(ShutdownCombinationTest, UnpoweredPressesOnlyClickAndPowerSwitchesTheColourSets) {
    ShutdownCombination& panel = MakePanel({"A", "B", "C"}, "ABC");
    EXPECT_FALSE(panel.PowerActivated);
    EXPECT_EQ(panel.buttons[0]->colors.normalColor, (Color{0.2f, 0.2f, 0.2f, 1})) << "started unpowered";
    // B would be a wrong first press with the power on; here it is neither counted nor switched
    // off.
    ButtonOf(panel, "B").Press();
    EXPECT_EQ(Plays(*panel.pressClick), 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(panel.current, "");
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(Enabled(panel), "ABC");
    panel.PowerActivateToggle(true);
    EXPECT_EQ(panel.buttons[2]->colors.normalColor, (Color{0, 1, 0, 1}));
    ButtonOf(panel, "A").Press();
    panel.PowerActivateToggle(false);
    EXPECT_EQ(panel.current, "A") << "switching power keeps what was pressed";
}

TEST_F(ShutdownCombinationTest, BlinkTogglesOnlyTheNormalColourAndEndsTransparent) {
    ShutdownCombination& panel = MakePanel({"A", "B"}, "AB");
    panel.PowerActivateToggle(true);
    const Color pressed = panel.buttons[0]->colors.pressedColor;
    panel.Blink(0, 0.5f);
    Step(0.1f);
    EXPECT_EQ(panel.buttons[0]->colors.normalColor, (Color{0, 1, 0, 1})) << "no loops change nothing";

    panel.Blink(2, 0.5f);
    // Each loop is 0.5 s white and 0.5 s transparent: white at 0, transparent at 0.6 s, white
    // again at 1.1 s in the second loop.
    EXPECT_EQ(panel.buttons[1]->colors.normalColor, (Color{1, 1, 1, 1}));
    StepSeconds(0.6f, 0.05f);
    EXPECT_EQ(panel.buttons[1]->colors.normalColor, (Color{0, 0, 0, 0}));
    StepSeconds(0.5f, 0.05f);
    EXPECT_EQ(panel.buttons[1]->colors.normalColor, (Color{1, 1, 1, 1}));
    // The stop comes while the colour is white, so it has to set the transparent colour itself.
    panel.BlinkStop();
    EXPECT_EQ(panel.buttons[1]->colors.normalColor, (Color{0, 0, 0, 0}));
    StepSeconds(2, 0.05f);
    EXPECT_EQ(panel.buttons[1]->colors.normalColor, (Color{0, 0, 0, 0})) << "a stopped blink stays stopped";
    EXPECT_EQ(panel.buttons[0]->colors.pressedColor, pressed);
}

} // namespace
} // namespace nh::test
