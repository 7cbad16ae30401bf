/*
 * Measures how the stamina meter drains, refills and reports on a real player body driven by key
 * presses. SetUp puts the body on a floor, adds pStamina to it and lets it settle before a test
 * touches the keys. Tests then either run the meter down through SecondsToEmpty or place it with
 * SetMeter, and read the outcome from Meter and the body's cantRun flag.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "player/pStamina.h"
#include "tests/player/PlayerBodyFixture.h"

namespace playertest {
namespace {

using OrsolinClone::pStamina;

int meterReports = 0;
void OnMeter(const float&) { ++meterReports; }

class pStaminaTest : public PlayerBodyFixture {
protected:
    void SetUp() override {
        Floor();
        SpawnPlayer();
        stamina = &body->gameObject().AddComponent<pStamina>();
        ASSERT_TRUE(Settle());
    }
    // Seconds of running until the body may no longer run.
    float SecondsToEmpty() {
        keys().KeyDown("W");
        keys().KeyDown("Left Shift");
        float seconds = 0;
        // Each step counts as 0.035 s, so 5 s is about 143 steps and the 0.25 s tolerance about 7.
        // The 60 s limit ends the loop if cantRun does not turn true. Both keys are still held on
        // return.
        while (!body->cantRun && seconds < 60) {
            Step();
            seconds += 0.035f;
        }
        return seconds;
    }
    pStamina* stamina = nullptr;
};

TEST_F(pStaminaTest, RunningEmptiesTheMeterInFiveSecondsAndItStaysEmptyWhileRunIsHeld) {
    EXPECT_NEAR(SecondsToEmpty(), 5.0f, 0.25f);
    Step();
    EXPECT_FALSE(body->isRunning);
    StepSeconds(3);
    EXPECT_LE(stamina->Meter(), 0.01f); // still walking with run held: no refill
    keys().KeyUp("Left Shift");
    StepFrames(2); // 0.007 a frame
    EXPECT_GT(stamina->Meter(), 0.01f);
    EXPECT_FALSE(body->cantRun); // allowed again as soon as the meter passes 0.01
    StepSeconds(5.1f);
    EXPECT_FLOAT_EQ(stamina->Meter(), 1.0f);
}

TEST_F(pStaminaTest, OnEasyTheMeterLastsTwentySeconds) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Easy;
    EXPECT_NEAR(SecondsToEmpty(), 20.0f, 0.25f);
}

TEST_F(pStaminaTest, RunHeldWhileCrouchedStillOrForbiddenRefills) {
    stamina->SetMeter(0.5f);
    keys().KeyDown("Left Shift");
    StepSeconds(1); // standing still
    // Refilling adds 0.2 a second: 0.5 becomes 0.7 here and 0.9 after the crouched second.
    EXPECT_NEAR(stamina->Meter(), 0.7f, 0.02f);
    keys().KeyDown("W");
    body->Crouch();
    StepSeconds(1);
    EXPECT_NEAR(stamina->Meter(), 0.9f, 0.02f);
    body->StandOverride();
    // W and Left Shift are still held and the body stands again, so canRun alone keeps it from
    // running.
    body->canRun = false;
    stamina->SetMeter(0.5f);
    StepSeconds(1);
    EXPECT_NEAR(stamina->Meter(), 0.7f, 0.02f);
}

TEST_F(pStaminaTest, WritingTheSameValueTwiceReportsItOnce) {
    Message::Ui::StaminiaMeterUpdateEvent.Add(&OnMeter);
    stamina->Toggle(false); // the loop stops, so only these writes report
    meterReports = 0;
    stamina->SetMeter(0.4f);
    stamina->SetMeter(0.4f);
    EXPECT_EQ(meterReports, 1);
    // 0.01 itself already counts as empty.
    stamina->SetMeter(0.01f);
    EXPECT_TRUE(body->cantRun);
    Message::Ui::StaminiaMeterUpdateEvent.Remove(&OnMeter);
}

} // namespace
} // namespace playertest
