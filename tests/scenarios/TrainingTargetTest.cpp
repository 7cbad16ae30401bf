/*
 * Drives the training target in the loaded house through gun damage events and checks health,
 * visual effects, the change from standing to fallen, and the achievement log. Each hit goes
 * through the hub, addressed to the torso collider, and the results are read from the Health
 * component and the target's child objects. One death listener stays registered throughout, so its
 * count covers both the first fall and the second one after health is restored.
 */
#include "characters/Health.h"
#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "tests/scenarios/HouseScenario.h"
#include <gtest/gtest.h>

namespace nh::test {
namespace {

// Rounds sent at the house's training target through the hub, the way the weapons send them.
class TrainingTargetTest : public HouseScenario {
protected:
    void EnterHouse() {
        LoadHouse();
        Play(0.5f);
    }
};

TEST_F(TrainingTargetTest, SixRoundsBleedStaggerAndFellTheTargetWhichDiesOnce) {
    EnterHouse();
    GameObject* target = GameObject::Find("TrainingTarget");
    ASSERT_NE(target, nullptr);
    auto* health = target->GetComponent<Humanoid::Health>();
    ASSERT_NE(health, nullptr);
    GameObject* standing = Child(target, "Standing");
    GameObject* torsoObject = Child(standing, "TargetTorso");
    ASSERT_NE(torsoObject, nullptr);
    auto* torso = torsoObject->GetComponent<Collider>();
    ASSERT_TRUE(torso && health->IsHealthCollider(torso));
    auto* blood = Child(target, "TargetBlood")->GetComponent<ParticleSystem>();
    ASSERT_NE(blood, nullptr);
    EXPECT_FALSE(blood->isPlaying());
    ASSERT_NE(AchievementManager::instance.Get(), nullptr);
    ASSERT_NE(AchievementManager::instance->GetAchievement("TargetPractice"), nullptr);

    int deaths = 0;
    // The lambda holds a reference to the local counter and is never removed here, so the later
    // part of the test adds to the same total.
    health->OnDeathEvent.AddListener([&] { ++deaths; });
    const float start = health->GetCurrentHealth();
    const Vector3 chest = torsoObject->transform().position();

    Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    PlayFrames(2);
    EXPECT_FLOAT_EQ(health->GetCurrentHealth(), start - 100.0f);
    EXPECT_TRUE(blood->isPlaying() || blood->isAlive());
    EXPECT_TRUE(Child(target, "HurtGlow")->activeSelf());
    EXPECT_FALSE(Child(target, "DroopingArm")->activeSelf());

    Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    PlayFrames(2);
    EXPECT_TRUE(Child(target, "DroopingArm")->activeSelf()) << "enough damage shows in the arm";

    // Rounds 3 to 6 bring the damage sent to 600. The count must still be 1 after the loop, so
    // rounds that land after the fall may not report another death.
    for (int round = 3; round <= 6; ++round) {
        Message::GunDamageEvent.Raise(torso, 100.0f, chest);
        PlayFrames(2);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_LE(health->GetCurrentHealth(), 0.0f);
    EXPECT_FALSE(standing->activeSelf());
    EXPECT_TRUE(Child(target, "Fallen")->activeSelf());
    EXPECT_TRUE(log.Contains("^^^^^^^^^^^^^^^ Unlock achievement, try to get Data TargetPractice"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);

    // Set up again, it stands, takes hits and can die once more.
    health->RestoreHealth();
    standing->SetActive(true);
    Child(target, "Fallen")->SetActive(false);
    // No frame is played between these rounds or before the count is read, so the second death has
    // to be reported during the raise itself.
    for (int round = 0; round < 3; ++round) Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    EXPECT_EQ(deaths, 2);
}

} // namespace
} // namespace nh::test
