/*
 * Flattens plain or rich text into a list of measured characters, cuts that list into lines, then
 * places the visible glyphs in the box by the alignment. Lines are index ranges into the list, so
 * moving a word to the next line copies nothing. Both lists are scratch buffers shared by the
 * layouts of one thread, so a layout must finish before the next one starts there. The best-fit
 * search runs a full layout for each size it tries and reads only whether it fits.
 */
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

// A line is a run of consecutive items; the items themselves stay in one list.
struct Line {
    // Half open: end is one past the last item, and begin == end is an empty line.
    size_t begin = 0, end = 0;
    float width = 0; // up to the last character that is not a space
    float ascent = 0;
    float height = 0;
};

// Slack for rounding in the summed advances, so text that exactly fills the box is not wrapped or
// cut.
constexpr float Epsilon = 0.01f;

// 0x3000 is the full-width ideographic space. A no-break space is not listed, so lines do not
// break at it.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Kept between layouts on this thread, so that laying a label out again (a typewriter adds a character
// every frame) reuses the buffers instead of allocating them anew.
struct Scratch {
    std::vector<Item> items;
    std::vector<Line> lines;
};
Scratch& ScratchBuffers() {
    thread_local Scratch scratch;
    return scratch;
}

} // namespace

TextLayoutResult LayoutText(std::string_view text, const TextSettings& s) {
    TextLayoutResult result;
    LayoutTextInto(text, s, result);
    return result;
}

void LayoutTextInto(std::string_view text, const TextSettings& s, TextLayoutResult& result) {
    result.glyphs.clear();
    result.lineCount = result.visibleLineCount = 0;
    result.width = result.height = 0;
    result.fits = false;
    // The result is reset before this return, so a reused one does not keep old glyphs when there
    // is no font.
    if (!s.font) return;
    Font& font = *s.font;
    const int baseSize = std::max(1, s.size);

    Scratch& scratch = ScratchBuffers();
    std::vector<Item>& items = scratch.items;
    items.clear();
    // Carriage returns are neither drawn nor measured: they are left out here.
    auto addRun = [&](std::u32string_view chars, FontStyle style, int size, Color color) {
        for (char32_t c : chars) {
            if (c == U'\r') continue;
            float advance = 0;
            if (c == U'\t')
                advance = font.Glyph(U' ', size, style).advance * 4;
            else if (c != U'\n')
                advance = font.Glyph(c, size, style).advance;
            items.push_back({c, size, style, color, advance});
        }
    };
    if (s.richText) {
        for (const TextRun& run : ParseRichText(text)) {
            const FontStyle style = static_cast<FontStyle>(static_cast<int>(run.style) | static_cast<int>(s.style));
            // A tag size of 20 at a scale of 1.5 gives 30 pixels; the lower bound keeps a small
            // scale from rounding it to 0.
            const int size =
                run.size > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * s.tagSizeScale)))
                             : baseSize;
            addRun(run.text, style, size, run.hasColor ? run.color : s.color);
        }
    } else {
        addRun(DecodeUtf8(text), s.style, baseSize, s.color);
    }

    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && s.width > 0;
    std::vector<Line>& lines = scratch.lines;
    lines.assign(1, Line{});
    auto finish = [&](Line& line) {
        float pen = 0, last = 0;
        int maxSize = line.begin == line.end ? baseSize : 0;
        float ascent = 0, height = 0;
        // A blank line has no items to measure, so it takes its height from the base size.
        if (line.begin == line.end) {
            ascent = font.Ascender(baseSize, s.style);
            height = font.LineHeight(baseSize, s.style);
        }
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            pen += it.advance;
            // Spaces at the end do not count towards the width, so they do not shift centred or
            // right-aligned lines.
            if (!IsSpace(it.c)) last = pen;
            maxSize = std::max(maxSize, it.size);
            ascent = std::max(ascent, font.Ascender(it.size, it.style));
            height = std::max(height, font.LineHeight(it.size, it.style));
        }
        line.width = last;
        line.ascent = ascent;
        line.height = height * s.lineSpacing;
    };

    float pen = 0;
    bool brokeWord = false;
    size_t breakAt = 0; // index just after the last space run of the current line; 0: none
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.c == U'\n') {
            lines.back().end = i;
            // The newline itself belongs to neither line, and text that ends in one gets a last,
            // empty line.
            lines.push_back(Line{i + 1, i + 1});
            pen = 0;
            breakAt = 0;
            continue;
        }
        Line& line = lines.back();
        // Spaces never wrap; they may hang over the edge. The test against line.begin leaves at
        // least one item on a line, even when a single glyph is wider than the box. With advances
        // of 10 and a width of 50, "abc defg" overflows at e: breakAt is 4, so the new line starts
        // at d.
        if (wrap && !IsSpace(it.c) && pen + it.advance > s.width + Epsilon && i > line.begin) {
            // The word moves to the next line whole when a space came before it on this one.
            const bool atSpace = breakAt > line.begin;
            const size_t next = atSpace ? breakAt : i;
            if (!atSpace) brokeWord = true;
            line.end = next;
            // This may move the vector's storage, so the reference line must not be used after it.
            lines.push_back(Line{next, next});
            pen = 0;
            // Characters of the moved word that were already passed count on the new line: in the
            // example pen restarts at 10, for d.
            for (size_t moved = next; moved < i; ++moved) pen += items[moved].advance;
            breakAt = 0;
        }
        pen += it.advance;
        if (IsSpace(it.c)) breakAt = i + 1;
    }
    lines.back().end = items.size();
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
        // Stops at the first line that does not fit, so the visible lines are a leading run even
        // if a later one is shorter.
        if (truncate && visibleHeight + line.height > s.height + Epsilon) break;
        visibleHeight += line.height;
        ++visible;
    }
    result.visibleLineCount = visible;
    result.fits = total <= s.height + Epsilon && result.width <= s.width + Epsilon && !brokeWord;

    const int anchor = static_cast<int>(s.alignment);
    // The anchor value is read as a 3 by 3 grid, row by row: 5 gives hAlign 1 and vAlign 0.5, the
    // right end of the middle row.
    const float hAlign = (anchor % 3) * 0.5f;
    const float vAlign = (anchor / 3) * 0.5f;
    // Only the visible lines are aligned. Lines taller than the box get a negative top: height 0
    // with 40 of text, centred, starts at -20.
    float top = (s.height - visibleHeight) * vAlign;
    for (int li = 0; li < visible; ++li) {
        const Line& line = lines[static_cast<size_t>(li)];
        const float baseline = top + line.ascent;
        // The line start is rounded to a whole pixel, while later pens keep their fractions so
        // that errors do not add up.
        float x = std::round((s.width - line.width) * hAlign);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            if (!IsSpace(it.c)) result.glyphs.push_back({it.c, it.size, it.style, it.color, x, std::round(baseline)});
            x += it.advance;
        }
        top += line.height;
    }
}

int BestFitSize(std::string_view text, TextSettings settings, int minSize, int maxSize) {
    minSize = std::max(1, minSize);
    maxSize = std::max(minSize, maxSize);
    // The minimum itself is not laid out, as it is the answer either way: for 10 to 14 the sizes
    // tried are 14 down to 11.
    for (int size = maxSize; size > minSize; --size) {
        settings.size = size;
        if (LayoutText(text, settings).fits) return size;
    }
    return minSize;
}

} // namespace nh
