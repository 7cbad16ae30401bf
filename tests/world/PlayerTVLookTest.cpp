/*
 * Checks how a stare at a screen builds up and ends, by handing the look component one collider
 * per frame in place of the player's ray. The fixture wires a looping tone and two small state
 * graphs to it, and the tests read the results from the amount, the blood overlay, the tone and
 * the graphs' current states. A step of the world sets the frame time, so it has to come before
 * the pass that counts it. The overlay is a static value that outlives a test, so it is cleared
 * before it is compared.
 */
#include "world/PlayerTVLook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/achievements/AchievementManager.h"
#include "core/effects/BleedBehavior.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/Graph.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "player/PlayerStates.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::PlayerStates;

// A graph that moves from "Waiting" to "Fired" on `event`.
void GiveGraph(GraphOwner& owner, const std::string& event) {
    GraphLoadResult loaded =
        LoadGraphText(R"({"version": 1, "type": "StateMachine", "name": "Ending", "start": "Waiting",
        "anyState": [{"to": "Fired", "event": ")" +
                          event + R"("}],
        "states": [{"name": "Waiting"}, {"name": "Fired"}]})",
                      "Ending.json");
    // In a helper, a failed ASSERT returns from the helper alone, so a broken graph text is
    // reported here while the calling test runs on.
    ASSERT_TRUE(loaded.errors.empty());
    owner.SetGraph(std::move(loaded.graph));
    owner.StartGraph();
}

class PlayerTVLookTest : public WorldFixture {
protected:
    PlayerTVLookTest() {
        BleedBehavior::BloodAmount = 0.0f;
        Step(0.1f);
        GameObject& player = Make("Player");
        states = &player.AddComponent<PlayerStates>();
        tone = &Make("Tone").AddComponent<AudioSource>();
        tone->loop = true;
        // 4410 samples at 44100 a second last 0.1 s, so the loop flag is what keeps the tone going
        // over longer stares.
        tone->clip = AudioClip::Create("tone", 1, 44100, std::vector<float>(4410, 0.1f));
        death = &Make("Death").AddComponent<GraphOwner>();
        portal = &Make("MonsterWorld").AddComponent<GraphOwner>();
        GiveGraph(*death, "TVDeath");
        GiveGraph(*portal, "MonsterWorldTeleport");
        look = &player.AddComponent<PlayerTVLook>();
        look->audioTone = tone;
        look->pStates = states;
        look->deathFSM = death;
        look->monsterWorldFSM = portal;
        for (const char* tag : {"TVDrain", "TVDrainPortal", "Untagged"}) {
            GameObject& screen = Make(tag);
            screen.SetTag(tag);
            colliders.push_back(&screen.AddComponent<BoxCollider>());
        }
        Step(0.1f); // the stare starts silent
    }
    // An unknown tag gives null just as "" does, so a misspelt tag in a test would count as a ray
    // that hit nothing.
    Collider* Hit(const std::string& tag) {
        if (tag.empty()) return nullptr;
        for (Collider* collider : colliders)
            if (collider->CompareTag(tag)) return collider;
        return nullptr;
    }
    // The look ray's passes: each frame of `dt` it hits the collider tagged by the next entry ("" for none).
    void Look(const std::vector<std::string>& hits, float dt) {
        for (const std::string& tag : hits) {
            Step(dt);
            look->CheckIfLookingAtTV(Hit(tag));
        }
    }
    std::string Fired(GraphOwner& owner) { return owner.graph()->currentStateName(); }

    PlayerStates* states = nullptr;
    AudioSource* tone = nullptr;
    GraphOwner* death = nullptr;
    GraphOwner* portal = nullptr;
    PlayerTVLook* look = nullptr;
    std::vector<Collider*> colliders;
};

TEST_F(PlayerTVLookTest, TheStareFillsWhileAScreenIsWatchedAndFallsAtTwiceTheRateOtherwise) {
    const std::vector<std::string> tenDrains(10, "TVDrain");
    const std::vector<std::string> tenWalls(10, "Untagged");
    struct Case {
        const char* what;
        float start;
        std::vector<std::string> hits;
        float dt;
        bool cutscene;
        float amount;
        float blood; // the overlay, which only a drain step writes
    } cases[] = {
        {"a second on a death screen", 0.0f, tenDrains, 0.1f, false, 0.025f, 0.025f},
        {"a second on a portal screen", 0.0f, std::vector<std::string>(10, "TVDrainPortal"), 0.1f, false, 0.025f,
         0.025f},
        {"two screens share one amount",
         0.0f,
         {"TVDrain", "TVDrainPortal", "TVDrain", "TVDrainPortal", "TVDrain"},
         0.1f,
         false,
         0.0125f,
         0.0125f},
        {"paused: no frame time, no rise", 0.0f, tenDrains, 0.0f, false, 0.0f, 0.0f},
        {"a cut-scene blocks the rise and the overlay", 0.3f, tenDrains, 0.1f, true, 0.3f, 0.0f},
        {"looking at a wall falls twice as fast", 0.5f, tenWalls, 0.1f, false, 0.45f, 0.0f},
        {"a ray that hits nothing freezes the amount", 0.5f, std::vector<std::string>(10, ""), 0.1f, false, 0.5f, 0.0f},
        {"the fall ends a little below zero and stops", 0.008f, tenWalls, 0.1f, false, -0.002f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        look->lookAmount = c.start;
        BleedBehavior::BloodAmount = 0.0f;
        states->ChangeState(c.cutscene ? PlayerStates::States::Cutscene : PlayerStates::States::Normal);
        Look(c.hits, c.dt);
        EXPECT_NEAR(look->lookAmount, c.amount, 1e-5f);
        EXPECT_NEAR(BleedBehavior::BloodAmount, c.blood, 1e-5f);
        if (!c.hits.back().empty()) { // the tone follows the amount on every pass that hits something
            // The amount may rest at -0.002, but the volume has to stay within 0 to 1, hence the
            // clamp.
            EXPECT_NEAR(tone->volume, std::clamp(c.amount, 0.0f, 1.0f), 1e-5f);
            EXPECT_EQ(tone->isPlaying(), c.amount > 0.0f);
        }
        EXPECT_EQ(Fired(*death), "Waiting");
        EXPECT_EQ(Fired(*portal), "Waiting");
        look->Setup();
        look->CheckIfLookingAtTV(Hit("Untagged"));
    }
}

TEST_F(PlayerTVLookTest, FortySecondsOfStaringFiresItsEndingOnceAndStartsAgain) {
    Make("Achievements").AddComponent<AchievementManager>();
    struct Case {
        const char* tag;
        const char* deathState;
        const char* portalState;
        bool unlocksWTX;
    } cases[] = {
        {"TVDrain", "Fired", "Waiting", true},
        {"TVDrainPortal", "Waiting", "Fired", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The graph has no way back from Fired, so each row needs fresh ones; otherwise the death
        // graph fired by the first row would fail the second.
        GiveGraph(*death, "TVDeath");
        GiveGraph(*portal, "MonsterWorldTeleport");
        look->Setup();
        // The first row logs the unlock and the second expects no such line, so the log has to
        // start empty.
        log.Clear();
        // 390 passes of 0.0025 make 0.975, just short of the full amount of 1, which is also why
        // the tone is above 0.95.
        Look(std::vector<std::string>(390, c.tag), 0.1f); // 39 s: not yet
        EXPECT_EQ(Fired(*death), "Waiting");
        EXPECT_EQ(Fired(*portal), "Waiting");
        EXPECT_GT(tone->volume, 0.95f);
        Look(std::vector<std::string>(15, c.tag), 0.1f); // past 40 s
        EXPECT_EQ(Fired(*death), c.deathState);
        EXPECT_EQ(Fired(*portal), c.portalState);
        // The amount is full after about 400 passes; the five or so left of the 405 rebuild about
        // 0.0125, under the 0.02 allowed.
        EXPECT_LT(look->lookAmount, 0.02f) << "started again at 0";
        EXPECT_EQ(log.Contains("Unlock achievement, try to get Data WTX"), c.unlocksWTX);
    }
}

TEST_F(PlayerTVLookTest, InACutSceneTheToneStillFollowsTheAmount) {
    look->lookAmount = 0.4f;
    look->CheckIfLookingAtTV(Hit("TVDrain"));
    EXPECT_TRUE(tone->isPlaying());
    states->ChangeState(PlayerStates::States::Cutscene);
    // Zero is set by hand while the cut-scene blocks the rise, so the pass leaves it exactly zero
    // and the tone has to stop.
    look->lookAmount = 0.0f;
    look->CheckIfLookingAtTV(Hit("TVDrain"));
    EXPECT_FALSE(tone->isPlaying());
    EXPECT_EQ(tone->volume, 0.0f);
}

} // namespace
} // namespace nh::test
