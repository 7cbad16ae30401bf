/*
 * Checks how the player's body behaves in the real house: walking, crouching, jumping, falling,
 * swimming and looking around. EnterHouse loads the scene and lets the body settle, after which
 * the tests hold and release keys and read the capsule's position. Where the exact time of arrival
 * is not known, a loop steps until a position or state is reached, with a frame limit so that a
 * blocked player fails a check instead of hanging the run. Held keys stay down across such loops
 * until they are released.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/modes/DifficultyManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "player/FirstPersonController.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/water/SwimZoneTrigger.h"

namespace {

using Mode = OrsolinClone::PlayerStates::States;

// The demo house played headless at the app's 1/30 s frame, the player driven by keys on the shipped
// input maps, as a person at the keyboard would.
class PlayerInHouseTest : public nh::test::HouseScenario {
protected:
    void EnterHouse() {
        LoadHouse();
        nh::GameObject* player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        capsule = player->GetComponent<nh::CharacterController>();
        health = player->GetComponent<OrsolinClone::fpsHealth>();
        ASSERT_TRUE(body && capsule && health);
        // Positions and fall heights are measured from rest, so the body must stand on the floor
        // before a test moves it.
        Play(1.0f); // settle on the floor
        ASSERT_TRUE(capsule->isGrounded());
    }
    // The capsule object's origin lies at floor level, so y is about 0 on the ground floor and 0.6
    // on the crate.
    nh::Vector3 Feet() const { return capsule->transform().position(); }

    OrsolinClone::FirstPersonController* body = nullptr;
    nh::CharacterController* capsule = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
};

TEST_F(PlayerInHouseTest, WalkingForwardFromTheHallThroughTheDoorwayReachesTheBedroom) {
    EnterHouse();
    ASSERT_LT(Feet().z, 0);
    keys().KeyDown("W");
    Play(3.0f);
    keys().KeyUp("W");
    // Lets the body come to a stop before its position is read.
    Play(0.5f);
    EXPECT_GT(Feet().z, 3.5f); // past the hall's north wall
    EXPECT_NEAR(Feet().x, 0, 0.05f);
    EXPECT_NEAR(Feet().y, 0, 0.05f);
    // Compares addresses: the controller points at the set of sounds in use, so this asks which
    // set was chosen and not what it contains.
    EXPECT_EQ(body->footstepSounds, &body->mutedSteps); // the bedroom's carpet
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(PlayerInHouseTest, CrouchedUnderTheLowTableTheStandIsRefused) {
    EnterHouse();
    Press("C");
    ASSERT_TRUE(body->isCrouching);
    keys().KeyDown("W");
    // At most 400 steps, about 13 s, since crouched walking is slow. If the limit is hit, the
    // position check below reports it.
    for (int i = 0; i < 400 && Feet().z < 7.2f; ++i) Step(1.0f / 30.0f);
    keys().KeyUp("W");
    Play(0.5f);
    ASSERT_GT(Feet().z, 7.0f); // under the table top
    // Asks to stand up. The table top leaves no room, so the body must stay crouched at its height
    // of 0.9.
    Press("C");
    Play(0.5f);
    EXPECT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.9f);

    // Standing straight into the table's edge is blocked instead: the body cannot walk under it upright.
    keys().KeyDown("S");
    // Backs out from under the table, where the same key is allowed to stand the player up.
    Play(2.0f);
    keys().KeyUp("S");
    Press("C");
    Play(0.5f);
    EXPECT_FALSE(body->isCrouching);
    keys().KeyDown("W");
    Play(3.0f);
    keys().KeyUp("W");
    EXPECT_LT(Feet().z, 6.6f);
}

TEST_F(PlayerInHouseTest, AJumpLandsOnTheHallCrateThatWalkingOnlyBumpsInto) {
    EnterHouse();
    keys().KeyDown("A");
    // Strafes left until the player is in line with the crate, so that walking forward meets its
    // side.
    for (int i = 0; i < 200 && Feet().x > -2.0f; ++i) Step(1.0f / 30.0f);
    keys().KeyUp("A");
    keys().KeyDown("W");
    Play(2.5f); // into the crate's side
    EXPECT_LT(Feet().y, 0.05f);
    EXPECT_LT(Feet().z, 1.2f);
    // W stays held through the jump, because it is the forward push that carries the body onto the
    // crate. Space is down for a single frame, enough for one jump.
    keys().KeyDown("Space");
    Step(1.0f / 30.0f);
    keys().KeyUp("Space");
    bool onTop = false;
    for (int i = 0; i < 60 && !onTop; ++i) {
        Step(1.0f / 30.0f);
        // Both conditions are needed: the body also passes 0.5 in mid-air, and it is also grounded
        // on the floor beside the crate.
        onTop = capsule->isGrounded() && Feet().y > 0.5f;
    }
    keys().KeyUp("W");
    Play(0.5f);
    EXPECT_NEAR(Feet().y, 0.6f, 0.05f); // standing on top
    EXPECT_TRUE(capsule->isGrounded());
}

TEST_F(PlayerInHouseTest, StepsOffTheStairwellLedgeOnHardTakeFiveTimesTheMeasuredHeight) {
    // Chosen before the house loads, since the damage depends on the difficulty.
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    EnterHouse();
    keys().KeyDown("W");
    for (int i = 0; i < 200 && Feet().z < 0; ++i) Step(1.0f / 30.0f);
    keys().KeyUp("W");
    keys().KeyDown("A"); // strafe west through the doorway, over the landing and off its edge
    float measured = 0;
    bool fell = false;
    // The player starts on the ground, so being grounded ends the loop only after a fall has been
    // seen: off the ground and more than half a unit below the floor.
    for (int i = 0; i < 300 && !(fell && capsule->isGrounded()); ++i) {
        Step(1.0f / 30.0f);
        if (!capsule->isGrounded() && Feet().y < -0.5f) fell = true;
        // The largest value is kept, so the test does not depend on what the controller does with
        // the height after landing.
        measured = std::max(measured, body->fallHeight);
    }
    keys().KeyUp("A");
    Play(0.5f);
    ASSERT_TRUE(fell);
    EXPECT_NEAR(Feet().y, -6, 0.05f);
    EXPECT_GE(measured, 4.0f);
    EXPECT_LT(measured, 6.0f);
    // The expected loss follows the height the controller itself measured: a measured 5 costs 25
    // and leaves the health at 75.
    EXPECT_NEAR(100 - health->healthMeter, 5 * measured, 0.01f);
    EXPECT_TRUE(log.Contains("FALL DAMAGE: "));
}

TEST_F(PlayerInHouseTest, InTheKitchenPoolThePlayerSwimsDivesUnderTheMixAndClimbsOutWithAJump) {
    EnterHouse();
    nh::GameObject* pool = nh::GameObject::Find("PoolWater");
    ASSERT_NE(pool, nullptr);
    auto* zone = pool->GetComponent<SwimZoneTrigger>();
    ASSERT_TRUE(zone && zone->audioMixer);
    auto* states = capsule->GetComponent<OrsolinClone::PlayerStates>();
    auto* refs = capsule->GetComponent<OrsolinClone::pReferences>();
    ASSERT_TRUE(states && refs);
    // Gives an empty name when the mixer has no current snapshot, so the comparison fails instead
    // of dereferencing null.
    auto snapshot = [&] {
        const nh::AudioMixerSnapshot* current = zone->audioMixer->currentSnapshot();
        return current ? current->name() : std::string();
    };
    ASSERT_EQ(zone->ActivateWhenSwimming.size(), 1u);
    nh::GameObject* murk = zone->ActivateWhenSwimming[0].Get(); // the pool's murky light
    ASSERT_NE(murk, nullptr);
    EXPECT_FALSE(murk->activeSelf());

    keys().KeyDown("W");
    for (int i = 0; i < 200 && Feet().z < 0; ++i) Step(1.0f / 30.0f);
    keys().KeyUp("W");
    keys().KeyDown("D"); // east through the kitchen doorway, over the rim and into the water
    for (int i = 0; i < 300 && states->StateCheck() != Mode::Swimming; ++i) Step(1.0f / 30.0f);
    // D stays held a little longer so that the player is well clear of the rim before sinking.
    Play(0.5f);
    keys().KeyUp("D");
    ASSERT_EQ(states->StateCheck(), Mode::Swimming);
    EXPECT_TRUE(body->isSwimming);
    EXPECT_FALSE(body->canRun);

    // Left alone the swimmer sinks until the head goes under.
    for (int i = 0; i < 300 && !zone->isUnder; ++i) Step(1.0f / 30.0f);
    ASSERT_TRUE(zone->isUnder);
    EXPECT_TRUE(refs->DiveSFX->isPlaying());
    EXPECT_TRUE(refs->waterAmbience->isPlaying());
    EXPECT_TRUE(murk->activeSelf());
    // Outlasts the mixer's blend; read earlier, the filter would still be between its two values.
    Play(0.2f);
    EXPECT_EQ(snapshot(), "Underwater");
    float cutoff = 0;
    zone->audioMixer->GetFloat("WaterLowPass", cutoff);
    EXPECT_NEAR(cutoff, 650, 1) << "the 0.1 s blend is over";

    // Space stays down through both loops: first it brings the head above the surface, then
    // together with D it lifts the body over the east rim.
    keys().KeyDown("Space"); // up through the water and out
    for (int i = 0; i < 300 && zone->isUnder; ++i) Step(1.0f / 30.0f);
    ASSERT_FALSE(zone->isUnder);
    EXPECT_TRUE(refs->EmergeSFX->isPlaying());
    EXPECT_FALSE(refs->waterAmbience->isPlaying());
    EXPECT_EQ(snapshot(), "Normal");
    keys().KeyDown("D");
    // Ends when the swimming state is left, which must also turn off the murky light that the zone
    // switched on.
    for (int i = 0; i < 300 && states->StateCheck() == Mode::Swimming; ++i) Step(1.0f / 30.0f);
    keys().KeyUp("Space");
    EXPECT_EQ(states->StateCheck(), Mode::Normal);
    EXPECT_FALSE(murk->activeSelf());
    Play(1.0f);
    keys().KeyUp("D");
    Play(1.0f);
    EXPECT_TRUE(capsule->isGrounded());
    EXPECT_GT(Feet().x, 7.1f) << "out over the east rim";
    EXPECT_NEAR(Feet().y, 0, 0.05f);
    // Neither the dive nor the climb out may cost any health.
    EXPECT_EQ(health->healthMeter, 100);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(PlayerInHouseTest, PlayCapturesTheCursorForMouseLookAndThePauseMenuFreesIt) {
    EnterHouse();
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::Locked);
    EXPECT_FALSE(keys().cursorVisible);
    const float yaw = capsule->transform().eulerAngles().y;
    // With a sensitivity of 5 this turns the body by 50 x 0.1 x 5 = 25 degrees. Only the
    // horizontal part is given, because yaw is what is measured.
    keys().MouseMotion({50, 0});
    Step(1.0f / 30.0f);
    // 50 px x 0.1 x the sensitivity the settings gave the look (the fresh 5 of a gameplay scene entered first).
    EXPECT_NEAR(capsule->transform().eulerAngles().y, yaw + 5 * body->mouseLook.XSensitivity, 0.01f);

    Press("Escape");
    EXPECT_FALSE(body->canMouseLook);
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::None);
    EXPECT_TRUE(keys().cursorVisible);
    Press("Escape");
    Play(0.2f);
    EXPECT_TRUE(body->canMouseLook);
    EXPECT_EQ(keys().cursorMode, nh::CursorLockMode::Locked);
}

} // namespace
