#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/OverlayDrawList.h"
#include "engine/ui/Font.h"

namespace nh {

// Where a glyph's bitmap sits in the atlas, and how it sits on the pen.
struct AtlasGlyph {
    std::shared_ptr<const OverlayImage> page; // null for glyphs without pixels (spaces)
    Vector2 uvMin, uvMax;
    int width = 0, height = 0;
    int bearingX = 0, bearingY = 0;
};

// Glyph bitmaps packed in rows into white RGBA pages whose alpha is the coverage; a full page starts
// the next one. Pixels are added as glyphs are first drawn, each addition bumping the page version.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 1024) : pageSize_(pageSize) {}

    const AtlasGlyph& Get(Font& font, char32_t codepoint, int pixelSize, FontStyle style);
    const std::vector<std::shared_ptr<OverlayImage>>& pages() const { return pages_; }
    void Clear();

private:
    struct Key {
        uint32_t font;
        char32_t codepoint;
        int size;
        int style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (size_t(k.font) * 1000003u) ^ (size_t(k.codepoint) * 7919u) ^ (size_t(k.size) << 8) ^
                   size_t(k.style);
        }
    };
    bool Place(int width, int height, int& x, int& y);

    int pageSize_;
    std::vector<std::shared_ptr<OverlayImage>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
};

} // namespace nh
