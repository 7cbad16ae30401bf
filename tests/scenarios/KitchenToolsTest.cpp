/*
 * Plays the water bottle, knife, bug spray, brick and disk in the loaded house and checks what
 * each does to the player, its targets and the item itself. A test enters at the counter, usually
 * takes an item in hand with Take, turns the player with StandAt and then presses or holds "E".
 * What the pressed key does depends on the equipped item and on what the player is aimed at, so
 * position and yaw matter as much as the key. Noise and spray steps are gathered through events
 * that a test subscribes to only when it starts to measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Health.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/render/ParticleSystem.h"
#include "interactables/BugSprayItem.h"
#include "interactables/DiskItem.h"
#include "interactables/FliesSpray.h"
#include "interactables/KnifeInteractable.h"
#include "interactables/ThrowableItem.h"
#include "interactables/WaterBottleInteractable.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/SurvivalManager.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/BugsAI.h"

namespace nh::test {
namespace {

using OrsolinClone::BugSprayItem;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;
using OrsolinClone::KnifeInteractable;
using OrsolinClone::SurvivalManager;
using OrsolinClone::WaterBottleInteractable;

// The kitchen's tools played headless from the counter, with "E" pressed and held on the shipped maps.
class KitchenToolsTest : public HouseScenario {
protected:
    // The events are shared by the whole program and hold this fixture as their receiver, so both
    // handlers are taken off before it is gone. This runs for each test, including those that
    // never subscribed.
    ~KitchenToolsTest() override {
        BugSprayItem::KillFliesEvent.Remove(this, &KitchenToolsTest::OnSprayStep);
        Message::Detectable::NoiseMadeEvent.Remove(this, &KitchenToolsTest::OnNoise);
    }
    void EnterAtCounter() {
        LoadHouse("HouseAtKitchenCounter");
        Play(1.0f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        inventory = player->GetComponent<Inventory>();
    }
    // Takes an item off the counter as the look-at interaction would, and waits until it is in hand.
    template <class T>
    T& Take(const char* name) {
        GameObject* object = GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        T* item = object->GetComponent<T>();
        item->Interact();
        Play(0.7f);
        EXPECT_EQ(inventory->EquippedItem.Get(), item);
        return *item;
    }
    // Stands the player at `position` turned `yaw` degrees from north.
    void StandAt(Vector3 position, float yaw) {
        player->transform().SetPosition(position);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Play(0.2f);
    }
    // Noises are gathered from this call on, so it belongs after the set-up steps and before the
    // action under test.
    void ListenForNoise() { Message::Detectable::NoiseMadeEvent.Add(this, &KitchenToolsTest::OnNoise); }
    void OnNoise(Vector3, float radius) { noiseRadii.push_back(radius); }
    void CountSpraySteps() { BugSprayItem::KillFliesEvent.Add(this, &KitchenToolsTest::OnSprayStep); }
    void OnSprayStep() { ++sprayStep; }

    GameObject* player = nullptr;
    Inventory* inventory = nullptr;
    int sprayStep = 0;
    std::vector<float> noiseRadii;
};

TEST_F(KitchenToolsTest, OnHardTheBottleIsDrunkEmptyInFourSipsAndRefilledAtTheTap) {
    // Set before the house is loaded, since the difficulty decides whether the bottle is there at
    // all.
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    EnterAtCounter();
    auto& bottle = Take<WaterBottleInteractable>("WaterBottle");
    SurvivalManager* survival = SurvivalManager::instance.Get();
    ASSERT_NE(survival, nullptr);
    StandAt({4.25f, 0, -1.7f}, 0); // away from the tap: nothing aimed at
    for (float fill : {75.0f, 50.0f, 25.0f, 0.0f}) {
        // Hydration is put back to 20 before each sip, so each gain is measured by itself: 20 plus
        // 25 gives 45, while the bottle drops by 25 from 100 to 75, 50, 25 and 0.
        survival->hydration.SetCurrentAmount(20);
        Press("E");
        EXPECT_FLOAT_EQ(bottle.filledAmount(), fill);
        EXPECT_NEAR(survival->hydration.currentAmount(), 45, 0.1f);
        Play(1.6f);
    }
    EXPECT_FALSE(bottle.isUsableSelf);
    // The bottle is empty now, so the same key press must leave hydration at 20.
    survival->hydration.SetCurrentAmount(20);
    Press("E");
    EXPECT_NEAR(survival->hydration.currentAmount(), 20, 0.1f);

    // The spot is the same as for the drinking; only the turn by 180 degrees makes "E" fill the
    // bottle instead of using it.
    StandAt({4.25f, 0, -1.7f}, 180); // facing the tap
    const std::string fillPrompt =
        GameObject::Find("KitchenTap")->GetComponent<OrsolinClone::Interactable>()->InteractionString;
    EXPECT_EQ(fillPrompt, "Fill the bottle");
    Press("E");
    EXPECT_FLOAT_EQ(bottle.filledAmount(), 100);
    EXPECT_TRUE(bottle.isUsableSelf);
    EXPECT_EQ(bottle.UseString, "Drink (100% left)");
}

TEST_F(KitchenToolsTest, OnMediumThereIsNoBottleAndTheTapOffersNothingToFill) {
    EnterAtCounter();
    GameObject* bottle = GameObject::Find("WaterBottle");
    // Both outcomes count as no bottle: an object that is not found and one that is found but
    // inactive.
    EXPECT_TRUE(bottle == nullptr || !bottle->activeInHierarchy());
    StandAt({4.25f, 0, -1.7f}, 180); // facing the tap
    auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
    ASSERT_NE(look, nullptr);
    OrsolinClone::Interactable* aimed = look->currentlyLookingAt.Get();
    // The message after the check is built only when the check fails, and then aimed is not null,
    // so reading its name there is sound.
    EXPECT_TRUE(aimed == nullptr || aimed->InteractionString != "Fill the bottle")
        << aimed->gameObject().name() << ": " << aimed->InteractionString;
    GameObject* pipe = GameObject::Find("KitchenTapPipe");
    ASSERT_NE(pipe, nullptr);
    EXPECT_TRUE(pipe->activeInHierarchy()) << "the tap itself is still there";
}

TEST_F(KitchenToolsTest, TheKnifeStabsTheTrainingTargetForFortyUntilItFallsOnce) {
    EnterAtCounter();
    Take<KnifeInteractable>("KitchenKnife");
    Humanoid::Health* target = GameObject::Find("TrainingTarget")->GetComponent<Humanoid::Health>();
    ASSERT_NE(target, nullptr);
    int deaths = 0;
    target->OnDeathEvent.AddListener([&] { ++deaths; });
    StandAt({7.6f, 0, 0.6f}, 90);
    // Health is not held at zero: after seven stabs 300 - 280 leaves 20, and the eighth takes it
    // to -20, which is the one that kills.
    for (int stab = 1; stab <= 8; ++stab) {
        Press("E");
        Play(0.7f);
        EXPECT_FLOAT_EQ(target->GetCurrentHealth(), 300.0f - 40.0f * float(stab)) << stab;
    }
    EXPECT_EQ(deaths, 1);
    // A ninth stab at the fallen target must not raise the death event a second time.
    Press("E");
    Play(0.7f);
    EXPECT_EQ(deaths, 1);
}

TEST_F(KitchenToolsTest, TheSprayKillsTheSwarmThinsTheFliesAndHurtsTheTargetOnceAStepForAllItsParts) {
    EnterAtCounter();
    Take<BugSprayItem>("BugSpray");
    // The bugs are collected before the spraying and read after it, so a killed bug has to remain
    // an object in the scene, with its splat shown.
    std::vector<BugsAI*> bugs = GameObject::Find("BugSwarm")->GetComponentsInChildren<BugsAI>();
    ASSERT_EQ(bugs.size(), 5u);
    StandAt({4.3f, 0, 0.5f}, 0);
    keys().KeyDown("E");
    Play(0.5f);
    keys().KeyUp("E");
    // One more frame runs after the key goes up, so that the release is noticed before anything is
    // checked.
    Step(Frame);
    for (BugsAI* bug : bugs) {
        EXPECT_TRUE(bug->dead) << bug->gameObject().name();
        EXPECT_TRUE(bug->splat->activeSelf()) << bug->gameObject().name();
    }
    auto* flies = GameObject::Find("FlyCloud")->GetComponent<OrsolinClone::FliesSpray>();
    EXPECT_EQ(flies->flies->maxParticles, 30); // the player stands in the cloud: thinned once in half a second

    Humanoid::Health* target = GameObject::Find("TrainingTarget")->GetComponent<Humanoid::Health>();
    StandAt({7.6f, 0, 0.6f}, 90);
    const float before = target->GetCurrentHealth(); // the swarm was sprayed within reach of it too
    // Subscribed only now, so that the steps sprayed at the swarm are not counted against the
    // target.
    CountSpraySteps();
    keys().KeyDown("E");
    Play(0.5f);
    keys().KeyUp("E");
    Step(Frame);
    ASSERT_GT(sprayStep, 5);
    // Each step costs 5 however many colliders it touches: six steps take 30, where a hit for each
    // of the six colliders would take 180.
    EXPECT_FLOAT_EQ(target->GetCurrentHealth(), before - 5.0f * float(sprayStep)); // six colliders, one hit
}

TEST_F(KitchenToolsTest, TheBrickFliesAlongTheViewAndItsImpactIsHeardTwentyMetresAway) {
    EnterAtCounter();
    auto& brick = Take<OrsolinClone::ThrowableItem>("Brick");
    StandAt({4.25f, 0, -1.7f}, 0);
    // Starts listening after the brick is in hand and the player is in place, so the first radius
    // stored comes from the throw or later.
    ListenForNoise();
    Press("E");
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    Play(2.0f);
    // The throw starts near z -1.7 and looks along +z, so passing z 0 means that the brick went
    // forward and did not just drop.
    EXPECT_GT(brick.transform().position().z, 0.0f);
    ASSERT_FALSE(noiseRadii.empty());
    EXPECT_EQ(noiseRadii.front(), 20.0f);
}

TEST_F(KitchenToolsTest, TheDiskCarriedUnderWaterIsSoakedAndSaysSo) {
    EnterAtCounter();
    auto& disk = Take<OrsolinClone::DiskItem>("Disk");
    EXPECT_FALSE(disk.Wet);
    // The event stands in for real water, and the disk is checked at once, so it has to react
    // inside Raise.
    Message::isUnderwaterEvent.Raise(true); // the player dives with the disk in hand
    EXPECT_TRUE(disk.Wet);
    EXPECT_EQ(disk.GetTranslatedExamineString(), "The disk is soaked.");
}

} // namespace
} // namespace nh::test
