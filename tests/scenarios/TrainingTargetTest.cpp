#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/GameData.h"
#include "characters/Health.h"
#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/store/DataFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using nh::GameObject;

// The house as shipped, with rounds sent at its training target through the hub the way the weapons
// send them.
class TrainingTargetTest : public nh::test::WorldFixture {
protected:
    TrainingTargetTest() {
        data = fs::temp_directory_path() / ("nh-scenario-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        nh::DataFolder::Set(data.string());
        SaveFile::Reset();
        AchievementManager::instance = nullptr;
    }
    ~TrainingTargetTest() override {
        AchievementManager::instance = nullptr;
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(data);
    }
    void EnterHouse() {
        std::string start, error;
        ASSERT_TRUE(nh::GameData::Connect(world(), nh::GameData::AssetsRoot(), start, error)) << error;
        ASSERT_TRUE(world().LoadSceneNow("House", nh::LoadSceneMode::Single, &error)) << error;
        StepSeconds(0.5f, Frame);
    }
    static GameObject* Child(GameObject* parent, std::string_view name) {
        if (!parent) return nullptr;
        for (nh::Transform* child : parent->transform().children())
            if (child->gameObject().name() == name) return &child->gameObject();
        return nullptr;
    }

    static constexpr float Frame = 1.0f / 30.0f;
    fs::path data;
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
    auto* torso = torsoObject->GetComponent<nh::Collider>();
    ASSERT_TRUE(torso && health->IsHealthCollider(torso));
    auto* blood = Child(target, "TargetBlood")->GetComponent<nh::ParticleSystem>();
    ASSERT_NE(blood, nullptr);
    EXPECT_FALSE(blood->isPlaying());
    ASSERT_NE(AchievementManager::instance.Get(), nullptr);
    ASSERT_NE(AchievementManager::instance->GetAchievement("TargetPractice"), nullptr);

    int deaths = 0;
    health->OnDeathEvent.AddListener([&] { ++deaths; });
    const float start = health->GetCurrentHealth();
    const nh::Vector3 chest = torsoObject->transform().position();

    Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    StepFrames(2, Frame);
    EXPECT_FLOAT_EQ(health->GetCurrentHealth(), start - 100.0f);
    EXPECT_TRUE(blood->isPlaying() || blood->isAlive());
    EXPECT_TRUE(Child(target, "HurtGlow")->activeSelf());
    EXPECT_FALSE(Child(target, "DroopingArm")->activeSelf());

    Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    StepFrames(2, Frame);
    EXPECT_TRUE(Child(target, "DroopingArm")->activeSelf()) << "enough damage shows in the arm";

    for (int round = 3; round <= 6; ++round) {
        Message::GunDamageEvent.Raise(torso, 100.0f, chest);
        StepFrames(2, Frame);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_LE(health->GetCurrentHealth(), 0.0f);
    EXPECT_FALSE(standing->activeSelf());
    EXPECT_TRUE(Child(target, "Fallen")->activeSelf());
    EXPECT_TRUE(log.Contains("^^^^^^^^^^^^^^^ Unlock achievement, try to get Data TargetPractice"));
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);

    // Set up again, it stands, takes hits and can die once more.
    health->RestoreHealth();
    standing->SetActive(true);
    Child(target, "Fallen")->SetActive(false);
    for (int round = 0; round < 3; ++round) Message::GunDamageEvent.Raise(torso, 100.0f, chest);
    EXPECT_EQ(deaths, 2);
}

} // namespace
