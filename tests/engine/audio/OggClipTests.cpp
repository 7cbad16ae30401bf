/*
 * Encodes short sine tones to Ogg Vorbis in memory and feeds them to AudioClip, either untouched
 * or after cutting, flipping or patching bytes. Untouched files must come back with the right
 * channels, rate and exact frame count. Damaged ones must give no clip and an error that names the
 * file. EncodeOgg runs the full libvorbis chain from samples to blocks, packets and pages, so the
 * tests need no audio files in the source tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "engine/audio/AudioClip.h"

namespace nh {
namespace {

// Encodes `frames` frames of a 440 Hz sine (left) and its inverse (right) as an Ogg Vorbis file.
std::vector<uint8_t> EncodeOgg(int channels, int rate, int frames, int serial = 7) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.1 is near the low end of a scale that tops out at 1.0, which keeps the output
    // small at the price of accuracy.
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.1f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is what tells one logical stream from another once several are joined in a
    // file.
    ogg_stream_init(&stream, serial);
    ogg_page page;
    // A page is two separate memory ranges that point into the stream's own buffers, so both are
    // copied out before the next libogg call can overwrite them.
    auto putPage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    // The flush that follows forces the headers out even if their page is not full, because Vorbis
    // audio has to begin on a fresh page.
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page)) putPage();

    // Moves whatever the encoder has ready from blocks to packets to pages. It must run after each
    // vorbis_analysis_wrote. Only pages libogg considers ready come out here; the rest waits in
    // the stream for the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) putPage();
            }
        }
    };
    const int chunk = 1024;
    for (int done = 0; done < frames; done += chunk) {
        // The last chunk is usually short: 11025 frames make ten chunks of 1024 and one of 785.
        const int n = std::min(chunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            // The phase comes from the absolute frame, done + i, so the sine runs on without a
            // jump where chunks meet.
            const float v = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(done + i) / float(rate));
            buffer[0][i] = v;
            if (channels == 2) buffer[1][i] = -v;
        }
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // Writing zero frames marks the end of the stream. The encoder then releases its last blocks
    // and records the true end position, which lets a decoder drop the padding and return exactly
    // the frames put in.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) putPage();

    // Torn down in reverse order of setup, since the block refers to the dsp state and the dsp
    // state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

TEST(OggClipTest, StereoOggDecodesToItsLengthAndSignal) {
    const auto bytes = EncodeOgg(2, 22050, 11025);
    std::string error;
    auto clip = AudioClip::LoadOggFromMemory("wind.ogg", bytes.data(), bytes.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "wind.ogg");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 11025);
    // 11025 frames at 22050 Hz last half a second.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
    // Lossy, but the tone and the opposite phase of the right channel survive.
    float peak = 0, sumLR = 0;
    // Skips the first 1000 and last 1025 frames, leaving the edges of the tone out. Samples are
    // interleaved, so frame 1000 has its left value at index 2000 and its right at 2001.
    for (int i = 1000; i < 10000; ++i) {
        const float l = clip->data()[size_t(i) * 2], r = clip->data()[size_t(i) * 2 + 1];
        peak = std::max(peak, std::fabs(l));
        // With right equal to -left each product is about -l * l, so the sum is negative; channels
        // in phase would make it positive.
        sumLR += l * r;
    }
    EXPECT_NEAR(peak, 0.5f, 0.1f);
    EXPECT_LT(sumLR, 0.0f);
}

TEST(OggClipTest, LoadReadsAnOggFileFromDisk) {
    const auto bytes = EncodeOgg(1, 44100, 4410);
    const auto path = (std::filesystem::temp_directory_path() / "nh-ogg-clip-test.ogg").string();
    {
        // Binary mode keeps newline bytes untranslated, and the enclosing block closes the stream
        // before Load opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string error;
    auto clip = AudioClip::Load(path, error);
    // Removed ahead of the assertions, because a failing ASSERT leaves the test at once and would
    // strand the file.
    std::filesystem::remove(path);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->samples(), 4410);
}

TEST(OggClipTest, DamagedOggFilesFailNamingTheFileAndWhatIsWrong) {
    const auto good = EncodeOgg(1, 22050, 22050);
    // Keeps the offset size - 100 used below inside the buffer and well clear of the file's start.
    ASSERT_GT(good.size(), 400u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expect;
    };
    std::vector<uint8_t> flipped = good;
    // XOR with a non-zero value is certain to change the byte. The length stays right and only the
    // page checksum disagrees, which separates "damaged" from "truncated".
    flipped[flipped.size() - 100] ^= 0x5A;
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const std::vector<Case> cases = {
        {"cut mid-page", {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)}, "truncated"},
        {"last byte missing", {good.begin(), good.end() - 1}, "truncated"},
        {"a byte flipped", flipped, "damaged"},
        {"a wav file", wav, "not an Ogg file"},
        {"empty", {}, "not an Ogg file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::LoadOggFromMemory("music.ogg", c.bytes.data(), c.bytes.size(), error)) << c.what;
        EXPECT_NE(error.find("music.ogg"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::Load("/nonexistent/music.ogg", error));
    EXPECT_NE(error.find("/nonexistent/music.ogg: cannot open"), std::string::npos) << error;
    EXPECT_FALSE(AudioClip::Load("music.mp3", error));
    EXPECT_NE(error.find("expected .wav or .ogg"), std::string::npos) << error;
}

// Chained files hold one stream after another. libvorbisfile leaks what it read of a link when a
// later one is damaged (a library fault, suppressed in tests/lsan-suppressions.txt); the file is still
// refused cleanly, and the suppression keeps the test build's leak check clean.
TEST(OggClipTest, AChainedFileWithADamagedLaterLinkIsRefused) {
    // The links carry different serials, 7, 9 and 11, as streams chained in one Ogg file must.
    std::vector<uint8_t> bytes = EncodeOgg(1, 8000, 400, 7);
    const std::vector<uint8_t> second = EncodeOgg(1, 8000, 400, 9);
    std::vector<uint8_t> third = EncodeOgg(1, 8000, 400, 11);
    // The third link's first page holds its identification header; zero channels, then re-sum the page.
    const size_t headerLength = 27 + third[26];
    long bodyLength = 0;
    for (size_t i = 27; i < headerLength; ++i) bodyLength += third[i];
    // The identification packet opens with a type byte, the six letters "vorbis" and a four-byte
    // version, which puts the channel count at offset 11.
    third[headerLength + 11] = 0;
    ogg_page page{third.data(), long(headerLength), third.data() + headerLength, bodyLength};
    // With a matching checksum the page itself passes as intact, so the refusal has to come from
    // the header's content.
    ogg_page_checksum_set(&page);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), third.begin(), third.end());

    std::string error;
    EXPECT_FALSE(AudioClip::LoadOggFromMemory("chained.ogg", bytes.data(), bytes.size(), error));
    EXPECT_NE(error.find("chained.ogg: "), std::string::npos) << error;
}

} // namespace
} // namespace nh
