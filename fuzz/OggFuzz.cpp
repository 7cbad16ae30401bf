// Ogg Vorbis sound files, decoded whole by libvorbisfile through the clip loader. The first byte
// chooses how the rest is used: as it is, or with every page's checksum made right first (the page
// checks would otherwise turn away nearly every mutation before Vorbis sees it).
#include <cstring>
#include <string>

#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

namespace {

uint32_t OggCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Each page: "OggS", version, type, granule (8), serial (4), sequence (4), checksum (4), segment
// count, segment sizes, then the body.
void FixPageChecksums(std::string& bytes) {
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(data + at, "OggS", 4) == 0) {
        const size_t segments = data[at + 26];
        if (at + 27 + segments > bytes.size()) return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > bytes.size()) return;
        std::memset(data + at + 22, 0, 4);
        const uint32_t crc = OggCrc(data + at, length);
        for (int i = 0; i < 4; ++i) data[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    if (size == 0) return 0;
    std::string bytes(nh::fuzz::Text(data + 1, size - 1));
    if (data[0] % 2 == 1) FixPageChecksums(bytes);
    std::string error;
    (void)nh::AudioClip::LoadOggFromMemory("fuzz.ogg", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                           error);
    return 0;
}
