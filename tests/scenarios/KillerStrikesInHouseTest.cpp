/*
 * Stages the killer's cleaver attacks, its death and its flinch in the loaded house, and checks
 * them on the player's health and the killer's body. Each test enters the house, places the killer
 * with KillerAt, then runs frames with Step or Play and reads the graph state, the weapon and the
 * health. Enter has to come first, because it fetches the weapon and the other steps work on
 * objects of the loaded scene. Three tests also switch the killer's sight off, so that no chase of
 * its own mixes with what they stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "characters/CharacterModel.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "characters/gore/CharacterRagdoll.h"
#include "characters/killer/MeleeWeapon.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HitReaction.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/KillerScenario.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;

// The killer of the shipped house swinging its cleaver at the player in the lit bedroom.
class KillerStrikesInHouseTest : public KillerScenario {
protected:
    void Enter() {
        EnterHouse();
        // A failed ASSERT returns only from the function it stands in, so a failure inside
        // EnterHouse has to be looked up here before the scene is used.
        if (HasFatalFailure()) return;
        GameObject* cleaver = GameObject::Find("Cleaver");
        ASSERT_NE(cleaver, nullptr);
        weapon = cleaver->GetComponent<Humanoid::MeleeWeapon>();
        ASSERT_NE(weapon, nullptr);
    }
    // Restarts the killer's round at the given place and runs half a second, so that a test goes
    // on with a killer that has already had frames there. A yaw of 90 faces +x, the side on which
    // the tests put the player.
    void KillerAt(Vector3 feet, float yaw, float wait = 30) {
        RestartKillerRound(feet, yaw, wait);
        Play(0.5f);
    }

    // The killer stays on its round: it neither sees nor chases the player it is made to swing at.
    void sightOff() { sight->canScanIllumination = false; }

    Humanoid::MeleeWeapon* weapon = nullptr;
};

TEST_F(KillerStrikesInHouseTest, EachSwingOfTheCleaverHurtsThePlayerOnce) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    PlayerAt({2.4f, 0, 6.6f});
    int swings = 0;
    std::string last;
    std::vector<float> healthAtSwing;
    for (float t = 0; t < 10 && health->healthMeter > 0; t += Frame) {
        Step(Frame);
        const std::string state = graph->currentStateName();
        // A swing counts on the frame in which the state turns to Attack, so an attack that lasts
        // many frames counts once. The health is stored as that swing starts.
        if (state == "Attack" && last != "Attack") {
            ++swings;
            healthAtSwing.push_back(health->healthMeter);
        }
        last = state;
        // Leaves only when the third swing is over, so that its blow is part of the final reading.
        if (swings == 3 && state != "Attack") break;
    }
    ASSERT_GE(swings, 2) << "the killer sees the player in the lit bedroom and strikes again and again";
    // The closing value gives the last swing something to be compared with: from full health three
    // swings store 100, 80 and 60, this adds 40, and each neighbouring pair differs by 20.
    healthAtSwing.push_back(health->healthMeter);
    for (size_t i = 1; i < healthAtSwing.size(); ++i)
        EXPECT_FLOAT_EQ(healthAtSwing[i - 1] - healthAtSwing[i], 20) << "swing " << i << ": one blow of 20";
    EXPECT_FALSE(weapon->CauseDamage()) << "the window shut between swings";
}

TEST_F(KillerStrikesInHouseTest, TheKillerLungesAtThePlayerAcrossTheGapAndItsBladeHurtsOnce) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    PlayerAt({2.4f, 0, 6.2f}); // across the bedroom, beyond the cleaver's reach
    bool lunged = false;
    Vector3 takeOff;
    float flown = 0;
    float healthBefore = 0;
    int hitsBefore = 0;
    for (float t = 0; t < 6; t += Frame) {
        Step(Frame);
        const bool lunging = graph->currentStateName() == "Lunge";
        if (lunging && !lunged) {
            lunged = true;
            // The starting values are taken on the first frame of the lunge, so that earlier blows
            // do not count towards it.
            takeOff = killer->transform().position();
            healthBefore = health->healthMeter;
            hitsBefore = weapon->hits();
        }
        // Keeps the greatest distance from the take-off point, so a step back after landing does
        // not shrink the result.
        if (lunged) flown = std::max(flown, Vector3::Distance(killer->transform().position(), takeOff));
        if (lunged && !lunging) break;
    }
    ASSERT_TRUE(lunged) << "the killer chasing the player lunged at it";
    EXPECT_GT(Vector3::Distance(takeOff, player->transform().position()), 1.8f) << "from beyond a swing's reach";
    EXPECT_GT(flown, 1.5f) << "the leap carried it across the gap";
    EXPECT_EQ(weapon->hits() - hitsBefore, 1);
    EXPECT_FLOAT_EQ(healthBefore - health->healthMeter, 20) << "the swing of the leap landed once";
    EXPECT_TRUE(killer->GetComponent<NavMeshAgent>()->enabled()) << "navigation has the body again";
    EXPECT_FALSE(killer->GetComponent<Rigidbody>()->isKinematic());
    // Back on its feet it goes on as before: it chases and swings from its usual reach.
    const float after = health->healthMeter;
    // Stops at the first change of health, so one blow is measured. If none lands within 4 seconds
    // the difference is 0 and the check below fails.
    for (float t = 0; t < 4 && health->healthMeter == after; t += Frame) Step(Frame);
    EXPECT_FLOAT_EQ(after - health->healthMeter, 20);
}

TEST_F(KillerStrikesInHouseTest, AWallBetweenBladeAndPlayerTakesTheBlow) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    graph->StopGraph(); // it stands where it was put, facing the player, and swings when told
    sightOff();
    PlayerAt({-0.3f, 0, 6.6f});
    // A pane just in front of the killer's reach: thin enough that the player stands close behind it.
    GameObject& pane = world().CreateObject("Pane");
    pane.SetLayer(LayerMask::NameToLayer("Wall"));
    // The centre is 0.55 m ahead of the killer at x -1.2 and 0.35 m short of the player at x -0.3.
    // Being 0.05 m thick and 2.4 m tall, the pane fills x from -0.675 to -0.625 and stands on the
    // floor.
    pane.transform().SetPosition({-0.65f, 1.2f, 6.6f});
    pane.AddComponent<BoxCollider>().SetSize({0.05f, 2.4f, 2});
    // Hands the new pane's pose to physics before the first swing is tested against it.
    Physics::SyncTransforms();
    auto* animator = killer->GetComponentInChildren<Animator>();
    for (int swing = 0; swing < 2; ++swing) {
        animator->SetTrigger("Attack");
        Play(1.3f);
    }
    EXPECT_FLOAT_EQ(health->healthMeter, 100) << "the blade met the pane first";
    world().Destroy(pane);
    Play(0.1f);
    animator->SetTrigger("Attack");
    Play(1.3f);
    EXPECT_FLOAT_EQ(health->healthMeter, 80) << "without it the same swing lands";
}

TEST_F(KillerStrikesInHouseTest, AKilledKillerFallsAsARagdollAndStaysOnTheFloor) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    sightOff();
    auto* rig = killer->GetComponent<Humanoid::CharacterModel>();
    ASSERT_NE(rig, nullptr);
    Transform* pelvis = rig->Bone(Humanoid::BoneName::pelvis);
    Transform* head = rig->Bone(Humanoid::BoneName::head);
    ASSERT_TRUE(pelvis && head);
    Collider* body = killer->GetComponent<Collider>();
    // The blows are raised straight on the event, with no gun involved. No frame runs before the
    // ragdoll is checked, so the death has to be handled inside Raise.
    for (int shot = 0; shot < 3; ++shot) Message::GunDamageEvent.Raise(body, 100, killer->transform().position());
    auto* ragdoll = killer->GetComponent<Humanoid::CharacterRagdoll>();
    ASSERT_TRUE(ragdoll && ragdoll->isRagdoll()) << "its death makes it a ragdoll";
    EXPECT_EQ(ragdoll->bodies().size(), 11u);
    Play(4);
    EXPECT_LT(head->position().y, 0.6f) << "fallen, not standing";
    EXPECT_GT(head->position().y, 0.0f) << "on the floor, not through it";
    EXPECT_GT(pelvis->position().y, 0.0f);
    const Vector3 lying = pelvis->position();
    // A second stretch of time tells a body at rest from one that is still sliding or sinking: the
    // pelvis may move less than 0.1 m in these 3 seconds.
    Play(3);
    EXPECT_LT(Vector3::Distance(pelvis->position(), lying), 0.1f) << "it stays where it fell";
    for (nh::Rigidbody* part : ragdoll->bodies()) EXPECT_LT(part->velocity().magnitude(), 0.3f);
    EXPECT_LT(Vector3::Distance(head->position(), pelvis->position()), 1.0f) << "the body holds together";
}

TEST_F(KillerStrikesInHouseTest, AHurtKillerFlinchesWhereThePlayerHitIt) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    sightOff();
    PlayerAt({0.3f, 0, 6.6f});
    Play(0.2f);
    auto* flinch = killer->GetComponent<HitReaction>();
    ASSERT_NE(flinch, nullptr);
    // The flinch is checked with no frame in between, so it has to begin inside Raise; a second
    // later it must have ended.
    Message::GunDamageEvent.Raise(killer->GetComponent<Collider>(), 10, killer->transform().position());
    EXPECT_TRUE(flinch->isReacting()) << "the blow from where the player looks reaches the killer's body";
    Play(1);
    EXPECT_FALSE(flinch->isReacting());
}

} // namespace
} // namespace nh::test
