/*
 * Runs SurvivalManager in a simulated world and checks how hydration, blood and energy drain,
 * recover, save, load, cause death and affect the player. SurvivalTest::Wake chooses the
 * difficulty, builds a death graph and activates a manager; the tests then step time, call the
 * manager or raise Message events, and read the stats back. SurvivalModesTest takes its manager
 * from ModeRig instead, so that player modes and the body take part, and its tests call Begin
 * before acting. The difficulty, the manager instance, the bleed amount and the time scale are
 * static state that outlives a manager, so tests set or restore them by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/effects/Gamma.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "core/tables/GlobalData.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/CameraFilter.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "player/BlurredVision.h"
#include "player/SurvivalManager.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::SurvivalManager;
using OrsolinClone::SurvivalStatTypes;
using OrsolinClone::SurvivalUI;

// Counts the named events a graph owner is sent.
class EventCounter final : public GraphEventListener {
public:
    // Stores the names in arrival order without filtering; DeathsSent picks out "Death"
    // afterwards.
    bool OnGraphEvent(const GraphEvent& event) override {
        events.push_back(event.name);
        return false;
    }
    std::vector<std::string> events;
};

// A survival manager on its own object, woken on the difficulty chosen before Wake, with drain rates
// that move in a few seconds and the game-over graph as both death graphs.
class SurvivalTest : public WorldFixture {
protected:
    // Returns a live manager whose stats start at 100. Both objects are built inactive and
    // activated last, because activation is what wakes a component, and by then its fields must be
    // filled in. A test may call this repeatedly; manager and death then point at the newest pair.
    SurvivalManager& Wake(DifficultyLevel difficulty, float hydrationRate = 1.0f) {
        DifficultyManager::CurrentDifficulty = difficulty;
        GameObject& deathObject = Make("GameOver");
        deathObject.SetActive(false);
        death = &deathObject.AddComponent<GraphOwner>();
        // A game-over graph's shape: its panel shown on "Death".
        death->SetGraph(LoadGraphText(R"({"version": 1, "type": "StateMachine", "name": "GameOver", "start": "Alive",
            "anyState": [{"to": "Dead", "event": "Death"}],
            "states": [{"name": "Alive", "actions": [{"task": "SetActive", "params": {"child": "DeathPanel", "active": false}}]},
                       {"name": "Dead", "actions": [{"task": "SetActive", "params": {"child": "DeathPanel", "active": true}}]}]})",
                                      "GameOver.json")
                            .graph);
        // The panel has to be a child before the graph object is activated, since the start state
        // "Alive" hides a child of this name.
        Make("DeathPanel", &deathObject.transform());
        deathObject.SetActive(true);
        // Listening begins after activation, so events sent while the graph starts up are not
        // recorded.
        death->AddListener(&deathEvents);

        GameObject& object = Make("Survival");
        object.SetActive(false);
        manager = &object.AddComponent<SurvivalManager>();
        // The last number is a drain rate in points per second: at 1.0 a full stat of 100 lasts
        // 100 seconds.
        manager->hydration.data = {SurvivalStatTypes::Hydration, 100, hydrationRate};
        manager->blood.data = {SurvivalStatTypes::Blood, 100, 0.2f};
        manager->energy.data = {SurvivalStatTypes::Energy, 100, 0.1f};
        // Hydration and blood share one graph, so DeathsSent adds up the deaths from both. Energy
        // gets none.
        manager->hydration.death = death;
        manager->blood.death = death;
        object.SetActive(true);
        return *manager;
    }
    int DeathsSent() const {
        return static_cast<int>(std::count(deathEvents.events.begin(), deathEvents.events.end(), "Death"));
    }

    // Non-owning pointers into the world, null until Wake has run.
    SurvivalManager* manager = nullptr;
    GraphOwner* death = nullptr;
    // Not cleared by Wake, so counts build up over the whole test.
    EventCounter deathEvents;
};

TEST_F(SurvivalTest, StatsTickOnlyOnHardAndStayFullAndIdleOnTheOtherDifficulties) {
    struct Case {
        DifficultyLevel difficulty;
        bool ticks;
    };
    for (const Case& c : {Case{DifficultyLevel::Easy, false}, Case{DifficultyLevel::Medium, false},
                          Case{DifficultyLevel::Hard, true}, Case{DifficultyLevel::Explore, false}}) {
        SCOPED_TRACE(std::string(DifficultyLevelName(c.difficulty)));
        // Empties the singleton slot so that this pass's manager registers instead of staying
        // inert as a second one.
        SurvivalManager::instance = nullptr;
        SurvivalManager& stats = Wake(c.difficulty, 2.0f);
        EXPECT_TRUE(stats.registered());
        EXPECT_EQ(stats.stats.size(), 3u);
        StepSeconds(2.0f);
        EXPECT_EQ(stats.isActive, c.ticks);
        EXPECT_EQ(stats.pauseStats, !c.ticks);
        if (c.ticks)
            EXPECT_NEAR(stats.hydration.currentAmount(), 96.0f, 0.15f);
        else
            EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 100.0f);
        EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 100.0f) << "blood drains only while bleeding";
        EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 100.0f) << "energy drains only while moving";
        world().DestroyImmediate(stats.gameObject());
    }
}

// The second manager is added to an object that is already active, so it wakes at once and finds
// the slot taken. Its amount of 0 shows that its stats were not filled, and the handler count of 1
// shows that it did not subscribe to the message either.
TEST_F(SurvivalTest, ASecondManagerInTheSceneStaysInert) {
    SurvivalManager& first = Wake(DifficultyLevel::Hard);
    SurvivalManager& second = Make("Second").AddComponent<SurvivalManager>();
    EXPECT_EQ(SurvivalManager::instance.Get(), &first);
    EXPECT_FALSE(second.registered());
    Message::SetHydrationPlayer.Raise(5.0f);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(second.hydration.currentAmount(), 0.0f) << "never set up";
    EXPECT_EQ(Message::SetHydrationPlayer.handlerCount(), 1u);
}

// Hits add up as long as the next one lands within three seconds of the last, and bleeding starts
// at a sum of 40. Two hits of 25 make 50 at a 2 second gap, but a 4 second gap drops the first.
// Three hits of 15, each 2.5 seconds apart, reach 45 although they span 5 seconds.
TEST_F(SurvivalTest, TypedHitsAddingUpToFortyWithinThreeSecondWindowsStartBleeding) {
    struct Hit {
        float at;
        float amount;
        DamageType type;
    };
    struct Case {
        const char* name;
        DifficultyLevel difficulty;
        std::vector<Hit> hits;
        bool bleeds;
    };
    const std::vector<Case> cases = {
        {"two 25s 2 s apart",
         DifficultyLevel::Hard,
         {{0, 25, DamageType::NormalHit}, {2, 25, DamageType::NormalHit}},
         true},
        {"two 25s 4 s apart",
         DifficultyLevel::Hard,
         {{0, 25, DamageType::NormalHit}, {4, 25, DamageType::NormalHit}},
         false},
        {"a window kept open by each hit",
         DifficultyLevel::Hard,
         {{0, 15, DamageType::NormalHit}, {2.5f, 15, DamageType::FinalBattleHit}, {5, 15, DamageType::NormalHit}},
         true},
        {"fire never counts", DifficultyLevel::Hard, {{0, 50, DamageType::FireHit}}, false},
        {"not on Medium", DifficultyLevel::Medium, {{0, 50, DamageType::NormalHit}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalManager::instance = nullptr;
        SurvivalManager& stats = Wake(c.difficulty);
        float now = 0;
        for (const Hit& hit : c.hits) {
            // Hit times count from the start of the case, so the step is the difference: times 0,
            // 2.5 and 5 step by 0, 2.5 and 2.5.
            StepSeconds(hit.at - now);
            now = hit.at;
            Message::HumanoidEvents::PlayerDamagedThresholdEvent.Raise(hit.amount, hit.type);
        }
        EXPECT_EQ(stats.blood.isBleeding(), c.bleeds);
        EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, c.bleeds ? 0.2f : 0.0f);
        // Longer than the three second window, so the sum must be back at 0 whether or not the
        // case bled.
        StepSeconds(3.5f);
        EXPECT_FLOAT_EQ(stats.damageBuildUp, 0.0f) << "the window closed";
        world().DestroyImmediate(stats.gameObject());
        // The amount is static and survives the destroyed manager; left at 0.2 it would leak into
        // the next case.
        BleedBehavior::BleedAmount = 0;
    }
}

TEST_F(SurvivalTest, HealingStopsBleedingAndBleedingDrainsBloodAndDoublesThirst) {
    SurvivalManager& stats = Wake(DifficultyLevel::Hard, 1.0f);
    // Exactly 40 is enough, so the threshold is inclusive.
    stats.DamageThreshold(40);
    ASSERT_TRUE(stats.blood.isBleeding());
    StepSeconds(1.0f);
    // Bleeding doubles the base rate of 1 given to Wake.
    EXPECT_FLOAT_EQ(stats.hydration.drainRate, 2.0f);
    EXPECT_LT(stats.blood.currentAmount(), 100.0f);
    Message::SetHealthPlayer.Raise(0.0f);
    EXPECT_TRUE(stats.blood.isBleeding()) << "only a value above 0 heals";
    Message::SetHealthPlayer.Raise(100.0f);
    EXPECT_FALSE(stats.blood.isBleeding());
    EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, 0.0f);
    // Taken after the bleeding stopped, so the later comparison sees recovery alone. Hydration is
    // still near 98 here, which is what lets blood rise.
    const float blood = stats.blood.currentAmount();
    StepSeconds(1.0f);
    EXPECT_GT(stats.blood.currentAmount(), blood) << "well watered blood recovers";
}

// At 50 points per second a full stat empties in 2 seconds, so 2.5 seconds leaves a margin. The 10
// points drunk later last 0.2 seconds, which gives the second death well inside the next step.
TEST_F(SurvivalTest, DeathIsSentOncePerFallToZeroAndAgainOnlyAfterTheStatRose) {
    SurvivalManager& stats = Wake(DifficultyLevel::Hard, 50.0f);
    StepSeconds(2.5f);
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 0.0f);
    EXPECT_EQ(DeathsSent(), 1);
    StepSeconds(1.0f); // held at 0, decreased every frame
    EXPECT_EQ(DeathsSent(), 1);

    Message::SetHydrationPlayer.Raise(10.0f); // drinking re-arms it
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 10.0f);
    StepSeconds(1.0f);
    EXPECT_EQ(DeathsSent(), 2);

    // No frame is stepped from here on, so hydration, which is also at 0, cannot add to the count.
    stats.blood.SetCurrentAmount(0.0f); // set to 0 without a fall: the next decrease tells it
    stats.DecreaseStat(SurvivalStatTypes::Blood, 0.0f);
    EXPECT_EQ(DeathsSent(), 2) << "a decrease of 0 depletes nothing";
    stats.DecreaseStat(SurvivalStatTypes::Blood, 1.0f);
    EXPECT_EQ(DeathsSent(), 3);
    EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 0.0f);
}

// Energy below 25 is the slow band with scale 0.85; 25 and above is the normal band with scale 1.
// A band change writes the default scale, and also the engine's scale unless that is 0.
TEST_F(SurvivalTest, EnergyWritesTheTimeScaleOnlyWhenItsBandChangesAndNeverWhilePaused) {
    SurvivalManager& stats = Wake(DifficultyLevel::Hard);
    struct Case {
        float energy;
        float engineBefore;
        float engineAfter;
        float defaultAfter;
    };
    // The rows run in order on one manager, so a row's band change depends on the energy of the
    // row before it; the first starts from 100. Going from 60 to 20 changes band, while 20 to 10
    // does not, so there the engine keeps 1.0.
    const std::vector<Case> cases = {
        {24.9f, 1.0f, 0.85f, 0.85f}, // into the slow band
        {25.0f, 0.85f, 1.0f, 1.0f},  // out of it
        {60.0f, 0.5f, 0.5f, 1.0f},   // same band: another writer's scale is left alone
        {20.0f, 0.0f, 0.0f, 0.85f},  // paused: only the default moves, for whoever resumes
        {10.0f, 1.0f, 1.0f, 0.85f},  // same band again
        {30.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        // Plays the part of another writer, such as a pause, that set the scale before the energy
        // moved.
        Time::SetTimeScale(c.engineBefore);
        stats.energy.SetCurrentAmount(c.energy);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.engineAfter);
        EXPECT_FLOAT_EQ(GlobalData::DefaultTimeScale, c.defaultAfter);
    }
    // The scale is global, and the last row leaves it at 0, which would freeze later tests.
    Time::SetTimeScale(1.0f);
}

// Saves on Medium, then loads the same file on Medium and on Hard. LoadStats looks at the
// difficulty at the moment of the call, so one manager can serve both halves without being woken
// again.
TEST_F(SurvivalTest, SavingWritesEveryStatOnEveryDifficultyAndOnlyHardLoadsThem) {
    const std::string folder = ::testing::TempDir() + "nh-survival-save";
    // Points saving at a temporary folder and drops any cached file, so earlier data cannot answer
    // the loads below.
    DataFolder::Set(folder);
    SaveFile::Reset();
    SurvivalManager& stats = Wake(DifficultyLevel::Medium);
    stats.hydration.SetCurrentAmount(30);
    stats.blood.SetCurrentAmount(20);
    stats.energy.SetCurrentAmount(10);
    stats.blood.SetIsBleeding(true);
    stats.SaveStats();
    KeyValueFile& file = SaveFile::GetCache();
    // The fallback of -1 is a value no stat was given, so an unwritten key cannot pass for a saved
    // one.
    EXPECT_FLOAT_EQ(file.Load("Hydration_Stat", -1.0f), 30);
    EXPECT_FLOAT_EQ(file.Load("Blood_Stat", -1.0f), 20);
    EXPECT_FLOAT_EQ(file.Load("Energy_Stat", -1.0f), 10);
    EXPECT_TRUE(file.Load("isBleeding", false));

    // Refills the stats and ends the bleeding first, so a load that wrongly applied the file would
    // show up as 30 instead of 100.
    stats.SetStartingStats();
    stats.LoadStats();
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 100) << "Medium restores nothing";
    EXPECT_FALSE(stats.blood.isBleeding());

    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    stats.LoadStats();
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 30);
    EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 20);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 10);
    EXPECT_TRUE(stats.blood.isBleeding());
    // Loading the bleeding flag also restarts the bleed effect, not just the stored state.
    EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, 0.2f);

    // Hydration, energy and the bleeding flag now have no key, and blood holds text. Each falls
    // back on its own to a full stat or to not bleeding.
    file.Clear();
    file.Save("Blood_Stat", std::string("full")); // the wrong type counts as missing
    stats.LoadStats();
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 100);
    EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 100);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 100);
    EXPECT_FALSE(stats.blood.isBleeding());
    // Energy went from 10 to 100 and so left the slow band, which puts the default scale back to
    // 1.
    EXPECT_FLOAT_EQ(GlobalData::DefaultTimeScale, 1.0f);
    SaveFile::Reset();
    DataFolder::Reset();
}

// The sums in order: 100 - 30 = 70 for each stat, energy 70 + 50 = 120 held at 100, hydration 70 +
// 10 = 80.
TEST_F(SurvivalTest, IncreaseAndDecreaseByTypeClampAtTheMaximum) {
    SurvivalManager& stats = Wake(DifficultyLevel::Hard);
    stats.DecreaseAllStats(30);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 70);
    Message::SetEnergyPlayer.Raise(50.0f);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 100);
    stats.IncreaseStat(SurvivalStatTypes::Hydration, 10);
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 80);
    // Energy is last in the list. The energy member itself remains, which is why
    // PlayerDeath_StatSet can still bring it to 50 below.
    stats.stats.pop_back(); // a type no stat has: nothing happens
    EXPECT_EQ(stats.GetStat(SurvivalStatTypes::Energy), nullptr);
    stats.IncreaseStat(SurvivalStatTypes::Energy, 10);
    stats.PlayerDeath_StatSet();
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 40);
    EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 40);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 50);
}

TEST_F(SurvivalTest, HydrationBelowHalfBlursTheSightByThirstAndDrinkingClearsIt) {
    // The camera and its filters are added while the object is inactive, so they are present when
    // the vision component wakes.
    GameObject& eye = Make("BlurCamera");
    eye.SetActive(false);
    eye.AddComponent<Camera>();
    eye.AddComponent<Gamma>();
    eye.AddComponent<BlurFilter>();
    eye.AddComponent<MotionBlurFilter>();
    auto& vision = eye.AddComponent<OrsolinClone::BlurredVision>();
    eye.SetActive(true);
    SurvivalManager& stats = Wake(DifficultyLevel::Hard);
    stats.hydration.blur = &vision;
    stats.PauseStats(); // held values: a draining stat would restart the adjustment every frame

    stats.hydration.SetCurrentAmount(50);
    EXPECT_FALSE(vision.isOn) << "exactly half is not thirsty";
    stats.hydration.SetCurrentAmount(20);
    EXPECT_TRUE(vision.isOn);
    // Gives the blur time to reach its target, since the values move over time instead of jumping.
    StepSeconds(1.2f);
    EXPECT_NEAR(vision.blurSizeValue(), 4.8f, 1e-3f);
    EXPECT_NEAR(vision.gammaValue(), 2.0f, 1e-3f);
    EXPECT_NEAR(vision.motionBlurValue(), 0.1f, 1e-4f);

    // 20 + 60 = 80 is above half, so the blur fades; isOn stays true until the fade has finished.
    Message::SetHydrationPlayer.Raise(60.0f);
    EXPECT_TRUE(vision.isOn) << "fading out";
    StepSeconds(2.1f);
    EXPECT_FALSE(vision.isOn);
    EXPECT_FLOAT_EQ(vision.blurSizeValue(), 0.0f);
}

TEST(SurvivalUITest, TheDisplayRoundsHalvesToEven) {
    using Tessoral::Tools::Language::LanguageController;
    LanguageController::InitLanguageController(); // as the start-up does, so every label has its language
    const std::string blood = LanguageController::GetStringForEntryByGUID(SurvivalUI::BloodLabelGuid);
    const std::string water = LanguageController::GetStringForEntryByGUID(SurvivalUI::HydrationLabelGuid);
    const std::string energy = LanguageController::GetStringForEntryByGUID(SurvivalUI::EnergyLabelGuid);
    EXPECT_EQ(SurvivalUI::StatsText(12.5f, 13.5f, 99.6f), blood + "12% | " + water + "14% | " + energy + "100%");
}

// The handler is a plain function with no object to write to, so it records here. The list
// outlives a test and must be cleared before use.
std::vector<bool>& MeterToggles() {
    static std::vector<bool> toggles;
    return toggles;
}
void OnMeterToggle(const bool& shown) { MeterToggles().push_back(shown); }

// The player's modes pause and resume the ticking on Hard.
class SurvivalModesTest : public ModeRig {
protected:
    // ModeRig has already built the manager by the time this body runs, so HardModeCheck is called
    // again to apply the new difficulty. Without energy.fps the energy stat would have no body
    // whose crawling and running it could restrict.
    SurvivalModesTest() {
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
        survival->hydration.data.defaultAutoDrainRate = 1.0f;
        survival->energy.fps = body;
        survival->HardModeCheck();
    }
    // Low energy slows the global time scale, which must not carry over to the next test.
    ~SurvivalModesTest() override { Time::SetTimeScale(1); }
};

TEST_F(SurvivalModesTest, CutscenesPauseTheTickingAndNormalAndTheInventoryResumeIt) {
    Begin();
    ASSERT_TRUE(survival->isActive);
    struct Case {
        States mode;
        bool ticks;
    };
    // The order matters, because a mode may leave the ticking as it found it. Menu follows a
    // cutscene here and must not resume what the cutscene paused.
    for (const Case& c : {Case{States::Cutscene, false}, Case{States::Normal, true}, Case{States::ItemCutscene, false},
                          Case{States::Inventory, true}, Case{States::Cutscene, false}, Case{States::Menu, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        states->ChangeState(c.mode);
        const float before = survival->hydration.currentAmount();
        StepSeconds(0.5f);
        if (c.ticks)
            EXPECT_LT(survival->hydration.currentAmount(), before);
        else
            EXPECT_FLOAT_EQ(survival->hydration.currentAmount(), before);
    }
}

// Crawling is forced at 10 and below, so 10.01 is still free. Taking 20 from 10 stops at 0: had it
// gone to -10, adding 10.01 would give 0.01 and the crawl would remain.
TEST_F(SurvivalModesTest, LowEnergyForcesCrawlingAndEmptyEnergyForbidsRunning) {
    Begin();
    MeterToggles().clear();
    Message::Ui::StaminiaMeterToggleEvent.Add(&OnMeterToggle);
    auto& energy = survival->energy;
    energy.SetCurrentAmount(10.01f);
    EXPECT_FALSE(body->ForceCrawl);
    energy.SetCurrentAmount(10.0f);
    EXPECT_TRUE(body->ForceCrawl);
    energy.StatDecrease(20.0f);
    EXPECT_TRUE(body->energyCantRun);
    energy.StatIncrease(10.01f);
    EXPECT_FALSE(body->energyCantRun);
    EXPECT_FALSE(body->ForceCrawl);
    // One hide and one show for the whole trip down and up; the steps in between must not repeat a
    // toggle.
    EXPECT_EQ(MeterToggles(), (std::vector<bool>{false, true}));
    Message::Ui::StaminiaMeterToggleEvent.Remove(&OnMeterToggle);
}

} // namespace
} // namespace nh::test
