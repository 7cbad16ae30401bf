#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Layer masks are 32-bit sets of layers; a layer's bit is the layer modulo 32.
struct LayerMaskExtensions {
    static constexpr bool HasLayer(uint32_t mask, int layer) { return (mask >> (layer & 31)) & 1u; }
    static constexpr std::array<bool, 32> HasLayers(uint32_t mask) {
        std::array<bool, 32> bits{};
        for (int i = 0; i < 32; ++i) bits[static_cast<std::size_t>(i)] = HasLayer(mask, i);
        return bits;
    }
};
