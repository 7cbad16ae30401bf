/*
 * Follows a source through its playback life: start, delay, pause, loop, end, stop and removal.
 * Each test sets up a source through the fixture, steps the world by fixed frame times and
 * compares the source's state with the voices held by the recording back end. Clip time runs on
 * real seconds, so a time scale of 0 does not hold it. Gain tests query EffectiveGain directly and
 * need no step.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioTweens.h"
#include "engine/object/Transform.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

using AudioSourceTest = test::AudioFixture;

TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeAndEndsWithTheClip) {
    AudioSource& s = MakeSource(1.0f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    world().SetTimeScale(0); // sound is not paused by the time scale
    StepFrames(5, 0.1f);
    EXPECT_NEAR(s.time(), 0.5f, 1e-4);
    EXPECT_EQ(s.timeSamples(), 22050);
    // 1.1 s have now passed, beyond the 1 s clip. The time returns to 0, but voice() still yields
    // the number of the stopped voice, which the last recorded call needs.
    StepFrames(6, 0.1f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0);
    EXPECT_EQ(backend->calls().back(), "stop " + std::to_string(s.voice()));
}

TEST_F(AudioSourceTest, PlayRestartsLoopWrapsAndPitchIsARate) {
    AudioSource& s = MakeSource(1.0f);
    s.Play();
    StepFrames(3, 0.1f);
    s.Play();
    EXPECT_FLOAT_EQ(s.time(), 0);
    s.SetLoop(true);
    s.SetPitch(2);
    StepFrames(6, 0.1f); // 1.2 s of clip at double rate
    EXPECT_TRUE(s.isPlaying());
    // 0.6 s at pitch 2 covers 1.2 s of a 1 s clip, so the loop wraps to 0.2.
    EXPECT_NEAR(s.time(), 0.2f, 1e-4);
    s.SetPitch(9);
    // Pitch is capped at 3.
    EXPECT_FLOAT_EQ(s.pitch, 3);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndMuteSilences) {
    AudioSource& s = MakeSource();
    s.SetVolume(1.7f);
    EXPECT_FLOAT_EQ(s.volume, 1);
    s.SetVolume(-2);
    EXPECT_FLOAT_EQ(s.volume, 0);
    s.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(s.EffectiveGain(), 0.5f);
    s.SetMute(true);
    EXPECT_FLOAT_EQ(s.EffectiveGain(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAtTheSourceVolumeAndStopEndsThem) {
    AudioSource& s = MakeSource();
    s.SetVolume(0.5f);
    auto bang = ClipGenerator::Noise("bang", 0.5f);
    s.PlayOneShot(bang);
    Step(0.1f);
    s.PlayOneShot(bang, 0.5f);
    EXPECT_EQ(s.oneShotCount(), 2);
    EXPECT_FALSE(s.isPlaying()); // one-shots are not the source's clip
    EXPECT_EQ(backend->playingCount(), 2);
    Step(0.1f);
    int first = 0, second = 0;
    // Voice numbers start at 1 and 0 marks an empty slot: the lowest playing number goes to first,
    // a later one to second. A number without a voice yields null and is passed over.
    for (int v = 1; v <= backend->voiceCount() + 2; ++v)
        if (auto* voice = backend->voice(v); voice && voice->playing) (first ? second : first) = v;
    // A one-shot's own scale multiplies the source volume: 0.5 * 1 and 0.5 * 0.5.
    EXPECT_FLOAT_EQ(backend->voice(first)->params.gain, 0.5f);
    EXPECT_FLOAT_EQ(backend->voice(second)->params.gain, 0.25f);
    StepFrames(3, 0.1f); // the first ends at 0.5 s, the second plays on
    EXPECT_EQ(s.oneShotCount(), 1);
    s.Stop();
    EXPECT_EQ(s.oneShotCount(), 0);
    EXPECT_EQ(backend->playingCount(), 0);
}

TEST_F(AudioSourceTest, DelayedPlayWaitsRealSecondsAndStopCancelsIt) {
    AudioSource& s = MakeSource();
    s.PlayDelayed(0.3f);
    // A source that is still waiting already counts as playing, although the back end has no voice
    // for it yet.
    EXPECT_TRUE(s.isPlaying());
    StepFrames(2, 0.1f);
    EXPECT_EQ(backend->playingCount(), 0);
    StepFrames(2, 0.1f);
    EXPECT_EQ(backend->playingCount(), 1);
    // The sound was due at 0.3 s and 0.4 s have passed, so it is 0.1 s in.
    EXPECT_NEAR(s.time(), 0.1f, 1e-4);
    s.Stop();
    s.PlayDelayed(0.2f);
    s.Stop();
    StepFrames(5, 0.1f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(backend->playingCount(), 0);
}

TEST_F(AudioSourceTest, PauseKeepsTheTimeAndListenerPauseSparesIgnoringSources) {
    AudioSource& a = MakeSource(2, "a");
    AudioSource& b = MakeSource(2, "b");
    b.ignoreListenerPause = true;
    a.Play();
    b.Play();
    Step(0.2f);
    a.Pause();
    Step(0.2f);
    // Pausing the source holds a at 0.2. After UnPause the listener's pause holds it there for
    // another step, while b, which ignores that pause, runs on to 0.6.
    EXPECT_NEAR(a.time(), 0.2f, 1e-4);
    EXPECT_FALSE(a.isPlaying());
    a.UnPause();
    AudioListener::SetPause(true);
    Step(0.2f);
    EXPECT_NEAR(a.time(), 0.2f, 1e-4);
    EXPECT_NEAR(b.time(), 0.6f, 1e-4);
    AudioListener::SetPause(false);
    Step(0.2f);
    EXPECT_NEAR(a.time(), 0.4f, 1e-4);
}

TEST_F(AudioSourceTest, DisabledSourceWarnsAndPlaysNothingAndDisablingStops) {
    AudioSource& s = MakeSource();
    s.Play();
    // Disabling stops the sound, and a later Play is refused with a warning instead of being
    // remembered.
    s.SetEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.Contains("cannot play"));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
    GameObject& go = Make("radio");
    // The object is inactive while the component and clip are added, so that activation finds a
    // clip ready to start. playOnAwake keeps its default here, unlike in MakeSource.
    go.SetActive(false);
    AudioSource& s = go.AddComponent<AudioSource>();
    s.clip = ClipGenerator::Tone("hum", 100, 1);
    go.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceAndListenerVolumeScales) {
    AudioSource& s = MakeSource();
    s.spatialBlend = 1;
    s.minDistance = 2;
    s.maxDistance = 20;
    struct Case {
        float distance;
        AudioRolloff rolloff;
        float gain;
    };
    // Logarithmic gain is minDistance / distance, with the distance held between 2 and 20: 2 / 8 =
    // 0.25, and 40 counts as 20, giving 0.1. Linear falls from 1 at 2 to 0 at 20: (20 - 11) / 18 =
    // 0.5.
    for (Case c : {Case{1, AudioRolloff::Logarithmic, 1}, Case{8, AudioRolloff::Logarithmic, 0.25f},
                   Case{40, AudioRolloff::Logarithmic, 0.1f}, Case{11, AudioRolloff::Linear, 0.5f},
                   Case{40, AudioRolloff::Linear, 0}}) {
        s.rolloff = c.rolloff;
        s.transform().SetPosition({0, 0, c.distance});
        EXPECT_NEAR(s.EffectiveGain(), c.gain, 1e-4) << c.distance;
    }
    s.spatialBlend = 0.5f;
    s.rolloff = AudioRolloff::Logarithmic;
    s.transform().SetPosition({0, 0, 8});
    // A blend of 0.5 averages the flat gain 1 with the distance gain 0.25, giving 0.625; a
    // listener volume of 0.5 halves that.
    EXPECT_NEAR(s.EffectiveGain(), 0.625f, 1e-4);
    AudioListener::SetVolume(0.5f);
    EXPECT_NEAR(s.EffectiveGain(), 0.3125f, 1e-4);
    s.ignoreListenerVolume = true;
    EXPECT_NEAR(s.EffectiveGain(), 0.625f, 1e-4);
}

TEST_F(AudioSourceTest, PositionedVoicesComeFromTheirSideOfTheListener) {
    AudioSource& s = MakeSource();
    s.spatialBlend = 1;
    s.transform().SetPosition({5, 0, 0});
    s.Play();
    Step(0.1f);
    // The direction is normalised: 5 units to the right of the listener at the origin becomes (1,
    // 0, 0).
    EXPECT_TRUE(backend->voice(s.voice())->params.direction == Vector3(1, 0, 0));
}

TEST_F(AudioSourceTest, ClipAtPointRemovesItsObjectWhenDone) {
    AudioSource* s = AudioSource::PlayClipAtPoint(ClipGenerator::Tone("ping", 880, 0.2f), {1, 2, 3});
    ASSERT_NE(s, nullptr);
    // The Ref is taken while the object exists and turns false once it is destroyed; the raw
    // pointer s could not show that.
    Ref<GameObject> go(&s->gameObject());
    StepFrames(4, 0.1f);
    EXPECT_FALSE(go);
}

TEST_F(AudioSourceTest, VolumeTweenRunsOnUnscaledTimeAndKillByTargetStopsIt) {
    AudioSource& s = MakeSource();
    s.SetVolume(0);
    // SetUpdate(true) puts the tween on unscaled time; otherwise the time scale of 0 would hold it
    // at its start.
    TweenVolume(s, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    world().SetTimeScale(0);
    StepFrames(5, 0.1f);
    EXPECT_NEAR(s.volume, 0.5f, 1e-4);
    // KillTarget returns how many tweens it ended, and the volume stays where it was instead of
    // jumping to the end value.
    EXPECT_EQ(Tweens::KillTarget(s), 1);
    StepFrames(5, 0.1f);
    EXPECT_NEAR(s.volume, 0.5f, 1e-4);
}

TEST_F(AudioSourceTest, RunningOutOfVoicesDropsSoundsWithOneWarning) {
    backend->maxVoices = 1;
    AudioSource& s = MakeSource();
    s.Play();
    // The source's own clip holds the single voice, so both one-shots are dropped. The counter
    // records each one, but the warning appears once.
    s.PlayOneShot(s.clip);
    s.PlayOneShot(s.clip);
    EXPECT_EQ(s.oneShotCount(), 0);
    EXPECT_EQ(AudioSystem::Of(World::Current()).droppedVoices(), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

} // namespace
} // namespace nh
