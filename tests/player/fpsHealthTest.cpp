/*
 * Sends hits, heals and forced deaths to the player's health inside a ModeRig and compares the
 * resulting meter, messages, camera shake, rumble and player mode. Handlers and lambdas write into
 * one static list, Heard, so a test can check both which messages were sent and in what order. The
 * fixture subscribes in its constructor and unsubscribes in its destructor, and the tests call
 * Begin before acting. Once dying, the player ignores hits until isDying is cleared, so tests that
 * kill repeatedly reset it themselves. The last two tests turn to CameraShakeFixer, which
 * recentres the camera after shakes.
 */
#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/haptics/VibrationManager.h"
#include "core/modes/DifficultyManager.h"
#include "engine/tween/Tween.h"
#include "player/CameraShakeFixer.h"
#include "player/PlayerSeams.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::CameraShakeFixer;
using OrsolinClone::PlayerStates;

// Static because the message handlers below are plain functions without an object; the fixture
// empties it before subscribing.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
void OnDied() { Heard().push_back("died"); }
void OnVent(const bool& inside) { Heard().push_back(inside ? "vent:in" : "vent:out"); }
void OnDamaged() { Heard().push_back("damaged"); }
// Writes the amount as a whole number and the type as its enum value, so a normal hit of 30 reads
// "threshold:30:0".
void OnThreshold(const float& amount, const DamageType& type) {
    Heard().push_back("threshold:" + std::to_string(int(amount)) + ":" + std::to_string(int(type)));
}

// Stands in for the player's followers and counts panics; the request to stop following is ignored
// because no test here looks at it.
class PanicCounter final : public Component, public PlayerFollowers {
public:
    void EveryoneStopFollowing() override {}
    void EveryonePanic() override { ++panics; }
    int panics = 0;
};

class fpsHealthTest : public ModeRig {
protected:
    fpsHealthTest() {
        Heard().clear();
        Message::PlayerDied.Add(&OnDied);
        Message::VentEnterExitEvent.Add(&OnVent);
        Message::HumanoidEvents::PlayerDamagedEvent.Add(&OnDamaged);
        Message::HumanoidEvents::PlayerDamagedThresholdEvent.Add(&OnThreshold);
        // The joystick and the VibrationManager give rumble a device and a sender, so that
        // LastRumble has calls to read.
        input->injected()->ConnectJoystick(0);
        Make("Rumble").AddComponent<VibrationManager>();
        Make("ShakeFixer").AddComponent<CameraShakeFixer>().pStates = states;
        health->OnDeathEvent.AddListener([] { Heard().push_back("OnDeathEvent"); });
        health->OnFireDeath.AddListener([] { Heard().push_back("OnFireDeath"); });
        health->OnFinalBattleDeath.AddListener([] { Heard().push_back("OnFinalBattleDeath"); });
        // Records the value announced and, at the same index, the meter as read during the
        // callback. Comparing the two lists shows whether the announcement came before or after
        // the store.
        health->onHealthChangeEvent.AddListener([this](float value) {
            notified.push_back(value);
            seenDuringNotify.push_back(health->HealthMeter());
        });
    }
    // These messages are global and outlive the fixture, so handlers left behind would be added
    // again by the next test and record everything twice.
    ~fpsHealthTest() override {
        Message::PlayerDied.Remove(&OnDied);
        Message::VentEnterExitEvent.Remove(&OnVent);
        Message::HumanoidEvents::PlayerDamagedEvent.Remove(&OnDamaged);
        Message::HumanoidEvents::PlayerDamagedThresholdEvent.Remove(&OnThreshold);
    }

    // Names the player's own transform as the target; a hit on a different transform is ignored by
    // the health.
    void Hit(float amount, DamageType type) {
        Message::HumanoidEvents::SpecialDamageEvent.Raise(&player->transform(), Vector3::one(), Vector3::zero(), amount,
                                                          type);
    }
    // Gives the first level of the latest rumble, or -1 when there was none, which no real
    // strength equals.
    float LastRumble() {
        const auto& calls = input->injected()->rumbleCalls;
        return calls.empty() ? -1.0f : calls.back().levels[0];
    }

    std::vector<float> notified;
    std::vector<float> seenDuringNotify;
};

// Checks the result of a hit by difficulty, type and mode. Easy halves the loss, so 30 takes 15,
// yet the threshold message still carries the raw 30. Reaching exactly 0 is death, and the meter
// may go below it: 20 - 30 leaves -10. Survived normal hits shake the camera, and a hit closes the
// menu but leaves a cutscene running.
TEST_F(fpsHealthTest, TypedHitsFollowTheDamageTable) {
    using D = DifficultyLevel;
    using T = DamageType;
    struct Row {
        D difficulty;
        float before, amount;
        T type;
        PlayerStates::States mode;
        float after;
        std::vector<std::string> heard;
        bool shakes;
        PlayerStates::States modeAfter;
    };
    using S = PlayerStates::States;
    const Row rows[] = {
        {D::Medium, 100, 30, T::NormalHit, S::Normal, 70, {"damaged", "threshold:30:0"}, true, S::Normal},
        {D::Easy, 100, 30, T::NormalHit, S::Normal, 85, {"damaged", "threshold:30:0"}, true, S::Normal},
        {D::Hard, 100, 100, T::NormalHit, S::Normal, 0, {"vent:out", "died", "OnDeathEvent"}, false, S::Normal},
        {D::Medium, 30, 30, T::NormalHit, S::Normal, 0, {"vent:out", "died", "OnDeathEvent"}, false, S::Normal},
        {D::Medium, 100, 20, T::FireHit, S::Normal, 80, {"damaged", "threshold:20:1"}, false, S::Normal},
        {D::Medium, 20, 30, T::FireHit, S::Normal, -10, {"vent:out", "died", "OnFireDeath"}, false, S::Normal},
        {D::Medium, 100, 30, T::FinalBattleHit, S::Normal, 70, {"damaged", "threshold:30:2"}, false, S::Normal},
        {D::Medium,
         10,
         30,
         T::FinalBattleHit,
         S::Normal,
         -20,
         {"vent:out", "died", "OnFinalBattleDeath"},
         false,
         S::Normal},
        {D::Medium, 100, 30, T::NormalHit, S::Menu, 70, {"damaged", "threshold:30:0"}, true, S::Normal},
        {D::Medium, 100, 30, T::NormalHit, S::Cutscene, 70, {"damaged", "threshold:30:0"}, true, S::Cutscene},
    };
    Begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.difficulty)) + " " + std::to_string(row.before) + " - " +
                     std::to_string(row.amount) + " type " + std::to_string(int(row.type)));
        DifficultyManager::CurrentDifficulty = row.difficulty;
        // A row that killed the player would otherwise make the following hits do nothing.
        health->isDying = false;
        health->healthMeter = row.before;
        states->ChangeState(row.mode);
        // Stops a shake left from the row before, which would be mistaken for this row's. The list
        // is cleared last so that messages from the mode change are not counted.
        Tweens::KillAll();
        BleedBehavior::BloodAmount = 0;
        Heard().clear();

        Hit(row.amount, row.type);
        EXPECT_FLOAT_EQ(health->HealthMeter(), row.after);
        EXPECT_EQ(Heard(), row.heard);
        EXPECT_EQ(Tweens::IsTweening(*camera), row.shakes);
        EXPECT_EQ(states->StateCheck(), row.modeAfter);
        const bool survived = row.after > 0;
        EXPECT_EQ(health->isDying, !survived);
        EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, survived ? 1.0f : 0.0f);
        if (survived) {
            // Rumble follows the raw amount: 30 gives 0.3 even on Easy, where only 15 is lost.
            EXPECT_FLOAT_EQ(LastRumble(), row.amount / 100.0f);
        }
    }
}

TEST_F(fpsHealthTest, AHitOnAnotherBodyOrWhileDyingDoesNothing) {
    Begin();
    // The camera's transform serves as the other body.
    Message::HumanoidEvents::SpecialDamageEvent.Raise(&camera->transform(), Vector3::one(), Vector3::zero(), 50,
                                                      DamageType::NormalHit);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 100);
    // The second call and both hits after it must add no message, so a single set of death
    // messages is expected and the meter stays at 0.
    health->ForceDeath();
    health->ForceDeath();
    Hit(10, DamageType::NormalHit);
    health->DamageLessShake(10);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"vent:out", "died", "OnDeathEvent"}));
    EXPECT_FLOAT_EQ(health->HealthMeter(), 0);
}

// The meter runs 100 - 15 = 85 on Easy, 85 - 30 = 55 on Medium, then 55 - 10 * 2 = 35 with the
// multiplier at 2.
TEST_F(fpsHealthTest, EasyHalvesEveryHitAtTheDifficultyOfThatHit) {
    Begin();
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Easy;
    Hit(30, DamageType::NormalHit);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 85);
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    Hit(30, DamageType::NormalHit);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 55) << "the first Easy hit does not latch the half";
    health->DamageMultiplier = 2;
    health->DamageLessShake(10);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 35) << "off Easy the scene's multiplier applies";
}

TEST_F(fpsHealthTest, SmallHitsShakeLessAndNeitherBleedNorCloseTheMenu) {
    Begin();
    states->ChangeState(PlayerStates::States::Menu);
    Heard().clear();
    Message::HumanoidEvents::SmallDamageEvent.Raise(&player->transform(), Vector3::one(), Vector3::zero(), 5);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 95);
    // Neither the damage nor the threshold message is sent, so a small hit adds nothing to the sum
    // that starts bleeding.
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    EXPECT_TRUE(Tweens::IsTweening(*camera));
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 1);

    // These hits carry no damage type; the meltdown flag is what sends the death to OnFireDeath.
    health->SetMeltdown(true);
    health->DamageLessShake(200);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"vent:out", "died", "OnFireDeath"}));
}

// With no final battle listener the fire death is used. With the fire and ordinary listeners gone
// too, an error is logged instead.
TEST_F(fpsHealthTest, FinalBattleDeathFallsBackInOrderAndLogsWhenNothingIsSet) {
    PanicCounter& followers = player->AddComponent<PanicCounter>();
    Begin();
    health->OnFinalBattleDeath.RemoveAllListeners();
    health->healthMeter = 10;
    Hit(30, DamageType::FinalBattleHit);
    EXPECT_EQ(Heard().back(), "OnFireDeath");
    EXPECT_EQ(followers.panics, 1);

    health->OnFireDeath.RemoveAllListeners();
    health->OnDeathEvent.RemoveAllListeners();
    // Revives by hand, as the first hit left the player dying at 10 - 30 = -20.
    health->isDying = false;
    health->healthMeter = 10;
    Hit(30, DamageType::FinalBattleHit);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "@@@@ Could not call a Death event"));
    EXPECT_EQ(followers.panics, 2) << "the followers still panic";
}

TEST_F(fpsHealthTest, SetHealthTellsTheDisplaysAndDoesNotRevive) {
    Begin();
    ASSERT_EQ(notified, (std::vector<float>{100})) << "the start tells the current health";
    health->healthMeter = 40;
    notified.clear();
    seenDuringNotify.clear();
    Message::SetHealthPlayer.Raise(100);
    // Two announcements for one change: the first while the meter still reads 40, the second once
    // it reads 100.
    EXPECT_EQ(notified, (std::vector<float>{100, 100}));
    EXPECT_EQ(seenDuringNotify, (std::vector<float>{40, 100})) << "the write tells before it stores";
    notified.clear();
    health->SetHealth(100);
    // The meter already holds 100, so setting it again announces just once.
    EXPECT_EQ(notified, (std::vector<float>{100}));

    health->ForceDeath();
    health->SetHealth(100);
    // The meter was refilled but the player is still dying, so this hit takes nothing and 100
    // remains.
    Hit(10, DamageType::NormalHit);
    EXPECT_TRUE(health->isDying);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 100);
}

// The second start comes at 0.5 seconds, so its wait ends at 1.5. At 1.2 the first wait would
// already have ended, yet the view is still off centre; at 1.6 it is back at zero, although the
// time scale is 0 by then.
TEST_F(fpsHealthTest, TheCameraIsRecentredASecondOfRealTimeAfterTheLastShakeAndOnlyInNormal) {
    Begin();
    CameraShakeFixer* fixer = CameraShakeFixer::instance.Get();
    ASSERT_NE(fixer, nullptr);
    Transform& view = camera->transform();
    view.SetLocalPosition({0.3f, 0, 0});
    fixer->StartCameraFix();
    StepSeconds(0.5f);
    fixer->StartCameraFix();
    StepSeconds(0.7f);
    EXPECT_FLOAT_EQ(view.localPosition().x, 0.3f) << "the second start cancelled the first wait";
    world().SetTimeScale(0); // real time: a paused game still gets its camera back
    StepSeconds(0.4f);
    EXPECT_EQ(view.localPosition(), Vector3::zero());
    world().SetTimeScale(1);

    states->ChangeState(PlayerStates::States::Cutscene);
    view.SetLocalPosition({0.3f, 0, 0});
    fixer->StartCameraFix();
    // Longer than the one second wait, so the offset remains because of the cutscene and not for
    // lack of time.
    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(view.localPosition().x, 0.3f);
}

TEST_F(fpsHealthTest, OnlyTheFirstShakeFixerServes) {
    Begin();
    CameraShakeFixer* first = CameraShakeFixer::instance.Get();
    GameObject& copy = Make("SecondFixer");
    copy.AddComponent<CameraShakeFixer>();
    // Two frames let the copy start and be removed before it is looked up by name.
    Step();
    Step();
    EXPECT_EQ(CameraShakeFixer::instance.Get(), first);
    EXPECT_EQ(GameObject::Find("SecondFixer"), nullptr);
}

} // namespace
} // namespace nh::test
