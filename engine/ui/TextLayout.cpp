#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/TextUtil.h"

namespace nh {

namespace {

struct Item {
    char32_t c;
    int size;
    FontStyle style;
    Color color;
    float advance;
};

struct Line {
    std::vector<Item> items;
    float width = 0; // up to the last character that is not a space
    float ascent = 0;
    float height = 0;
};

constexpr float Epsilon = 0.01f;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

} // namespace

TextLayoutResult LayoutText(std::string_view text, const TextSettings& s) {
    TextLayoutResult result;
    if (!s.font) return result;
    Font& font = *s.font;
    const int baseSize = std::max(1, s.size);

    std::vector<Item> items;
    auto addRun = [&](const std::u32string& chars, FontStyle style, int size, Color color) {
        for (char32_t c : chars) {
            float advance = 0;
            if (c == U'\t')
                advance = font.Glyph(U' ', size, style).advance * 4;
            else if (c != U'\n' && c != U'\r')
                advance = font.Glyph(c, size, style).advance;
            items.push_back({c, size, style, color, advance});
        }
    };
    if (s.richText) {
        for (const TextRun& run : ParseRichText(text)) {
            const FontStyle style = static_cast<FontStyle>(static_cast<int>(run.style) | static_cast<int>(s.style));
            const int size =
                run.size > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * s.tagSizeScale)))
                             : baseSize;
            addRun(run.text, style, size, run.hasColor ? run.color : s.color);
        }
    } else {
        addRun(DecodeUtf8(text), s.style, baseSize, s.color);
    }

    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && s.width > 0;
    std::vector<Line> lines(1);
    auto measure = [&](Line& line) {
        float pen = 0, last = 0;
        for (const Item& it : line.items) {
            pen += it.advance;
            if (!IsSpace(it.c)) last = pen;
        }
        line.width = last;
    };
    auto finish = [&](Line& line) {
        measure(line);
        int maxSize = line.items.empty() ? baseSize : 0;
        float ascent = 0, height = 0;
        for (const Item& it : line.items) maxSize = std::max(maxSize, it.size);
        if (line.items.empty()) {
            ascent = font.Ascender(baseSize, s.style);
            height = font.LineHeight(baseSize, s.style);
        }
        for (const Item& it : line.items) {
            ascent = std::max(ascent, font.Ascender(it.size, it.style));
            height = std::max(height, font.LineHeight(it.size, it.style));
        }
        line.ascent = ascent;
        line.height = height * s.lineSpacing;
    };

    float pen = 0;
    bool brokeWord = false;
    int breakAt = -1; // index in the current line just after the last space run
    for (const Item& it : items) {
        Line& line = lines.back();
        if (it.c == U'\r') continue;
        if (it.c == U'\n') {
            lines.emplace_back();
            pen = 0;
            breakAt = -1;
            continue;
        }
        if (wrap && !IsSpace(it.c) && pen + it.advance > s.width + Epsilon && !line.items.empty()) {
            Line next;
            if (breakAt > 0) {
                next.items.assign(line.items.begin() + breakAt, line.items.end());
                line.items.resize(static_cast<size_t>(breakAt));
            } else {
                brokeWord = true;
            }
            lines.push_back(std::move(next));
            pen = 0;
            for (const Item& moved : lines.back().items) pen += moved.advance;
            breakAt = -1;
        }
        Line& target = lines.back();
        target.items.push_back(it);
        pen += it.advance;
        if (IsSpace(it.c)) breakAt = static_cast<int>(target.items.size());
    }
    for (Line& line : lines) finish(line);

    float total = 0;
    for (const Line& line : lines) {
        total += line.height;
        result.width = std::max(result.width, line.width);
    }
    result.height = total;
    result.lineCount = static_cast<int>(lines.size());

    const bool truncate = s.verticalOverflow == VerticalWrapMode::Truncate;
    int visible = 0;
    float visibleHeight = 0;
    for (const Line& line : lines) {
        if (truncate && visibleHeight + line.height > s.height + Epsilon) break;
        visibleHeight += line.height;
        ++visible;
    }
    result.visibleLineCount = visible;
    result.fits = total <= s.height + Epsilon && result.width <= s.width + Epsilon && !brokeWord;

    const int anchor = static_cast<int>(s.alignment);
    const float hAlign = (anchor % 3) * 0.5f;
    const float vAlign = (anchor / 3) * 0.5f;
    float top = (s.height - visibleHeight) * vAlign;
    for (int li = 0; li < visible; ++li) {
        const Line& line = lines[static_cast<size_t>(li)];
        const float baseline = top + line.ascent;
        float x = std::round((s.width - line.width) * hAlign);
        for (const Item& it : line.items) {
            if (!IsSpace(it.c)) result.glyphs.push_back({it.c, it.size, it.style, it.color, x, std::round(baseline)});
            x += it.advance;
        }
        top += line.height;
    }
    return result;
}

int BestFitSize(std::string_view text, TextSettings settings, int minSize, int maxSize) {
    minSize = std::max(1, minSize);
    maxSize = std::max(minSize, maxSize);
    for (int size = maxSize; size > minSize; --size) {
        settings.size = size;
        if (LayoutText(text, settings).fits) return size;
    }
    return minSize;
}

} // namespace nh
