/*
 * Exercises the sound players without sound output: each test puts an audio source on an object,
 * drives it through a player or component, and reads back the source's pitch, volume and playing
 * state. Play calls act at once, while loops, fades and components need the world to be stepped.
 * Random draws come from one shared, seeded generator, so results repeat from run to run. The null
 * backend also records calls, which lets a test prove that nothing was sent to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/audio/AmbientAudioManager.h"
#include "core/audio/AudioPitchShifter.h"
#include "core/audio/AudioPlayIfTransformMoving.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/audio/CollisionAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"

namespace {

class SoundPlayersTest : public nh::test::WorldFixture {
protected:
    SoundPlayersTest() {
        // The audio system takes ownership of the backend, and this pointer only looks at it. The
        // cast is valid because the object returned is the one just handed over.
        backend = static_cast<nh::NullAudioBackend*>(
            &nh::AudioSystem::Of(nh::World::Current()).SetBackend(std::make_unique<nh::NullAudioBackend>()));
        // A fixed seed makes the checks on random spread give the same result in every run.
        nh::Random::InitState(2024);
    }

    nh::AudioSource& MakeSource(const char* name = "speaker") {
        nh::AudioSource& source = Make(name).AddComponent<nh::AudioSource>();
        // With automatic start off, isPlaying reflects only what the test itself set going.
        source.playOnAwake = false;
        return source;
    }
    static std::shared_ptr<nh::AudioClip> Clip(const char* name, float seconds = 0.2f) {
        return nh::ClipGenerator::Tone(name, 440, seconds);
    }

    nh::NullAudioBackend* backend = nullptr;
};

TEST_F(SoundPlayersTest, EveryPlayDrawsPitchAndVolumeWithinTheirRanges) {
    nh::AudioSource& source = MakeSource();
    source.clip = Clip("step");
    // The volume range comes first and the pitch range second, the same order for all players
    // built here.
    AudioSourceVariable player(&source, {0.2f, 0.6f}, {0.8f, 1.2f});
    std::set<float> pitches;
    for (int i = 0; i < 50; ++i) {
        player.Play();
        EXPECT_GE(source.volume, 0.2f);
        EXPECT_LE(source.volume, 0.6f);
        EXPECT_GE(source.pitch, 0.8f);
        EXPECT_LE(source.pitch, 1.2f);
        pitches.insert(source.pitch);
    }
    // A few equal draws among the 50 are tolerated; a pitch drawn once and reused would leave just
    // one entry.
    EXPECT_GT(pitches.size(), 40u); // really random, not one value
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(SoundPlayersTest, SameSeedGivesTheSameDraws) {
    nh::AudioSource& source = MakeSource();
    source.clip = Clip("step");
    AudioSourceVariable player(&source, {0.0f, 1.0f}, {0.5f, 1.5f});
    auto draw = [&] {
        // Seeding inside the lambda restarts the sequence for each call, so both calls produce the
        // same ten values, pitch and volume for five plays.
        nh::Random::InitState(77);
        std::vector<float> values;
        for (int i = 0; i < 5; ++i) {
            player.Play();
            values.push_back(source.pitch);
            values.push_back(source.volume);
        }
        return values;
    };
    EXPECT_EQ(draw(), draw());
}

TEST_F(SoundPlayersTest, PlayOnAnInactiveObjectTouchesNothing) {
    nh::AudioSource& source = MakeSource();
    source.clip = Clip("step");
    source.SetPitch(1.0f);
    source.SetVolume(0.9f);
    source.gameObject().SetActive(false);
    // Both ranges exclude the values set above, 1.0 and 0.9, so any draw that reached the source
    // would show.
    AudioSourceVariable player(&source, {0.1f, 0.2f}, {2.0f, 2.5f});
    player.Play();
    EXPECT_FLOAT_EQ(source.pitch, 1.0f);
    EXPECT_FLOAT_EQ(source.volume, 0.9f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundPlayersTest, ExplicitVolumeHoldsForLaterPlaysWhilePitchStillVaries) {
    nh::AudioSource& source = MakeSource();
    source.clip = Clip("step");
    AudioSourceVariable player(&source, {0.5f, 1.0f}, {0.5f, 1.5f});
    // 0.3 lies outside the range 0.5 to 1.0, so it can only come from this call and not from a
    // lucky draw.
    player.SetVolumeExplicit(0.3f);
    std::set<float> pitches;
    for (int i = 0; i < 10; ++i) {
        player.Play();
        EXPECT_FLOAT_EQ(source.volume, 0.3f);
        pitches.insert(source.pitch);
    }
    EXPECT_GT(pitches.size(), 1u);
}

TEST_F(SoundPlayersTest, PlayWithAClipButNoSourceLogsTheClipName) {
    // A default player has no source; playing must end in a log line naming the clip, not in a
    // crash.
    AudioSourceVariable player;
    player.Play(Clip("creak"));
    EXPECT_TRUE(log.Contains("No audio source for clip: creak"));
}

TEST_F(SoundPlayersTest, RandomClipsCoverTheWholeListOverManyPlays) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {1, 1}, {1, 1});
    player.clips = {Clip("a"), Clip("b"), Clip("c")};
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        player.PlayRandom();
        // Fatal checks, because the index is used on the list right below.
        ASSERT_GE(player.currentClip, 0);
        ASSERT_LT(player.currentClip, 3);
        EXPECT_EQ(source.clip, player.clips[size_t(player.currentClip)]);
        seen.insert(player.currentClip);
    }
    // With three clips and 60 draws, missing one is practically impossible unless the choice never
    // reaches an end of the list.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SoundPlayersTest, EmptyClipListPlaysNothingAndLogsOnce) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {1, 1}, {1, 1});
    // Four different ways to play share one warning: the first reports the empty list and the
    // others stay quiet.
    player.PlayRandom();
    player.PlayRandom(0.5f);
    player.PlayRandomIgnoreVolume();
    player.PlayLoopRandom();
    StepFrames(3);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log.Count(nh::LogLevel::Warning), 1);
    // With no clips the loop leaves no live handle behind.
    EXPECT_FALSE(player.loopCoroutine);
}

TEST_F(SoundPlayersTest, LoopOnASilentSourceWaitsAPauseBeforeItsFirstClip) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {1, 1}, {1, 1});
    // Equal ends fix the pause at 0.5 s, which makes the timeline predictable. The first clip
    // starts near 0.5 and ends near 0.8, and the next starts near 1.3. The checks fall at 0.4,
    // 0.6, 0.95 and 1.5 s, well clear of these changes.
    player.LoopPauseTime = {0.5f, 0.5f};
    player.clips = {Clip("drip", 0.3f)};
    player.PlayLoopRandom();
    StepSeconds(0.4f);
    EXPECT_FALSE(source.isPlaying());
    StepSeconds(0.2f);
    EXPECT_TRUE(source.isPlaying());
    // The clip ends, the pause passes, and another clip comes.
    StepSeconds(0.35f);
    EXPECT_FALSE(source.isPlaying());
    StepSeconds(0.55f);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(SoundPlayersTest, FadedLoopFadesItsFirstClipInAtOnce) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {0.8f, 0.8f}, {1, 1});
    // A 5 s clip outlasts the 2 s fade, so no second clip can disturb the volume.
    player.clips = {Clip("wind", 5.0f)};
    player.PlayLoopRandomFade(2.0f);
    EXPECT_TRUE(source.isPlaying());
    // Checked before any step: playback starts silent within the call itself, without the pause an
    // ordinary loop makes first.
    EXPECT_FLOAT_EQ(source.volume, 0.0f);
    StepSeconds(1.0f);
    // Halfway through the fade only loose bounds are checked, so the test does not depend on the
    // shape of the curve.
    EXPECT_GT(source.volume, 0.1f);
    EXPECT_LT(source.volume, 0.8f);
    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(source.volume, 0.8f);
}

TEST_F(SoundPlayersTest, SecondLoopReplacesTheFirst) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {1, 1}, {1, 1});
    player.clips = {Clip("hum")};
    player.PlayLoopRandom();
    // The handle is copied because the second call overwrites the field.
    const nh::RoutineHandle first = player.loopCoroutine;
    player.PlayLoopRandom();
    EXPECT_FALSE(nh::Scheduler::IsRunning(first));
    EXPECT_TRUE(nh::Scheduler::IsRunning(player.loopCoroutine));
}

TEST_F(SoundPlayersTest, LoopEndsWhenItsSourceIsDestroyed) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandomClip player(&source, {1, 1}, {1, 1});
    player.clips = {Clip("hum")};
    player.PlayLoopRandom();
    // One step lets the loop get under way before its source goes.
    Step();
    world().Destroy(source.gameObject());
    // The player outlives its source here, so the loop itself has to notice the loss and end.
    StepFrames(3);
    EXPECT_FALSE(nh::Scheduler::IsRunning(player.loopCoroutine));
}

TEST_F(SoundPlayersTest, ComponentStopWithFadeEndsTheLoopAndStopsAfterTheFade) {
    nh::AudioSource& source = MakeSource();
    AudioSourceRandom& random = source.gameObject().AddComponent<AudioSourceRandom>();
    random.Audio = AudioSourceRandomClip(&source, {1, 1}, {1, 1});
    // The clip is much longer than the test, so silence at the end can only come from Stop.
    random.Audio.clips = {Clip("music", 10.0f)};
    random.PlayLoopRandom(0.1f);
    StepSeconds(0.2f);
    ASSERT_TRUE(source.isPlaying());
    random.Stop(1.0f);
    // The loop ends at once, before the fade, so no new clip can start while the sound dies away.
    EXPECT_FALSE(nh::Scheduler::IsRunning(random.Audio.loopCoroutine));
    StepSeconds(0.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_LT(source.volume, 1.0f);
    // 1.1 s after Stop the 1 s fade is over, and only now does the source stop.
    StepSeconds(0.6f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundPlayersTest, AmbientManagerIgnoresTheCurrentTrackAndUnknownTracks) {
    nh::AudioSource& rain = MakeSource("rain");
    nh::AudioSource& wind = MakeSource("wind");
    nh::AudioSource& stranger = MakeSource("stranger");
    rain.clip = Clip("rain", 10);
    wind.clip = Clip("wind", 10);
    stranger.clip = Clip("stranger", 10);
    // Set before the manager's first step, so 0.7 is the level it records and later fades back to.
    rain.SetVolume(0.7f);
    AmbientAudioManager& manager = Make("ambient").AddComponent<AmbientAudioManager>();
    manager.audioTracks = {&rain, &wind};
    manager.transitionTime = 1.0f;
    Step(); // Start records full levels
    manager.Play(&rain);
    StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(rain.volume, 0.7f);
    // Calls made by the first fade are dropped, so an empty list below means that neither request
    // reached the backend.
    backend->ClearCalls();
    manager.Play(&rain);
    manager.Play(&stranger);
    EXPECT_TRUE(backend->calls().empty());
    // The unknown track must not replace the current one either.
    EXPECT_EQ(manager.currentlyPlaying.Get(), &rain);
    manager.Play(&wind);
    StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(rain.volume, 0.0f);
    EXPECT_TRUE(rain.isPlaying()); // faded out, not stopped
    EXPECT_EQ(manager.currentlyPlaying.Get(), &wind);
}

TEST_F(SoundPlayersTest, MovingSoundStopsInTheFirstStillFrame) {
    nh::AudioSource& source = MakeSource();
    source.clip = Clip("wheels", 10);
    // A looping clip cannot run out, so silence can only come from the component.
    source.loop = true;
    AudioPlayIfTransformMoving& mover = source.gameObject().AddComponent<AudioPlayIfTransformMoving>();
    mover.audioSource = &source;
    source.transform().SetPosition({1, 0, 0});
    Step(); // moved from the origin
    EXPECT_TRUE(source.isPlaying());
    source.transform().SetPosition({2, 0, 0});
    Step();
    EXPECT_TRUE(source.isPlaying());
    // No position change in this frame, and a single still frame is enough to stop the sound.
    Step();
    EXPECT_FALSE(source.isPlaying());
}

} // namespace

namespace {

TEST_F(SoundPlayersTest, PitchWandersWithinItsRangeWhilePausedAndStopsWhenDisabled) {
    nh::AudioSource& source = MakeSource();
    source.SetPitch(1.0f);
    AudioPitchShifter& shifter = source.gameObject().AddComponent<AudioPitchShifter>();
    // The ranges are set while the component is off, so the tween started by enabling it uses
    // them.
    shifter.SetEnabled(false);
    shifter.pitchRange = {0.5f, 0.7f};
    shifter.speedRange = {0.2f, 0.2f};
    shifter.SetEnabled(true);
    world().SetTimeScale(0.0f); // real time: the wander goes on
    StepSeconds(0.25f);
    // The pitch began at 1.0, outside the range; within 0.25 s it must have moved inside, although
    // game time stands still.
    EXPECT_GE(source.pitch, 0.5f);
    EXPECT_LE(source.pitch, 0.7f);
    StepSeconds(0.5f); // several links of the chain
    EXPECT_TRUE(shifter.pitchShiftTween.IsActive());
    shifter.SetEnabled(false);
    EXPECT_FALSE(shifter.pitchShiftTween.IsActive());
    // Disabling leaves the pitch where it was, with no jump back to 1.0.
    const float held = source.pitch;
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(source.pitch, held);
}

TEST_F(SoundPlayersTest, CollisionSoundPlaysOnlyForTheChosenLayers) {
    nh::AudioSource& source = MakeSource("crate");
    CollisionAudio& impact = source.gameObject().AddComponent<CollisionAudio>();
    impact.clip = Clip("thump");
    impact.collisionLayers = nh::LayerMask::Bit(9);
    nh::GameObject& wall = Make("wall");
    nh::BoxCollider& wallCollider = wall.AddComponent<nh::BoxCollider>();
    // The hit is built by hand and passed in directly, so no physics step is needed. Only its
    // collider is filled in, and the layer is found through that collider's object.
    nh::Collision hit;
    hit.collider = &wallCollider;

    wall.SetLayer(4);
    impact.OnCollisionEnter(hit);
    EXPECT_FALSE(source.isPlaying());

    wall.SetLayer(9);
    impact.OnCollisionEnter(hit);
    EXPECT_TRUE(source.isPlaying());
    // The source had no clip of its own; the component gives it one when it plays.
    EXPECT_EQ(source.clip, impact.clip);
    // The test sets no pitch range, so these bounds come from the component's own defaults.
    EXPECT_GE(source.pitch, 0.5f);
    EXPECT_LE(source.pitch, 1.3f);
    EXPECT_FLOAT_EQ(source.volume, 1.0f);
}

} // namespace
