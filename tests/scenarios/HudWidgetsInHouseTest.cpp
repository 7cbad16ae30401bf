/*
 * Checks the HUD widgets against the clock, first during the house's own opening and then when the
 * test raises the hub's events itself. Widgets are fetched by path with Find, since most checks
 * concern objects that are hidden at some point. The stamina test uses held keys instead of events
 * and waits for the bar to leave by itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Graphic.h"
#include "flow/hud/HudWidgets.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

// The screen widgets of the player's HUD answer the hub's events in the house: fades, the cinematic
// bars, notices, and the stamina bar while the player runs.
class HudWidgetsInHouseTest : public nh::test::HouseScenario {
protected:
    // Only 0.3 s is played, so the first test still meets the opening while the screen is dark.
    void SetUp() override {
        LoadHouse();
        Play(0.3f);
    }
    // Widgets by their path under the HUD (hidden ones included, which a search by name skips).
    static nh::GameObject& Find(const char* path) {
        // Only HudWidgets itself has to be active to be found by name; the rest of the path is
        // followed from its transform.
        nh::GameObject* widgets = nh::GameObject::Find("HudWidgets");
        nh::Transform* found = widgets ? widgets->transform().Find(path) : nullptr;
        // The result is a reference and cannot stand for a missing widget, so the path is reported
        // and the whole test program stops here.
        if (!found) {
            ADD_FAILURE() << path << " is not in the house";
            std::abort();
        }
        return found->gameObject();
    }
};

TEST_F(HudWidgetsInHouseTest, TheHouseOpensFromBlackWithTheBarsAndANotice) {
    nh::GameObject& fadeCanvas = Find("ScreenFade/FadeCanvas");
    nh::GameObject& bars = Find("Letterbox/LetterboxBars");
    nh::GameObject& notice = Find("InfoDisplay/InfoPanel");
    const nh::Image* black = fadeCanvas.GetComponent<nh::Image>();
    EXPECT_TRUE(fadeCanvas.activeSelf());
    EXPECT_GT(black->color.a, 0.5f) << "the house starts dark";
    EXPECT_TRUE(bars.activeSelf());
    EXPECT_FALSE(notice.activeSelf());
    // The waits add up from the load, with SetUp's 0.3 s included: the notice is up at 1.3 s, the
    // black is gone at 2.3 s, the notice at 4.3 s and the bars at 5.5 s.
    Play(1.0f);
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_EQ(Find("InfoDisplay/InfoPanel/InfoText").GetComponent<nh::Text>()->text,
              "GET OUT OF THE HOUSE BEFORE HE FINDS YOU");
    Play(1.0f);
    EXPECT_FALSE(fadeCanvas.activeSelf()) << "the screen has cleared";
    Play(2.0f);
    EXPECT_FALSE(notice.activeSelf());
    Play(1.2f);
    EXPECT_FALSE(bars.activeSelf()) << "the bars have left: play begins";
    const nh::GameObject* opening = nh::GameObject::Find("OpeningSequence");
    ASSERT_NE(opening, nullptr);
    EXPECT_FALSE(opening->GetComponent<nh::GraphOwner>()->isRunning()) << "it plays once";
}

TEST_F(HudWidgetsInHouseTest, FadesBarsAndNoticesPlayOverTheHouse) {
    // The opening uses the same three widgets, so it has to be over before the test's own events
    // can be judged.
    Play(5.0f); // past the opening
    nh::GameObject& fadeCanvas = Find("ScreenFade/FadeCanvas");
    nh::GameObject& bars = Find("Letterbox/LetterboxBars");
    nh::GameObject& notice = Find("InfoDisplay/InfoPanel");
    EXPECT_FALSE(fadeCanvas.activeSelf());
    EXPECT_FALSE(bars.activeSelf());
    EXPECT_FALSE(notice.activeSelf());

    Message::Ui::FadeEvent.Raise(false, 1); // the screen opens from black
    Message::Ui::WidescreenToggleEvent.Raise(true);
    Message::DisplayTextInfo.Raise("Find a way\nout", 2);
    Play(0.1f);
    EXPECT_TRUE(fadeCanvas.activeSelf());
    EXPECT_TRUE(bars.activeSelf());
    // The notice is shown in capitals and its line break is dropped with nothing put in its place,
    // which joins "way" and "out".
    EXPECT_EQ(Find("InfoDisplay/InfoPanel/InfoText").GetComponent<nh::Text>()->text, "FIND A WAYOUT");
    Play(1.2f);
    EXPECT_FALSE(fadeCanvas.activeSelf()) << "the black overlay leaves once the screen is clear";
    // Each bar takes 12 percent of the 720 high screen, 86.4. The bottom bar therefore rests at
    // 86.4 and the top one at 720 - 86.4 = 633.6.
    EXPECT_NEAR(Find("Letterbox/LetterboxBars/BottomBar").transform().localPosition().y, 720 / 100.0f * 12, 1e-2f);
    EXPECT_NEAR(Find("Letterbox/LetterboxBars/TopBar").transform().localPosition().y, 720 - 720 / 100.0f * 12, 1e-2f);
    EXPECT_TRUE(notice.activeSelf());
    // The notice raised with 2 was still up 1.3 s after its event; by the next check 2.5 s have
    // passed and it must be gone.
    Message::Ui::WidescreenToggleEvent.Raise(false);
    Play(1.2f);
    EXPECT_FALSE(bars.activeSelf());
    EXPECT_FALSE(notice.activeSelf());
}

TEST_F(HudWidgetsInHouseTest, TheStaminaBarShowsWhileThePlayerRunsItDown) {
    nh::GameObject& bar = Find("StaminaBar/StaminaCanvas");
    EXPECT_FALSE(bar.activeSelf()) << "full stamina shows no bar";
    keys().KeyDown("Left Shift");
    keys().KeyDown("W");
    Play(1.5f);
    EXPECT_TRUE(bar.activeSelf()) << "running spends stamina";
    keys().KeyUp("Left Shift");
    keys().KeyUp("W");
    // Waits in half seconds for at most 30 s and stops as soon as the bar hides, so the test does
    // not depend on the exact refill time.
    for (int i = 0; i < 60 && bar.activeSelf(); ++i) Play(0.5f);
    EXPECT_FALSE(bar.activeSelf()) << "the bar goes once stamina is full again";
}

} // namespace
