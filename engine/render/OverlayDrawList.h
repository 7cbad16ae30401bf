#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"

namespace nh {

// Pixels the overlay draws from: a font atlas page, a sprite, a raw image. The pixels are RGBA8, rows
// bottom to top; `version` changes whenever they do, so a back end re-uploads only then.
struct OverlayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
};

struct OverlayVertex {
    Vector2 position; // screen pixels, origin bottom left
    Vector2 uv;
    Color color;
};

// One batch: triangles sharing an image (none: solid colour) and a clip rectangle.
struct OverlayBatch {
    std::shared_ptr<const OverlayImage> image;
    bool clip = false;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// What the user interface hands the renderer each frame: drawn on top of the cameras' images, batches
// in order. The UI layer fills it; render back ends only draw it.
struct OverlayDrawList {
    std::vector<OverlayVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<OverlayBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

} // namespace nh
