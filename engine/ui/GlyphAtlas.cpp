/*
 * Packs glyph bitmaps into shared image pages. Get answers from its cache, or measures the glyph,
 * has Place reserve a spot on the last page and copies the rendered coverage there. Space is given
 * back only by Clear, which drops the cache and the pages together.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>

namespace nh {

void GlyphAtlas::Clear() {
    glyphs_.clear();
    pages_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    constexpr int Pad = 1;
    // Too big even for an empty page: at 1024 the limit is 1023, as one pixel is kept free between
    // neighbours. Get then stores the glyph without a page.
    if (width + Pad > pageSize_ || height + Pad > pageSize_) return false;
    auto newPage = [&] {
        auto page = std::make_shared<OverlayImage>();
        page->width = page->height = pageSize_;
        page->rgba.assign(static_cast<size_t>(pageSize_) * static_cast<size_t>(pageSize_) * 4, 0);
        for (size_t i = 0; i < page->rgba.size(); i += 4) page->rgba[i] = page->rgba[i + 1] = page->rgba[i + 2] = 255;
        pages_.push_back(page);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    };
    if (pages_.empty()) newPage();
    // A full row ends at its tallest glyph. The page check must follow, since the new row may not
    // fit in height either.
    if (shelfX_ + width + Pad > pageSize_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + Pad > pageSize_) newPage();
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + Pad;
    shelfHeight_ = std::max(shelfHeight_, height + Pad);
    return true;
}

const AtlasGlyph& GlyphAtlas::Get(Font& font, char32_t codepoint, int pixelSize, FontStyle style) {
    const Key key{font.id(), codepoint, pixelSize, static_cast<int>(style)};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    AtlasGlyph g;
    const GlyphMetrics m = font.Glyph(codepoint, pixelSize, style);
    g.width = m.width;
    g.height = m.height;
    g.bearingX = m.bearingX;
    g.bearingY = m.bearingY;
    int x = 0, y = 0;
    if (m.width > 0 && m.height > 0 && Place(m.width, m.height, x, y)) {
        const std::vector<uint8_t> bitmap = font.Render(codepoint, pixelSize, style);
        OverlayImage& page = *pages_.back();
        // Pages store rows bottom to top; the bitmap comes top row first.
        for (int row = 0; row < m.height; ++row) {
            // With y 20 and height 10, bitmap row 0 lands on page row 29 and row 9 on row 20.
            const int py = y + (m.height - 1 - row);
            for (int col = 0; col < m.width; ++col) {
                const size_t at =
                    (static_cast<size_t>(py) * static_cast<size_t>(page.width) + static_cast<size_t>(x + col)) * 4;
                page.rgba[at + 3] =
                    bitmap[static_cast<size_t>(row) * static_cast<size_t>(m.width) + static_cast<size_t>(col)];
            }
        }
        ++page.version;
        g.page = pages_.back();
        const float size = static_cast<float>(pageSize_);
        g.uvMin = {static_cast<float>(x) / size, static_cast<float>(y) / size};
        g.uvMax = {static_cast<float>(x + m.width) / size, static_cast<float>(y + m.height) / size};
    }
    // The reference survives later insertions, as unordered_map does not move its elements, but
    // not Clear.
    return glyphs_.emplace(key, std::move(g)).first->second;
}

} // namespace nh
