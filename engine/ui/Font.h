#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ResourceKind.h"

namespace nh {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// One glyph at one pixel size, in whole pixels (y up from the baseline).
struct GlyphMetrics {
    float advance = 0;
    int bearingX = 0; // left edge of the bitmap from the pen
    int bearingY = 0; // top edge of the bitmap above the baseline
    int width = 0;
    int height = 0;
    bool found = false; // the face has this character (otherwise the metrics are its missing-glyph box)
};

// A font family read with FreeType: the regular face and, when the files are beside it, bold,
// italic and bold italic ones (a missing style falls back to the regular face). Sizes are whole
// pixels; metrics come from the hinted outlines, as they are drawn.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens a font file; null with `error` naming the file when it cannot be read as a font.
    static std::shared_ptr<Font> Load(const std::string& path, std::string& error);
    // A family by name ("DejaVuSans", "DejaVuSerif", "DejaVuSansMono"), searched in the override
    // folder (SetSearchOverride, or the NH_FONT_DIR environment variable), then the standard font
    // folders. Loaded once per process. Null with `error` listing every path tried.
    static std::shared_ptr<Font> Find(std::string_view family, std::string& error);
    // Find, logging the error once per family; the default family when `family` is empty.
    static std::shared_ptr<Font> Get(std::string_view family);
    static constexpr std::string_view DefaultFamily = "DejaVuSans";
    static void SetSearchOverride(std::string folder);
    static std::vector<std::string> SearchFolders();

    const std::string& family() const { return family_; }
    const std::string& path() const { return path_; }

    GlyphMetrics Glyph(char32_t codepoint, int pixelSize, FontStyle style = FontStyle::Normal);
    float Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style = FontStyle::Normal);
    float Ascender(int pixelSize, FontStyle style = FontStyle::Normal);
    float Descender(int pixelSize, FontStyle style = FontStyle::Normal); // negative: below the baseline
    float LineHeight(int pixelSize, FontStyle style = FontStyle::Normal);
    // The glyph's coverage bitmap, rows top to bottom, one byte per pixel (width x height of Glyph).
    std::vector<uint8_t> Render(char32_t codepoint, int pixelSize, FontStyle style = FontStyle::Normal);

    // A process-unique number for glyph caches.
    uint32_t id() const { return id_; }

private:
    struct Impl;
    Font();
    std::unique_ptr<Impl> impl_;
    std::string family_;
    std::string path_;
    uint32_t id_ = 0;
};

// Fonts by name in scene data: the family, as Font::Find takes it.
NH_RESOURCE_KIND(Font, "font");

} // namespace nh
