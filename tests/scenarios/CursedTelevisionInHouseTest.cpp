/*
 * Stands the player in front of the hall television and measures how the stare builds, falls and
 * kills. The stare amount on the player is the value everything hangs on: the blood overlay and
 * the tone's volume are compared with it, and death comes when it has run its course. Deaths are
 * counted by a listener the fixture adds and removes around each test. One test stares to the end;
 * the other looks away, then breaks the set and faces it again.
 */
#include <gtest/gtest.h>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "interactables/TelevisionSmash.h"
#include "player/FirstPersonController.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/PlayerTVLook.h"

namespace {

using nh::GameObject;

// The listener is a plain function with no object to keep a count in, so the count lives at file
// scope and outlasts each fixture.
int deaths = 0;
void CountDeath() { ++deaths; }

// The house as shipped: the player stops in the hall in front of the cursed television and keeps looking.
class CursedTelevisionInHouseTest : public nh::test::HouseScenario {
protected:
    // Starts the count from zero, since an earlier test may have left a death in it, and listens
    // before the house is loaded.
    CursedTelevisionInHouseTest() {
        deaths = 0;
        Message::PlayerDied.Add(&CountDeath);
    }
    // Without the removal the listener would stay registered after the test, and a death in a
    // later one could be counted more than once.
    ~CursedTelevisionInHouseTest() override { Message::PlayerDied.Remove(&CountDeath); }
};

TEST_F(CursedTelevisionInHouseTest, StaringAtTheHallTelevisionKillsThePlayerOnce) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* screen = GameObject::Find("CursedTelevisionScreen");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(screen, nullptr);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* health = player->GetComponent<OrsolinClone::fpsHealth>();
    auto* stare = player->GetComponent<PlayerTVLook>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(health, nullptr);
    ASSERT_NE(stare, nullptr);
    nh::AudioSource* tone = stare->audioTone.Get();
    ASSERT_NE(tone, nullptr);
    EXPECT_FALSE(tone->isPlaying());

    StandFacing(*player, *body, screen->transform().position(), {0, 0, 0}, 1.2f);
    Play(20.0f);
    // Twenty seconds give 0.5, a rise of 0.025 a second, which reaches 1 after forty. The other
    // test's ten seconds give 0.25 at the same rate.
    EXPECT_NEAR(stare->lookAmount, 0.5f, 0.03f);
    EXPECT_NEAR(BleedBehavior::BloodAmount, stare->lookAmount, 0.01f) << "the overlay thickens with the stare";
    EXPECT_TRUE(tone->isPlaying());
    EXPECT_NEAR(tone->volume, stare->lookAmount, 1e-4f);
    EXPECT_EQ(deaths, 0);

    // Together with the first twenty this makes 41 seconds, about one past the limit. A stare
    // restarted at 0 can regain only some 0.025 in that second, hence the bound of 0.05 below.
    Play(21.0f); // past forty seconds of looking
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(health->isDying);
    EXPECT_TRUE(log.Contains("The television drained the player"));
    EXPECT_LT(stare->lookAmount, 0.05f) << "the stare starts again at 0";
    GameObject* gameOver = GameObject::Find("GameOver");
    ASSERT_NE(gameOver, nullptr);
    EXPECT_EQ(gameOver->GetComponent<nh::GraphOwner>()->currentStateName(), "Dead");
    EXPECT_TRUE(Child(gameOver, "DeathPanel")->activeInHierarchy());

    // The player still faces the screen, so a drain that went on after death would have time to
    // show up in the count.
    Play(3.0f);
    EXPECT_EQ(deaths, 1) << "the dead die once";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(CursedTelevisionInHouseTest, LookingAwayLetsTheStareFallAndASmashedSetDrainsNoMore) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* screen = GameObject::Find("CursedTelevisionScreen");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(screen, nullptr);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* stare = player->GetComponent<PlayerTVLook>();
    ASSERT_NE(stare, nullptr);
    const nh::Vector3 at = screen->transform().position();
    StandFacing(*player, *body, at, {0, 0, 0}, 1.2f);
    Play(10.0f);
    const float watched = stare->lookAmount;
    EXPECT_NEAR(watched, 0.25f, 0.03f);

    // Turned to the hall's east wall a metre away: the ray hits the wall, and the stare falls.
    StandFacing(*player, *body, {3.0f, 1.4f, 1.6f}, {0.0f, 0.0f, 1.6f}, 1.0f);
    // Read after the turn, not taken from the value watched earlier, so that time spent turning
    // does not count. Two seconds then take off 0.1, which is 0.05 a second, twice as fast as the
    // stare rises.
    const float turned = stare->lookAmount;
    Play(2.0f);
    EXPECT_NEAR(stare->lookAmount, turned - 0.1f, 0.01f);

    // A shot breaks the set: its dark screen takes the place of the picture and no longer drains.
    auto* smash = screen->GetComponent<TelevisionSmash>();
    ASSERT_NE(smash, nullptr);
    smash->Damage(screen->GetComponent<nh::Collider>(), 10.0f, at);
    EXPECT_FALSE(screen->activeInHierarchy());
    GameObject* dead = GameObject::Find("CursedTelevisionDeadScreen");
    ASSERT_NE(dead, nullptr);
    StandFacing(*player, *body, dead->transform().position(), {0, 0, 0}, 1.2f);
    // About 0.15 is left from the earlier watching and looking away, so the stare still has room
    // to fall. At 0 it could not drop further, and the comparison below would fail even with a
    // dead screen.
    const float faced = stare->lookAmount;
    Play(2.0f);
    EXPECT_LT(stare->lookAmount, faced);
    EXPECT_EQ(deaths, 0);
}

} // namespace
