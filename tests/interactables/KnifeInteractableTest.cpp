/*
 * Puts a knife in the player's hand, uses it on tagged boxes in front of the camera, and checks
 * the damage, noise, blood, timing and visible arm that result. Damage and noise are observed
 * through the global message events, which the fixture records into its own fields once Listen is
 * called. A stab plays out over simulated time, so a test calls Use, steps past the end of the
 * stab and then reads the records. Equip effects are delayed in the same way and are checked on
 * both sides of their delay.
 */
#include "interactables/KnifeInteractable.h"

#include <memory>
#include <vector>

#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/interactables/ItemRig.h"

namespace nh::test {
namespace {

using OrsolinClone::KnifeInteractable;

class KnifeInteractableTest : public ItemRig {
protected:
    // The message events outlive the fixture and hold handlers bound to it, so they are removed
    // here. This also runs for tests that never called Listen, so Remove has to accept a handler
    // that was not added.
    ~KnifeInteractableTest() override { Unlisten(); }
    // Left for a test to call rather than done in the constructor, because having no listener is
    // itself a tested case.
    void Listen() {
        Message::GunDamageEvent.Add(this, &KnifeInteractableTest::OnDamage);
        Message::Detectable::NoiseMadeEvent.Add(this, &KnifeInteractableTest::OnNoise);
    }
    void Unlisten() {
        Message::GunDamageEvent.Remove(this, &KnifeInteractableTest::OnDamage);
        Message::Detectable::NoiseMadeEvent.Remove(this, &KnifeInteractableTest::OnNoise);
    }
    void OnDamage(Collider* collider, float amount, Vector3) { hits.push_back({collider, amount}); }
    void OnNoise(Vector3 at, float radius) {
        noiseAt = at;
        noiseRadius = radius;
        ++noises;
    }

    // A knife in the hand with its three poses under the holder, a blade and three blood materials.
    KnifeInteractable& Knife(bool withBuildUp = false) {
        Transform* origin = &Make("Origin", holder).transform();
        Transform* thrust = &Make("Thrust", holder).transform();
        thrust->SetLocalPosition({0, 0, 0.4f});
        Transform* back = withBuildUp ? &Make("BuildUp", holder).transform() : nullptr;
        if (back) back->SetLocalPosition({0, 0, -0.1f});
        for (int i = 0; i < 3; ++i) mats.push_back(std::make_shared<Material>());
        KnifeInteractable& knife = MakeItem<KnifeInteractable>("Knife", {0, 1.4f, 0.3f}, [&](KnifeInteractable& k) {
            k.stabOrigin = origin;
            k.stabTweenTarget = thrust;
            k.stabBuildUp = back;
            k.bloodMats = mats;
            k.knifeMesh = &k.gameObject().AddComponent<MeshRenderer>();
            k.onUseEvent.AddListener([this] { ++uses; });
        });
        knife.transform().SetParent(holder, false);
        // Keeps the knife's own box out of the physics queries made during a stab.
        knife.collider->SetEnabled(false);
        return knife;
    }

    struct Hit {
        Collider* collider;
        float amount;
    };
    std::vector<Hit> hits;
    std::vector<std::shared_ptr<Material>> mats;
    int uses = 0;
    int noises = 0;
    Vector3 noiseAt;
    float noiseRadius = 0;
};

// The tag decides the damage: 40 for Enemy, 20 for Scenario, 20 for TVDrain if the flag is set,
// and nothing for Untagged. The flag alone makes no noise; it takes a hit as well, as the Untagged
// row shows. The noise is placed at the player, not at the box that was struck.
TEST_F(KnifeInteractableTest, AStabHurtsByTagAndTelevisionsOnlyWithTheFlagWhichAlsoMakesANoiseAtThePlayer) {
    Begin();
    Listen();
    KnifeInteractable& knife = Knife();
    struct Case {
        const char* tag;
        float distance;
        bool canDestroyTVs;
        float damage; // 0: no hit
    } cases[] = {{"Enemy", 3, false, 40},  {"Scenario", 3, false, 20}, {"TVDrain", 3, false, 0},
                 {"TVDrain", 3, true, 20}, {"Untagged", 3, true, 0},   {"Enemy", 4.4f, false, 40},
                 {"Enemy", 5.6f, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.distance));
        // The box is 1 deep, so adding half of that puts its near face at the listed distance. A
        // face at 4.4 is hit and one at 5.6 is not, which brackets the reach.
        GameObject& target = Block("Target", c.tag, {0, 1.6f, c.distance + 0.5f});
        Step();
        hits.clear();
        noises = 0;
        knife.CanDestroyTVs = c.canDestroyTVs;
        knife.Use();
        // Longer than a whole stab, so the knife is free again before the next case uses it.
        StepSeconds(0.7f);
        if (c.damage > 0) {
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].collider, target.GetComponent<Collider>());
            EXPECT_FLOAT_EQ(hits[0].amount, c.damage);
        } else {
            EXPECT_TRUE(hits.empty());
        }
        EXPECT_EQ(noises, c.canDestroyTVs && c.damage > 0 ? 1 : 0);
        if (noises) {
            EXPECT_FLOAT_EQ(noiseRadius, 50);
            EXPECT_EQ(noiseAt, player->transform().position());
        }
        // Otherwise this box would stand in front of the farther ones in later cases.
        target.SetActive(false);
    }
}

// The blade already shows the first material, so the first hit changes nothing visible. The second
// and third hits bring the next two, and the fourth finds none left and keeps the last. The index
// ends at 3, one past the last material, and must not be used to read the list there.
TEST_F(KnifeInteractableTest, TheBladeDarkensOneStepPerHitUntilTheLastMaterialStays) {
    Begin();
    Listen();
    KnifeInteractable& knife = Knife();
    MeshRenderer& blade = *knife.knifeMesh.Get();
    EXPECT_EQ(blade.sharedMaterial(), mats[0]);
    Block("Target", "Enemy", {0, 1.6f, 2});
    Step();
    const std::shared_ptr<Material> expected[] = {mats[0], mats[1], mats[2], mats[2]};
    for (const auto& material : expected) {
        knife.Use();
        StepSeconds(0.7f);
        EXPECT_EQ(blade.sharedMaterial(), material);
    }
    EXPECT_EQ(hits.size(), 4u);
    EXPECT_EQ(knife.bloodMatIndex, 3);
}

// The target is within reach, but the blood index stays 0: a hit stains the blade only when
// something is subscribed to the damage event.
TEST_F(KnifeInteractableTest, WithNobodyListeningAHitLeavesTheBladeClean) {
    Begin();
    KnifeInteractable& knife = Knife();
    Block("Target", "Enemy", {0, 1.6f, 2});
    Step();
    knife.Use();
    StepSeconds(0.7f);
    EXPECT_EQ(knife.bloodMatIndex, 0);
}

TEST_F(KnifeInteractableTest, TheKnifeIsBusyForTheWholeStabAndAUseMeanwhileOnlyFiresItsEvent) {
    Begin();
    Listen();
    Block("Target", "Scenario", {0, 1.6f, 2});
    struct Case {
        bool buildUp;
        float stabSeconds;
    } cases[] = {{false, 0.55f}, {true, 0.65f}};
    // The second use comes at 0.1 s, in the middle of the stab. For a 0.55 s stab, busy is then
    // checked at 0.45 s and again at 0.65 s; the build-up pose lengthens the stab by 0.1 s and
    // moves both checks. Two events but one hit show that the second use started no stab.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildUp);
        KnifeInteractable& knife = Knife(c.buildUp);
        Step();
        hits.clear();
        uses = 0;
        knife.Use();
        StepSeconds(0.1f);
        knife.Use();
        EXPECT_EQ(uses, 2);
        StepSeconds(c.stabSeconds - 0.2f);
        EXPECT_TRUE(knife.isBusy);
        StepSeconds(0.2f);
        EXPECT_FALSE(knife.isBusy);
        EXPECT_EQ(hits.size(), 1u);
        EXPECT_EQ(knife.transform().localPosition(), Vector3::zero()); // back at the rest pose
        knife.gameObject().SetActive(false);
    }
}

// Switching stabbing off must not silence the use event, since other behaviour can hang on it. The
// enemy is in reach, so the missing hit comes from the toggle.
TEST_F(KnifeInteractableTest, AKnifeThatMayNotStabOnlyFiresItsEvent) {
    Begin();
    Listen();
    Block("Target", "Enemy", {0, 1.6f, 2});
    KnifeInteractable& knife = Knife();
    knife.CanStabToggle(false);
    knife.Use();
    StepSeconds(0.7f);
    EXPECT_EQ(uses, 1);
    EXPECT_FALSE(knife.isBusy);
    EXPECT_TRUE(hits.empty());
}

TEST_F(KnifeInteractableTest, TheArmShowsAQuarterSecondAfterEquipAndHidesWhenThePlayerSwitchesAway) {
    Begin();
    GameObject& arm = Make("Arm", holder);
    arm.SetActive(false);
    KnifeInteractable& knife = Knife();
    knife.arm = &arm;
    knife.Equip();
    // Checks at 0.2 s and 0.3 s enclose the quarter-second delay. Hiding has no delay: the arm is
    // gone right after Unequip or OnInventory.
    StepSeconds(0.2f);
    EXPECT_FALSE(arm.activeSelf());
    StepSeconds(0.1f);
    EXPECT_TRUE(arm.activeSelf());
    knife.Unequip();
    EXPECT_FALSE(arm.activeSelf());
    knife.Equip();
    StepSeconds(0.3f);
    knife.OnInventory();
    EXPECT_FALSE(arm.activeSelf());
}

// The examine object starts inactive, so its appearance comes from the equip. While it shows, the
// knife counts as busy and a use hurts nobody, even with an enemy in reach. Ending it frees the
// knife and clears FirstTimeEquip, so a later equip is no longer a first one.
TEST_F(KnifeInteractableTest, TheFirstTimeExamineShowsAfterTheFirstEquipAndKeepsTheKnifeBusyUntilItEnds) {
    Begin();
    Listen();
    GameObject& examine = Make("KnifeExamine", holder);
    Animator& animator = examine.AddComponent<Animator>();
    examine.SetActive(false);
    KnifeInteractable& knife = Knife();
    knife.FirstTimeExamine = &animator;
    knife.FirstTimeEquip = true;
    knife.Equip();
    StepSeconds(0.3f);
    EXPECT_TRUE(examine.activeSelf());
    EXPECT_TRUE(knife.isBusy);
    Block("Target", "Enemy", {0, 1.6f, 2});
    Step();
    knife.Use();
    StepSeconds(0.7f);
    EXPECT_TRUE(hits.empty());
    knife.EndFirstTimeExamine();
    EXPECT_FALSE(knife.isBusy);
    EXPECT_FALSE(examine.activeSelf());
    EXPECT_FALSE(knife.FirstTimeEquip);
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

// The first half proves that 0.5 s is enough for the arm to appear. In the second half the knife
// is put away at once, so the show still pending from Equip must be dropped, or the arm would pop
// up with no knife in hand.
TEST_F(KnifeInteractableTest, PutAwayWithinTheEquipDelayTheArmStaysHidden) {
    KnifeInteractable& knife = Knife();
    GameObject& arm = Make("Arm");
    arm.SetActive(false);
    knife.arm = &arm;
    knife.Equip();
    StepSeconds(0.5f);
    EXPECT_TRUE(arm.activeSelf()) << "equipped and kept: the arm shows";
    knife.Unequip();
    knife.Equip();
    knife.OnInventory(); // put away before the arm shows
    StepSeconds(0.5f);
    EXPECT_FALSE(arm.activeSelf());
}

} // namespace
} // namespace nh::test
