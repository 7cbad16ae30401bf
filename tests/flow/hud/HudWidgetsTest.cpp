/*
 * Drives the fade, letterbox, notice, stamina and bounce widgets through small object trees: a
 * test raises a hub event or calls the widget, steps the world in fixed frames, then reads back
 * colours, positions, texts and active flags. Derived fixtures for the letterbox and the notice
 * wire up their widget's references before a test body runs. The hub events and the time scale are
 * global, so a test that stops time sets the scale back to 1. Step totals are chosen to land
 * clearly before or after a deadline, not on it.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "flow/hud/HudWidgets.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace Global::Ui;

class HudWidgetsTest : public nh::test::WorldFixture {
protected:
    // A widget on `root` with its overlay canvas as a child, as the HUD prefab lays them out.
    nh::GameObject& CanvasChild(nh::GameObject& root, const char* name) {
        nh::GameObject& child = Make(name, &root.transform());
        child.AddComponent<nh::RectTransform>();
        child.AddComponent<nh::Canvas>();
        return child;
    }
};

TEST_F(HudWidgetsTest, FadeTimelinesEndAtTheirTargetAndHideTheOverlayOnlyAfterAFadeFromBlack) {
    struct Case {
        bool toggle;
        float time;
        float alphaAtStart, alphaHalfway, alphaAtEnd;
        bool shownAtEnd;
    } cases[] = {
        {true, 0, 1, 1, 1, true},       // to black at once, stays black
        {false, 0, 0, 0, 0, false},     // from black at once: the overlay goes
        {true, 1, 0, 0.75f, 1, true},   // to black over a second (OutQuad: 0.75 halfway)
        {false, 1, 1, 0.25f, 0, false}, // from black over a second, then hidden
    };
    for (const Case& c : cases) {
        ResetWorld();
        nh::GameObject& root = Make("Fade");
        nh::GameObject& overlay = CanvasChild(root, "FadeCanvas");
        nh::Image& image = overlay.AddComponent<nh::Image>();
        overlay.SetActive(false);
        // Nothing assigns the image here, so the widget has to find it by itself, and it must do
        // so although the overlay is inactive at that moment.
        FadeUi& fade = root.AddComponent<FadeUi>();
        ASSERT_EQ(fade.image.Get(), &image);
        nh::Time::SetTimeScale(0); // the fade runs in real time
        Message::Ui::FadeEvent.Raise(c.toggle, c.time);
        // A fade from black with time 0 may already have hidden the overlay, so it must be active
        // here only in the cases that end shown.
        EXPECT_TRUE(overlay.activeSelf() || !c.shownAtEnd);
        EXPECT_NEAR(image.color.a, c.alphaAtStart, 1e-4f) << c.toggle << " " << c.time;
        // The sum is 0 only if red, green and blue are all 0, as colour parts are not negative.
        EXPECT_EQ(image.color.r + image.color.g + image.color.b, 0) << "black";
        // Ten frames of 0.05 s reach half of the one-second fades. OutQuad gives 1 - (1 - 0.5)² =
        // 0.75 of the way, so a fade from 1 to 0 stands at 0.25.
        StepSeconds(0.5f, 0.05f);
        EXPECT_NEAR(image.color.a, c.alphaHalfway, 0.02f) << c.toggle << " " << c.time;
        // This brings the total to 1.1 s, so rounding in the summed frame times cannot leave a
        // one-second fade unfinished.
        StepSeconds(0.6f, 0.05f);
        EXPECT_NEAR(image.color.a, c.alphaAtEnd, 1e-4f) << c.toggle << " " << c.time;
        EXPECT_EQ(overlay.activeSelf(), c.shownAtEnd) << c.toggle << " " << c.time;
        // The scale is static and would otherwise stay 0 for whatever runs next.
        nh::Time::SetTimeScale(1);
    }
}

TEST_F(HudWidgetsTest, AFadeFromBlackDuringAFadeToBlackStartsFromOpaqueAtOnce) {
    nh::GameObject& root = Make("Fade");
    nh::GameObject& overlay = CanvasChild(root, "FadeCanvas");
    nh::Image& image = overlay.AddComponent<nh::Image>();
    root.AddComponent<FadeUi>();
    Message::Ui::FadeEvent.Raise(true, 2);
    StepSeconds(0.5f, 0.05f);
    // A quarter of the two seconds has passed, about 0.44 with OutQuad. The guard matters because
    // the jump to 1 below proves nothing if the overlay is nearly opaque already.
    ASSERT_LT(image.color.a, 0.9f);
    Message::Ui::FadeEvent.Raise(false, 1);
    EXPECT_EQ(image.color.a, 1);
    // Three more seconds outlast both fades. Had the first one survived, it would have ended later
    // than the second and left the alpha at 1.
    StepSeconds(3, 0.05f);
    EXPECT_EQ(image.color.a, 0) << "the fade to black was killed, not left to fight the new one";
    EXPECT_FALSE(overlay.activeSelf());
}

// Two bars under a canvas with a reference height of 1080. The references and the resolution are
// set before the first step, and the tests then read the positions the letterbox worked out.
class LetterboxTest : public HudWidgetsTest {
protected:
    LetterboxTest() {
        nh::GameObject& root = Make("Letterbox");
        bars = &CanvasChild(root, "Bars");
        bars->AddComponent<nh::CanvasScaler>().referenceResolution = {1920, 1080};
        top = &Make("Top", &bars->transform()).AddComponent<nh::RectTransform>();
        bottom = &Make("Bottom", &bars->transform()).AddComponent<nh::RectTransform>();
        letterbox = &root.AddComponent<Letterbox>();
        letterbox->topBar = top;
        letterbox->bottomBar = bottom;
        Step(0.05f);
    }
    float TopY() const { return top->transform().localPosition().y; }
    float BottomY() const { return bottom->transform().localPosition().y; }

    nh::GameObject* bars;
    nh::RectTransform *top, *bottom;
    Letterbox* letterbox;
};

TEST_F(LetterboxTest, BarsComeToRestAtTheCoverageOfTheReferenceHeightAndLeavePastTheEdges) {
    // The bars cover 12 % of the height: 0.12 x 1080 = 129.6 from the bottom and 1080 - 129.6 =
    // 950.4 for the top. Off screen they rest 5 units past the edges, at -5 and 1085.
    EXPECT_FLOAT_EQ(letterbox->bottomOnY, 129.6f);
    EXPECT_FLOAT_EQ(letterbox->topOnY, 950.4f);
    EXPECT_FLOAT_EQ(letterbox->bottomOffY, -5);
    EXPECT_FLOAT_EQ(letterbox->topOffY, 1085);
    StepSeconds(1.1f, 0.05f);
    EXPECT_FALSE(letterbox->Toggle());
    EXPECT_FALSE(bars->activeSelf()) << "it starts with the bars leaving and the canvas hidden";

    Message::Ui::WidescreenToggleEvent.Raise(true);
    EXPECT_TRUE(bars->activeSelf());
    EXPECT_TRUE(letterbox->Toggle());
    StepSeconds(1.05f, 0.05f);
    EXPECT_NEAR(TopY(), 950.4f, 1e-3f);
    EXPECT_NEAR(BottomY(), 129.6f, 1e-3f);

    Message::Ui::WidescreenToggleEvent.Raise(false);
    StepSeconds(0.5f, 0.05f);
    EXPECT_TRUE(bars->activeSelf()) << "shown until the bottom bar has left";
    StepSeconds(0.55f, 0.05f);
    EXPECT_NEAR(TopY(), 1085, 1e-3f);
    EXPECT_NEAR(BottomY(), -5, 1e-3f);
    EXPECT_FALSE(bars->activeSelf());
}

TEST_F(LetterboxTest, SettingItOnTwiceRestartsTheMoveFromWhereTheBarsAre) {
    // Lets the opening move off screen finish, so the bars set out from their off positions.
    StepSeconds(1.1f, 0.05f);
    letterbox->SetToggle(true);
    StepSeconds(0.5f, 0.05f);
    const float midway = BottomY();
    ASSERT_GT(midway, -5);
    ASSERT_LT(midway, 129.6f);
    letterbox->SetToggle(true);
    Step(0.05f);
    EXPECT_GE(BottomY(), midway) << "no jump back to the start";
    // Now 1.15 s have passed since the first call but only 0.65 s since the second. A move that
    // had not been restarted would have arrived by now.
    StepSeconds(0.6f, 0.05f);
    EXPECT_LT(BottomY(), 129.6f - 1e-3f) << "the restarted move takes the full travel time";
    StepSeconds(0.5f, 0.05f);
    EXPECT_NEAR(BottomY(), 129.6f, 1e-3f);
}

class InfoDisplayTest : public HudWidgetsTest {
protected:
    // The widget sits on the root, which stays active, while the panel it shows and hides is a
    // child that starts hidden.
    InfoDisplayTest() {
        nh::GameObject& root = Make("Info");
        panel = &Make("Panel", &root.transform());
        label = &panel->AddComponent<nh::Text>();
        panel->SetActive(false);
        info = &root.AddComponent<InfoDisplay>();
        info->display = panel;
        info->text = label;
    }
    nh::GameObject* panel;
    nh::Text* label;
    InfoDisplay* info;
};

TEST_F(InfoDisplayTest, ANoticeShowsInUpperCaseWithoutLineBreaksForItsGameTime) {
    Message::DisplayTextInfo.Raise("the door\nis locked", 2);
    Step(0.05f);
    // The line break is removed and no space takes its place, hence "DOORIS".
    EXPECT_EQ(label->text, "THE DOORIS LOCKED");
    EXPECT_TRUE(panel->activeSelf());
    nh::Time::SetTimeScale(0);
    StepSeconds(3, 0.1f);
    EXPECT_TRUE(panel->activeSelf()) << "it waits in game time";
    nh::Time::SetTimeScale(1);
    // Frames at scale 0 add nothing, so the notice has run 0.05 + 1.9 = 1.95 s of its 2 s. The
    // next 0.2 s take it past the end.
    StepSeconds(1.9f, 0.05f);
    EXPECT_TRUE(panel->activeSelf());
    StepSeconds(0.2f, 0.05f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(InfoDisplayTest, ASecondNoticeReplacesTheFirstAndRestartsTheTime) {
    Message::DisplayTextInfo.Raise("first", 3);
    StepSeconds(1, 0.05f);
    Message::DisplayTextInfo.Raise("second", 3);
    Step(0.05f);
    EXPECT_EQ(label->text, "SECOND");
    StepSeconds(2.5f, 0.05f); // 3.5 s after the first
    EXPECT_TRUE(panel->activeSelf()) << "the first notice's end does not hide the second";
    // The second notice has had 2.55 s so far, and this carries it to 3.15 s, past its own 3 s.
    StepSeconds(0.6f, 0.05f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(HudWidgetsTest, TheStaminaBarShowsOnlyWhileAllowedAndBelowFull) {
    nh::GameObject& root = Make("Stamina");
    nh::GameObject& canvas = CanvasChild(root, "StaminaCanvas");
    nh::Slider& slider = canvas.AddComponent<nh::Slider>();
    root.AddComponent<StaminaBar>();
    Step(0.05f);
    EXPECT_FALSE(canvas.activeSelf()) << "hidden at start";
    struct Case {
        bool allowed;
        float stamina;
        // Full stamina hides the bar and 0.99 already shows it. An empty bar counts as below full,
        // and when the meter is not allowed the level makes no difference.
        bool shown;
    } cases[] = {{true, 1, false}, {true, 0.99f, true}, {true, 0, true}, {false, 0.5f, false}, {true, 0.5f, true}};
    for (const Case& c : cases) {
        Message::Ui::StaminiaMeterToggleEvent.Raise(c.allowed);
        Message::Ui::StaminiaMeterUpdateEvent.Raise(c.stamina);
        // The slider follows the level even while the bar is hidden, so it holds the right value
        // when it appears.
        EXPECT_FLOAT_EQ(slider.value, c.stamina);
        EXPECT_EQ(canvas.activeSelf(), c.shown) << c.allowed << " " << c.stamina;
    }
    // The last case left the bar allowed and shown at 0.5, so this toggle has something it could
    // hide.
    Message::Ui::StaminiaMeterToggleEvent.Raise(false);
    EXPECT_TRUE(canvas.activeSelf()) << "a toggle alone waits for the next update";
}

TEST_F(HudWidgetsTest, ABouncingElementLoopsFromItsStartPositionForever) {
    nh::GameObject& arrow = Make("Arrow");
    arrow.AddComponent<nh::RectTransform>();
    arrow.transform().SetLocalPosition({10, 20, 0});
    BounceUiElement& bounce = arrow.AddComponent<BounceUiElement>();
    // The range is an offset from the start position: y moves between 20 and 20 + 8 = 28, and x
    // stays at 10.
    bounce.bounceRange = {0, 8};
    bounce.duration = 0.5f;
    Step(0.05f);
    float high = 0;
    // A hundred frames of 0.05 s make 5 s, ten times the duration, which is enough for a drift
    // from loop to loop to leave the bounds.
    for (int frame = 0; frame < 100; ++frame) {
        Step(0.05f);
        const nh::Vector3 p = arrow.transform().localPosition();
        EXPECT_FLOAT_EQ(p.x, 10);
        EXPECT_GE(p.y, 20 - 1e-3f);
        EXPECT_LE(p.y, 28 + 1e-3f) << "each loop starts again from the start, never drifting";
        high = std::max(high, p.y);
    }
    // Without this, an element that stood still at 20 would pass the range checks above.
    EXPECT_GT(high, 27);
    EXPECT_TRUE(bounce.bounceTween().IsActive()) << "still bouncing after 5 s";
}

} // namespace
