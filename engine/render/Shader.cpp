/*
 * Keeps one process-wide table of shaders by name, filled with the built-in ones on first use.
 * Find looks a name up under the table's lock and adds a record when the name is new, so later
 * calls for it return the same object. Nothing here removes an entry, and callers share them as
 * const.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/base/Log.h"

namespace nh {

namespace {

struct Catalogue {
    std::mutex lock;
    // std::less<> lets find() compare a string_view directly, without building a std::string for
    // the lookup.
    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;

    Catalogue() {
        auto add = [this](std::string name, std::vector<std::string> properties) {
            auto shader = std::make_shared<Shader>();
            // Copied rather than moved, since the same string becomes the map key below.
            shader->name = name;
            shader->properties = std::move(properties);
            shader->builtIn = true;
            shaders.emplace(std::move(name), std::move(shader));
        };
        add("Standard", {"_Color", "_MainTex", "_EmissionColor", "_Glossiness", "_Roughness", "_Metallic", "_BumpMap",
                         "_BumpScale", "_TileSize"});
        add("Unlit/Color", {"_Color"});
        add("Unlit/Texture", {"_Color", "_MainTex"});
        add("Sprites/Default", {"_Color", "_MainTex"});
        add("Particles/Unlit", {"_Color", "_MainTex"});
        add("Text/World", {"_Color", "_MainTex"});
        add("Filters/Gamma", {"_Gamma", "_RgbTex"});
        add("Filters/NormalOverlay", {"_BlendTex", "_BumpMap", "_BlendAmount", "_EdgeSharpness", "_Distortion"});
        add("Filters/Blur", {"_Radius"});
        add("Filters/MotionBlur", {"_Amount"});
        add("Filters/PixelDither", {"bitsPerChannel", "orderedBayer", "levels", "screenSize", "ascii", "_Dither"});
        add("Filters/ColorPrecision", {"_Colors", "_usePalette", "_Palette"});
        add("Filters/VHS", {"_VHSTex", "_yScanline", "_xScanline", "_Color"});
        add("Filters/CRT",
            {"_Distortion", "_Gamma", "_YExtra", "_curvatureSet1", "_curvatureSet2", "_dotWeight", "_TextureSize",
             "_rgb1R", "_rgb1G", "_rgb1B", "_rgb2R", "_rgb2G", "_rgb2B", "_LumaSharpen"});
        add("Filters/Grain", {"_Intensity", "_Size"});
        add("Filters/ColorLookup", {"_LutTex", "_Amount"});
        add("Filters/OldTvScreen", {"_Saturation", "_Aberration", "_Noise", "_Static", "_StaticVertical"});
        add("Filters/OldTvTube", {"_ScanLines", "_RadialDistortion"});
        add("Filters/NtscCrt",
            {"_VideoMode", "_DisplaySize", "_Stretch", "_Curvature", "_RollingFlicker", "_RFNoise", "_LumaSharpen"});
    }
};

Catalogue& TheCatalogue() {
    // C++ builds a local static once even when threads race to the first call, so the constructor
    // fills the map without taking the lock.
    static Catalogue catalogue;
    return catalogue;
}

} // namespace

bool Shader::Declares(std::string_view property) const {
    // An exact, case-sensitive match. A record made for an unknown name has no properties, so it
    // declares nothing.
    return std::find(properties.begin(), properties.end(), property) != properties.end();
}

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    if (name.empty()) {
        Log::Error("Shader::Find: no shader name given");
        return nullptr;
    }
    Catalogue& c = TheCatalogue();
    // Held over both the search and the insertion, so two threads asking for the same new name get
    // one record.
    std::lock_guard guard(c.lock);
    if (auto it = c.shaders.find(name); it != c.shaders.end()) return it->second;
    auto shader = std::make_shared<Shader>();
    // builtIn stays false, which tells this record from a built-in shader.
    shader->name = std::string(name);
    return c.shaders.emplace(std::string(name), std::move(shader)).first->second;
}

} // namespace nh
