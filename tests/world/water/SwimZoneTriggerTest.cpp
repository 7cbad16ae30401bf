/*
 * Moves a player through two overlapping water zones and checks what the zones do together: the
 * underwater event, the mixer snapshot, the sounds and the player's mode. Zones share a static
 * list of those holding the head, so the first one entered makes the dive and leaving the last one
 * surfaces. The body is tracked apart from the head and decides about swimming. Tests move the
 * player, let frames run so the triggers notice, and then compare the full list of events heard so
 * far.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/hub/Message.h"
#include "engine/audio/AudioMixer.h"
#include "tests/player/ModeRig.h"
#include "world/water/SwimZoneTrigger.h"

namespace nh::test {
namespace {

// Events are recorded in a static list because the listener is a plain function with no fixture to
// reach. It survives from test to test, so the constructor empties it.
std::vector<bool>& Heard() {
    static std::vector<bool> heard;
    return heard;
}
// A named function, because the same pointer must be handed to Remove later.
void OnUnderwater(const bool& under) { Heard().push_back(under); }

// Two overlapping 2 m water volumes, A over x -1..1 and B over x 0..2, 3 m deep from the floor, and the
// player with a small head sphere tagged "Head" at 1.6 m, its four water sounds and a mixer whose
// "Underwater" snapshot closes a low pass on the master that "Normal" opens.
class SwimZoneTriggerTest : public ModeRig {
protected:
    SwimZoneTriggerTest() {
        Heard().clear();
        Message::isUnderwaterEvent.Add(&OnUnderwater);
        head->gameObject().SetTag("Head");
        head->gameObject().AddComponent<SphereCollider>().SetRadius(0.15f);
        head->gameObject().GetComponent<SphereCollider>()->SetIsTrigger(true);
        mixer = AudioMixer::Create("Water");
        mixer->ExposeLowPass("cutoff", mixer->master());
        mixer->AddSnapshot("Normal");
        // Just this snapshot sets the cutoff; going back to Normal returns it to the open value,
        // 22000.
        mixer->AddSnapshot("Underwater").Set("cutoff", 650);
        refs->waterAmbience = &Sound("Ambience");
        refs->swimmingSFX = &Sound("Swimming");
        refs->EmergeSFX = &Sound("Emerge");
        refs->DiveSFX = &Sound("Dive");
        a = &Zone("WaterA", 0);
        b = &Zone("WaterB", 1);
        Begin();
        // Tests begin dry: x = 10 is far outside both volumes. The two frames let the triggers
        // settle there.
        player->transform().SetPosition({10, 0, 0});
        StepFrames(2);
    }
    // The event is static and would go on calling the listener after this test.
    ~SwimZoneTriggerTest() override { Message::isUnderwaterEvent.Remove(&OnUnderwater); }

    // The box is centred at half its height, so it reaches from y = 0 to 3, and one unit to either
    // side of x. With the zones at 0 and 1, the stretch from 0 to 1 belongs to both. The zones
    // share the same player, sounds and mixer.
    SwimZoneTrigger& Zone(const char* name, float x) {
        GameObject& water = Make(name);
        water.transform().SetPosition({x, 1.5f, 0});
        auto& box = water.AddComponent<BoxCollider>();
        box.SetSize({2, 3, 2});
        box.SetIsTrigger(true);
        auto& zone = water.AddComponent<SwimZoneTrigger>();
        zone.pStates = states;
        zone.r = refs;
        zone.fps = body;
        zone.audioMixer = mixer;
        return zone;
    }
    AudioSource& Sound(const char* name) {
        auto& source = Make(name, &player->transform()).AddComponent<AudioSource>();
        // Without this the source could be playing before a zone has touched it, and isPlaying
        // would prove nothing.
        source.playOnAwake = false;
        source.clip = ClipGenerator::Noise(name, 5.0f);
        return source;
    }
    float Cutoff() const {
        float value = 0;
        mixer->GetFloat("cutoff", value);
        return value;
    }
    // Gives an empty name when no snapshot has been chosen yet.
    std::string Snapshot() const {
        const AudioMixerSnapshot* current = mixer->currentSnapshot();
        return current ? current->name() : std::string();
    }
    // Puts the player down at once instead of walking, then runs two frames so that the trigger
    // contacts and the zones' reaction are in before a test looks.
    void MoveTo(float x) {
        player->transform().SetPosition({x, 0.3f, 0}); // afloat: a grounded body swallows the jump
        StepFrames(2);
    }

    std::shared_ptr<AudioMixer> mixer;
    SwimZoneTrigger* a = nullptr;
    SwimZoneTrigger* b = nullptr;
};

// The head's path through the two zones (x of the feet after each move) and what the game is told.
struct HeadPath {
    const char* name;
    // Each move pairs the new x with the whole history expected by then, not just the new event.
    // An unchanged list therefore says that the move was silent.
    std::vector<std::pair<float, std::vector<bool>>> moves;
};

TEST_F(SwimZoneTriggerTest, TheHeadDivesOnceAndSurfacesOnlyOutOfEveryZone) {
    // The positions pick the zones: -0.5 is in A alone, 0.5 in both, 1.6 in B alone and 10 in
    // neither. The head's 0.15 radius crosses no border at these places.
    const std::vector<HeadPath> paths = {
        {"into A and out", {{-0.5f, {true}}, {10, {true, false}}}},
        {"into both, out of A, out of B", {{0.5f, {true}}, {1.6f, {true}}, {10, {true, false}}}},
        {"into both, out of B, out of A", {{0.5f, {true}}, {-0.5f, {true}}, {10, {true, false}}}},
        {"across A into B and out", {{-0.5f, {true}}, {0.5f, {true}}, {1.6f, {true}}, {10, {true, false}}}},
        {"out and back in",
         {{0.5f, {true}}, {10, {true, false}}, {1.6f, {true, false, true}}, {10, {true, false, true, false}}}},
    };
    for (const HeadPath& path : paths) {
        SCOPED_TRACE(path.name);
        // Leaving the water comes before clearing, so that a surfacing caused by this move is not
        // counted for the new path.
        MoveTo(10);
        Heard().clear();
        for (const auto& [x, heard] : path.moves) {
            MoveTo(x);
            EXPECT_EQ(Heard(), heard) << "at x " << x;
            // The last event heard states whether the head should be under now; flags, snapshot
            // and ambience must agree with it.
            const bool under = heard.back();
            EXPECT_EQ(a->isUnder || b->isUnder, under) << "at x " << x;
            EXPECT_EQ(Snapshot(), under ? "Underwater" : "Normal") << "at x " << x;
            EXPECT_EQ(refs->waterAmbience->isPlaying(), under) << "at x " << x;
        }
        // A zone left behind in the shared list would keep the head under in the next path.
        EXPECT_TRUE(SwimZoneTrigger::touchedSwimZones.empty());
        EXPECT_EQ(states->StateCheck(), States::Normal);
    }
}

TEST_F(SwimZoneTriggerTest, TheMixBlendsDownInATenthOfASecondAndUpInHalfASecond) {
    MoveTo(10);
    ASSERT_FLOAT_EQ(Cutoff(), 22000);
    player->transform().SetPosition({-0.5f, 0.3f, 0});
    // Short steps end at the one that dives, so the blend's starting time is known to within a
    // hundredth of a second. The limit of ten keeps a missing event from looping forever.
    for (int i = 0; i < 10 && Heard().empty(); ++i) Step(0.01f); // the step that dives starts the blend
    ASSERT_EQ(Heard(), std::vector<bool>{true});
    EXPECT_TRUE(refs->DiveSFX->isPlaying());
    // 2 x 0.025 = 0.05 s is halfway, so the cutoff lies strictly between its ends. Three more
    // steps make 0.125 s, past the tenth of a second.
    StepFrames(2, 0.025f);
    EXPECT_GT(Cutoff(), 650);
    EXPECT_LT(Cutoff(), 22000);
    StepFrames(3, 0.025f);
    EXPECT_FLOAT_EQ(Cutoff(), 650);

    player->transform().SetPosition({10, 0.3f, 0});
    for (int i = 0; i < 10 && Heard().size() < 2; ++i) Step(0.01f);
    ASSERT_EQ(Heard(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(refs->EmergeSFX->isPlaying());
    EXPECT_FALSE(refs->swimmingSFX->isPlaying());
    StepFrames(8, 0.05f); // 0.4 s into the half second
    EXPECT_LT(Cutoff(), 22000);
    EXPECT_GT(Cutoff(), 650);
    // This brings the time to 0.55 s, past the half second.
    StepFrames(3, 0.05f);
    EXPECT_FLOAT_EQ(Cutoff(), 22000);
}

TEST_F(SwimZoneTriggerTest, ACutsceneInTheWaterSurfacesThePlayerOnceAndKeepsTheHeadUpUntilItEnds) {
    // Both zones hold the head here, so each could try to surface the player; one event is
    // expected.
    MoveTo(0.5f);
    ASSERT_EQ(Heard(), std::vector<bool>{true});
    states->ChangeState(States::Cutscene);
    Step();
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(refs->EmergeSFX->isPlaying());
    EXPECT_EQ(Snapshot(), "Normal");
    // Stopped by hand so that a second surfacing during the next frames would be heard as the
    // sound starting again.
    refs->EmergeSFX->Stop();
    StepFrames(20);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false})) << "no dive and no second surfacing in the cut-scene";
    EXPECT_FALSE(refs->EmergeSFX->isPlaying());
    EXPECT_FALSE(refs->DiveSFX->isPlaying() && refs->waterAmbience->isPlaying());
    EXPECT_EQ(states->StateCheck(), States::Cutscene) << "the mode is the cut-scene's";
    // The zones keep their hold on the head through the cut-scene. That is how the dive can follow
    // once the mode is normal again, without the player entering anew.
    EXPECT_EQ(SwimZoneTrigger::touchedSwimZones.size(), 2u);

    states->ChangeState(States::Normal); // the cut-scene is over, still in the water
    StepFrames(2);
    EXPECT_EQ(states->StateCheck(), States::Swimming);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false, true}));
}

// The player has not been in the water in this test, so there is no dive to undo and neither event
// nor sound may follow.
TEST_F(SwimZoneTriggerTest, ForceExitOutOfTheWaterDoesNothing) {
    a->ForceExit();
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(refs->EmergeSFX->isPlaying());
}

// The swimming sound under water: toward 1 while moving by 3 x frame time of the gap, toward 0 while
// still by 1 x frame time. The mover is a controller that never wakes, so only the test moves it.
TEST_F(SwimZoneTriggerTest, TheSwimmingSoundFadesInWithMovementThreeTimesFasterThanItFadesOut) {
    GameObject& mover = Make("Mover");
    // Has to come before the controller is added, or it would wake at once.
    mover.SetActive(false);
    auto& still = mover.AddComponent<OrsolinClone::FirstPersonController>();
    a->fps = &still;
    b->fps = &still;
    MoveTo(-0.5f);
    ASSERT_TRUE(a->isUnder);
    // With a step of 0.1 s the share is 0.3 when moving and 0.1 when still: 0 goes to 0.3, 0.5
    // gains 0.3 x 0.5 and becomes 0.65, and 0.5 loses 0.1 x 0.5 and becomes 0.45.
    for (const auto& [moving, from, expected] :
         {std::tuple{true, 0.0f, 0.3f}, std::tuple{true, 0.5f, 0.65f}, std::tuple{false, 0.5f, 0.45f}}) {
        still.isMoving = moving;
        // Set right before the single step, so the result depends on this start value and not on
        // the case before.
        refs->swimmingSFX->volume = from;
        Step(0.1f);
        EXPECT_NEAR(refs->swimmingSFX->volume, expected, 1e-4) << (moving ? "moving" : "still") << " from " << from;
    }
}

TEST_F(SwimZoneTriggerTest, TheBodyOutOfTheWaterLastEndsSwimmingWithAJump) {
    MoveTo(0.5f);
    // At feet height 2 the head sphere is around 3.6, clear of the surface at 3, while the lower
    // body is still below it.
    player->transform().SetPosition({0.5f, 2.0f, 0}); // head out, feet still in
    StepFrames(2);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false}));
    EXPECT_EQ(states->StateCheck(), States::Swimming) << "the body is still in the water";
    player->transform().SetPosition({10, 2.0f, 0}); // out over the edge
    StepFrames(2);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_GT(body->moveDir.y, 0.0f) << "a jump out of the water";
}

TEST_F(SwimZoneTriggerTest, AZoneThatGoesAwayWhileHoldingTheHeadLeavesTheSharedList) {
    MoveTo(0.5f);
    b->gameObject().SetActive(false);
    // Checked before a frame runs: switching the zone off removes its entry immediately.
    EXPECT_EQ(SwimZoneTrigger::touchedSwimZones.size(), 1u);
    // If B were still listed, leaving A would not count as leaving the last zone and the head
    // would stay under.
    MoveTo(10);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false})) << "A surfaces once B no longer counts";
}

} // namespace
} // namespace nh::test
