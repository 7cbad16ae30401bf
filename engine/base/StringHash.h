#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nh {

namespace detail {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> Crc32Table = MakeCrc32Table();

} // namespace detail

// CRC-32 (the zlib/PNG one) of the UTF-8 bytes, read as a signed int. Stable across runs and
// platforms, so hashes may be stored in data files and compared with ones computed at load.
constexpr int32_t StringHash(std::string_view text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : text) crc = detail::Crc32Table[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

} // namespace nh
