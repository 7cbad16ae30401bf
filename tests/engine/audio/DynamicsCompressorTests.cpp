#include "engine/audio/DynamicsCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nh {
namespace {

constexpr int Rate = 48000;

std::vector<float> Sine(float amplitude, float seconds, float hz = 220.0f) {
    std::vector<float> samples(size_t(float(Rate) * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * float(i) / float(Rate));
    return samples;
}

float PeakDb(const std::vector<float>& samples, size_t from) {
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return 20.0f * std::log10(peak);
}

TEST(DynamicsCompressorTest, TheStaticCurveLeavesQuietLevelsAndScalesLoudOnesByTheRatio) {
    DynamicsCompressor hard;
    hard.settings = {.thresholdDb = -20, .ratio = 4, .kneeDb = 0};
    DynamicsCompressor soft;
    soft.settings = {.thresholdDb = -20, .ratio = 4, .kneeDb = 10};
    struct Case {
        float inputDb, hardDb, softDb;
    };
    const Case cases[] = {
        {-60, 0, 0},           // far below
        {-25, 0, 0},           // at the knee's lower edge
        {-20, 0, -0.9375f},    // the threshold: a soft knee already bends a little
        {-15, -3.75f, -3.75f}, // past the knee both curves agree: 5 dB over at 4:1 keeps 1.25
        {0, -15, -15},         {12, -24, -24},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(hard.CurveDb(c.inputDb), c.hardDb, 1e-4f) << c.inputDb;
        EXPECT_NEAR(soft.CurveDb(c.inputDb), c.softDb, 1e-4f) << c.inputDb;
    }
}

TEST(DynamicsCompressorTest, ALoudSineIsTurnedDownAfterTheAttackAndAQuietOneIsLeftAlone) {
    DynamicsCompressor compressor;
    compressor.settings = {
        .thresholdDb = -20, .ratio = 4, .kneeDb = 0, .attackSeconds = 0.005f, .releaseSeconds = 0.2f};
    compressor.amount = 1;
    std::vector<float> loud = Sine(1.0f, 0.5f);
    compressor.Process(loud.data(), int(loud.size()), 1, Rate);
    // A full-scale peak 20 dB over the threshold keeps a quarter of that: about -15 dB, with the
    // release's ripple between the sine's peaks on top.
    EXPECT_NEAR(PeakDb(loud, size_t(Rate / 4)), -15.0f, 1.5f);
    EXPECT_LT(PeakDb(loud, size_t(Rate / 4)), -13.0f);

    compressor.Reset();
    std::vector<float> quiet = Sine(0.05f, 0.5f); // -26 dB: under the threshold
    const std::vector<float> before = quiet;
    compressor.Process(quiet.data(), int(quiet.size()), 1, Rate);
    EXPECT_EQ(quiet, before);
}

TEST(DynamicsCompressorTest, AmountBlendsTheGainAndZeroBypassesIt) {
    DynamicsCompressor compressor;
    compressor.settings = {.thresholdDb = -20, .ratio = 4, .kneeDb = 0, .attackSeconds = 0, .releaseSeconds = 0};
    compressor.amount = 0;
    EXPECT_FLOAT_EQ(compressor.Step(0, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(compressor.reductionDb(), -15.0f) << "the detector runs even when bypassed";
    compressor.amount = 1;
    EXPECT_NEAR(compressor.gain(), std::pow(10.0f, -15.0f / 20.0f), 1e-5f);
    compressor.amount = 0.5f;
    EXPECT_NEAR(compressor.gain(), 0.5f + 0.5f * std::pow(10.0f, -15.0f / 20.0f), 1e-5f);
}

TEST(DynamicsCompressorTest, ReductionComesWithTheAttackAndEasesWithTheRelease) {
    DynamicsCompressor compressor;
    compressor.settings = {.thresholdDb = -20, .ratio = 4, .kneeDb = 0, .attackSeconds = 0.01f, .releaseSeconds = 0.5f};
    compressor.amount = 1;
    compressor.Step(0, 0.01f); // one attack time: 1 - 1/e of the way
    EXPECT_NEAR(compressor.reductionDb(), -15.0f * (1.0f - std::exp(-1.0f)), 1e-3f);
    compressor.Step(0, 1.0f);
    EXPECT_NEAR(compressor.reductionDb(), -15.0f, 1e-3f);
    compressor.Step(-60, 0.5f); // one release time back toward none
    EXPECT_NEAR(compressor.reductionDb(), -15.0f * std::exp(-1.0f), 1e-3f);
    compressor.Step(-60, std::nanf(""));
    EXPECT_TRUE(std::isfinite(compressor.gain()));
}

} // namespace
} // namespace nh
