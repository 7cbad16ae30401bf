/*
 * Runs the breathing component through gas, vents and water and watches the oxygen slider, the
 * blood floor, the camera fog and the player's health. Input arrives as Message events: gas chokes
 * only while the player is also inside a vent, whereas water chokes by itself. Choking drains the
 * meter and an empty meter leads to death after a delay, while breathing fills it again. The
 * fixture sets fog, rates and meter first and calls Begin last, since the component takes the
 * camera's fog as its normal one when it starts. Timed checks leave a margin around the expected
 * moment because time advances in whole frames.
 */
#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/modes/DifficultyManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "player/PoisonGas.h"
#include "player/PoisonGasTasks.h"
#include "player/VentEnterExitTrigger.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::PoisonGas;
using Breath = OrsolinClone::PoisonGas::States;

// Lives across tests, so a test that compares it clears it first.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
// A victim called Victim entering a vent is recorded as "victim:in:Victim".
void OnVictimVent(const bool& inside, Transform* const& victim) {
    Heard().push_back(std::string(inside ? "victim:in:" : "victim:out:") + victim->gameObject().name());
}

// The player with its breathing, an oxygen meter (canvas, slider, fill) and fog on the camera.
class PoisonGasTest : public ModeRig {
protected:
    PoisonGasTest() {
        // These values are what the component must remember and bring back after choking, so they
        // are set before Begin.
        camera->fogEnabled = true;
        camera->fogStart = 20;
        camera->fogEnd = 80;
        camera->fogColor = Color{0, 0, 0, 1};
        meter = &Make("OxygenMeter", &player->transform());
        meter->AddComponent<Canvas>();
        slider = &meter->AddComponent<Slider>();
        fill = &Make("Fill", &meter->transform()).AddComponent<Image>();
        gas = &player->AddComponent<PoisonGas>();
        gas->canvas = meter;
        gas->oxygenSlider = slider;
        gas->fillBackground = fill;
        // Rates are shares of a full meter per second: 0.25 empties it in 4 s and a fill rate of
        // 0.5 fills it in 2 s.
        gas->drainRate = 0.25f;
        gas->fillRate = 0.5f;
        gas->waterDrainRate = 0.1f;
        gas->gasColor = Color{0.4f, 0.5f, 0.1f, 1};
        gas->poisonGasFogRange = {0, 5};
        gas->fogChangeDuration = 1;
        gas->waterFogChangeDuration = 0.2f;
        refs->poisonGas = gas;
        Begin();
    }
    // Done here and not in the test that adds the handler, so that it also comes off when that
    // test stops early.
    ~PoisonGasTest() override { Message::VictimVentEnterExitEvent.Remove(&OnVictimVent); }

    void Vent(bool inside) { Message::VentEnterExitEvent.Raise(inside); }
    void Gas(bool on) { Message::PoisonGasSetEvent.Raise(on); }
    void Water(bool under) { Message::isUnderwaterEvent.Raise(under); }
    // Plays until `seconds` after `since` (real time, which the fixture steps with the frames).
    void PlayUntil(double since, float seconds, float step) {
        // The target is counted from a fixed start, so frame rounding in one call does not add up
        // over the next. Playing to 3.5 s and then to 4.3 s plays about 0.8 s more, and a moment
        // already past plays nothing.
        const double left = since + seconds - world().clocks().realtime;
        if (left > 0) StepSeconds(float(left), step);
    }

    PoisonGas* gas = nullptr;
    GameObject* meter = nullptr;
    Slider* slider = nullptr;
    Image* fill = nullptr;
};

TEST_F(PoisonGasTest, StartsBreathingWithAFullMeterHiddenAndTheCameraFogKept) {
    EXPECT_EQ(gas->state(), Breath::Normal);
    EXPECT_FLOAT_EQ(slider->value, 1);
    EXPECT_EQ(gas->fogRangeNormal, Vector2(20, 80));
    EXPECT_EQ(PoisonGas::Instance.Get(), gas);
    PoisonGas& later = Make("Other").AddComponent<PoisonGas>();
    EXPECT_EQ(PoisonGas::Instance.Get(), gas) << "a later one does not replace the first";
    (void)later;
}

// How long a full meter lasts and when the player dies: the drain's own time plus 2 s.
struct Timeline {
    const char* name;
    DifficultyLevel difficulty;
    bool underWater;
    float emptyAt;
    float deadAt;
};

TEST_F(PoisonGasTest, AFullMeterEmptiesAtTheDrainRateAndThePlayerDiesTwoSecondsLater) {
    // The empty time is 1 / rate: 1 / 0.25 = 4 s in gas and 1 / 0.1 = 10 s in water. On Easy the
    // scene's rates do not apply, as 40 s and 200 s correspond to 0.025 and 0.005 per second.
    const Timeline cases[] = {
        {"gas, scene rate 0.25", DifficultyLevel::Medium, false, 4, 6},
        {"water, scene rate 0.1", DifficultyLevel::Hard, true, 10, 12},
        {"gas on Easy", DifficultyLevel::Easy, false, 40, 42},
        {"water on Easy", DifficultyLevel::Easy, true, 200, 202},
    };
    for (const Timeline& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the event that starts the choking, so that the case begins with its own
        // difficulty.
        DifficultyManager::CurrentDifficulty = c.difficulty;
        // The case before ended in death, so the player is brought back by hand.
        health->isDying = false;
        health->SetHealthMeter(100);
        if (c.underWater) {
            Water(true);
        } else {
            Gas(true);
            Vent(true);
        }
        ASSERT_EQ(gas->state(), Breath::CantBreathe);
        EXPECT_TRUE(meter->activeSelf());
        const double since = world().clocks().realtime;
        const float step = 0.1f; // the longest frame time counts
        // Each moment is bracketed, 0.5 s before and 0.3 s after. For the first case that means
        // oxygen left at 3.5 s, none at 4.3 s, alive at 5.5 s and dying at 6.3 s.
        PlayUntil(since, c.emptyAt - 0.5f, step);
        EXPECT_GT(slider->value, 0.0f);
        PlayUntil(since, c.emptyAt + 0.3f, step);
        EXPECT_FLOAT_EQ(slider->value, 0.0f);
        PlayUntil(since, c.deadAt - 0.5f, step);
        EXPECT_FALSE(health->isDying);
        PlayUntil(since, c.deadAt + 0.3f, step);
        EXPECT_TRUE(health->isDying);
        EXPECT_EQ(gas->state(), Breath::Normal) << "death leaves the machine breathing";
        EXPECT_FLOAT_EQ(slider->value, 1);
        // Leave the water and the gas for the next case; death already raised the vent-leave.
        Water(false);
        Gas(false);
        // Puts the scene's rates back so that the next case does not depend on the difficulty of
        // this one.
        gas->drainRate = 0.25f;
        gas->waterDrainRate = 0.1f;
    }
}

TEST_F(PoisonGasTest, TheGasGoingOffInAVentRefillsTheMeterAndLowersTheBloodFloorByTheSameAmount) {
    Gas(true);
    Vent(true);
    StepSeconds(2, 0.1f); // 0.5 of the meter gone, the floor up by 0.5
    EXPECT_NEAR(slider->value, 0.5f, 0.02f);
    EXPECT_NEAR(BleedBehavior::minBloodAmount, 0.5f, 0.02f);
    const Color choked = fill->color;
    // With half the oxygen left, the fill colour lies midway between its empty and full colours.
    EXPECT_NEAR(choked.r, (gas->noOxygenColor.r + gas->fullOxygenColor.r) / 2, 0.02f);

    Gas(false);
    EXPECT_EQ(gas->state(), Breath::Normal);
    // 0.5 s at a fill rate of 0.5 returns 0.25: the meter goes from 0.5 to 0.75 and the floor from
    // 0.5 to 0.25.
    StepSeconds(0.5f, 0.1f);
    EXPECT_NEAR(slider->value, 0.75f, 0.02f);
    EXPECT_NEAR(BleedBehavior::minBloodAmount, 0.25f, 0.02f);
    StepSeconds(1, 0.1f);
    EXPECT_FLOAT_EQ(slider->value, 1);
    EXPECT_FALSE(meter->activeSelf()) << "the meter hides once full";
    EXPECT_FLOAT_EQ(BleedBehavior::minBloodAmount, 0);
}

TEST_F(PoisonGasTest, RefillingNeverPushesTheBloodFloorBelowZero) {
    Gas(true);
    Vent(true);
    StepSeconds(2, 0.1f);
    Vent(false);
    // The meter still has about 0.5 to regain, but the floor can give back only 0.1. Taking off
    // the full refill would end near -0.4, so each frame is checked.
    BleedBehavior::minBloodAmount = 0.1f; // lowered meanwhile by something else (a trap let go)
    for (int i = 0; i < 10; ++i) {
        Step(0.1f);
        EXPECT_GE(BleedBehavior::minBloodAmount, 0.0f);
    }
}

TEST_F(PoisonGasTest, AVentWithoutGasChangesNothingUntilTheGasComesOn) {
    Vent(true);
    StepSeconds(1, 0.1f);
    EXPECT_EQ(gas->state(), Breath::Normal);
    EXPECT_FLOAT_EQ(slider->value, 1);
    Gas(true);
    EXPECT_EQ(gas->state(), Breath::CantBreathe);
    // The toggle flips the gas that was just turned on, and breathing returns although the player
    // is still in the vent.
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_FALSE(gas->gasOn);
    EXPECT_EQ(gas->state(), Breath::Normal);
}

TEST_F(PoisonGasTest, ChokingCloseInTheFogWithTheGasAndBreathingAgainRestoresIt) {
    Gas(true);
    Vent(true);
    StepSeconds(0.5f, 0.1f);
    EXPECT_GT(camera->fogStart, 0.0f);
    EXPECT_LT(camera->fogStart, 20.0f) << "still on its way over 1 s";
    // 1.1 s in all, just past the fade of 1 s, so the fog must now match the gas values exactly.
    StepSeconds(0.6f, 0.1f);
    EXPECT_FLOAT_EQ(camera->fogStart, 0);
    EXPECT_FLOAT_EQ(camera->fogEnd, 5);
    EXPECT_FLOAT_EQ(camera->fogColor.g, 0.5f);

    // Called while choking, this changes the range to return to, not the fog on screen; breathing
    // again leads to 10 and 60 instead of 20 and 80.
    gas->UpdateFogRange(10, 60);
    Vent(false);
    StepSeconds(1.1f, 0.1f);
    EXPECT_FLOAT_EQ(camera->fogStart, 10);
    EXPECT_FLOAT_EQ(camera->fogEnd, 60);
    EXPECT_FLOAT_EQ(camera->fogColor.g, 0);
}

TEST_F(PoisonGasTest, SurfacingInsideAGassedVentRestoresTheWaterFogThenChokesOnTheGas) {
    Gas(true);
    Vent(true);
    Water(true);
    // With gas and water both present, the water decides the rate.
    EXPECT_FLOAT_EQ(gas->currentDrainRate, 0.1f) << "under water the water's rate";
    StepSeconds(0.3f, 0.1f);
    // Surfacing has to look at the vent again: the gas is still on, so the state stays CantBreathe
    // but the rate goes back to 0.25.
    Water(false);
    EXPECT_FALSE(gas->isUnderwater);
    EXPECT_EQ(gas->state(), Breath::CantBreathe) << "the vent is still gassed";
    EXPECT_FLOAT_EQ(gas->currentDrainRate, 0.25f);
    StepSeconds(1.1f, 0.1f);
    EXPECT_FLOAT_EQ(camera->fogEnd, 5) << "the gas fog, not the normal one";

    // Out of the water anywhere else, breathing resumes.
    Vent(false);
    Water(true);
    Water(false);
    EXPECT_EQ(gas->state(), Breath::Normal);
}

TEST_F(PoisonGasTest, DyingOfSomethingElseInTheGasStopsTheChoking) {
    Gas(true);
    Vent(true);
    // Far more than the health meter holds. Death must also clear insideVent, or the gas would go
    // on choking a dead player.
    health->Damage(500, DamageType::NormalHit);
    EXPECT_FALSE(gas->insideVent);
    EXPECT_EQ(gas->state(), Breath::Normal);
}

TEST_F(PoisonGasTest, VentVolumesAnnounceThePlayerAndVictimsAndTheLaterVolumeWins) {
    Message::VictimVentEnterExitEvent.Add(&OnVictimVent);
    Heard().clear();
    GameObject& enter = Make("VentIn");
    enter.transform().SetPosition({5, 1, 0});
    enter.AddComponent<BoxCollider>().SetIsTrigger(true);
    enter.AddComponent<OrsolinClone::VentEnterExitTrigger>().toggle = true;
    GameObject& leave = Make("VentOut");
    leave.transform().SetPosition({5, 1, 0});
    leave.AddComponent<BoxCollider>().SetIsTrigger(true);
    // Same place and size as the volume above but with the opposite toggle, so only the order of
    // their messages decides the outcome.
    leave.AddComponent<OrsolinClone::VentEnterExitTrigger>().toggle = false;
    GameObject& victim = Make("Victim");
    victim.SetTag("Scenario");
    victim.transform().SetPosition({-5, 1, 0});
    victim.AddComponent<SphereCollider>();
    // Kinematic, so the victim stays where the test puts it instead of falling, while still having
    // a body for the triggers.
    victim.AddComponent<Rigidbody>().SetIsKinematic(true);
    // Lets physics see everyone outside first, so that the moves below count as entering.
    Step();

    Gas(true);
    player->transform().SetPosition({5, 0, 0}); // into both volumes in one step
    StepFrames(2);
    EXPECT_FALSE(gas->insideVent) << "made later, the leave volume speaks last";
    victim.transform().SetPosition({5, 1, 0});
    StepFrames(2);
    // The victim gets both messages in the same order as the player, one from each volume.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"victim:in:Victim", "victim:out:Victim"}));
}

TEST_F(PoisonGasTest, AStayVolumeKeepsAnnouncingThePlayerInside) {
    GameObject& duct = Make("Duct");
    duct.transform().SetPosition({5, 1, 0});
    duct.AddComponent<BoxCollider>().SetIsTrigger(true);
    duct.AddComponent<OrsolinClone::VentEnterExitTriggerStay>().toggle = true;
    player->transform().SetPosition({5, 0, 0});
    StepFrames(2);
    EXPECT_TRUE(gas->insideVent);
    Vent(false); // a stray leave event inside the duct
    Step();
    EXPECT_TRUE(gas->insideVent) << "the next step inside says so again";
}

TEST_F(PoisonGasTest, GraphTasksSwitchTheGasAndTheVentStatus) {
    OrsolinClone::PoisonGasToggle set;
    // The tasks are ticked directly, without a graph, and each must succeed in a single tick.
    set.SetGas = Param<bool>(true);
    EXPECT_EQ(set.Tick(), Status::Success);
    EXPECT_TRUE(gas->gasOn);
    OrsolinClone::PoisonGasToggle flip;
    flip.ToggleGas = Param<bool>(true);
    // Asks for gas on as well: only if the toggle takes precedence does the running gas go off.
    flip.SetGas = Param<bool>(true);
    EXPECT_EQ(flip.Tick(), Status::Success);
    EXPECT_FALSE(gas->gasOn) << "a toggle ignores SetGas";
    OrsolinClone::PlayerChangeVentStatus enter;
    enter.newVentStatus = Param<bool>(true);
    EXPECT_EQ(enter.Tick(), Status::Success);
    EXPECT_TRUE(gas->insideVent);
}

} // namespace
} // namespace nh::test
