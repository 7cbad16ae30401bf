/*
 * Covers colour conversions: hex text, bytes, HSV, and gamma against linear. Most checks go out
 * and back again and compare with the start, while fixed values pin the direction, the scale and
 * the handling of input out of range.
 */
#include <gtest/gtest.h>

#include "engine/base/Color.h"

namespace nh {
namespace {

TEST(Color, ParsesSixAndEightDigitHex) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // Six digits mean full alpha, 255; the eighth and seventh digits give alpha when present, so
    // 80 is 128. Letter case does not matter: 1A, 2b and 3C are 26, 43 and 60.
    const Case cases[] = {
        {"#FF0000", {255, 0, 0, 255}}, {"#00ff0080", {0, 255, 0, 128}}, {"#1A2b3C", {26, 43, 60, 255}}};
    for (const auto& c : cases) {
        Color parsed;
        ASSERT_TRUE(Color::TryParseHex(c.text, parsed)) << c.text;
        EXPECT_EQ(Color32::FromColor(parsed), c.expected) << c.text;
    }
}

TEST(Color, RejectsMalformedHexAndLeavesTheOutputAlone) {
    // Covers a missing or misplaced hash, digit counts other than six and eight, and letters
    // outside hex.
    for (const char* text : {"", "#", "FF0000", "#FF00", "#FF00000", "#GG0000", "#FF0000FF00", " #FF0000"}) {
        // Reset for each string to a colour none of them spells, so even a partial write before
        // the refusal would show.
        Color out = Color::magenta();
        EXPECT_FALSE(Color::TryParseHex(text, out)) << '"' << text << '"';
        EXPECT_TRUE(out.Equals(Color::magenta())) << text;
    }
}

TEST(Color, HexAndBytesRoundTrip) {
    Color parsed;
    ASSERT_TRUE(Color::TryParseHex("#12ABEF7F", parsed));
    EXPECT_EQ(parsed.ToHex(true), "#12ABEF7F");
    EXPECT_EQ(parsed.ToHex(), "#12ABEF");
    // Channels are clamped before scaling: 1.5 gives 255 and -1 gives 0. 0.5 * 255 = 127.5 rounds
    // up to 128.
    EXPECT_EQ(Color32::FromColor({1.5f, -1.0f, 0.5f, 1.0f}), (Color32{255, 0, 128, 255}));
    // Converting NaN to an integer is undefined in C++, so it needs a defined result of its own,
    // here 0.
    EXPECT_EQ(Color32::FromColor({NAN, 0, 0, 1}).r, 0);
}

TEST(Color, HsvConversionsRoundTrip) {
    // Hue is a fraction of a full turn: 0 is red, a third green, two thirds blue.
    EXPECT_TRUE(Color::HSVToRGB(0.0f, 1.0f, 1.0f) == Color::red());
    EXPECT_TRUE(Color::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f) == Color::green());
    EXPECT_TRUE(Color::HSVToRGB(2.0f / 3.0f, 1.0f, 0.5f) == (Color{0, 0, 0.5f, 1}));
    // Gray has zero saturation, so its hue carries no information, yet it must still convert back
    // to itself.
    for (Color c : {Color{0.2f, 0.4f, 0.6f, 1}, Color{0.9f, 0.1f, 0.3f, 1}, Color::gray(), Color::yellow()}) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        EXPECT_TRUE(Color::HSVToRGB(h, s, v) == c) << c.ToHex();
    }
}

TEST(Color, GammaAndLinearAreInversesAndKeepAlpha) {
    Color c{0.5f, 0.2f, 0.9f, 0.3f};
    Color back = c.linear().gamma();
    EXPECT_NEAR(back.r, c.r, 1e-5f);
    EXPECT_NEAR(back.g, c.g, 1e-5f);
    EXPECT_NEAR(back.b, c.b, 1e-5f);
    EXPECT_EQ(c.linear().a, 0.3f);
    // From the sRGB curve: ((0.5 + 0.055) / 1.055)^2.4 is about 0.21404. Alpha is not put through
    // it.
    EXPECT_NEAR((Color{0.5f, 0.5f, 0.5f, 1}.linear().r), 0.21404f, 1e-4f);
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 2.0f) == Color::white());
    EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
}

} // namespace
} // namespace nh
