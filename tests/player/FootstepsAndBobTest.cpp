/*
 * Checks which footstep clips are chosen and heard, and how the head bobs while walking. The
 * choice of clip and surface is tested on plain values; the rest walks a player over tagged floors
 * with an audio backend that records its calls as text. Steps and bob each advance a cycle as the
 * body moves, so the tests read or set those cycles directly to pin down single moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/time/Time.h"
#include "player/CurveControlledBob.h"
#include "tests/player/PlayerBodyFixture.h"

namespace playertest {
namespace {

using OrsolinClone::FootstepSurface;

TEST(FootstepChoiceTest, NoClipGivesNothingOneClipAlwaysPlaysAndThreeNeverRepeat) {
    auto draw = [](int count) { return nh::Random::Range(0, count); };
    std::vector<int> none;
    EXPECT_EQ(OrsolinClone::PickFootstep(none, draw), nullptr);
    std::vector<int> one{7};
    for (int i = 0; i < 3; ++i) {
        // With a single clip the rule against repeats cannot hold, so the same one must come back
        // instead of null.
        int* picked = OrsolinClone::PickFootstep(one, draw);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(*picked, 7);
    }
    std::vector<int> three{1, 2, 3};
    std::set<int> heard;
    // No clip has the value -1, so the first pick cannot count as a repeat.
    int last = -1;
    for (int i = 0; i < 60; ++i) {
        const int picked = *OrsolinClone::PickFootstep(three, draw);
        EXPECT_NE(picked, last);
        heard.insert(picked);
        last = picked;
    }
    EXPECT_EQ(heard.size(), 3u);
}

TEST(FootstepChoiceTest, FloorTagsChooseTheirClipSets) {
    // Carpet and cement share the muted set, which is also what an unknown or empty tag falls back
    // to.
    struct Case {
        const char* tag;
        FootstepSurface surface;
    } cases[] = {{"GroundWood", FootstepSurface::Wood},    {"GroundCarpet", FootstepSurface::Muted},
                 {"GroundCement", FootstepSurface::Muted}, {"GroundTile", FootstepSurface::Tile},
                 {"GroundGrass", FootstepSurface::Grass},  {"GroundSquish", FootstepSurface::Squish},
                 {"Untagged", FootstepSurface::Muted},     {"", FootstepSurface::Muted}};
    for (const Case& c : cases) EXPECT_EQ(OrsolinClone::FootstepSurfaceOfTag(c.tag), c.surface) << c.tag;
}

class FootstepsTest : public PlayerBodyFixture {
protected:
    FootstepsTest() {
        auto backend = std::make_unique<nh::NullAudioBackend>();
        // The plain pointer is taken before the move, because the audio system owns the backend
        // from then on.
        audio = backend.get();
        nh::AudioSystem::Of(world()).SetBackend(std::move(backend));
    }
    // Counts the recorded calls that begin with "play " and hold the clip's name between spaces,
    // so "tile" does not match a longer name that contains it.
    int Plays(const std::string& clip) const {
        return int(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& call) {
            return call.rfind("play ", 0) == 0 && call.find(" " + clip + " ") != std::string::npos;
        }));
    }
    nh::NullAudioBackend* audio = nullptr;
};

TEST_F(FootstepsTest, TheFloorUnderThePlayerPicksTheListAndASingleClipListIsHeard) {
    Floor("GroundTile");
    SpawnPlayer();
    body->tileSteps = {nh::ClipGenerator::Bursts("tile", 1, 0.05f, 0.1f)};
    body->tileStepsVolume = 0.2f;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(body->footstepSounds, &body->tileSteps);
    EXPECT_FLOAT_EQ(body->footstepsVolumeNormal, 0.2f);
    keys().KeyDown("W");
    StepSeconds(3);
    EXPECT_GE(Plays("tile"), 2);
    EXPECT_FLOAT_EQ(footsteps->volume, 0.2f);

    // Crouched steps advance the cycle but are silent.
    const int walked = Plays("tile");
    const float cycle = body->stepCycle;
    // W is still held, so the body walks on while crouched: the cycle must grow while the number
    // of plays stays the same.
    body->Crouch();
    StepSeconds(3);
    EXPECT_GT(body->stepCycle, cycle);
    EXPECT_EQ(Plays("tile"), walked);
}

TEST_F(FootstepsTest, AFloorWithAnUnlistedTagGivesMutedSteps) {
    Floor("Untagged");
    SpawnPlayer();
    // Starts from the wrong list, so the muted one can only come from the check of the floor.
    body->footstepSounds = &body->woodSteps;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(body->footstepSounds, &body->mutedSteps);
}

TEST_F(FootstepsTest, ALandingPushesTheNextStepBackAndCanBeSilenced) {
    Floor();
    SpawnPlayer();
    ASSERT_TRUE(Settle());
    body->stepCycle = 3;
    body->PlayLandingSound();
    // A landing sets the next step half a unit ahead of the cycle: 3 gives 3.5. The silenced
    // landing at 10 would give 10.5, but leaves 3.5 and uses up the flag, so only one landing is
    // skipped.
    EXPECT_FLOAT_EQ(body->nextStep, 3.5f);
    body->TemporaryDisableLandingSound();
    body->stepCycle = 10;
    body->PlayLandingSound();
    EXPECT_FLOAT_EQ(body->nextStep, 3.5f);
    EXPECT_FALSE(body->tempDisableLandingSound);
}

TEST_F(FootstepsTest, WalkingBobsTheHeadAndLeaningStopsIt) {
    Floor();
    SpawnPlayer();
    body->headBob.VerticalBobRange = 0.05f;
    body->headBob.HorizontalBobRange = 0.05f;
    ASSERT_TRUE(Settle());
    keys().KeyDown("W");
    // Both start outside any height the head can reach, so the first sample replaces them. The
    // bounds expected below are the 1.6 m rest height plus and minus the 0.05 range.
    float lowest = 10, highest = -10;
    for (int i = 0; i < 120; ++i) {
        Step();
        lowest = std::min(lowest, head->localPosition().y);
        highest = std::max(highest, head->localPosition().y);
    }
    EXPECT_NEAR(highest, 1.65f, 0.01f);
    EXPECT_NEAR(lowest, 1.55f, 0.01f);
    keys().KeyDown("X");
    Step();
    // Exact equality is meant: while leaning the cycle stands still, even with W held.
    const float held = body->headBob.m_CyclePositionY;
    StepFrames(10);
    EXPECT_EQ(body->headBob.m_CyclePositionY, held);
}

using CurveControlledBobTest = nh::test::WorldFixture; // for the fixed step time

TEST_F(CurveControlledBobTest, TheCycleAdvancesBySpeedOverIntervalAndWrapsAtThePeriod) {
    OrsolinClone::CurveControlledBob bob;
    bob.m_OriginalCameraPosition = {0, 1.6f, 0};
    bob.m_BobBaseInterval = 5;
    bob.m_Time = bob.Bobcurve.lastKeyTime();
    ASSERT_FLOAT_EQ(bob.m_Time, 2.0f);
    const float step = nh::Time::fixedDeltaTime();
    nh::Vector3 p = bob.DoHeadBob(10);
    // The offset is read before the cycle advances, so the first call returns the rest height
    // although the position has already moved on.
    EXPECT_FLOAT_EQ(p.y, 1.6f); // the curve starts at 0
    EXPECT_NEAR(bob.m_CyclePositionX, 10 * step / 5, 1e-6f);
    bob.m_CyclePositionY = 0.5f;
    // Speed 0 keeps the cycle at the position set by hand.
    p = bob.DoHeadBob(0);
    EXPECT_NEAR(p.y, 1.6f + 0.33f, 1e-5f); // the top of the curve times the range
    bob.m_CyclePositionX = 1.999f;
    bob.DoHeadBob(10);
    // Wrapping subtracts the period and keeps the excess. With a 0.035 s step the advance is 0.07,
    // so 1.999 becomes 0.069 and not 0.
    EXPECT_NEAR(bob.m_CyclePositionX, 1.999f + 10 * step / 5 - 2, 1e-5f);
}

} // namespace
} // namespace playertest
