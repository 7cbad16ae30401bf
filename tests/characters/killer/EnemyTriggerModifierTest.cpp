/*
 * Steps a small world through time and reads whether the trigger object is on or off while enemies
 * are near, far, destroyed or inactive. A moved enemy counts from the modifier's next check on, so
 * a test moves it, steps past a check and then looks. The hub's toggle message acts at once, and a
 * later check can overrule it. Times count from the creation of the modifier in the fixture.
 */
#include <gtest/gtest.h>

#include "characters/killer/EnemyTriggerModifier.h"
#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Counts how often its object is switched on.
class EnableCounter : public Component {
public:
    int enables = 0;

protected:
    void OnEnable() override { ++enables; }
};

// A trigger at the origin watching two enemies, checked every 0.5 s after a 1 s start.
class EnemyTriggerModifierTest : public WorldFixture {
protected:
    EnemyTriggerModifierTest() {
        killer = &Make("Killer");
        dog = &Make("Dog");
        Place(killer, 20);
        Place(dog, 30);
        trigger = &Make("Trigger");
        counter = &trigger->AddComponent<EnableCounter>();
        modifier = &trigger->AddComponent<EnemyTriggerModifier>();
        // The enemies start at 20 and 30 m, far beyond the 5 m limit, so a test has to bring one
        // near before a check switches the object off.
        modifier->Enemies = {&killer->transform(), &dog->transform()};
    }
    static void Place(GameObject* enemy, float x) { enemy->transform().SetPosition({x, 0, 0}); }

    GameObject *killer = nullptr, *dog = nullptr, *trigger = nullptr;
    EnableCounter* counter = nullptr;
    EnemyTriggerModifier* modifier = nullptr;
};

TEST_F(EnemyTriggerModifierTest, AnEnemyWithinTheDistanceSwitchesTheObjectOffUntilItLeaves) {
    Place(killer, 4.9f);
    StepSeconds(1.4f);
    EXPECT_TRUE(trigger->activeSelf()) << "the first check comes 1.5 s after creation";
    StepSeconds(0.2f);
    EXPECT_FALSE(trigger->activeSelf());
    Place(killer, 5.0f);
    StepSeconds(0.5f);
    EXPECT_TRUE(trigger->activeSelf()) << "5 m is far enough; the check runs while the object is off";
}

TEST_F(EnemyTriggerModifierTest, AnyNearEnemySwitchesItOffAndTheStateIsSetOncePerCheck) {
    Place(killer, 2);
    Place(dog, 20); // listed last, yet the near one decides
    StepSeconds(1.6f);
    EXPECT_FALSE(trigger->activeSelf());
    // Read after the first switch-off, so the enabling at creation doesn't count. The 2 s that
    // follow span about four checks.
    const int enables = counter->enables;
    StepSeconds(2);
    EXPECT_FALSE(trigger->activeSelf());
    EXPECT_EQ(counter->enables, enables) << "never switched on and off again within a check";
}

TEST_F(EnemyTriggerModifierTest, TheGlobalSwitchHoldsUntilTheNextCheck) {
    StepSeconds(1.6f);
    // Raised at 1.6 s, between the checks at 1.5 and 2.0 s, so the object must go off without a
    // step.
    Message::EnemyTriggersModifiedToggle.Raise(false);
    EXPECT_FALSE(trigger->activeSelf());
    StepSeconds(0.5f);
    EXPECT_TRUE(trigger->activeSelf()) << "no enemy near";

    modifier->Enemies.clear();
    Message::EnemyTriggersModifiedToggle.Raise(false);
    StepSeconds(2);
    EXPECT_FALSE(trigger->activeSelf()) << "an empty list leaves the state to the switch";
}

TEST_F(EnemyTriggerModifierTest, DestroyedEnemiesAreSkippedAndStopEndsEverything) {
    Place(dog, 1);
    StepSeconds(1.6f);
    EXPECT_FALSE(trigger->activeSelf());
    // The dog's entry stays in Enemies, so the next check meets a destroyed transform and has to
    // pass over it.
    world().DestroyImmediate(*dog);
    StepSeconds(0.5f);
    EXPECT_TRUE(trigger->activeSelf()) << "the killer, far away, is the only one left";
    Place(killer, 1);
    killer->SetActive(false);
    StepSeconds(0.5f);
    EXPECT_TRUE(trigger->activeSelf()) << "a killer switched off is not in the house";
    // No step lies between this and Stop, so no check sees the killer active at 1 m.
    killer->SetActive(true);

    modifier->Stop();
    Place(killer, 1);
    StepSeconds(1);
    EXPECT_TRUE(trigger->activeSelf());
    Message::EnemyTriggersModifiedToggle.Raise(false);
    EXPECT_TRUE(trigger->activeSelf()) << "no longer listening";
}

} // namespace
} // namespace nh::test
