#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Format.h"

namespace nh {
namespace {

std::atomic<uint64_t> nextClipId{1};

uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> data) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = std::clamp(channels, 1, 2);
    clip->frequency_ = std::max(1, frequency);
    clip->frames_ = int(data.size() / size_t(clip->channels_));
    data.resize(size_t(clip->frames_) * size_t(clip->channels_));
    clip->data_ = std::move(data);
    clip->id_ = nextClipId++;
    return clip;
}

bool AudioClip::GetData(float* out, size_t count, int offsetFrames) const {
    if (offsetFrames < 0 || offsetFrames > frames_) return false;
    const size_t start = size_t(offsetFrames) * size_t(channels_);
    const size_t n = std::min(count, data_.size() - start);
    std::copy_n(data_.begin() + ptrdiff_t(start), n, out);
    std::fill(out + n, out + count, 0.0f);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFromMemory(std::string name, const uint8_t* bytes, size_t size,
                                                        std::string& error) {
    auto fail = [&](std::string_view what) {
        error = Str(name, ": ", what);
        return nullptr;
    };
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint32_t chunk = Read32(bytes + pos + 4);
        const size_t body = pos + 8;
        if (chunk > size - body) return fail(Str("chunk \"", std::string(reinterpret_cast<const char*>(bytes + pos), 4),
                                                 "\" runs past the end of the file (truncated)"));
        if (std::memcmp(bytes + pos, "fmt ", 4) == 0) {
            if (chunk < 16) return fail("chunk \"fmt \" is too short");
            format = Read16(bytes + body);
            channels = Read16(bytes + body + 2);
            rate = Read32(bytes + body + 4);
            bits = Read16(bytes + body + 14);
            if (format == 0xFFFE && chunk >= 26) format = Read16(bytes + body + 24); // extensible: sub-format
        } else if (std::memcmp(bytes + pos, "data", 4) == 0) {
            samples = bytes + body;
            sampleBytes = chunk;
        }
        pos = body + chunk + (chunk & 1u);
    }
    if (channels == 0) return fail("chunk \"fmt \" missing");
    if (!samples) return fail("chunk \"data\" missing");
    if (channels > 2) return fail(Str("key \"channels\": ", channels, " channels (1 or 2 supported)"));
    if (rate == 0 || rate > 384000) return fail(Str("key \"sampleRate\": ", rate, " is out of range"));
    const bool isFloat = format == 3;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32))
        return fail(Str("key \"format\": unsupported encoding ", format, " with ", bits, " bits"));
    const size_t width = bits / 8;
    const size_t count = sampleBytes / width;
    std::vector<float> data(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = samples + i * width;
        float v = 0;
        if (isFloat) {
            uint32_t raw = Read32(p);
            std::memcpy(&v, &raw, 4);
            if (!(v >= -1.0f && v <= 1.0f)) v = v != v ? 0.0f : std::clamp(v, -1.0f, 1.0f);
        } else if (bits == 8) {
            v = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = float(int16_t(Read16(p))) / 32768.0f;
        } else if (bits == 24) {
            int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            v = float(s) / 8388608.0f;
        } else {
            v = float(double(int32_t(Read32(p))) / 2147483648.0);
        }
        data[i] = v;
    }
    return Create(std::move(name), channels, int(rate), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Str(path, ": cannot open the file");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = LoadWavFromMemory(path, bytes.data(), bytes.size(), error);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    if (EndsWith(path, ".wav")) return LoadWav(path, error);
    if (EndsWith(path, ".ogg")) {
        error = Str(path, ": Ogg Vorbis clips are not supported in this build");
        return nullptr;
    }
    error = Str(path, ": unknown sound file type (expected .wav)");
    return nullptr;
}

} // namespace nh
