/*
 * Checks that clips generated in code and clips decoded from WAV bytes come out with the expected
 * length, layout and samples. Generated clips are held against durations and levels worked out by
 * hand; the WAV tests build a whole file image in memory and load it. The failure test damages
 * copies of a valid image, so each error text can be tied to one defect, and also tries an empty
 * buffer and a missing path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipGenerator.h"

namespace nh {
namespace {

// The tests below patch the result by byte offset: the form type sits at 8 and the channel count
// at 22. Shifting writes the low byte first whatever the host's byte order.
std::vector<uint8_t> Wav16(const std::vector<int16_t>& samples, int channels, int rate) {
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size field: 4 for WAVE, 24 for the fmt chunk
    // and 8 for the data header make 36.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t s : samples) put16(uint16_t(s));
    return b;
}

TEST(AudioClipTest, GeneratedToneHasItsLengthAndSamples) {
    auto clip = ClipGenerator::Tone("beep", 1000, 0.5f, Waveform::Square, 0.5f, {0, 0, 1, 0});
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->channels(), 1);
    float first[2];
    ASSERT_TRUE(clip->GetData(first, 2, 0));
    EXPECT_FLOAT_EQ(first[0], 0.5f);
    EXPECT_FALSE(clip->GetData(first, 2, 99999));
}

TEST(AudioClipTest, EnvelopeShapesRiseHoldAndFade) {
    Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
    EXPECT_FLOAT_EQ(e.LevelAt(0, 1), 0);
    EXPECT_FLOAT_EQ(e.LevelAt(0.1f, 1), 1);
    EXPECT_FLOAT_EQ(e.LevelAt(0.5f, 1), 0.5f);
    // The release fills the last 0.2 s, so at 0.9 s it is half done: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(e.LevelAt(0.9f, 1), 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(e.LevelAt(1, 1), 0);
    auto bursts = ClipGenerator::Bursts("steps", 3, 0.05f, 0.25f);
    // Bursts start 0.25 s apart and the last adds its own length: 2 * 0.25 + 0.05 = 0.55.
    EXPECT_NEAR(bursts->length(), 0.55f, 1e-3);
    auto noiseA = ClipGenerator::Noise("n", 0.1f, 0.5f, 0.3f, {}, 7);
    auto noiseB = ClipGenerator::Noise("n", 0.1f, 0.5f, 0.3f, {}, 7);
    EXPECT_EQ(noiseA->data(), noiseB->data());
}

TEST(AudioClipTest, WavSixteenBitStereoLoads) {
    auto bytes = Wav16({0, 32767, -32768, 16384}, 2, 22050);
    std::string error;
    auto clip = AudioClip::LoadWavFromMemory("door.wav", bytes.data(), bytes.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // Samples are interleaved, so index 1 is the second channel of frame 0 and index 2 the first
    // channel of frame 1. 32767 lands just short of full scale, hence the tolerance.
    EXPECT_NEAR(clip->data()[1], 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(clip->data()[2], -1.0f);
}

TEST(AudioClipTest, BadWavFilesFailNamingTheFileAndWhatIsWrong) {
    auto good = Wav16({1, 2, 3, 4}, 1, 44100);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* expect;
    };
    // Four samples make 8 data bytes; 5 remain while the header still declares 8.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> wrongType = good;
    std::memcpy(wrongType.data() + 8, "AVI ", 4);
    std::vector<uint8_t> threeChannels = good;
    threeChannels[22] = 3;
    for (const Case& c : {Case{truncated, "truncated"}, Case{wrongType, "not a RIFF/WAVE"},
                          Case{threeChannels, "channels"}, Case{{}, "not a RIFF/WAVE"}}) {
        std::string error;
        EXPECT_FALSE(AudioClip::LoadWavFromMemory("bad.wav", c.bytes.data(), c.bytes.size(), error));
        EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::Load("/nonexistent/x.wav", error));
    EXPECT_NE(error.find("/nonexistent/x.wav"), std::string::npos);
}

} // namespace
} // namespace nh
