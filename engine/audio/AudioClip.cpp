/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples and measures their loudness in
 * short blocks. Load picks a decoder by extension and reads the whole file first, so both decoders
 * work on memory alone. Each decoder checks the format, converts the samples to floats within
 * -1..1 and hands them to Create, which cuts them to whole frames, builds the level table and
 * gives the clip its id. A decoder that refuses its input sets `error` and returns null before a
 * clip exists.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include "engine/base/Format.h"

namespace nh {
namespace {

// Starts at 1, so a created clip does not get 0, the default of `id_`. Being atomic, it gives
// clips made on different threads different ids.
std::atomic<uint64_t> nextClipId{1};

// Builds the value byte by byte, lowest first, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 in hex reads as 44100.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Only `text` is lowered, so the suffix must be given in lower case; ".WAV" then matches ".wav".
bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Str(path, ": cannot open the file");
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Borrows the bytes, which must outlive the decoder reading them. `pos` stays within 0..size,
// which the subtraction in StreamRead relies on.
struct MemoryStream {
    const uint8_t* bytes;
    size_t size;
    size_t pos = 0;
};

// Follows fread: copies whole items only and returns how many, 0 at the end of the data.
size_t StreamRead(void* out, size_t itemSize, size_t items, void* source) {
    auto& s = *static_cast<MemoryStream*>(source);
    if (itemSize == 0) return 0;
    const size_t n = std::min(items, (s.size - s.pos) / itemSize);
    std::memcpy(out, s.bytes + s.pos, n * itemSize);
    s.pos += n * itemSize;
    return n;
}

int StreamSeek(void* source, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<MemoryStream*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s.pos) : ogg_int64_t(s.size);
    const ogg_int64_t to = base + offset;
    // The end itself is a valid position. A refused seek leaves `pos` where it was.
    if (to < 0 || to > ogg_int64_t(s.size)) return -1;
    s.pos = size_t(to);
    return 0;
}

long StreamTell(void* source) { return long(static_cast<MemoryStream*>(source)->pos); }

// The decoder stops quietly at a cut-off or skips damaged pages, so the page structure is checked
// first: every page must pass its checksum and the last one must close its stream.
std::string CheckOggPages(const uint8_t* bytes, size_t size) {
    if (size == 0) return "not an Ogg file";
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::string problem;
    bool sawPage = false, lastClosed = false;
    char* buffer = ogg_sync_buffer(&sync, long(size));
    if (!buffer) {
        ogg_sync_clear(&sync);
        return "the file is too large";
    }
    std::memcpy(buffer, bytes, size);
    ogg_sync_wrote(&sync, long(size));
    ogg_page page;
    for (;;) {
        // Above 0 is the length of a good page, below 0 the count of bytes skipped to find one,
        // and 0 asks for more data. The whole file is already in the buffer, so 0 means its end.
        const long r = ogg_sync_pageseek(&sync, &page);
        if (r > 0) {
            sawPage = true;
            lastClosed = ogg_page_eos(&page) != 0;
        } else if (r < 0) {
            problem = sawPage ? "damaged data (a page fails its checksum)" : "not an Ogg file";
            break;
        } else {
            // Bytes left over here are the start of a page that was never completed.
            if (!sawPage)
                problem = "not an Ogg file";
            else if (sync.fill > sync.returned || !lastClosed)
                problem = "the stream ends early (truncated)";
            break;
        }
    }
    ogg_sync_clear(&sync);
    return problem;
}

const char* VorbisError(int code) {
    switch (code) {
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_HOLE: return "damaged data (a gap in the stream)";
    case OV_EBADLINK: return "damaged data (a broken link in the stream)";
    case OV_EREAD: return "read error";
    default: return "the stream cannot be decoded";
    }
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> data) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = std::clamp(channels, 1, 2);
    clip->frequency_ = std::max(1, frequency);
    // A partial frame at the end is dropped: 7 stereo samples make 3 frames and keep 6 samples.
    clip->frames_ = int(data.size() / size_t(clip->channels_));
    data.resize(size_t(clip->frames_) * size_t(clip->channels_));
    clip->data_ = std::move(data);
    clip->id_ = nextClipId++;
    // 44100 Hz gives blocks of 441 frames. A rate such as 50 Hz would round down to 0, and the
    // loop below would never advance without the minimum of 1.
    const int block = std::max(1, int(float(clip->frequency_) * LevelBlockSeconds));
    clip->levelBlock_ = block;
    clip->levels_.reserve(size_t(clip->frames_ / block + 1));
    for (int first = 0; first < clip->frames_; first += block) {
        // The last block may be shorter, so the mean is taken over its real length: 1000 frames
        // split into 441, 441 and 118.
        const int last = std::min(clip->frames_, first + block);
        float loudest = 0.0f;
        // Channels are measured apart and the loudest is kept, so a silent side does not halve the
        // energy of the other.
        for (int c = 0; c < clip->channels_; ++c) {
            double sum = 0.0;
            for (int f = first; f < last; ++f) {
                const double v = clip->data_[size_t(f) * size_t(clip->channels_) + size_t(c)];
                sum += v * v;
            }
            loudest = std::max(loudest, float(std::sqrt(sum / double(last - first))));
        }
        clip->levels_.push_back(loudest);
    }
    return clip;
}

float AudioClip::RmsAt(float seconds) const {
    // Written as a negated test so that NaN fails it as well as negative times.
    if (!(seconds >= 0.0f) || levels_.empty()) return 0.0f;
    // At 44100 Hz, 0.025 s is frame 1102, which falls in block 2.
    const size_t index = size_t(double(seconds) * double(frequency_)) / size_t(levelBlock_);
    return index < levels_.size() ? levels_[index] : 0.0f;
}

// `count` is in samples, not frames. With 100 stereo frames, offset 90 and count 64, 20 samples
// are copied and 44 zeros follow. An offset equal to the length is accepted and gives only zeros;
// a refused one leaves `out` untouched.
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
    // Chunks may come in any order, since samples are converted only after the walk. Unknown
    // chunks are skipped.
    while (pos + 8 <= size) {
        const uint32_t chunk = Read32(bytes + pos + 4);
        const size_t body = pos + 8;
        // Comparing with what is left, rather than adding to `body`, cannot overflow on a huge
        // chunk size.
        if (chunk > size - body)
            return fail(Str("chunk \"", std::string(reinterpret_cast<const char*>(bytes + pos), 4),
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
        // Chunks are padded to an even length, so one of 5 bytes takes up 6.
        pos = body + chunk + (chunk & 1u);
    }
    if (channels == 0) return fail("chunk \"fmt \" missing");
    if (!samples) return fail("chunk \"data\" missing");
    if (channels > 2) return fail(Str("key \"channels\": ", channels, " channels (1 or 2 supported)"));
    if (rate == 0 || rate > 384000) return fail(Str("key \"sampleRate\": ", rate, " is out of range"));
    const bool isFloat = format == 3;
    // Past this test `bits` is 8, 16, 24 or 32, so the width below is never zero.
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
            // NaN fails the range test and becomes silence; infinities are clamped to the nearest
            // end.
            if (!(v >= -1.0f && v <= 1.0f)) v = v != v ? 0.0f : std::clamp(v, -1.0f, 1.0f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
            v = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = float(int16_t(Read16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go to the top of the word so that the shift back carries the sign:
            // FF FF FF gives -1, not 16777215.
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
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, error)) return nullptr;
    return LoadWavFromMemory(path, bytes.data(), bytes.size(), error);
}

std::shared_ptr<AudioClip> AudioClip::LoadOggFromMemory(std::string name, const uint8_t* bytes, size_t size,
                                                        std::string& error) {
    auto fail = [&](std::string_view what) {
        error = Str(name, ": ", what);
        return nullptr;
    };
    if (size > size_t(std::numeric_limits<long>::max() / 2)) return fail("the file is too large");
    if (std::string problem = CheckOggPages(bytes, size); !problem.empty()) return fail(problem);

    MemoryStream stream{bytes, size};
    OggVorbis_File file;
    // No close callback, because the stream owns nothing.
    const ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    if (int r = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); r < 0) return fail(VorbisError(r));
    // Made only after a successful open, as vorbisfile cleans up after a failed one. From here
    // each return clears the decoder.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};

    const vorbis_info* info = ov_info(&file, -1);
    if (!info) return fail(VorbisError(OV_EBADHEADER));
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels < 1 || channels > 2) return fail(Str("key \"channels\": ", channels, " channels (1 or 2 supported)"));
    if (rate <= 0 || rate > 384000) return fail(Str("key \"sampleRate\": ", rate, " is out of range"));

    std::vector<float> data;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The total is only a hint for reserving. From 2^26 frames up, about 25 minutes at 44100 Hz,
    // the vector grows as data really arrives.
    if (total > 0 && total < (ogg_int64_t(1) << 26)) data.reserve(size_t(total) * size_t(channels));
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&file, &pcm, 4096, &link);
        if (frames == 0) break;
        if (frames < 0) return fail(VorbisError(int(frames)));
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->channels != channels || now->rate != rate)
            return fail("chained streams change channels or sample rate (not supported)");
        // The frame count is kept in an int, so a longer sound is refused before it can overflow.
        if (data.size() / size_t(channels) + size_t(frames) > size_t(std::numeric_limits<int>::max()))
            return fail("the sound is too long");
        // The decoder gives one array per channel; this interleaves them. Lossy decoding can
        // overshoot full scale, hence the clamp.
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                const float v = pcm[c][i];
                data.push_back(v != v ? 0.0f : std::clamp(v, -1.0f, 1.0f));
            }
    }
    return Create(std::move(name), channels, int(rate), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    const bool wav = EndsWith(path, ".wav");
    // The extension is checked before the file is touched.
    if (!wav && !EndsWith(path, ".ogg")) {
        error = Str(path, ": unknown sound file type (expected .wav or .ogg)");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, error)) return nullptr;
    return wav ? LoadWavFromMemory(path, bytes.data(), bytes.size(), error)
               : LoadOggFromMemory(path, bytes.data(), bytes.size(), error);
}

} // namespace nh
