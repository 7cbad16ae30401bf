/*
 * Covers the low-pass cut-off from the formula to the rendered sound. The first test checks the
 * response function alone; the next two step the world and read the cut-off that arrived in the
 * voice parameters of the recording back end, from a filter component and from a mixer group. The
 * last one swaps in an OpenAL loopback device and compares measured peaks, and is skipped where
 * the device or its effects extension is not available.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/object/GameObject.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

using AudioLowPassFilterTest = test::AudioFixture;

// The expected levels follow 1 / sqrt(1 + (hz / cutoff)^2): 5000 Hz through a 1000 Hz cut-off has
// a ratio of 5, giving 1 / sqrt(26). Two rows leave the formula on purpose: a cut-off of 22000
// counts as no filter, where the formula would give about 0.74 at 20000 Hz, and a NaN cut-off also
// passes the sound unchanged.
TEST(LowPassModel, PassesLowTonesCutsHighOnesAndOpensFullyAtTheTop) {
    struct Case {
        float cutoff, hz, level;
    };
    const Case cases[] = {
        {1000, 0, 1.0f},                   // no frequency: untouched
        {1000, 1000, 1 / std::sqrt(2.0f)}, // -3 dB at the cut-off
        {1000, 5000, 1 / std::sqrt(26.0f)},
        {500, 5000, 1 / std::sqrt(101.0f)},
        {22000, 20000, 1.0f},                             // fully open
        {1, 1000, 1 / std::sqrt(1.0f + 100.0f * 100.0f)}, // below the floor reads as 10 Hz
        {std::numeric_limits<float>::quiet_NaN(), 5000, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(LowPassResponse(c.cutoff, c.hz), c.level, 1e-5) << c.cutoff << " " << c.hz;
    // The high-frequency gain equals the response at 5000 Hz, so a cut-off of 5000 gives the -3 dB
    // value.
    EXPECT_NEAR(LowPassGainHF(5000), 1 / std::sqrt(2.0f), 1e-6);
    EXPECT_FLOAT_EQ(LowPassGainHF(22000), 1);
}

TEST_F(AudioLowPassFilterTest, FilterOnTheSourceObjectReachesItsVoiceWhileEnabled) {
    AudioSource& s = MakeSource();
    s.loop = true;
    auto& filter = s.gameObject().AddComponent<AudioLowPassFilter>();
    filter.SetCutoffFrequency(800);
    s.Play();
    Step(0.1f);
    const auto* voice = backend->voice(s.voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->params.lowPassHz, 800);
    // 4000 / 800 = 5 gives 1 / sqrt(26), and 100 / 800 = 1/8 gives 1 / sqrt(1 + 1/64).
    EXPECT_NEAR(voice->LevelAt(4000), 1 / std::sqrt(26.0f), 1e-5);
    EXPECT_NEAR(voice->LevelAt(100), 1 / std::sqrt(1 + 1 / 64.0f), 1e-5);

    filter.SetCutoffFrequency(3000); // follows changes while playing
    Step(0.1f);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, 3000);
    // An oversized cut-off is clamped to MaxHz, which leaves the high-frequency gain at exactly 1.
    filter.SetCutoffFrequency(1e9f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, AudioLowPassFilter::MaxHz);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->gainHF(), 1);

    filter.SetCutoffFrequency(500);
    // Disabling the component must open the voice again although its cut-off still stands at 500.
    filter.SetEnabled(false);
    Step(0.1f);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, AudioLowPassFilter::MaxHz);
}

TEST_F(AudioLowPassFilterTest, TheLowerOfGroupAndSourceCutOffWins) {
    auto mixer = AudioMixer::Create("filters");
    AudioMixerGroup& group = mixer->AddGroup("Muffled");
    group.SetLowPassHz(2000);
    AudioSource& s = MakeSource();
    s.SetOutput(&group);
    auto& filter = s.gameObject().AddComponent<AudioLowPassFilter>();
    filter.SetCutoffFrequency(5000);
    s.Play();
    Step(0.1f);
    // The smaller value is taken, not a product of both filters: first the group's 2000 against
    // 5000, then the source's 700 against 2000.
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, 2000);
    filter.SetCutoffFrequency(700);
    Step(0.1f);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, 700);
}

TEST_F(AudioLowPassFilterTest, RealBackEndRendersAFilteredNoiseQuieter) {
    std::string error;
    auto device = OpenALBackend::OpenLoopback(44100, error);
    if (!device) GTEST_SKIP() << error;
    if (!device->hasLowPass()) GTEST_SKIP() << "no effects extension";
    // SetBackend takes over the device and returns a reference to it, so the cast recovers the
    // concrete type that offers lastPeak. The fixture's backend pointer is not used from here on.
    auto* al = static_cast<OpenALBackend*>(&AudioSystem::Of(World::Current()).SetBackend(std::move(device)));
    AudioSource& s = MakeSource();
    s.SetClip(ClipGenerator::Noise("hiss", 2.0f));
    s.loop = true;
    s.Play();
    float open = 0, muffled = 0;
    for (int i = 0; i < 5; ++i) {
        Step(0.1f);
        open = std::max(open, al->lastPeak());
    }
    s.gameObject().AddComponent<AudioLowPassFilter>().SetCutoffFrequency(200);
    // One step goes unmeasured so that sound rendered before the filter took hold does not count
    // towards the muffled peak.
    Step(0.1f);
    for (int i = 0; i < 5; ++i) {
        Step(0.1f);
        muffled = std::max(muffled, al->lastPeak());
    }
    // The lower bound shows that sound was rendered at all; without it the ratio below would say
    // little.
    EXPECT_GT(open, 0.05f);
    EXPECT_LT(muffled, open * 0.6f);
    AudioSystem::Of(World::Current()).SetBackend(std::make_unique<NullAudioBackend>());
}

} // namespace
} // namespace nh
