/*
 * Tests a display that scrolls a message by dropping its first character at a fixed rate. Play
 * picks a message by index and starts the scroll, Stop clears the display, and Watch steps the
 * world and records each change of the text for comparison.
 */
#include "world/screens/VfdDisplay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class VfdDisplayTest : public WorldFixture {
protected:
    VfdDisplayTest() {
        GameObject& go = Make("Vfd");
        text = &go.AddComponent<Text>();
        vfd = &go.AddComponent<VfdDisplay>();
        vfd->textUi = text;
        vfd->scrollStr = {"OPEN", "NO ENTRY"};
        vfd->rateSeconds = 0.25f;
    }
    // What the display shows, each change once, over `seconds`.
    std::vector<std::string> Watch(float seconds) {
        std::vector<std::string> shown{text->text};
        for (float t = 0; t < seconds; t += 0.01f) {
            Step(0.01f);
            if (text->text != shown.back()) shown.push_back(text->text);
        }
        return shown;
    }

    Text* text = nullptr;
    VfdDisplay* vfd = nullptr;
};

TEST_F(VfdDisplayTest, AMessageScrollsOffLeftAndStartsAgainWithoutEverShowingWhole) {
    vfd->Play(0);
    // Play has already dropped the O. A change every 0.25 s gives the eight entries by 1.75 s, and
    // the restart at 2.0 s may add a ninth, so only the first eight are compared.
    const std::vector<std::string> shown = Watch(2.05f);
    const std::vector<std::string> expected = {"PEN", "EN", "N", "", "PEN", "EN", "N", ""};
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + std::min(shown.size(), expected.size())),
              expected);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).count("OPEN"), 0u);
}

TEST_F(VfdDisplayTest, PlayingAnotherMessageReplacesTheScrollAndStopEmptiesTheDisplay) {
    vfd->Play(0);
    Step(0.3f);
    vfd->Play(1);
    // Changes fall at 0.25 and 0.5 s, the next one only at 0.75 s. A scroll left over from message
    // 0 would mix its letters in.
    const std::vector<std::string> shown = Watch(0.6f);
    EXPECT_EQ(shown, (std::vector<std::string>{"O ENTRY", " ENTRY", "ENTRY"})) << "one scroll runs, not two";
    vfd->Stop();
    EXPECT_EQ(text->text, "");
    Watch(1);
    EXPECT_EQ(text->text, "") << "nothing scrolls after Stop";
    // Only indexes 0 and 1 exist; another is reported in the log.
    vfd->Play(5);
    EXPECT_TRUE(log.Contains("no message 5"));
}

} // namespace
} // namespace nh::test
