/*
 * Converts between UTF-8 and code points, changes letter case one character at a time, and splits
 * rich-text markup into runs of one look. The case and markup functions decode first, so they step
 * through whole characters and not bytes. For markup, one function judges a single tag while the
 * parser keeps track of what is open; a tag that either refuses stays in the text. Stripping tags
 * uses the same parser, so both agree on what counts as a tag.
 */
#include "engine/ui/TextUtil.h"

#include <charconv>
#include <cstdlib>

namespace nh {

// Takes the length from the lead byte, gathers the payload bits, then checks the result. A bad
// sequence costs one byte only, so decoding resumes at the next byte and a valid character after
// it is not lost.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the number of bytes that follow: 110 one, 1110 two,
        // 11110 three. A stray continuation byte such as 0x80 matches none of them and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, c goes from 2 to 0x82
        // and then to 0x20AC.
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // Checks that the last byte of the sequence exists before the loop reads any, so text cut
        // off in mid-character is not read past its end.
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb >> 6) != 2)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // The smallest code point each length may hold. C0 80 would spell 0 in two bytes, which is
        // below 0x80 and so refused as overlong.
        static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Picks one to four bytes by the size of the code point. Values are not checked here, so callers
// must pass valid code points, as DecodeUtf8 gives.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Uses fixed offsets where the two cases lie in separate blocks, and parity where capital and
// small letters alternate. Characters that match no rule come back unchanged, such as 0xDF, whose
// usual capital form is two letters.
char32_t ToUpperChar(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0xB5) return c;
    // The micro sign has its capital in the Greek block, far from its neighbours.
    if (c == 0xB5) return 0x39C;
    // 0xF7 is the division sign, which sits among the letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131) return U'I';
        if (c == 0x17F) return U'S';
        // These have no single-character capital to give here, and the parity rule below would
        // turn them into unrelated letters or change a capital.
        if (c == 0x130 || c == 0x138 || c == 0x149) return c;
        // Capitals are even in most of this block, so 0x101 gives 0x100, but odd from 0x139 to
        // 0x148, so 0x13A gives 0x139.
        const bool oddLower = (c < 0x138) || (c > 0x148 && c < 0x178);
        if (oddLower) return (c & 1) ? c - 1 : c;
        return (c & 1) ? c : (c == 0x178 ? c : c - 1); // 0x139..0x148 and 0x179..0x17E: even is lower
    }
    // Final sigma shares its capital with ordinary sigma; subtracting 32 would give 0x3A2, which
    // is unassigned.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CA || c == 0x3CB) return c - 32;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    // 0x4C0 to 0x4CF do not follow the even-capital pattern, so they are left out and stay
    // unchanged.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c - 1 : c;
    if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && !(c >= 0x1E96 && c <= 0x1E9F)) return (c & 1) ? c - 1 : c;
    return c;
}

// Mirrors the ranges of ToUpperChar, but a round trip can lose a distinction: final sigma 0x3C2
// goes up to 0x3A3 and comes back as 0x3C3.
char32_t ToLowerChar(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Tested before the block below, whose parity rule would leave this letter unchanged; its
    // small form is back in Latin-1.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return U'i';
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        const bool evenUpper = (c < 0x138) || (c > 0x148 && c < 0x178);
        if (evenUpper) return (c & 1) ? c : c + 1;
        return (c & 1) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c : c + 1;
    if (c >= 0x1E00 && c <= 0x1EFF && !(c >= 0x1E96 && c <= 0x1E9F)) return (c & 1) ? c : c + 1;
    return c;
}

std::string ToUpperText(std::string_view text) {
    std::u32string chars = DecodeUtf8(text);
    for (char32_t& c : chars) c = ToUpperChar(c);
    return EncodeUtf8(chars);
}

std::string ToLowerText(std::string_view text) {
    std::u32string chars = DecodeUtf8(text);
    for (char32_t& c : chars) c = ToLowerChar(c);
    return EncodeUtf8(chars);
}

namespace {

bool ParseColorValue(std::string_view v, Color& out) {
    // The size test keeps a lone quote, which is both front and back, from being treated as a
    // pair.
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (Color::TryParseHex(v, out)) return true;
    static const std::pair<std::string_view, Color> names[] = {
        {"white", Color::white()}, {"black", Color::black()},   {"red", Color::red()},    {"green", Color::green()},
        {"blue", Color::blue()},   {"yellow", Color::yellow()}, {"cyan", Color::cyan()},  {"magenta", Color::magenta()},
        {"grey", Color::gray()},   {"gray", Color::gray()},     {"clear", Color::clear()}};
    for (const auto& [name, color] : names)
        if (v == name) return out = color, true;
    return false;
}

struct Tag {
    enum Kind { Bold, Italic, ColorTag, Size } kind;
    bool closing = false;
    Color color;
    int size = 0;
};

// Reads the characters between the angle brackets. On false the tag may be partly filled, so the
// caller must not use it.
bool ParseTag(std::u32string_view body, Tag& tag) {
    std::string s = EncodeUtf8(body);
    tag.closing = !s.empty() && s[0] == '/';
    if (tag.closing) s.erase(0, 1);
    const size_t eq = s.find('=');
    // Names are read in either case, so markup survives an upper-cased label.
    const std::string name = ToLowerText(s.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : s.substr(eq + 1);
    if (!value.empty() && value[0] != '#') value = ToLowerText(value);
    // A closing tag takes no value, so </color=red> is refused.
    if (tag.closing && eq != std::string::npos) return false;
    if (name == "b")
        tag.kind = Tag::Bold;
    else if (name == "i")
        tag.kind = Tag::Italic;
    else if (name == "color")
        tag.kind = Tag::ColorTag;
    else if (name == "size")
        tag.kind = Tag::Size;
    else
        return false;
    if (tag.closing) return true;
    if (tag.kind == Tag::Bold || tag.kind == Tag::Italic) return eq == std::string::npos;
    if (tag.kind == Tag::ColorTag) return ParseColorValue(value, tag.color);
    // The number must use up the whole value: 20 passes, while 20px, an empty value and sizes
    // outside 1 to 1000 are refused.
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), tag.size);
    return ec == std::errc() && ptr == value.data() + value.size() && tag.size > 0 && tag.size <= 1000;
}

} // namespace

// Bold and italic are depth counters, colours and sizes are stacks, so closing a tag returns to
// the look around it. The kinds are independent: in <b><i>x</b>y</i> the y is italic only.
std::vector<TextRun> ParseRichText(std::string_view text) {
    const std::u32string chars = DecodeUtf8(text);
    std::vector<TextRun> runs;
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
    auto current = [&] {
        TextRun r;
        r.style = static_cast<FontStyle>((bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0));
        r.hasColor = !colors.empty();
        if (r.hasColor) r.color = colors.back();
        r.size = sizes.empty() ? 0 : sizes.back();
        return r;
    };
    auto append = [&](std::u32string_view piece) {
        TextRun look = current();
        // A run starts only when the look really changes, so characters added one by one join up,
        // and ab<b></b>cd stays a single run.
        if (runs.empty() || runs.back().style != look.style || runs.back().hasColor != look.hasColor ||
            (look.hasColor && !runs.back().color.Equals(look.color)) || runs.back().size != look.size)
            runs.push_back(std::move(look));
        runs.back().text.append(piece);
    };
    size_t i = 0;
    while (i < chars.size()) {
        if (chars[i] == U'<') {
            // Only the nearest > is tried, and a refused < is kept as one character before the
            // scan goes on. In <<b> the first try reads "<b" and fails, the second finds the tag.
            const size_t close = chars.find(U'>', i + 1);
            Tag tag{};
            if (close != std::u32string::npos &&
                ParseTag(std::u32string_view(chars).substr(i + 1, close - i - 1), tag)) {
                bool applied = true;
                switch (tag.kind) {
                case Tag::Bold:
                    // With nothing open the count stays at 0 and applied becomes false, which
                    // sends the tag to the literal path below; the other kinds do the same.
                    if (tag.closing)
                        applied = bold > 0 && (--bold, true);
                    else
                        ++bold;
                    break;
                case Tag::Italic:
                    if (tag.closing)
                        applied = italic > 0 && (--italic, true);
                    else
                        ++italic;
                    break;
                case Tag::ColorTag:
                    if (tag.closing)
                        applied = !colors.empty() && (colors.pop_back(), true);
                    else
                        colors.push_back(tag.color);
                    break;
                case Tag::Size:
                    if (tag.closing)
                        applied = !sizes.empty() && (sizes.pop_back(), true);
                    else
                        sizes.push_back(tag.size);
                    break;
                }
                if (applied) {
                    // A tag opens a run even before any text, so an empty label still has its look.
                    i = close + 1;
                    continue;
                }
            }
        }
        append(std::u32string_view(chars).substr(i, 1));
        ++i;
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::u32string out;
    for (const TextRun& run : ParseRichText(text)) out += run.text;
    return EncodeUtf8(out);
}

} // namespace nh
