/*
 * Keeps 2D textures as RGBA bytes, four to a pixel with the bottom row first, and moves such
 * pixels to and from PNG files through libpng's simplified API. Load checks the name and builds a
 * path, LoadPng reads the whole file, and DecodePng checks the declared size before decoding into
 * a new texture; a failure returns null with a message. WritePng goes the other way from a raw
 * byte buffer. Temporary render textures are borrowed from the current world's render system.
 */
#include "engine/render/Texture.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace nh {

NH_REGISTER_ENUM(FilterMode, {"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear},
                 {"Trilinear", FilterMode::Trilinear});
NH_REGISTER_ENUM(TextureWrapMode, {"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp},
                 {"Mirror", TextureWrapMode::Mirror});

namespace {

// Atomic, so textures made on different threads get different ids. The first one is 1.
std::atomic<uint64_t> nextTextureId{1};

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5, then 128. The clamp keeps
// values outside 0..1 from overflowing the byte, so 2.0 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

} // namespace

Texture::Texture(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), id_(nextTextureId++) {}

// Sized from the base's width_ and height_, already clamped to zero or more, so a negative size
// gives an empty buffer instead of wrapping to a huge one. Filling with 255 makes a new texture
// opaque white.
Texture2D::Texture2D(int width, int height)
    : Texture(width, height), rgba_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255) {}

Color Texture2D::GetPixel(int x, int y) const {
    // An empty texture has no edge pixel to fall back on, and the clamps below would get an upper
    // limit of -1.
    if (width_ == 0 || height_ == 0) return Color::clear();
    // Reads outside the picture return the nearest edge pixel, whereas SetPixel ignores writes
    // there.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    // A list of the wrong length is refused whole, before any pixel changes.
    if (colors.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        Log::Error("Texture '", name, "': SetPixels got ", colors.size(), " colours for ", width_, " x ", height_);
        return;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, colors[static_cast<size_t>(y * width_ + x)]);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& name, std::string* error) {
    std::string message;
    std::shared_ptr<Texture2D> texture;
    // The name becomes part of a file path, so it is tested before the path is built.
    if (!Resources::IsSafeRelativePath(name)) {
        message = "Texture name '" + name + "' is not a plain relative name";
    } else {
        texture = LoadPng(Resources::Root() + "/textures/" + name + ".png", message);
        // Pictures from files do not change: their mip levels are made once.
        if (texture) {
            texture->name = name;
            texture->mipMaps = true;
        }
    }
    if (!texture) {
        // The message goes to the caller when it passed a string for it and to the log otherwise,
        // not to both.
        if (error)
            *error = message;
        else
            Log::Error(message);
    }
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& path, std::string& error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "Texture file '" + path + "' can't be opened";
        return nullptr;
    }
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
    // fread returns 0 both at the end of the file and on a failure, and only ferror tells them
    // apart. Without this a partly read file would go on to the decoder.
    if (std::ferror(file.get())) {
        error = "Texture file '" + path + "' can't be read";
        return nullptr;
    }
    return DecodePng(bytes, path, error);
}

std::shared_ptr<Texture2D> Texture2D::DecodePng(std::string_view bytes, const std::string& path, std::string& error) {
    png_image image{};
    // libpng requires a zeroed structure with its version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = "Texture file '" + path + "' is not a readable PNG: " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    // Must follow the begin call, which fills in the file's own format. Asking for RGBA makes
    // libpng convert greyscale, palette or 16-bit pictures, so a pixel takes 4 bytes whatever the
    // file holds.
    image.format = PNG_FORMAT_RGBA;
    // Checked before any pixel is decoded: a small file may declare a picture of gigabytes.
    if (image.width == 0 || image.height == 0 || image.width > MaxTextureSide || image.height > MaxTextureSide ||
        uint64_t(image.width) * image.height > MaxTexturePixels) {
        error = "Texture file '" + path + "' declares " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels; textures are at most " + std::to_string(MaxTextureSide) +
                " pixels a side and " + std::to_string(MaxTexturePixels) + " pixels in all";
        png_image_free(&image);
        return nullptr;
    }
    // The constructor sizes rgba_ to width x height x 4 bytes, just what the decode below fills.
    auto texture = std::make_shared<Texture2D>(static_cast<int>(image.width), static_cast<int>(image.height));
    // Bytes from one row to the next: a picture 16 pixels wide has a stride of 64, passed below as
    // -64.
    const auto stride = static_cast<png_int_32>(image.width * 4);
    // A negative stride stores the file's top row last, as our pixels run bottom to top.
    if (!png_image_finish_read(&image, nullptr, texture->rgba_.data(), -stride, nullptr)) {
        // The header was readable but the pixel data was not; the partly filled texture is dropped
        // on return.
        error = "Texture file '" + path + "' is damaged: " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

bool Texture2D::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                         std::string& error) {
    // Widened to size_t before multiplying, so large sizes do not overflow int. A longer buffer is
    // accepted and its surplus ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "Image for '" + path + "' has no pixels";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Negative because the buffer starts with the bottom row while a PNG starts with the top one.
    const auto stride = -static_cast<png_int_32>(width * 4);
    // Encoded in memory, then written to a fresh file of its own and renamed into place: the
    // picture appears whole or not at all, and a link planted in the folder is never followed.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    // With a null buffer libpng only works out the size needed; the second call encodes into
    // memory of that size.
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), stride, nullptr);
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), stride, nullptr);
    }
    if (!ok) {
        error = "Image file '" + path + "' couldn't be encoded: " + image.message;
        png_image_free(&image);
        return false;
    }
    std::string why;
    // Uses `size`, which the second call set to the bytes it wrote, rather than the vector's
    // length.
    if (!ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), size), false, why)) {
        error = "Image file '" + path + "' couldn't be written: " + why;
        return false;
    }
    return true;
}

RenderTexture::RenderTexture(int width, int height, int depthBits) : Texture(width, height), depthBits_(depthBits) {
    // Clamping keeps filtering at one edge from blending in pixels of the opposite edge, as
    // repeating would.
    wrapMode = TextureWrapMode::Clamp;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
    return RenderSystem::Of(World::Current()).AcquireTemporary(width, height, depthBits);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    // Goes to whichever world is current now, so release under the same world that GetTemporary
    // was called in.
    RenderSystem::Of(World::Current()).ReleaseTemporary(texture);
}

} // namespace nh
