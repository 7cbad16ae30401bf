/*
 * Exercises the mixer's decibel scale, group tree, exposed parameters and snapshots. Tests change
 * parameters by name and then read them back, or look at what reaches a source routed to a nested
 * group. A parameter's value comes from the game's own setting if there is one, else from the
 * current snapshot, else from its default, and several tests depend on that order. Transitions and
 * tweens advance only as the fixture steps frames.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioTweens.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

// Builds Master > SFX > Underwater. The group pointers refer to objects the mixer made, so they
// are used only while the shared pointer holds it. With nothing set, volumes read 0 dB and the
// cut-off 22000 Hz.
class AudioMixerTest : public test::AudioFixture {
protected:
    AudioMixerTest() {
        mixer = AudioMixer::Create("Main");
        sfx = &mixer->AddGroup("SFX");
        water = &mixer->AddGroup("Underwater", sfx);
        mixer->ExposeVolume("masterAudio", mixer->master());
        mixer->ExposeVolume("fxAudio", *sfx);
        mixer->ExposeLowPass("cutoff", *sfx);
        mixer->ExposeValue("compressionAudio", -80);
    }
    std::shared_ptr<AudioMixer> mixer;
    AudioMixerGroup* sfx = nullptr;
    AudioMixerGroup* water = nullptr;
};

TEST(DecibelTest, DecibelsMapToGainWithMinus80AsSilence) {
    EXPECT_FLOAT_EQ(AudioMixer::DbToGain(0), 1);
    EXPECT_NEAR(AudioMixer::DbToGain(-6), 0.501187f, 1e-5);
    EXPECT_NEAR(AudioMixer::DbToGain(-20), 0.1f, 1e-6);
    // The formula 10^(dB / 20) would give 0.0001 here; the scale ends at -80, so it must be a true
    // zero. GainToDb(0) likewise returns -80 rather than minus infinity.
    EXPECT_FLOAT_EQ(AudioMixer::DbToGain(-80), 0);
    EXPECT_FLOAT_EQ(AudioMixer::DbToGain(-200), 0);
    EXPECT_FLOAT_EQ(AudioMixer::GainToDb(0), -80);
    EXPECT_NEAR(AudioMixer::GainToDb(0.1f), -20, 1e-4);
}

TEST_F(AudioMixerTest, ExposedParametersInDecibelsGetSetAndReachSources) {
    // Starting from 1 shows that GetFloat really wrote the 0 it reports.
    float v = 1;
    EXPECT_TRUE(mixer->GetFloat("masterAudio", v));
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_TRUE(mixer->SetFloat("masterAudio", -20));
    EXPECT_TRUE(mixer->SetFloat("fxAudio", -6));
    EXPECT_TRUE(mixer->GetFloat("fxAudio", v));
    EXPECT_FLOAT_EQ(v, -6);
    EXPECT_FALSE(mixer->SetFloat("nope", 1));
    EXPECT_FALSE(mixer->GetFloat("nope", v));
    EXPECT_TRUE(mixer->SetFloat("fxAudio", -500)); // clamped to silence
    EXPECT_TRUE(mixer->GetFloat("fxAudio", v));
    EXPECT_FLOAT_EQ(v, -80);
    mixer->SetFloat("fxAudio", -6);

    AudioSource& s = MakeSource();
    s.SetOutput(water); // below SFX, below Master
    // Gains multiply up the tree: -20 dB on Master is 0.1, -6 dB on SFX is 0.501187, and
    // Underwater itself adds nothing.
    EXPECT_NEAR(s.EffectiveGain(), 0.1f * 0.501187f, 1e-5);
    mixer->SetFloat("masterAudio", -80);
    EXPECT_FLOAT_EQ(s.EffectiveGain(), 0);
}

TEST_F(AudioMixerTest, LowPassCutoffReachesVoicesOfGroupsBelow) {
    AudioSource& s = MakeSource();
    s.SetOutput(water);
    mixer->SetFloat("cutoff", 800);
    s.Play();
    Step(0.1f);
    EXPECT_FLOAT_EQ(backend->voice(s.voice())->params.lowPassHz, 800);
    // Both SFX and the Underwater group beneath it match, so the search looks at more than a
    // group's own name.
    EXPECT_EQ(mixer->FindMatchingGroups("SFX").size(), 2u);
}

TEST_F(AudioMixerTest, SnapshotTransitionBlendsOverRealTime) {
    AudioMixerSnapshot& normal = mixer->AddSnapshot("Normal");
    AudioMixerSnapshot& under = mixer->AddSnapshot("Underwater");
    under.Set("cutoff", 1000);
    under.Set("compressionAudio", 0);
    under.TransitionTo(1.0f);
    // A stopped time scale proves that the transition runs on real time. After 0.5 s of 1 s, -80
    // to 0 stands at -40 and 22000 to 1000 at 11500, so the blend is linear in Hz.
    world().SetTimeScale(0);
    StepFrames(5, 0.1f);
    float v = 0;
    mixer->GetFloat("compressionAudio", v);
    EXPECT_NEAR(v, -40, 1e-3);
    mixer->GetFloat("cutoff", v);
    EXPECT_NEAR(v, 11500, 1e-1);
    EXPECT_TRUE(mixer->inTransition());
    StepFrames(6, 0.1f);
    mixer->GetFloat("cutoff", v);
    EXPECT_FLOAT_EQ(v, 1000);
    EXPECT_EQ(mixer->currentSnapshot(), &under);
    // Normal sets no values, so moving to it restores the defaults; a duration of 0 applies at
    // once, without a step.
    normal.TransitionTo(0);
    mixer->GetFloat("cutoff", v);
    EXPECT_FLOAT_EQ(v, 22000);
}

TEST_F(AudioMixerTest, ValuesTheGameSetAreLeftAloneBySnapshotsUntilCleared) {
    AudioMixerSnapshot& normal = mixer->AddSnapshot("Normal");
    AudioMixerSnapshot& vhs = mixer->AddSnapshot("VHS");
    vhs.Set("masterAudio", -10);
    mixer->SetFloat("masterAudio", -16); // the player's setting
    vhs.TransitionTo(0);
    float v = 0;
    mixer->GetFloat("masterAudio", v);
    EXPECT_FLOAT_EQ(v, -16);
    // Clearing uncovers the -10 of the snapshot that was applied underneath, not the default.
    mixer->ClearFloat("masterAudio");
    mixer->GetFloat("masterAudio", v);
    EXPECT_FLOAT_EQ(v, -10);
    normal.TransitionTo(0);
    mixer->GetFloat("masterAudio", v);
    EXPECT_FLOAT_EQ(v, 0);
}

TEST_F(AudioMixerTest, ParameterTweenMovesDecibels) {
    TweenMixerFloat(mixer, "fxAudio", -80, 1).SetEase(Ease::Linear);
    StepFrames(5, 0.1f);
    float v = 0;
    mixer->GetFloat("fxAudio", v);
    // The tween moves the decibel value, not the gain: half of the way from 0 to -80 is -40.
    EXPECT_NEAR(v, -40, 1e-3);
}

TEST_F(AudioMixerTest, DuplicateNamesAreRefused) {
    // A repeated group name hands back the existing group, whereas a repeated parameter name
    // returns false.
    EXPECT_EQ(&mixer->AddGroup("SFX"), sfx);
    EXPECT_FALSE(mixer->ExposeValue("fxAudio", 0));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "already"));
}

} // namespace
} // namespace nh
