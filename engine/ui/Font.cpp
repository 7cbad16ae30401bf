/*
 * Finds TrueType files on disk, opens them through FreeType and answers what layout and drawing
 * ask about single glyphs. Find and Get turn a family name into a shared Font; Load does the
 * opening and records what the later style lookup needs. The metric calls get their face from
 * Impl::Sized, because a FreeType face holds one current size and one glyph slot that the next
 * load overwrites. Glyph caches its numbers, while Render makes its bitmap anew and fits it into
 * the box that Glyph reported.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/base/Log.h"

namespace nh {

namespace {

// The function static starts FreeType once, at first use. After a failure the null stays for the
// rest of the process, and Load checks for it before opening anything.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) Log::Error("Font: FreeType could not start");
        return lib;
    }();
    return library;
}

std::string& SearchOverride() {
    static std::string folder;
    return folder;
}

// Counting starts at 1, so 0 stays the mark of a Font that Load has not numbered. Glyph caches key
// on this number and not on the address, which a later font could reuse.
std::atomic<uint32_t> nextFontId{1};

} // namespace

struct Font::Impl {
    struct Face {
        FT_Face face = nullptr;
        int size = 0;
        // Set once the style's files have been looked for, so a missing style costs the disk
        // search one time only.
        bool tried = false;
    };
    std::string basePath; // path without ".ttf", for the style siblings
    Face faces[4];
    std::unordered_map<uint64_t, GlyphMetrics> metrics;

    ~Impl() {
        for (Face& f : faces)
            if (f.face && (&f == &faces[0] || f.face != faces[0].face)) FT_Done_Face(f.face);
    }

    // The returned face is shared and keeps this size just until a call asks for another one, so
    // callers use it at once and do not store it.
    FT_Face Sized(FontStyle style, int pixelSize) {
        Face* f = &faces[static_cast<int>(style)];
        if (!f->tried) {
            f->tried = true;
            static const char* const suffixes[4][2] = {
                {"", ""}, {"-Bold", "-Bold"}, {"-Oblique", "-Italic"}, {"-BoldOblique", "-BoldItalic"}};
            // Slanted faces go by two names, tried in turn: Italic beside "/fonts/DejaVuSans.ttf"
            // means "/fonts/DejaVuSans-Oblique.ttf", then "/fonts/DejaVuSans-Italic.ttf". The
            // Normal row is not reached for a font from Load, which marks slot 0 as tried.
            for (const char* suffix : suffixes[static_cast<int>(style)]) {
                const std::string path = basePath + suffix + ".ttf";
                if (std::filesystem::exists(path) && FT_New_Face(Library(), path.c_str(), 0, &f->face) == 0) break;
                f->face = nullptr;
            }
        }
        // The fallback moves f itself to slot 0, so the size check below reads and updates the
        // record of the face really in use.
        if (!f->face) f = &faces[0];
        pixelSize = std::max(1, pixelSize);
        if (f->size != pixelSize) {
            FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixelSize));
            f->size = pixelSize;
        }
        return f->face;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    if (!Library()) {
        error = "FreeType could not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (!std::filesystem::is_regular_file(path) || FT_New_Face(Library(), path.c_str(), 0, &face) != 0) {
        error = "cannot read the font file '" + path + "'";
        return nullptr;
    }
    // Bitmap-only fonts are refused, since Sized must be able to set whatever pixel size it is
    // asked for.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        error = "the font file '" + path + "' has no scalable outlines";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->impl_->faces[0].face = face;
    font->impl_->faces[0].tried = true;
    std::filesystem::path p(path);
    font->impl_->basePath = (p.parent_path() / p.stem()).string();
    font->family_ = p.stem().string();
    font->path_ = path;
    font->id_ = nextFontId++;
    return font;
}

void Font::SetSearchOverride(std::string folder) { SearchOverride() = std::move(folder); }

std::vector<std::string> Font::SearchFolders() {
    // The order is the priority, as Find takes the first folder whose file loads. Folders are not
    // checked for existence here, and the environment is read again at each call.
    std::vector<std::string> folders;
    if (!SearchOverride().empty()) folders.push_back(SearchOverride());
    if (const char* env = std::getenv("NH_FONT_DIR"); env && *env) folders.emplace_back(env);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/dejavu");
    folders.emplace_back("/usr/share/fonts/TTF");
    folders.emplace_back("/usr/local/share/fonts");
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.local/share/fonts");
    return folders;
}

std::shared_ptr<Font> Font::Find(std::string_view family, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> loaded;
    // Held through search and load, so two threads asking for one family cannot open it twice. Get
    // takes its own mutex only after Find has returned.
    std::lock_guard lock(mutex);
    const std::string name(family.empty() ? DefaultFamily : family);
    // Only plain file names: a family name from data must not walk out of the font folders.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") {
        error = "font family '" + name + "' is not a plain name";
        return nullptr;
    }
    // Only successes are stored: a failed family is searched for again at the next call, while a
    // loaded one stays even when the search folders change.
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    std::string tried;
    for (const std::string& folder : SearchFolders()) {
        const std::string path = folder + "/" + name + ".ttf";
        if (!tried.empty()) tried += ", ";
        tried += path;
        if (!std::filesystem::is_regular_file(path)) continue;
        std::string loadError;
        if (auto font = Load(path, loadError)) {
            loaded.emplace(name, font);
            return font;
        }
        // A file that exists but does not load does not end the search; its reason joins the list
        // and the next folder is tried.
        tried += " (" + loadError + ")";
    }
    error = "font '" + name + "' not found; looked for " + tried + " (install fonts-dejavu-core or set NH_FONT_DIR)";
    return nullptr;
}

std::shared_ptr<Font> Font::Get(std::string_view family) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::string error;
    auto font = Find(family, error);
    if (!font) {
        std::lock_guard lock(mutex);
        if (reported.insert(std::string(family)).second) Log::Error("Font: ", error);
    }
    return font;
}

GlyphMetrics Font::Glyph(char32_t codepoint, int pixelSize, FontStyle style) {
    // Size fills bits 0 to 19, style starts at bit 20 and the codepoint at bit 24: 'A' (65) in
    // Bold at 16 is 65 << 24 | 1 << 20 | 16. The clamp keeps an extreme size out of the style
    // bits.
    const uint64_t key = (uint64_t(codepoint) << 24) | (uint64_t(static_cast<int>(style)) << 20) |
                         uint64_t(std::clamp(pixelSize, 0, 0xFFFFF));
    if (auto it = impl_->metrics.find(key); it != impl_->metrics.end()) return it->second;
    GlyphMetrics m;
    FT_Face face = impl_->Sized(style, pixelSize);
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    m.found = index != 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        m.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // FreeType measures in 1/64 pixel. Left and bottom round down, right and top round up, so
        // the box covers the whole outline: bearing 60 and width 70 give left 0 and right ceil(130
        // / 64) = 3, so 3 pixels, where rounding the width alone would give 2.
        m.bearingX = static_cast<int>(std::floor(slot->metrics.horiBearingX / 64.0));
        m.bearingY = static_cast<int>(std::ceil(slot->metrics.horiBearingY / 64.0));
        m.width = static_cast<int>(std::ceil((slot->metrics.horiBearingX + slot->metrics.width) / 64.0)) - m.bearingX;
        m.height =
            m.bearingY - static_cast<int>(std::floor((slot->metrics.horiBearingY - slot->metrics.height) / 64.0));
    }
    // A glyph that failed to load is cached too, with zero sizes, and is not tried again.
    impl_->metrics.emplace(key, m);
    return m;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) {
    FT_Face face = impl_->Sized(style, pixelSize);
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0;
    return static_cast<float>(delta.x) / 64.0f;
}

float Font::Ascender(int pixelSize, FontStyle style) {
    return static_cast<float>(impl_->Sized(style, pixelSize)->size->metrics.ascender) / 64.0f;
}

float Font::Descender(int pixelSize, FontStyle style) {
    return static_cast<float>(impl_->Sized(style, pixelSize)->size->metrics.descender) / 64.0f;
}

float Font::LineHeight(int pixelSize, FontStyle style) {
    return static_cast<float>(impl_->Sized(style, pixelSize)->size->metrics.height) / 64.0f;
}

std::vector<uint8_t> Font::Render(char32_t codepoint, int pixelSize, FontStyle style) {
    const GlyphMetrics m = Glyph(codepoint, pixelSize, style);
    std::vector<uint8_t> out(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0);
    if (out.empty()) return out;
    // Needed although Glyph ran just before: on a cache hit Glyph touches no face, which may still
    // be at another size.
    FT_Face face = impl_->Sized(style, pixelSize);
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return out;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    // Place the rendered bitmap in the box the metrics promised, so layout and drawing agree.
    const int offX = face->glyph->bitmap_left - m.bearingX;
    // With the box top 11 above the baseline and the bitmap top at 10, offY is 1 and the first row
    // stays blank. The range checks below drop pixels that fall outside the box.
    const int offY = m.bearingY - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const int y = static_cast<int>(row) + offY;
        if (y < 0 || y >= m.height) continue;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int x = static_cast<int>(col) + offX;
            if (x < 0 || x >= m.width) continue;
            out[static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)] =
                bm.buffer[static_cast<ptrdiff_t>(row) * bm.pitch + col];
        }
    }
    return out;
}

} // namespace nh
