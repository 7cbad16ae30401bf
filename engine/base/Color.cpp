/*
 * Converts colours between sRGB and linear light, RGB and HSV, and floats and hex text. Hex text
 * passes through Color32 in both directions, so it carries 8 bits per channel and ToHex clamps
 * values outside 0..1. The colour space conversions leave alpha alone.
 */
#include "engine/base/Color.h"

#include <cmath>

namespace nh {

namespace {

float SrgbToLinear(float c) {
    // Negative input also takes the straight segment, so pow does not see a negative base here.
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// NaN reads as 0 rather than reaching an undefined conversion.
uint8_t ToByte(float c) {
    float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    // Adding a half rounds to nearest: 0.5 becomes 127.5, then 128.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

} // namespace

Color Color::linear() const { return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), a}; }

Color Color::gamma() const { return {LinearToSrgb(r), LinearToSrgb(g), LinearToSrgb(b), a}; }

// Splits the hue circle into six sectors and blends within one. Hue 0.25 with s = v = 1 scales to
// 1.5, so sector 1 with f = 0.5, giving (0.5, 1, 0).
Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    if (s == 0.0f) return {v, v, v, 1.0f};
    float hue = Mathf::Repeat(h, 1.0f) * 6.0f;
    // The remainder sends a hue that rounds up to exactly 6 back to sector 0.
    int sector = static_cast<int>(std::floor(hue)) % 6;
    float f = hue - std::floor(hue);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    Color c;
    switch (sector) {
    case 0: c = {v, t, p, 1.0f}; break;
    case 1: c = {q, v, p, 1.0f}; break;
    case 2: c = {p, v, t, 1.0f}; break;
    case 3: c = {p, q, v, 1.0f}; break;
    case 4: c = {t, p, v, 1.0f}; break;
    default: c = {v, p, q, 1.0f}; break;
    }
    // With hdr set, a brightness above 1 survives.
    if (!hdr) c = {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), 1.0f};
    return c;
}

void Color::RGBToHSV(Color color, float& h, float& s, float& v) {
    float maxC = Mathf::Max(Mathf::Max(color.r, color.g), color.b);
    float minC = Mathf::Min(Mathf::Min(color.r, color.g), color.b);
    float delta = maxC - minC;
    v = maxC;
    // Greys and black have no hue, and returning here also avoids dividing by zero below.
    if (delta <= 0.0f || maxC <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxC;
    float hue;
    if (maxC == color.r)
        hue = (color.g - color.b) / delta;
    else if (maxC == color.g)
        hue = 2.0f + (color.b - color.r) / delta;
    else
        hue = 4.0f + (color.r - color.g) / delta;
    hue /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
    // wraps to 0.917.
    if (hue < 0.0f) hue += 1.0f;
    h = hue;
}

bool Color::TryParseHex(std::string_view text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha stays opaque when the text has only six digits. The output is written only after all
    // digits have parsed.
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int high = HexDigit(text[1 + i * 2]);
        int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = Color32{channels[0], channels[1], channels[2], channels[3]}.ToColor();
    return true;
}

std::string Color::ToHex(bool withAlpha) const {
    static constexpr char Digits[] = "0123456789ABCDEF";
    Color32 c = Color32::FromColor(*this);
    uint8_t channels[4] = {c.r, c.g, c.b, c.a};
    std::string text = "#";
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
        text += Digits[channels[i] >> 4];
        text += Digits[channels[i] & 15];
    }
    return text;
}

Color32 Color32::FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    t = Mathf::Clamp01(t);
    auto mix = [t](uint8_t from, uint8_t to) {
        // The mix is never negative, so adding a half and truncating rounds properly when fading
        // down as well as up.
        return static_cast<uint8_t>(static_cast<float>(from) + (static_cast<float>(to) - from) * t + 0.5f);
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

} // namespace nh
