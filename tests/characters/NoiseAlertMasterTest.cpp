/*
 * Sends noises through NoiseAlertMaster and records which colliders are alerted, with what radius,
 * and what the noise meter is told. A noise arrives as NoiseMadeEvent, raised directly or by
 * MakeNoise, and the dispatcher answers with one NoiseAlertEvent for each matching collider. The
 * alerts arrive before the raising call returns, so the tests check them without stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "characters/MakeNoise.h"
#include "characters/NoiseAlertMaster.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using Detectable::MakeNoise;
using Detectable::NoiseAlertMaster;

// The dispatcher and a journal of the alerts and meter events it and the noise makers raise.
class NoiseAlertMasterTest : public SensesFixture {
protected:
    // The step lets the dispatcher live through one frame before a test makes its first noise.
    NoiseAlertMasterTest() {
        master = &Make("NoiseAlertMaster").AddComponent<NoiseAlertMaster>();
        Message::Detectable::NoiseAlertEvent.Add(this, &NoiseAlertMasterTest::Alerted);
        Message::Detectable::NoiseLengthEvent.Add(this, &NoiseAlertMasterTest::Meter);
        Step();
    }
    // The events are global and outlive the fixture, so a handler left behind would be called on a
    // destroyed object in the next test.
    ~NoiseAlertMasterTest() override {
        Message::Detectable::NoiseAlertEvent.Remove(this, &NoiseAlertMasterTest::Alerted);
        Message::Detectable::NoiseLengthEvent.Remove(this, &NoiseAlertMasterTest::Meter);
    }
    void Alerted(Transform* agent, Vector3, float radius) {
        alerts.push_back(agent->gameObject().name());
        radii.push_back(radius);
        // The hook runs after the alert is recorded and while the dispatcher is still inside its
        // round, which lets a test make a noise from there.
        if (onAlert) onAlert();
    }
    void Meter(float level, float seconds) { meter.emplace_back(level, seconds); }
    // With a height of 1.8 and a centre at y = 0.9 the box stands on the ground.
    GameObject& Enemy(const std::string& name, Vector3 at, int layer = AgentLayer, const char* tag = "Enemy") {
        return Box(name, at, layer, {0.6f, 1.8f, 0.6f}, tag);
    }
    void Noise(Vector3 at, float radius) { Message::Detectable::NoiseMadeEvent.Raise(at, radius); }

    NoiseAlertMaster* master = nullptr;
    std::vector<std::string> alerts;
    std::vector<float> radii;
    std::vector<std::pair<float, float>> meter;
    std::function<void()> onAlert;
};

// A radius of 8 falls short of the face at 10.7 m. On Hard it becomes 8 x 1.5 = 12 and reaches it.
TEST_F(NoiseAlertMasterTest, ANoiseReachesHalfAsFarAgainOnlyOnHard) {
    Enemy("Killer", {11, 0.9f, 0}); // its near face at 10.7 m
    const std::pair<DifficultyLevel, bool> cases[] = {{DifficultyLevel::Easy, false},
                                                      {DifficultyLevel::Medium, false},
                                                      {DifficultyLevel::Hard, true},
                                                      {DifficultyLevel::Explore, false}};
    for (auto [difficulty, heard] : cases) {
        SCOPED_TRACE(DifficultyLevelName(difficulty));
        DifficultyManager::CurrentDifficulty = difficulty;
        alerts.clear();
        radii.clear();
        Noise({0, 0.9f, 0}, 8);
        ASSERT_EQ(alerts.size(), heard ? 1u : 0u);
        if (heard) EXPECT_EQ(radii[0], 12.0f) << "the alert carries the radius used";
    }
}

// The dog fails on its tag and the statue on its layer. Alerts go out per collider, not per
// character, so the brute and its arm give two. The comparison pins the order too.
TEST_F(NoiseAlertMasterTest, OnlyEnemyTaggedCollidersOnTheAgentLayerAreAlerted) {
    Enemy("Killer", {2, 0.9f, 0});
    Enemy("Dog", {-2, 0.9f, 0}, AgentLayer, "Agent");
    Enemy("Statue", {0, 0.9f, 2}, WallLayer);
    GameObject& twoColliders = Enemy("Brute", {0, 0.9f, -2});
    Box("BruteArm", {0.5f, 0.9f, -2}, AgentLayer, {0.2f, 0.2f, 0.2f}, "Enemy", &twoColliders.transform());
    Noise({0, 0.9f, 0}, 5);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Killer", "Brute", "BruteArm"}));
}

// The point lies inside the first box, while the second begins at x = 0.7.
TEST_F(NoiseAlertMasterTest, ANoiseOfRadiusZeroAlertsOnlyAnEnemyAroundThePoint) {
    Enemy("Killer", {0, 0.9f, 0});
    Enemy("Other", {1, 0.9f, 0});
    Noise({0, 0.9f, 0}, 0);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Killer"}));
}

TEST_F(NoiseAlertMasterTest, ANoiseMadeDuringTheAlertsIsDroppedButTheNextOneIsHeard) {
    Enemy("Killer", {2, 0.9f, 0});
    // The counter limits the hook to one extra noise, so a dispatcher that let it in would give a
    // wrong count and not an endless recursion.
    int nested = 0;
    onAlert = [&] {
        if (nested++ == 0) Noise({2, 0.9f, 0}, 5);
    };
    Noise({0, 0.9f, 0}, 5);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(master->running());
    onAlert = nullptr;
    Noise({0, 0.9f, 0}, 5);
    EXPECT_EQ(alerts.size(), 2u) << "no timer keeps later noises out";
}

// The enemy's near face is at 7.2 m, inside the default radius. The meter stays silent until a
// sound length is set, then gets level 100 with that length.
TEST_F(NoiseAlertMasterTest, MakeNoiseSendsItsRadiusAndTheMeterItsLength) {
    Enemy("Killer", {7.5f, 0.9f, 0});
    MakeNoise& noise = Make("Radio").AddComponent<MakeNoise>();
    noise.transform().SetPosition({0, 0.9f, 0});
    noise.SendNoise();
    EXPECT_EQ(alerts.size(), 1u) << "8 m by default";
    EXPECT_TRUE(meter.empty());
    noise.ignoreDebug = true;
    noise.soundLengthForMeter = 2;
    noise.SendNoise();
    EXPECT_EQ(alerts.size(), 1u) << "only the meter hears a noise the killer should not";
    EXPECT_EQ(meter, (std::vector<std::pair<float, float>>{{100.0f, 2.0f}}));
}

} // namespace
} // namespace nh::test
