#pragma once

#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace nh {

// TextAnchor (shared with world text meshes) comes from the renderer.
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    Font* font = nullptr;
    int size = 14;
    FontStyle style = FontStyle::Normal;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
    float tagSizeScale = 1; // <size=N> tags give N times this (the canvas scale when drawing)
    float width = 0;        // the box, in pixels at `size`
    float height = 0;
};

// A placed glyph: pen position on its baseline, measured from the box's top-left corner, y down.
struct PlacedGlyph {
    char32_t codepoint = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    Color color;
    float x = 0;
    float baseline = 0;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int lineCount = 0;        // lines the text breaks into
    int visibleLineCount = 0; // those kept after vertical truncation
    float width = 0;          // the widest line
    float height = 0;         // all lines
    // Every line within the box's width, all lines within its height, and no word broken apart.
    bool fits = false;
};

// Breaks the text into lines (at spaces when wrapping; a word wider than the box breaks between
// characters), aligns them in the box, and drops the lines that do not fit when truncating.
TextLayoutResult LayoutText(std::string_view text, const TextSettings& settings);
// The same into `out`, whose glyph list keeps its capacity: a label laid out again allocates nothing
// once its buffers have grown to the text.
void LayoutTextInto(std::string_view text, const TextSettings& settings, TextLayoutResult& out);

// The largest whole size from maxSize down to minSize at which the text fits the box; minSize when
// none does. Sizes are tested one by one, so a size that happens to fit after a larger one failed
// is still found (hinted metrics do not always grow with the size).
int BestFitSize(std::string_view text, TextSettings settings, int minSize, int maxSize);

} // namespace nh
