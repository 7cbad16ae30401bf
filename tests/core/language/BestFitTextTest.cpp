/*
 * Checks how fitting a label depends on the active language: with index 0 best fit is switched off
 * and the authored font size stands, while with index 1 the allowed sizes reach down to 5. One
 * test lays out a real text and measures the outcome, the other runs the overloads through a table
 * of languages and flags. The language is set before each fit call, since the same call gives
 * different settings in each language.
 */
#include <gtest/gtest.h>

#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/core/language/LanguageFixture.h"

namespace {

using namespace Tessoral::Tools::Language;
using nh::HorizontalWrapMode;
using nh::VerticalWrapMode;

class BestFitTextTest : public nh::test::LanguageFixture {
protected:
    // The main data has to be written before Use() is called, because the language index is looked
    // up in it. The fixed screen size keeps layout results the same on every machine.
    BestFitTextTest() {
        WriteMain();
        nh::UiSystem::Of(nh::World::Current()).SetScreenSize({800, 600});
        canvas = &Make("Canvas").AddComponent<nh::Canvas>();
    }
    void Use(int index) {
        LanguageTranslation t;
        t.TranslationIdx = index;
        LanguageController::SetActiveLanguage(t);
    }
    // Both anchors sit on the same point, so sizeDelta is the label's real size: {160, 30} gives a
    // box 160 wide and 30 high.
    nh::Text& MakeLabel(nh::Vector2 size) {
        nh::GameObject& go = Make("Label", &canvas->transform());
        auto& rt = go.AddComponent<nh::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.sizeDelta = size;
        return go.AddComponent<nh::Text>();
    }
    nh::Canvas* canvas = nullptr;
};

TEST_F(BestFitTextTest, BestFitAgainstRealFontMetrics) {
    nh::Text& label = MakeLabel({160, 30});
    label.text = "Mantener pulsado para recoger la linterna";
    label.fontSize = 24;
    label.resizeTextForBestFit = true;
    label.resizeTextMinSize = 18;
    label.resizeTextMaxSize = 40;
    label.horizontalOverflow = HorizontalWrapMode::Overflow;
    // Without a loaded font the measurements below would mean nothing, so the test stops here.
    ASSERT_NE(label.LoadedFont(), nullptr);
    ASSERT_FALSE(label.Layout().fits); // the authored minimum is too large for this text

    Use(1);
    LocalizerTool::BestFitText(PlainLabel{&label});
    // The upper limit falls from 40 to the authored font size, 24, so fitting can shrink the text
    // but not enlarge it. The lower limit falls from 18 to 5.
    EXPECT_EQ(label.resizeTextMaxSize, 24);
    EXPECT_EQ(label.resizeTextMinSize, 5);
    // The exact size depends on the font's metrics, so only its range is checked. A result below
    // 18 shows that the lowered minimum was needed.
    const int fitted = label.resolvedFontSize();
    EXPECT_LT(fitted, 18);
    EXPECT_GE(fitted, 5);
    EXPECT_TRUE(label.Layout().fits);
    // The extra 0.01 allows for float rounding at the box's width of 160.
    EXPECT_LE(label.preferredWidth(), 160.01f);
    EXPECT_TRUE(label.enabled());

    // Back in the base language the label keeps its authored size, whatever the fit.
    Use(0);
    LocalizerTool::BestFitText(PlainLabel{&label});
    EXPECT_FALSE(label.resizeTextForBestFit);
    EXPECT_EQ(label.resolvedFontSize(), 24);
}

// In language 1 both overloads lower the minimum to 5, but only the PlainLabel one also cuts the
// maximum from 40 to the font size, 20. In the base language both sizes stay, and the flags decide
// the wrap modes.
TEST_F(BestFitTextTest, EachVariantSetsTheLabelForTheActiveLanguage) {
    struct Case {
        const char* name;
        int language;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*fit)(nh::Text&);
        bool bestFit;
        HorizontalWrapMode horizontal;
        VerticalWrapMode vertical;
        int minSize, maxSize;
    };
    // H and W are horizontal modes, T and O vertical ones. H and O both stand for overflow, on
    // different axes.
    const auto H = HorizontalWrapMode::Overflow;
    const auto W = HorizontalWrapMode::Wrap;
    const auto T = VerticalWrapMode::Truncate;
    const auto O = VerticalWrapMode::Overflow;
    // Labels start as: best fit on, overflow/truncate, sizes 10..40, font size 20.
    const Case cases[] = {
        {"rich flags base", 0, [](nh::Text& l) { LocalizerTool::BestFitText(&l, true, true); }, false, W, O, 10, 40},
        {"rich flags other", 1, [](nh::Text& l) { LocalizerTool::BestFitText(&l, true, true); }, true, H, T, 5, 40},
        {"rich base", 0, [](nh::Text& l) { LocalizerTool::BestFitText(&l); }, false, H, T, 10, 40},
        {"rich other", 1, [](nh::Text& l) { LocalizerTool::BestFitText(&l); }, true, H, T, 5, 40},
        {"plain both flags base", 0, [](nh::Text& l) { LocalizerTool::BestFitText(PlainLabel{&l}, true, true); }, false,
         W, T, 10, 40},
        {"plain overflow base", 0, [](nh::Text& l) { LocalizerTool::BestFitText(PlainLabel{&l}, true, false); }, false,
         H, T, 10, 40},
        {"plain flags other", 1, [](nh::Text& l) { LocalizerTool::BestFitText(PlainLabel{&l}, true, true); }, true, H,
         T, 5, 20},
        {"plain base", 0, [](nh::Text& l) { LocalizerTool::BestFitText(PlainLabel{&l}); }, false, H, T, 10, 40},
        {"plain other", 1, [](nh::Text& l) { LocalizerTool::BestFitText(PlainLabel{&l}); }, true, H, T, 5, 20},
    };
    for (const Case& c : cases) {
        // A new label for each row keeps one row's settings out of the next.
        nh::Text& label = MakeLabel({100, 20});
        label.fontSize = 20;
        label.resizeTextForBestFit = true;
        label.resizeTextMinSize = 10;
        label.resizeTextMaxSize = 40;
        label.horizontalOverflow = H;
        label.verticalOverflow = T;
        Use(c.language);
        c.fit(label);
        EXPECT_EQ(label.resizeTextForBestFit, c.bestFit) << c.name;
        EXPECT_EQ(label.horizontalOverflow, c.horizontal) << c.name;
        EXPECT_EQ(label.verticalOverflow, c.vertical) << c.name;
        EXPECT_EQ(label.resizeTextMinSize, c.minSize) << c.name;
        EXPECT_EQ(label.resizeTextMaxSize, c.maxSize) << c.name;
    }

    // Best fit is never turned on, a hidden label stays hidden, and a missing one is skipped.
    nh::Text& hidden = MakeLabel({100, 20});
    hidden.SetEnabled(false);
    Use(1);
    // Unlike the table's labels, this one was not given best fit beforehand, so a call that
    // switched it on by itself would show here.
    LocalizerTool::BestFitText(PlainLabel{&hidden}, false, false);
    EXPECT_FALSE(hidden.resizeTextForBestFit);
    EXPECT_FALSE(hidden.enabled());
    // The four calls have no result to compare; getting through them without a crash is the check.
    LocalizerTool::BestFitText(nullptr);
    LocalizerTool::BestFitText(PlainLabel{});
    LocalizerTool::BestFitText(nullptr, true, true);
    LocalizerTool::BestFitText(PlainLabel{}, true, true);
}

} // namespace
