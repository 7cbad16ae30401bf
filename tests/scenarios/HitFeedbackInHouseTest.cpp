#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "player/HealthEkgMeter.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// What a hit feels and looks like in the shipped house, with a gamepad plugged in: the pad rumbles by the
// hit's size and the health display in the corner changes its word, colour and pace.
class HitFeedbackInHouseTest : public HouseScenario {};

TEST_F(HitFeedbackInHouseTest, TheFiresFirstBurnRumblesThePadAndTheHealthDisplayTurnsToCaution) {
    keys().ConnectJoystick(0);
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* fire = GameObject::Find("Fire");
    GameObject* hud = GameObject::Find("HealthHud");
    ASSERT_TRUE(player && fire && hud);
    auto* health = player->GetComponent<OrsolinClone::fpsHealth>();
    auto* meter = hud->GetComponent<OrsolinClone::HealthEkgMeter>();
    ASSERT_TRUE(health && meter);
    Text* status = meter->statusText.Get();
    Image* trace = meter->ekgImage.Get();
    ASSERT_TRUE(status && trace);
    EXPECT_EQ(status->text, "FINE");
    EXPECT_EQ(trace->color, Color(0, 1, 0, 1));
    EXPECT_EQ(meter->ekgAnimation.Get()->spritePerFrame, 2);
    const auto* firstSprite = trace->sprite.get();
    PlayFrames(3);
    EXPECT_NE(trace->sprite.get(), firstSprite) << "the trace runs";
    keys().rumbleCalls.clear();

    // Step into the fire and out again after its first burn.
    const Vector3 firePosition = fire->transform().position();
    player->transform().SetPosition({firePosition.x, 0.0f, firePosition.z});
    for (int frame = 0; frame < 30 && health->HealthMeter() >= 100; ++frame) Step(Frame);
    player->transform().SetPosition({0, 0, 5});
    PlayFrames(2);

    EXPECT_FLOAT_EQ(health->HealthMeter(), 65);
    const auto& calls = keys().rumbleCalls;
    const bool hitRumble = std::any_of(calls.begin(), calls.end(), [](const InjectedInputBackend::RumbleCall& call) {
        return std::all_of(call.levels.begin(), call.levels.end(),
                           [](float level) { return std::abs(level - 0.35f) < 1e-4f; });
    });
    EXPECT_TRUE(hitRumble) << "a hit of 35 rumbles every motor at 0.35";
    Play(0.5f);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().levels, (std::array<float, 4>{0, 0, 0, 0})) << "and stops after 0.2 s";

    EXPECT_EQ(status->text, "CAUTION");
    EXPECT_EQ(trace->color, Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1));
    EXPECT_EQ(meter->ekgAnimation.Get()->spritePerFrame, 1);
}

} // namespace
} // namespace nh::test
