/*
 * Checks text layout, style tags, case mapping and UTF-8 conversion. The layout tests work out the
 * expected sizes, widths and positions from the font's own advances and line heights, then compare
 * them with what the layout functions return, so no pixel widths of a particular font are written
 * down. The tag and text tests need no font and run without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextUtil.h"

namespace nh::test {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Find("DejaVuSans", error);
        // A fatal failure here keeps the test body from running, so the tests may use font without
        // checking it.
        ASSERT_TRUE(font) << error;
    }
    // Width of one line measured straight from the font: the sum of the advances.
    float Width(std::u32string_view text, int size) {
        float w = 0;
        for (char32_t c : text) w += font->Glyph(c, size).advance;
        return w;
    }
    TextSettings Box(float width, float height, int size = 14) {
        // Fields not set here keep their defaults, and the tests rely on these: lines wrap, lines
        // below the box are dropped and tags are read.
        TextSettings s;
        // A plain pointer: the fixture's font has to outlive the settings.
        s.font = font.get();
        s.size = size;
        s.width = width;
        s.height = height;
        return s;
    }
    std::shared_ptr<Font> font;
};

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeTheFontsMetricsAllow) {
    struct Case {
        std::u32string text;
        float width, height;
        int minSize, maxSize;
    };
    const Case cases[] = {
        {U"Continue", 120, 40, 10, 40},    // width decides
        {U"Continue", 1000, 30, 10, 40},   // height decides
        {U"Continue", 1000, 1000, 10, 40}, // room to spare: the maximum
        {U"Continue", 10, 10, 5, 40},      // nothing fits: the minimum
        {U"Настройки", 90, 50, 5, 30},     // Cyrillic measured the same way
        {U"OK", 33, 100, 5, 60},
    };
    for (const Case& c : cases) {
        // Searches by plain trial from the largest size down. The minimum is never measured: it is
        // the answer when nothing above it fits, as with the 10 x 10 box.
        int expected = c.minSize;
        for (int s = c.maxSize; s > c.minSize; --s)
            if (Width(c.text, s) <= c.width + 0.01f && font->LineHeight(s) <= c.height + 0.01f) {
                expected = s;
                break;
            }
        TextSettings box = Box(c.width, c.height);
        // Wrapping off keeps the text on one line, which is what the search above assumes.
        box.horizontalOverflow = HorizontalWrapMode::Overflow;
        EXPECT_EQ(BestFitSize(EncodeUtf8(c.text), box, c.minSize, c.maxSize), expected)
            << EncodeUtf8(c.text) << " in " << c.width << " x " << c.height;
    }
}

TEST_F(TextLayoutTest, BestFitWithWrappingMayUseTwoLines) {
    // Narrow and tall: the words go on two lines, and the size is limited by the wider word.
    const float width = 80, height = 100;
    int expected = 5;
    for (int s = 60; s > 5; --s) {
        const float lh = font->LineHeight(s);
        const bool oneLine = Width(U"New Game", s) <= width && lh <= height;
        // Two words can only be split one way, so these two conditions cover each layout that
        // fits. The wider word sets the width needed, and the height has to hold both lines.
        const bool twoLines = std::max(Width(U"New", s), Width(U"Game", s)) <= width && 2 * lh <= height;
        if (oneLine || twoLines) {
            expected = s;
            break;
        }
    }
    const TextSettings box = Box(width, height);
    const int size = BestFitSize("New Game", box, 5, 60);
    EXPECT_EQ(size, expected);
    TextSettings at = box;
    at.size = size;
    // Shows that the size found really depends on wrapping and was not reached on a single line.
    EXPECT_EQ(LayoutText("New Game", at).lineCount, 2);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsWiderThanTheBox) {
    const float space = font->Glyph(U' ', 20).advance;
    const float twoWords = Width(U"aaa bbb", 20);
    // Half a space of slack leaves room for two words but not for a third.
    TextSettings box = Box(twoWords + space / 2, 1000, 20);
    TextLayoutResult r = LayoutText("aaa bbb ccc", box);
    EXPECT_EQ(r.lineCount, 2);
    // The space at the break is not counted: the width is that of "aaa bbb" alone.
    EXPECT_NEAR(r.width, twoWords, 0.01f);

    // Room for three letters and a little slack, so seven letters need lines of 3, 3 and 1.
    box.width = Width(U"abc", 20) + 0.5f;
    r = LayoutText("abcdefg", box);
    EXPECT_EQ(r.lineCount, 3); // abc / def / g
    EXPECT_FALSE(r.fits);      // a broken word does not count as fitting

    box.horizontalOverflow = HorizontalWrapMode::Overflow;
    r = LayoutText("aaa bbb ccc", box);
    // The box is still only three letters wide. The text stays on one line and runs past the edge,
    // so it does not fit.
    EXPECT_EQ(r.lineCount, 1);
    EXPECT_FALSE(r.fits);
}

// A label laid out again reuses its last result: nothing of the old text may survive in it.
TEST_F(TextLayoutTest, LayingOutIntoAUsedResultGivesWhatAFreshLayoutGives) {
    const float word = Width(U"abc", 20);
    // Declared outside the loop so that each text is laid out over the result of the one before.
    TextLayoutResult reused;
    // Long, short and empty texts take turns so that leftovers would show: after "abc" the empty
    // text must leave no glyphs.
    for (const char* text : {"abc abc abc abc", "abc", "", "abc \nabc", "abc\r\nab <b>cd</b>", "abcdefghij", "abc "}) {
        // One "abc" fits on a line, with 2 units to spare, so the first text wraps at each of its
        // spaces.
        TextSettings box = Box(word + 2, 45, 20);
        LayoutTextInto(text, box, reused);
        const TextLayoutResult fresh = LayoutText(text, box);
        EXPECT_EQ(reused.glyphs.size(), fresh.glyphs.size()) << text;
        // A size mismatch above does not stop the test, so the shorter length keeps the index
        // valid in both lists.
        for (size_t i = 0; i < std::min(reused.glyphs.size(), fresh.glyphs.size()); ++i) {
            EXPECT_EQ(reused.glyphs[i].codepoint, fresh.glyphs[i].codepoint) << text;
            EXPECT_FLOAT_EQ(reused.glyphs[i].x, fresh.glyphs[i].x) << text;
            EXPECT_FLOAT_EQ(reused.glyphs[i].baseline, fresh.glyphs[i].baseline) << text;
        }
        EXPECT_EQ(reused.lineCount, fresh.lineCount) << text;
        EXPECT_EQ(reused.visibleLineCount, fresh.visibleLineCount) << text;
        EXPECT_EQ(reused.fits, fresh.fits) << text;
    }
    // A space right before the edge breaks there: the next word moves down whole and the text fits.
    TextLayoutResult r = LayoutText("abc abc", Box(Width(U"abc ", 20) + 1, 100, 20));
    EXPECT_EQ(r.lineCount, 2);
    EXPECT_TRUE(r.fits);
    // A carriage return is neither drawn nor measured.
    r = LayoutText("ab\r\ncd", Box(200, 100, 20));
    EXPECT_EQ(r.lineCount, 2);
    EXPECT_EQ(r.glyphs.size(), 4u);
    EXPECT_NEAR(r.width, Width(U"ab", 20), 0.01f);
}

TEST_F(TextLayoutTest, LineBreaksAndTruncation) {
    const float lh = font->LineHeight(20);
    // Two lines and one unit more, so the third line has no room. lineCount still counts it,
    // visibleLineCount does not.
    TextSettings box = Box(1000, lh * 2 + 1, 20);
    TextLayoutResult r = LayoutText("one\ntwo\nthree", box);
    EXPECT_EQ(r.lineCount, 3);
    EXPECT_EQ(r.visibleLineCount, 2);
    EXPECT_FALSE(r.fits);
    // "one" and "two" are drawn: 6 glyphs.
    EXPECT_EQ(r.glyphs.size(), 6u);

    box.verticalOverflow = VerticalWrapMode::Overflow;
    r = LayoutText("one\ntwo\nthree", box);
    EXPECT_EQ(r.visibleLineCount, 3);
    // 3 + 3 + 5 letters; the line breaks give no glyphs.
    EXPECT_EQ(r.glyphs.size(), 11u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    const float w = Width(U"Hi", 20);
    TextSettings box = Box(200, 100, 20);
    box.alignment = TextAnchor::UpperRight;
    // Positions are set on whole pixels, so the expected value is rounded the same way.
    EXPECT_NEAR(LayoutText("Hi", box).glyphs[0].x, std::round(200 - w), 0.01f);
    box.alignment = TextAnchor::MiddleCenter;
    const TextLayoutResult centred = LayoutText("Hi", box);
    EXPECT_NEAR(centred.glyphs[0].x, std::round((200 - w) / 2), 0.01f);
    // The baseline is measured from the top of the box: the space above the centred line plus the
    // ascender. With a line height of 24, the line would start (100 - 24) / 2 = 38 below the top.
    EXPECT_NEAR(centred.glyphs[0].baseline, std::round((100 - font->LineHeight(20)) / 2 + font->Ascender(20)), 0.01f);
}

TEST_F(TextLayoutTest, RichTextTagsStyleRunsAndAreNotMeasured) {
    TextSettings box = Box(1000, 100, 20);
    box.horizontalOverflow = HorizontalWrapMode::Overflow;
    const TextLayoutResult plain = LayoutText("Hello", box);
    const TextLayoutResult coloured = LayoutText("<color=#FF0000>Hello</color>", box);
    EXPECT_NEAR(plain.width, coloured.width, 0.01f);
    ASSERT_EQ(coloured.glyphs.size(), 5u);
    EXPECT_TRUE(coloured.glyphs[0].color.Equals(Color::red()));

    const TextLayoutResult sized = LayoutText("a<size=40>b</size>", box);
    ASSERT_EQ(sized.glyphs.size(), 2u);
    EXPECT_EQ(sized.glyphs[0].size, 20);
    EXPECT_EQ(sized.glyphs[1].size, 40);

    box.richText = false;
    // With tags switched off the markup is ordinary text: 3 + 1 + 4 characters.
    EXPECT_EQ(LayoutText("<b>x</b>", box).glyphs.size(), 8u);
}

TEST(RichText, StripRemovesKnownTagsAndKeepsTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a tag that can be read is removed. An unknown name, a bad value or a closing tag with
    // nothing open stays as text, and so does the closing tag of a rejected opening one. An
    // opening tag that is never closed is still removed.
    const Case cases[] = {
        {"<b>Bold</b> and <i>it</i>", "Bold and it"},
        {"<color=#FF0000>red</color>", "red"},
        {"<color=red>named</color>", "named"},
        {"<size=30>big</size>", "big"},
        {"<b><i>both</i></b>", "both"},
        {"a < b > c", "a < b > c"},
        {"<u>unknown</u>", "<u>unknown</u>"},
        {"<color=#XYZ>bad</color>", "<color=#XYZ>bad</color>"},
        {"</b>closes nothing", "</b>closes nothing"},
        {"<size=abc>x", "<size=abc>x"},
        {"<b>unclosed", "unclosed"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripRichText(c.in), c.out) << c.in;
}

TEST(RichText, RunsCarryBoldItalicColourAndSize) {
    // The text splits into a, b, c and d. Italic inside bold adds to it instead of replacing it,
    // and the closed tags leave no empty runs behind.
    const auto runs = ParseRichText("a<b>b<i>c</i></b><color=#00FF0080>d</color>");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].style, FontStyle::Normal);
    EXPECT_EQ(runs[1].style, FontStyle::Bold);
    EXPECT_EQ(runs[2].style, FontStyle::BoldItalic);
    EXPECT_TRUE(runs[3].hasColor);
    // The last two hex digits are the alpha: 80 is 128 of 255, about 0.5.
    EXPECT_NEAR(runs[3].color.a, 128 / 255.0f, 1e-3f);
}

TEST(TextCase, UpperCaseCoversLatinGreekAndCyrillic) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Letters are mapped one by one, so the result never grows by turning one letter into two.
    // Tags get no special treatment and are upper-cased with the rest.
    const Case cases[] = {
        {"hello, world 42", "HELLO, WORLD 42"},
        {"café déjà", "CAFÉ DÉJÀ"},
        {"straße", "STRAßE"}, // no single upper-case letter: kept
        {"ÿ", "Ÿ"},
        {"łódź", "ŁÓDŹ"},
        {"çğış", "ÇĞIŞ"},
        {"привет ёж", "ПРИВЕТ ЁЖ"},
        {"καλημέρα ς", "ΚΑΛΗΜΈΡΑ Σ"},
        {"日本語", "日本語"},
        {"<color=#ff0000>red</color>", "<COLOR=#FF0000>RED</COLOR>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUpperText(c.in), c.out) << c.in;
    EXPECT_EQ(ToLowerText("ÀÉÎ ŁÓDŹ ПРИВЕТ"), "àéî łódź привет");
    // Tags are read in either case, so an upper-cased label keeps its markup.
    EXPECT_EQ(StripRichText(ToUpperText("<b>bold</b> <color=red>red</color>")), "BOLD RED");
}

TEST(TextCase, InvalidUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              U"a\uFFFDb");
    // The start of a three-byte character, cut short: each of the two bytes becomes its own
    // replacement.
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xC0\x80"), U"\uFFFD\uFFFD"); // overlong
    // Characters of three and four bytes come back unchanged.
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("€ 𝄞")), "€ 𝄞");
}

} // namespace
} // namespace nh::test
