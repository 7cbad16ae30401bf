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
    const Case cases[] = {
        {R"({"version": 1, "groups": [{"name": "A", "parent": "B"}]})", "groups[0].parent"},
        {R"({"version": 1, "groups": [{"name": "A"}, {"name": "A"}]})", "groups[1].name"},
        {R"({"version": 1, "exposed": [{"name": "X", "kind": "Pitch", "group": "Master"}]})", "exposed[0].kind"},
        {R"({"version": 1, "exposed": [{"name": "X", "kind": "Volume", "group": "Nowhere"}]})", "exposed[0].group"},
        {R"({"version": 1, "snapshots": [{"name": "S", "values": {"Unknown": 1}}]})", "snapshots[0].values.Unknown"},
        {R"({"version": 1, "groups": [{"name": "A", "volume": 99}]})", "groups[0].volume"},
        {R"({"version": 1, "groups": [)", ""},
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
    EXPECT_FLOAT_EQ(plain.EffectiveGain(), 1);
    AudioSystem::Of(world()).SetDefaultOutput(mixer->FindGroup("Whispers"));
    EXPECT_NEAR(plain.EffectiveGain(), AudioMixer::DbToGain(-6), 1e-5) << "through the default group";
    EXPECT_NEAR(own.EffectiveGain(), AudioMixer::DbToGain(-6), 1e-5) << "its own group, which lies above";
    AudioSystem::Of(world()).SetDefaultOutput(nullptr);
    EXPECT_FLOAT_EQ(plain.EffectiveGain(), 1);
}

} // namespace
} // namespace nh
