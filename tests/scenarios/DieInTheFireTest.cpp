/*
 * Plays the loaded house with key presses and checks two outcomes: death by fire, and pausing and
 * resuming. Deaths are counted by a plain function hooked to the hub's PlayerDied event for the
 * lifetime of the fixture, so a test can tell one death from several. Each test calls EnterHouse
 * first, since the constructor only prepares the counter and the hook.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

// The house as shipped: the player walks into the bedroom's fire, and pauses.
int deaths = 0;
// A free function, so that Add and Remove can be handed the same address; its count therefore has
// to live outside the fixture.
void CountDeath() { ++deaths; }

class DieInTheFireTest : public nh::test::HouseScenario {
protected:
    DieInTheFireTest() {
        deaths = 0;
        Message::PlayerDied.Add(&CountDeath);
    }
    // The event outlives the fixture, so without this the handler would stay hooked and each
    // further test would add it once more, counting a single death several times.
    ~DieInTheFireTest() override { Message::PlayerDied.Remove(&CountDeath); }
    void EnterHouse() {
        LoadHouse();
        Play(0.5f);
    }
};

TEST_F(DieInTheFireTest, WalkingIntoTheFireKillsThePlayerOnceByFire) {
    EnterHouse();
    GameObject* player = GameObject::Find("Player");
    GameObject* fire = GameObject::Find("Fire");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(fire, nullptr);
    auto* health = player->GetComponent<OrsolinClone::fpsHealth>();
    auto* states = player->GetComponent<OrsolinClone::PlayerStates>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Normal);

    // In the bedroom, facing the fire in its corner: walk forward into it and stay there.
    const nh::Vector3 firePosition = fire->transform().position();
    // Starts 1.8 short of the fire along z. One second of walking must end within 0.6 of it, so at
    // least 1.2 has to be covered.
    player->transform().SetPosition({firePosition.x, 0.0f, firePosition.z - 1.8f});
    StepFrames(2, Frame);
    keys().KeyDown("W");
    StepSeconds(1.0f, Frame);
    keys().KeyUp("W");
    EXPECT_NEAR(player->transform().position().z, firePosition.z, 0.6f);

    StepSeconds(4.0f, Frame);
    EXPECT_TRUE(health->isDying);
    EXPECT_LE(health->HealthMeter(), 0.0f);
    EXPECT_EQ(deaths, 1);
    GameObject* gameOver = GameObject::Find("GameOver");
    ASSERT_NE(gameOver, nullptr);
    // The state's name carries the cause of death, so this tells burning from any other end.
    EXPECT_EQ(gameOver->GetComponent<nh::GraphOwner>()->currentStateName(), "Burned");
    GameObject* panel = Child(gameOver, "DeathPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());

    // The fire keeps burning; the dead stay dead once.
    StepSeconds(3.0f, Frame);
    EXPECT_EQ(deaths, 1);
    // On failure the message shows the last logged line; the empty check keeps back() from being
    // called on an empty log.
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(DieInTheFireTest, ThePauseKeyShowsThePausedPanelAndBringsThePlayerBack) {
    EnterHouse();
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* states = player->GetComponent<OrsolinClone::PlayerStates>();
    GameObject* panel = Child(GameObject::Find("PauseMenu"), "PausedPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeInHierarchy());

    // Down for two frames and up for two, so that the press and the release are each seen. The
    // same key pressed again below must undo the pause.
    keys().KeyDown("Escape");
    StepFrames(2, Frame);
    keys().KeyUp("Escape");
    StepFrames(2, Frame);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Menu);
    EXPECT_TRUE(panel->activeInHierarchy());

    keys().KeyDown("Escape");
    StepFrames(2, Frame);
    keys().KeyUp("Escape");
    StepFrames(2, Frame);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerStates::States::Normal);
    EXPECT_FALSE(panel->activeInHierarchy());
}

} // namespace
