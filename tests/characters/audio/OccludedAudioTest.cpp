/*
 * Checks how a sound's volume and low-pass cut-off follow from the player's distance, with scene
 * geometry deciding which distance counts. The fixture writes the straight and walking distances
 * into the record by hand, Look tests visibility against the current colliders, and Hear runs one
 * audio update that uses both. Look has to come before Hear, because the update takes the straight
 * distance for a visible player and the walking distance for a hidden one. Later tests cover
 * overrides, a missing filter, the maximum volume and the timed visibility passes.
 */
#include <gtest/gtest.h>

#include "characters/DistancePlayerMine.h"
#include "characters/audio/OccludedAudio.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/Camera.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using NavDist::DistancePlayerMine;
using NavDist::OccludedAudio;

// A looping sound at the origin with a distance record, and a player with a camera in its head. The
// record's distances are set by hand: the walking distances come from the mesh, which is tested apart.
class OccludedAudioTest : public SensesFixture {
protected:
    OccludedAudioTest() {
        AudioSystem::Of(world()).SetBackend(std::make_unique<NullAudioBackend>());
        Make("ears").AddComponent<AudioListener>();
        player = &Box("Player", {5, 0.9f, 0}, PlayerLayer, {0.8f, 1.8f, 0.8f}, "Player");
        GameObject& eye = Make("Eye", &player->transform());
        eye.SetTag("MainCamera");
        eye.transform().SetLocalPosition({0, 0.7f, 0});
        eye.AddComponent<Camera>();

        GameObject& sound = Make("Radio");
        // The radio stays inactive while its components are wired, so the first visibility pass
        // and update meet a complete entry with its source, curves and record. The closing Step
        // runs that start-up before a test body begins.
        sound.SetActive(false);
        source = &Source(sound, "hum");
        filter = &sound.AddComponent<AudioLowPassFilter>();
        filter->SetCutoffFrequency(22000);
        record = &sound.AddComponent<DistancePlayerMine>();
        occluded = &sound.AddComponent<OccludedAudio>();
        occluded->DistanceToPlayerMine = record;
        OccludedAudio::AudioToOcclude entry;
        entry.AudioSourceMine = source;
        // Both curves take distance divided by range and fall in a straight line between their two
        // keys; the expected values use a range of 8 m. At 6 m the input is 0.75, giving volume
        // 0.25 and a cut-off of 20 - 19.5 * 0.75 = 5.375 kHz.
        entry.VolumeCurve = AnimationCurve::Smooth({{0, 1}, {1, 0}});
        entry.LowPassCutoffCurve = AnimationCurve::Smooth({{0, 20}, {1, 0.5f}});
        occluded->AudioToOccludeMine.push_back(entry);
        sound.SetActive(true);
        Step();
    }

    AudioSource& Source(GameObject& on, const char* clip) {
        AudioSource& s = on.AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        s.clip = ClipGenerator::Tone(clip, 440, 1);
        return s;
    }
    // The record as the master would leave it, then one update.
    void Hear(float straight, float walking) {
        record->DistanceVector3 = straight;
        record->DistanceNavMesh = walking;
        occluded->UpdateAudio();
    }
    void Look() {
        // Colliders that were just moved or switched must reach the physics scene first, or the
        // visibility test would see the previous layout.
        Physics::SyncTransforms();
        occluded->TestVisibility();
    }

    GameObject* player = nullptr;
    AudioSource* source = nullptr;
    AudioLowPassFilter* filter = nullptr;
    DistancePlayerMine* record = nullptr;
    OccludedAudio* occluded = nullptr;
};

TEST_F(OccludedAudioTest, VolumeAndCutOffFollowTheDistanceThePlayerCanHearBy) {
    GameObject& wall = Wall({2.5f, 1.5f, 0}, {0.2f, 3, 4});
    GameObject& door = Box("Door", {2.5f, 1.5f, 0}, 12, {0.2f, 3, 4});
    GameObject& ceiling = Box("Ceiling", {0, 3.1f, 0}, 8, {12, 0.2f, 12});
    GameObject& furniture = Box("Shelf", {2.5f, 1.5f, 0}, 9, {0.2f, 3, 4});
    struct Case {
        const char* what;
        GameObject* blocker;
        Vector3 playerAt;
        float straight, walking;
        bool visible;
        float volume, cutoffHz; // cut-off -1: left as it was
    };
    // No row computes this cut-off, so an untouched filter can be told from one that was
    // rewritten.
    const float previous = 1234;
    const Case cases[] = {
        {"in line of sight: the straight distance",
         nullptr,
         {5, 0.9f, 0},
         5,
         12,
         true,
         1 - 5 / 8.0f,
         (20 - 19.5f * 5 / 8.0f) * 1000},
        {"behind a wall, 12 m by the corridors: silent", &wall, {5, 0.9f, 0}, 5, 12, false, 0, -1},
        {"behind a wall, 6 m round it", &wall, {5, 0.9f, 0}, 5, 6, false, 0.25f, (20 - 19.5f * 0.75f) * 1000},
        {"behind a closed door", &door, {5, 0.9f, 0}, 5, 6, false, 0.25f, (20 - 19.5f * 0.75f) * 1000},
        {"through an open door", nullptr, {5, 0.9f, 0}, 5, 6, true, 1 - 5 / 8.0f, (20 - 19.5f * 5 / 8.0f) * 1000},
        {"upstairs through the ceiling",
         &ceiling,
         {2, 4.2f, 0},
         4,
         7,
         false,
         1 - 7 / 8.0f,
         (20 - 19.5f * 7 / 8.0f) * 1000},
        {"furniture does not hide the player",
         &furniture,
         {5, 0.9f, 0},
         5,
         6,
         true,
         1 - 5 / 8.0f,
         (20 - 19.5f * 5 / 8.0f) * 1000},
        {"on the source (0 m): silent", nullptr, {5, 0.9f, 0}, 0, 0, true, 0, -1},
        {"out of range: the record's 15 m", &wall, {5, 0.9f, 0}, 20, 15, false, 0, -1},
        {"no path (100)", &wall, {5, 0.9f, 0}, 5, 100, false, 0, -1},
    };
    for (const Case& c : cases) {
        // A null blocker matches none of the four, so rows without one switch them all off.
        for (GameObject* blocker : {&wall, &door, &ceiling, &furniture}) blocker->SetActive(blocker == c.blocker);
        player->transform().SetPosition(c.playerAt);
        Look();
        EXPECT_EQ(occluded->playerVisible, c.visible) << c.what;
        // No row expects 0.9, so the check shows that the update wrote the volume, including the
        // zero of the silent rows.
        source->SetVolume(0.9f);
        filter->SetCutoffFrequency(previous);
        Hear(c.straight, c.walking);
        EXPECT_NEAR(source->volume, c.volume, 1e-4) << c.what;
        EXPECT_NEAR(filter->cutoffFrequency, c.cutoffHz < 0 ? previous : c.cutoffHz, 1) << c.what;
    }
}

// With the wall in between, the cut-off of 5375 Hz has to arrive in the playing voice and not just
// in the filter component. The second half forces the straight 3 m, first for one source and then
// for the whole component, which lifts the volume from 0.25 to 1 - 3 / 8 = 0.625 although the
// player is still hidden.
TEST_F(OccludedAudioTest, TheVoiceIsMuffledAndTheStraightDistanceCanBeForced) {
    Wall({2.5f, 1.5f, 0}, {0.2f, 3, 4});
    Look();
    source->Play();
    Hear(3, 6);
    Step();
    const NullAudioBackend::Voice* voice = AudioSystem::Of(world()).nullBackend()->voice(source->voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_NEAR(voice->params.lowPassHz, (20 - 19.5f * 0.75f) * 1000, 1);
    EXPECT_LT(voice->LevelAt(10000), voice->LevelAt(100) * 0.6f); // a hiss is dulled, a hum passes

    occluded->IgnoreNavMesh(source);
    Hear(3, 6);
    EXPECT_NEAR(source->volume, 1 - 3 / 8.0f, 1e-4);
    occluded->DontIgnoreNavMesh();
    occluded->SetIgnoreNavMesh(true);
    Hear(3, 6);
    EXPECT_NEAR(source->volume, 1 - 3 / 8.0f, 1e-4);
    occluded->SetIgnoreNavMesh(false);
    Hear(3, 6);
    EXPECT_NEAR(source->volume, 0.25f, 1e-4);
}

TEST_F(OccludedAudioTest, AnEntryWithoutAFilterChangesOnlyItsVolume) {
    GameObject& bare = Make("Bare");
    AudioSource& plain = Source(bare, "plain");
    OccludedAudio::AudioToOcclude entry;
    entry.AudioSourceMine = &plain;
    occluded->AudioToOccludeMine.push_back(entry);
    GameObject& other = Make("Other");
    other.AddComponent<DistancePlayerMine>();
    auto& second = other.AddComponent<OccludedAudio>();
    // The second component reads the radio's record, not the one on its own object, so the 4 m
    // written below reaches it.
    second.DistanceToPlayerMine = record;
    second.AudioToOccludeMine.push_back(entry);
    Step();
    EXPECT_FALSE(second.AudioToOccludeMine[0].LowPassFilter);
    record->DistanceVector3 = record->DistanceNavMesh = 4;
    second.UpdateAudio();
    EXPECT_NEAR(plain.volume, 0.5f, 1e-4);
    EXPECT_FALSE(bare.GetComponent<AudioLowPassFilter>());
}

TEST_F(OccludedAudioTest, UnlistedSourcesAreIgnoredByTheSetters) {
    GameObject& stranger = Make("Stranger");
    AudioSource& unlisted = Source(stranger, "stranger");
    occluded->IgnoreNavMesh(&unlisted);
    occluded->IgnoreNavMesh(nullptr);
    EXPECT_FALSE(occluded->AudioToOccludeMine[0].IgnoreNavMesh);

    GraphContext context;
    context.agent = &occluded->gameObject();
    GraphTasks::OccludedAudioSetMaxVolume task;
    task.SetContext(&context);
    task.AudioSource.SetLiteral(&unlisted);
    task.VolumeMax.SetLiteral(0.3f);
    // An unlisted source still ends in Success, so a graph can move on, and the listed entry keeps
    // its maximum of 1.
    EXPECT_EQ(task.Tick(), Status::Success);
    EXPECT_FLOAT_EQ(occluded->AudioToOccludeMine[0].VolumeMax, 1);

    GraphTasks::OccludedAudioSetMaxVolume listed;
    listed.SetContext(&context);
    listed.AudioSource.SetLiteral(source);
    listed.VolumeMax.SetLiteral(0.3f);
    EXPECT_EQ(listed.Tick(), Status::Success);
    EXPECT_FLOAT_EQ(occluded->AudioToOccludeMine[0].VolumeMax, 0.3f);
    Hear(4, 4);
    // VolumeMax scales the curve and is not a ceiling: 4 / 8 gives 0.5, and times 0.3 that is
    // 0.15, where a ceiling would have left 0.3.
    EXPECT_NEAR(source->volume, 0.15f, 1e-4);
}

// The wall is noticed within 0.6 s. After it goes, 0.8 s in total is still before the next pass
// and 1.2 s is past it. Disabling the main camera then turns the result false by 1.8 s, although
// nothing blocks the view.
TEST_F(OccludedAudioTest, VisibilityIsTestedEveryHalfSecondEvenWhileDisabledAndNeedsACamera) {
    EXPECT_EQ(occluded->layerMask, OccludedAudio::VisibilityMask());
    EXPECT_TRUE(occluded->playerVisible); // the first pass ran at start
    occluded->SetEnabled(false);
    GameObject& wall = Wall({2.5f, 1.5f, 0}, {0.2f, 3, 4});
    StepSeconds(0.6f, 0.05f);
    EXPECT_FALSE(occluded->playerVisible);
    wall.SetActive(false);
    StepSeconds(0.2f, 0.05f);
    EXPECT_FALSE(occluded->playerVisible); // not yet: passes are 0.5 s apart
    StepSeconds(0.4f, 0.05f);
    EXPECT_TRUE(occluded->playerVisible);
    Camera::main()->SetEnabled(false);
    StepSeconds(0.6f, 0.05f);
    EXPECT_FALSE(occluded->playerVisible);
}

} // namespace
} // namespace nh::test
