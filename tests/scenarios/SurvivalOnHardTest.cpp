/*
 * Checks that the survival stats drain on Hard and stay full on Medium, with the HUD to match.
 * Enter sets the global difficulty before the house loads and returns the live manager, and Fill
 * reads a meter's bar back from the HUD. Both tests hold W for two seconds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/effects/BleedBehavior.h"
#include "core/tables/GlobalData.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "player/SurvivalManager.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::SurvivalManager;

// The demo house's survival stats and their meters on the HUD, played headless.
class SurvivalOnHardTest : public HouseScenario {
protected:
    SurvivalManager& Enter(DifficultyLevel difficulty) {
        DifficultyManager::CurrentDifficulty = difficulty;
        LoadHouse();
        Play(1.0f);
        SurvivalManager* manager = SurvivalManager::instance.Get();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Returns -1 for a missing bar, which the checks for above 0.99 and for exactly 1 both reject.
    static float Fill(const char* meter) {
        GameObject* hud = GameObject::Find("SurvivalHud");
        GameObject* fill = Child(Child(hud, meter), "Fill");
        Image* image = fill ? fill->GetComponent<Image>() : nullptr;
        return image ? image->fillAmount : -1.0f;
    }
};

TEST_F(SurvivalOnHardTest, OnHardTheStatsTickDownAsThePlayerWalksAndTheHudShowsThem) {
    SurvivalManager& stats = Enter(DifficultyLevel::Hard);
    ASSERT_TRUE(stats.isActive);
    ASSERT_FALSE(stats.pauseStats);
    const float water = stats.hydration.currentAmount();
    EXPECT_LT(water, 100.0f) << "thirst never stops";
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 100.0f) << "standing still costs no energy";

    keys().KeyDown("W");
    Play(2.0f);
    keys().KeyUp("W");
    // Water falls by 0.15 a second, so two seconds of walking cost 0.3.
    EXPECT_NEAR(stats.hydration.currentAmount(), water - 0.15f * 2.0f, 0.02f);
    EXPECT_LT(stats.energy.currentAmount(), 100.0f);
    EXPECT_FLOAT_EQ(stats.blood.currentAmount(), 100.0f);

    Play(1.0f); // the display refreshes once a second
    GameObject* hud = GameObject::Find("SurvivalHud");
    ASSERT_NE(hud, nullptr);
    Text* text = Child(hud, "StatsText")->GetComponent<Text>();
    // At that rate the four seconds played so far leave about 99.4 of the water, hence 99% here
    // and a fill between 0.99 and 1 below.
    EXPECT_EQ(text->text, "Blood 100% | Water 99% | Energy 100%");
    EXPECT_LT(Fill("WaterMeter"), 1.0f);
    EXPECT_GT(Fill("WaterMeter"), 0.99f);
    EXPECT_FLOAT_EQ(Fill("BloodMeter"), 1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SurvivalOnHardTest, OnMediumTheStatsStayFullAndTheHudIsHidden) {
    SurvivalManager& stats = Enter(DifficultyLevel::Medium);
    // The same walk lowers energy on Hard, so full stats here come from the difficulty and not
    // from standing still.
    keys().KeyDown("W");
    Play(2.0f);
    keys().KeyUp("W");
    EXPECT_FALSE(stats.isActive);
    EXPECT_FLOAT_EQ(stats.hydration.currentAmount(), 100.0f);
    EXPECT_FLOAT_EQ(stats.energy.currentAmount(), 100.0f);
    EXPECT_EQ(GameObject::Find("SurvivalHud"), nullptr) << "inactive objects are not found";
}

} // namespace
} // namespace nh::test
