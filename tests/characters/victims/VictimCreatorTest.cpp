/*
 * These tests drive a creator and its captives through generation, freeing, death, saving, loading
 * and rescue. A captive's state lives in its graph and is changed by events; the bind data reports
 * it, and the creator sorts captives into active, dead and saved lists. Captives have to be in the
 * spawned list before GenerateVictims runs, and LoadVictims generates first when that has not
 * happened. The slot is process-wide state, so it is reset around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "characters/dog/DogTasks.h"
#include "characters/followers/FollowerSystem.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimHook.h"
#include "characters/victims/VictimSafeZone.h"
#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/physics/Physics.h"
#include "engine/store/DataFolder.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

// A creator with one scene-placed captive in a cage, and a slot file in a folder of the test's own.
class VictimCreatorTest : public VictimFixture {
protected:
    // The folder is emptied before the data folder points to it, and the slot is reset after that,
    // so a test starts without keys from an earlier one. The test's name in the path keeps two
    // tests apart. The default hook is set here because generation hands it to the captives as
    // their HookPt.
    VictimCreatorTest() {
        folder = ::testing::TempDir() + "nh-victims-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        DataFolder::Set(folder);
        SaveFile::Reset();
        MakeCreator();
        defaultHook = &Make("DefaultHook").transform();
        defaultHook->gameObject().SetStableId("default-hook");
        creator->hookPt = defaultHook;
    }
    // The slot is reset and the data folder released before the directory is deleted, so neither
    // still refers to it.
    ~VictimCreatorTest() override {
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder);
    }
    // Links captive and cage both ways and lists the captive with the creator, as the scene would.
    // The SavedPtTravel marker is a child of the captive, so moving the captive moves the marker
    // too.
    Captive Caged(const std::string& name, Vector3 at = {}) {
        Captive c = MakeCaptive(name, at);
        c.object->transform().SetParent(&creator->transform(), true);
        Cage& cage = Make(name + "Cage").AddComponent<Cage>();
        cage.victim = c.bind;
        c.bind->originalCage = &cage;
        c.bind->SavedPtTravel = &Make(name + "SafePt", &c.object->transform()).transform();
        creator->spawnedVictims.emplace_back(c.bind);
        return c;
    }

    std::string folder;
    Transform* defaultHook = nullptr;
};

TEST_F(VictimCreatorTest, GenerationRunsOnceAndSendsPlacedCaptivesTheirDefaultState) {
    Captive ada = Caged("Victim_Ada");
    ada.bind->DefaultState = VictimStates::InCage;
    creator->GenerateVictims();
    EXPECT_TRUE(creator->generatedVictims);
    EXPECT_EQ(ada.bind->HookPt.Get(), defaultHook);
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::InCage);
    // The captive leaves its default state here, so a second generation that sent InCage again
    // would show.
    SendState(ada, VictimStates::Idle);
    creator->GenerateVictims();
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Idle) << "a second generation sends nothing";
    EXPECT_EQ(creator->spawnedVictims.size(), 1u);
}

TEST_F(VictimCreatorTest, TheActiveListHoldsAFreedCaptiveOnceUntilItsDeath) {
    Captive ada = Caged("Victim_Ada");
    creator->GenerateVictims();
    Cage& cage = *ada.bind->originalCage;
    cage.VictimFree();
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Idle);
    EXPECT_EQ(ada.bind->DialogueState, VictimDialogueStates::JustFreed);
    EXPECT_FALSE(cage.victim);
    // The message is raised by hand: whether or not the freeing has already listed the captive,
    // one entry must remain.
    Message::VictimBecomeActive.Raise(ada.bind);
    ASSERT_EQ(creator->activeVictims.size(), 1u) << "listed once";
    cage.VictimFree();
    EXPECT_EQ(creator->activeVictims.size(), 1u) << "an empty cage frees no one";

    creator->deadVictims.clear(); // a caged captive sent its default state is listed there too
    // One state change has to take the captive out of the active list and put it in the dead one.
    ada.bind->TryToChangeState(VictimStates::Dead);
    EXPECT_TRUE(creator->activeVictims.empty());
    ASSERT_EQ(creator->deadVictims.size(), 1u);
    EXPECT_EQ(creator->deadVictims[0].Get(), ada.bind);
}

// The captive ends in Idle, just as a freed one does, but keeps its InCage dialogue and stays
// unlisted. Idle alone therefore does not mean active.
TEST_F(VictimCreatorTest, ACaptiveTheKillerTakesIsNeverActive) {
    Captive ada = Caged("Victim_Ada");
    creator->GenerateVictims();
    ada.bind->originalCage->KillerChooseVictim();
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Idle);
    EXPECT_TRUE(creator->activeVictims.empty());
    EXPECT_EQ(ada.bind->DialogueState, VictimDialogueStates::InCage);
}

// All three captives stand within the touch range of 1.2, at 0.5, 0.6 and 1.0, so distance cannot
// rule any of them out. Only the farthest is both free and alive, and picking the nearest one
// would fail.
TEST_F(VictimCreatorTest, TheDogFindsALivingFreeCaptiveThroughTheCreator) {
    Captive caged = Caged("Victim_Caged", {0, 0, 0.5f});
    Captive dead = Caged("Victim_Dead", {0, 0, 0.6f});
    Captive free = Caged("Victim_Free", {0, 0, 1.0f});
    // The fixture leaves healthVictim unset, and here the dead captive is marked by its health
    // meter alone.
    for (const Captive* c : {&caged, &dead, &free}) c->bind->healthVictim = c->health;
    creator->GenerateVictims();
    free.bind->originalCage->VictimFree();
    Message::VictimBecomeActive.Raise(free.bind);
    creator->activeVictims.emplace_back(dead.bind); // freed, then killed before the creator heard of it
    dead.health->SetHealthMeter(0);

    const std::vector<ActiveVictimList::Victim> all = creator->AllVictims();
    // The full list includes the caged captive and keeps the order of placing, so index 2 is the
    // free one.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].sightDetectable, free.sight);
    // The dead captive still counts as active here, so leaving it out is up to the touch task.
    ASSERT_EQ(creator->ActiveVictims().size(), 2u);

    GameObject& dog = Make("Dog");
    GraphOwner& dogGraph = RunningOwner(dog);
    GraphContext context;
    context.owner = &dogGraph;
    context.agent = &dog;
    GraphTasks::DogTouch touch;
    touch.SetContext(&context);
    touch.Enable();
    touch.TouchRange.SetLiteral(1.2f);
    Step();
    EXPECT_TRUE(touch.Check()) << "the caged and the dead captive are nearer but not taken";
    EXPECT_EQ(touch.Target.value().Get(), &free.object->transform());
}

TEST_F(VictimCreatorTest, EveryStateRoundTripsThroughTheSlotKeys) {
    GameObject& hookObject = Make("Hook");
    hookObject.SetStableId("hook-1");
    VictimHook& hook = hookObject.AddComponent<VictimHook>();
    Transform& hookPoint = Make("HookPt", &hookObject.transform()).transform();
    hookPoint.gameObject().SetStableId("hook-1-pt");
    // The hook and its point serve the Hang row: HookPt is emptied before loading, so the captive
    // can only get back under this point through the slot.
    hook.victimHookPt = &hookPoint;

    // What loading must produce for a state: membership in the active and saved lists, whether the
    // cage still holds its captive, and whether the captive hangs under the hook point.
    struct Row {
        VictimStates state;
        bool active, saved, cageKept, hung;
    };
    const Row rows[] = {
        {VictimStates::InCage, false, false, true, false},
        {VictimStates::Idle, true, false, false, false},
        {VictimStates::Follow, true, false, false, false},
        {VictimStates::MovingToPoint, true, false, false, false},
        {VictimStates::Panic, true, false, false, false},
        {VictimStates::Dead, false, false, false, false},
        {VictimStates::Gone, false, false, false, false},
        {VictimStates::Hang, false, false, false, true},
        {VictimStates::Sacrificed, false, false, false, false},
        {VictimStates::Saved, false, true, false, false},
    };
    std::vector<Captive> captives;
    // The captive's name is the prefix of its slot keys, as in "Victim_Idle_currentState", so each
    // row needs a name of its own.
    for (const Row& row : rows) captives.push_back(Caged("Victim_" + std::string(ToString(row.state)), {0, 0, 0}));
    creator->GenerateVictims();
    for (size_t i = 0; i < captives.size(); ++i) {
        Captive& c = captives[i];
        if (rows[i].state != VictimStates::InCage) {
            SendState(c, VictimStates::Idle);
            SendState(c, rows[i].state);
        }
        c.object->transform().SetPosition({static_cast<float>(i), 0, 5});
        // The marker is placed after the captive because it moves along with it. Row 2 has the
        // captive at (2, 0, 5) and the marker at (2, 0, 9).
        c.bind->SavedPtTravel->SetPosition({static_cast<float>(i), 0, 9});
        // Sneaking differs from the InCage value set before loading, so a dialogue state that was
        // not restored is noticed.
        c.bind->DialogueState = VictimDialogueStates::Sneaking;
        if (rows[i].hung) c.bind->HookPt = &hookPoint;
    }
    captives[1].bind->BodyParts()[1]->SetActive(false); // a freed captive lost its head
    creator->SaveVictims();
    const KeyValueFile& file = SaveFile::GetCache();
    EXPECT_EQ(file.Load("Victim_Idle_currentState", VictimStates::None), VictimStates::Idle);
    // True stands for a part still in place. The fixture adds the torso first and the head second,
    // hence {true, false}.
    EXPECT_EQ(file.Load("Victim_Idle_choppedParts", std::vector<bool>{}), (std::vector<bool>{true, false}));

    // Everyone back in the cage where the scene puts them, then the slot read back.
    creator->activeVictims.clear();
    // Everything the slot should restore is overwritten first, so that no expectation below passes
    // on leftovers. The cages are refilled too, which makes an empty cage afterwards the work of
    // loading.
    for (Captive& c : captives) {
        SendState(c, VictimStates::InCage);
        c.object->transform().SetPosition({});
        c.bind->DialogueState = VictimDialogueStates::InCage;
        c.bind->HookPt = {};
        c.bind->ResetChoppedParts();
        c.bind->originalCage->victim = c.bind;
    }
    // The follower system is created only now, so its list starts without the captive that
    // followed before saving.
    FollowerSystem& followers = Make("Player").AddComponent<FollowerSystem>();
    creator->followerSystem = &followers;
    creator->LoadVictims();
    EXPECT_EQ(followers.FollowingVictims().size(), 1u) << "the follower list is refilled with the follower alone";
    for (size_t i = 0; i < captives.size(); ++i) {
        const Row& row = rows[i];
        const Captive& c = captives[i];
        SCOPED_TRACE(std::string(ToString(row.state)));
        EXPECT_EQ(c.bind->GetCurrentState(), row.state);
        EXPECT_EQ(creator->HasActiveVictim(c.bind), row.active);
        EXPECT_EQ(creator->HasSavedVictim(c.bind), row.saved);
        EXPECT_EQ(followers.IsFollowing(c.bind), row.state == VictimStates::Follow);
        EXPECT_EQ(static_cast<bool>(c.bind->originalCage->victim), row.cageKept);
        EXPECT_EQ(c.bind->DialogueState, VictimDialogueStates::Sneaking);
        // Returning the captive to the origin dragged the marker to z 4, so z 9 must come from the
        // slot, applied after the captive's own position.
        EXPECT_EQ(c.bind->SavedPtTravel->position(), (Vector3{static_cast<float>(i), 0, 9}));
        if (row.hung) {
            EXPECT_EQ(c.object->transform().parent(), &hookPoint);
            EXPECT_EQ(hook.victim.Get(), c.object);
        } else if (row.state == VictimStates::InCage) {
            // Row 0 was saved at (0, 0, 5), and staying at the origin shows that this position was
            // not applied.
            EXPECT_EQ(c.object->transform().position(), Vector3{}) << "a caged captive is not moved";
            // The reference was emptied before loading, so the default hook has been assigned
            // again.
            EXPECT_EQ(c.bind->HookPt.Get(), defaultHook);
        } else {
            EXPECT_EQ(c.object->transform().position(), (Vector3{static_cast<float>(i), 0, 5}));
        }
    }
    EXPECT_FALSE(captives[1].bind->BodyParts()[1]->activeSelf()) << "the lost head stays lost";
}

TEST_F(VictimCreatorTest, MissingKeysLoadDefaultsAndAChoppedDefaultCaptiveIsMadeWhole) {
    Captive ada = Caged("Victim_Ada");
    Captive bo = Caged("Victim_Bo");
    ada.bind->DefaultState = VictimStates::InCage;
    bo.bind->DefaultState = VictimStates::InCage;
    // Only this key is written: Bo has chopped parts but no state, and Ada has no keys at all.
    // Both fall back to InCage, where a missing part is not accepted.
    SaveFile::GetCache().Save("Victim_Bo_choppedParts", std::vector<bool>{false, true});
    // The part is switched off in the model as well, so the all-true list below requires it to be
    // switched back on.
    bo.bind->BodyParts()[0]->SetActive(false);
    creator->LoadVictims(); // generates first
    EXPECT_TRUE(creator->generatedVictims);
    for (const Captive* c : {&ada, &bo}) {
        EXPECT_EQ(c->bind->GetCurrentState(), VictimStates::InCage);
        EXPECT_EQ(c->bind->ChoppedParts(), (std::vector<bool>{true, true}));
        EXPECT_TRUE(c->bind->originalCage->victim);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "They are chopped, but are in default state"));
}

// Three spots at x 10, 11 and 12 serve four captives, so the fourth shares the first spot. No step
// runs here: the entries are the direct calls to OnTriggerEnter.
TEST_F(VictimCreatorTest, SafeZoneSpotsGoInTurnOncePerCaptive) {
    GameObject& zoneObject = Box("SafeZone", {0, 0, 20}, DefaultLayer, {4, 2, 4});
    VictimSafeZone& zone = zoneObject.AddComponent<VictimSafeZone>();
    for (int i = 0; i < 3; ++i) {
        Transform& spot = Make("Spot").transform();
        spot.SetPosition({10.0f + i, 0, 0});
        zone.positions.emplace_back(&spot);
    }
    std::vector<Captive> arriving;
    for (int i = 0; i < 4; ++i)
        arriving.push_back(Caged("Victim_" + std::to_string(i), {static_cast<float>(i) * 10, 0, 40}));
    creator->GenerateVictims();
    for (Captive& c : arriving) {
        SendState(c, VictimStates::Idle);
        zone.OnTriggerEnter(*c.object->GetComponent<Collider>());
    }
    // This captive is already Saved, so it must neither be listed again nor use up a turn.
    zone.OnTriggerEnter(*arriving[0].object->GetComponent<Collider>()); // again
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(arriving[i].bind->SavedPtTravel->position(), (Vector3{10.0f + i % 3, 0, 0})) << i;
        EXPECT_EQ(arriving[i].bind->GetCurrentState(), VictimStates::Saved);
    }
    EXPECT_EQ(creator->savedVictims.size(), 4u);
    // Four arrivals move the index 0, 1, 2, 0, 1. A fifth turn would have left it at 2.
    EXPECT_EQ(zone.currentSafePosition, 1) << "the second visit took no spot";
}

// With an empty spot list there is no index to take, yet the rescue itself must still happen.
TEST_F(VictimCreatorTest, ASafeZoneWithoutSpotsRescuesAndLeavesTheMarker) {
    VictimSafeZone& zone = Make("SafeZone").AddComponent<VictimSafeZone>();
    Captive ada = Caged("Victim_Ada", {3, 0, 3});
    creator->GenerateVictims();
    const Vector3 marker = ada.bind->SavedPtTravel->position();
    SendState(ada, VictimStates::Idle);
    zone.OnTriggerEnter(*ada.object->GetComponent<Collider>());
    EXPECT_EQ(ada.bind->SavedPtTravel->position(), marker);
    EXPECT_TRUE(creator->HasSavedVictim(ada.bind));
    // A collider without a captive behind it must be ignored, leaving the saved list at one entry.
    GameObject& stranger = Box("Crate", {}, DefaultLayer, {1, 1, 1});
    zone.OnTriggerEnter(*stranger.GetComponent<Collider>());
    EXPECT_EQ(creator->savedVictims.size(), 1u);
}

} // namespace
} // namespace nh::test
