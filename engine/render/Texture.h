#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    // Drawn from a chain of halved copies, the one nearest the size on screen (trilinear filtering
    // always uses them): far and slanted surfaces do not shimmer. Textures from files have them.
    bool mipMaps = false;

    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }

protected:
    Texture(int width, int height);
    int width_;
    int height_;

private:
    uint64_t id_;
};

// Pixels kept on the CPU, RGBA8, rows bottom to top. Edits count once Apply is called.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height);

    Color GetPixel(int x, int y) const;               // clamped to the edges
    void SetPixel(int x, int y, Color color);         // outside the texture: ignored
    void SetPixels(const std::vector<Color>& colors); // width * height colours, else an error log
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    std::vector<uint8_t>& mutableRgba() { return rgba_; }
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

    // The largest texture a file may hold (docs/textures.md): 8192 pixels a side and 16.7 million
    // pixels (64 MB decoded) in all. Larger files are refused before they are decoded.
    static constexpr uint32_t MaxTextureSide = 8192;
    static constexpr uint64_t MaxTexturePixels = 4096ull * 4096ull;

    // assets/textures/<name>.png under the resources root; null with `error` naming the file.
    static std::shared_ptr<Texture2D> Load(const std::string& name, std::string* error = nullptr);
    static std::shared_ptr<Texture2D> LoadPng(const std::string& path, std::string& error);
    // The bytes of a PNG file; `path` only names it in errors.
    static std::shared_ptr<Texture2D> DecodePng(std::string_view bytes, const std::string& path, std::string& error);
    // Writes RGBA8 pixels (rows bottom to top) as a PNG file; the file appears whole or not at all.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string& error);

private:
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 1;
};

// A target a camera draws into, read by materials as a texture.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    int depthBits() const { return depthBits_; }
    bool isTemporary() const { return temporary_; }

    // Borrowed for this frame from the current world's pool; hand it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

private:
    friend class RenderSystem;
    int depthBits_;
    bool temporary_ = false;
};

// Textures by name in scene data: textures/<name>.png, or the render texture that
// textures/<name>.rendertexture.json describes (so a camera draws what a material shows).
NH_RESOURCE_KIND(Texture, "texture");
NH_RESOURCE_KIND(RenderTexture, "renderTexture");
NH_RESOURCE_KIND(Texture2D, "texture");

} // namespace nh
