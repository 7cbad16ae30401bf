/*
 * Loads mixers from JSON text and checks the groups, parameters, snapshots and compressor that
 * result, then how they act on playing sources. Parse returns null and fills the error string when
 * the text is not acceptable. The later tests route sources through the audio system's default
 * output, which they clear again before the local mixer goes out of scope.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/object/GameObject.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

class MixerFileTest : public test::AudioFixture {};

// Voices names no parent, while Whispers hangs below Voices and so takes on its -6 dB. Normal
// leaves Hiss out, which then keeps its declared -80.
constexpr const char* TapeMixer = R"({"version": 1,
    "groups": [{"name": "Voices", "volume": -6}, {"name": "Whispers", "parent": "Voices", "lowPass": 8000}],
    "exposed": [{"name": "MasterLowPass", "kind": "LowPass", "group": "Master"},
                {"name": "VoiceVolume", "kind": "Volume", "group": "Voices"},
                {"name": "Hiss", "kind": "Value", "value": -80}],
    "snapshots": [{"name": "Normal", "values": {"MasterLowPass": 22000}},
                  {"name": "Tape", "values": {"MasterLowPass": 3000, "Hiss": 0}}]})";

TEST_F(MixerFileTest, AMixerFileMakesItsGroupsParametersAndSnapshots) {
    std::string error;
    auto mixer = AudioMixer::Parse(TapeMixer, "Tape.mixer.json", "Tape", error);
    ASSERT_NE(mixer, nullptr) << error;
    AudioMixerGroup* whispers = mixer->FindGroup("Whispers");
    ASSERT_NE(whispers, nullptr);
    EXPECT_EQ(whispers->parent(), mixer->FindGroup("Voices"));
    EXPECT_FLOAT_EQ(whispers->lowPassHz(), 8000);
    EXPECT_NEAR(whispers->EffectiveGain(), AudioMixer::DbToGain(-6), 1e-5);
    mixer->FindSnapshot("Tape")->TransitionTo(1.0f);
    StepFrames(5, 0.1f);
    float cutoff = 0, hiss = 0;
    mixer->GetFloat("MasterLowPass", cutoff);
    mixer->GetFloat("Hiss", hiss);
    // Half of the 1 s transition has passed: 22000 to 3000 gives 12500, and -80 to 0 gives -40.
    EXPECT_NEAR(cutoff, 12500, 1);
    EXPECT_NEAR(hiss, -40, 0.01f);
    StepFrames(6, 0.1f);
    mixer->GetFloat("MasterLowPass", cutoff);
    EXPECT_FLOAT_EQ(cutoff, 3000);
}

TEST_F(MixerFileTest, ADamagedMixerFileNamesTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Each text holds one fault, such as a parent that is not declared, a repeated name, a volume
    // out of range, a ratio below 1 or an unknown key. The second column is the path expected in
    // the message, with array positions counted from 0.
    const Case cases[] = {
        {R"({"version": 1, "groups": [{"name": "A", "parent": "B"}]})", "groups[0].parent"},
        {R"({"version": 1, "groups": [{"name": "A"}, {"name": "A"}]})", "groups[1].name"},
        {R"({"version": 1, "exposed": [{"name": "X", "kind": "Pitch", "group": "Master"}]})", "exposed[0].kind"},
        {R"({"version": 1, "exposed": [{"name": "X", "kind": "Volume", "group": "Nowhere"}]})", "exposed[0].group"},
        {R"({"version": 1, "snapshots": [{"name": "S", "values": {"Unknown": 1}}]})", "snapshots[0].values.Unknown"},
        {R"({"version": 1, "groups": [{"name": "A", "volume": 99}]})", "groups[0].volume"},
        {R"({"version": 1, "groups": [)", ""},
        {R"({"version": 1, "compressor": {"ratio": 0.5}})", "compressor.ratio"},
        {R"({"version": 1, "compressor": {"threshold": -20, "lookahead": 1}})", "compressor.lookahead"},
        {R"({"version": 1, "exposed": [{"name": "C", "kind": "Compressor", "value": 6}]})", "exposed[0].value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioMixer::Parse(c.text, "Broken.mixer.json", "Broken", error), nullptr) << c.text;
        EXPECT_NE(error.find("Broken.mixer.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
}

TEST_F(MixerFileTest, SourcesWithoutAnOutputPlayThroughTheDefaultOutput) {
    std::string error;
    auto mixer = AudioMixer::Parse(TapeMixer, "Tape.mixer.json", "Tape", error);
    ASSERT_NE(mixer, nullptr) << error;
    AudioSource& own = Make("Own").AddComponent<AudioSource>();
    AudioSource& plain = Make("Plain").AddComponent<AudioSource>();
    own.SetOutput(mixer->FindGroup("Voices"));
    mixer->master().SetLowPassHz(3000);
    // A source with no output and no default bypasses the mixer. The low-pass just set on Master
    // would not show in this gain in any case, as it alters frequencies only.
    EXPECT_FLOAT_EQ(plain.EffectiveGain(), 1);
    AudioSystem::Of(world()).SetDefaultOutput(mixer->FindGroup("Whispers"));
    EXPECT_NEAR(plain.EffectiveGain(), AudioMixer::DbToGain(-6), 1e-5) << "through the default group";
    EXPECT_NEAR(own.EffectiveGain(), AudioMixer::DbToGain(-6), 1e-5) << "its own group, which lies above";
    // The group belongs to the mixer, which is held by a local pointer, whereas the world lasts
    // until teardown; the route is therefore removed first.
    AudioSystem::Of(world()).SetDefaultOutput(nullptr);
    EXPECT_FLOAT_EQ(plain.EffectiveGain(), 1);
}

// The knee of 0 gives a hard corner at the threshold, which keeps the expected reduction simple to
// work out. Squash starts at -80, so the compressor is bypassed until a test raises it.
constexpr const char* SquashMixer = R"({"version": 1,
    "compressor": {"threshold": -20, "ratio": 4, "knee": 0, "attack": 0.01, "release": 0.2},
    "exposed": [{"name": "Squash", "kind": "Compressor", "value": -80}]})";

TEST_F(MixerFileTest, TheMasterCompressorTurnsALoudSoundDownOnlyWhileItsLevelIsUp) {
    std::string error;
    auto mixer = AudioMixer::Parse(SquashMixer, "Squash.mixer.json", "Squash", error);
    ASSERT_NE(mixer, nullptr) << error;
    EXPECT_FLOAT_EQ(mixer->compressor().settings.ratio, 4);
    AudioSystem::Of(world()).SetDefaultOutput(&mixer->master());
    AudioSource& loud = MakeSource(5.0f, "loud");
    // A full-scale square wave has the same RMS as its peak, so the level fed to the compressor is
    // exactly 0 dB.
    loud.clip = ClipGenerator::Tone("loud-clip", 220, 5.0f, Waveform::Square, 1.0f); // RMS 0 dB
    loud.loop = true;
    loud.Play();
    StepFrames(10, 1.0f / 30);
    EXPECT_FLOAT_EQ(backend->voice(loud.voice())->params.gain, 1.0f) << "bypassed at -80 dB";

    ASSERT_TRUE(mixer->SetFloat("Squash", 0));
    // 0.5 s is 50 attack times of 0.01 s, so the reduction has settled.
    StepFrames(15, 1.0f / 30);
    // 20 dB over the threshold at 4:1: 15 dB down.
    EXPECT_NEAR(AudioMixer::GainToDb(backend->voice(loud.voice())->params.gain), -15.0f, 0.5f);
    EXPECT_NEAR(AudioMixer::GainToDb(loud.EffectiveGain()), -15.0f, 0.5f);

    ASSERT_TRUE(mixer->SetFloat("Squash", -6)); // half blended in
    StepFrames(2, 1.0f / 30);
    const float half = backend->voice(loud.voice())->params.gain;
    // The level is a blend between no compression and full compression: 1 + (0.178 - 1) * 0.501 is
    // about 0.59.
    EXPECT_NEAR(half, 1.0f + (AudioMixer::DbToGain(-15) - 1.0f) * AudioMixer::DbToGain(-6), 0.02f);

    loud.volume = 0.01f; // -40 dB: under the threshold, the reduction eases off with the release
    // One second is five release times of 0.2 s, which leaves about 0.1 dB of the 15 dB reduction.
    // At half blend the gain is then roughly 0.00994, inside the tolerance.
    StepFrames(30, 1.0f / 30);
    EXPECT_NEAR(backend->voice(loud.voice())->params.gain, 0.01f, 1e-4f);
    ASSERT_TRUE(mixer->SetFloat("Squash", -80));
    // No step is needed: the output gain follows the parameter as soon as it is set.
    EXPECT_FLOAT_EQ(mixer->outputGain(), 1.0f);
    AudioSystem::Of(world()).SetDefaultOutput(nullptr);
}

} // namespace
} // namespace nh
