/*
 * Sends gun and spray hits through the message hub to a Health component and checks what they do
 * to its meter, its colliders, its blood and its events. The fixture builds one figure, lets it
 * start, and turns the hurt, death and threshold events into strings in a journal, so a test can
 * check both how often and in what order they fired. A hit is raised for every listening health,
 * and the collider it carries decides whose meter changes. The collider lists start empty, so a
 * test has to fill them before its hits count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/Health.h"
#include "core/hub/Message.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Humanoid::Health;

// A figure with a head and a body collider listed on its health, a spare single collider, blood,
// and the three scene events written into a journal.
class HealthTest : public WorldFixture {
public:
    // The closing Step runs the figure's first frame, so its health has taken the default meter of
    // 100 as its starting value before a test changes anything. A test that needs another starting
    // value makes a second object.
    HealthTest() {
        GameObject& figure = Make("Figure");
        head = &Make("Head", &figure.transform()).AddComponent<BoxCollider>();
        body = &Make("Body", &figure.transform()).AddComponent<BoxCollider>();
        // The belt is a child of the figure like the head and body but is not in the list. It
        // takes hits only in tests that assign it to healthCollider, so being part of the figure
        // is not enough.
        single = &Make("Belt", &figure.transform()).AddComponent<BoxCollider>();
        other = &Make("OtherCharacter").AddComponent<BoxCollider>();
        blood = &Make("Blood").AddComponent<ParticleSystem>();
        // Blood must be silent at the start: the tests read isPlaying as proof that a hit started
        // it.
        blood->playOnAwake = false;
        blood->looping = false;
        blood->Stop(true);
        health = &figure.AddComponent<Health>();
        health->bloodParticles = blood;
        health->OnHurtEvent.AddListener([this] { journal.push_back("hurt"); });
        health->OnDeathEvent.AddListener([this] { journal.push_back("death"); });
        health->OnTakenEnoughDamageEvent.AddListener([this] { journal.push_back("enough"); });
        Step();
    }

    void ListColliders() { health->healthColliders = {head, body}; }
    // Raises the hub event instead of calling Damage, so the subscription and the collider filter
    // are tested too. The default hit point is away from the origin, so a position or direction
    // left at zero would show.
    void Gun(Collider* c, float amount, Vector3 at = {0, 1, 2}) { Message::GunDamageEvent.Raise(c, amount, at); }
    void Spray(Collider* c, float amount) { Message::SprayDamageEvent.Raise(c, amount, Vector3{0, 1, 2}); }
    int Count(const std::string& entry) const { return int(std::count(journal.begin(), journal.end(), entry)); }

    Health* health = nullptr;
    BoxCollider* head = nullptr;
    BoxCollider* body = nullptr;
    BoxCollider* single = nullptr;
    BoxCollider* other = nullptr;
    ParticleSystem* blood = nullptr;
    // Holds the events in the order they fired. Comparing the whole vector also catches an extra
    // or misplaced event, which Count alone would miss.
    std::vector<std::string> journal;
};

TEST_F(HealthTest, HitFilterTakesTheListedCollidersAndTheSingleOneAndNothingElse) {
    struct Case {
        const char* what;
        bool listed;
        // A pointer to member lets the table name a collider of the fixture; this->*c.hit turns it
        // into the actual pointer for the running test.
        BoxCollider* HealthTest::*hit;
        bool counts;
    };
    const Case cases[] = {
        {"listed head", true, &HealthTest::head, true},
        {"listed body", true, &HealthTest::body, true},
        {"single beside a list", true, &HealthTest::single, true},
        {"another character", true, &HealthTest::other, false},
        {"single, empty list", false, &HealthTest::single, true},
        {"unlisted head, empty list", false, &HealthTest::head, false},
    };
    health->healthCollider = single;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The meter and the list are set afresh for each case, since the fixture is shared by the
        // loop. From 1000, a counted gun hit of 10 leaves 990 and the spray of 5 leaves 985, far
        // from death.
        health->HealthMeter = 1000;
        health->healthColliders.clear();
        if (c.listed) ListColliders();
        Gun(this->*c.hit, 10);
        EXPECT_EQ(health->HealthMeter, c.counts ? 990.0f : 1000.0f);
        Spray(this->*c.hit, 5);
        EXPECT_EQ(health->HealthMeter, c.counts ? 985.0f : 1000.0f);
    }
    // The last case left the list empty and healthCollider set, so this shows that a null collider
    // matches neither of them.
    health->HealthMeter = 1000;
    Gun(nullptr, 10);
    EXPECT_EQ(health->HealthMeter, 1000.0f);
}

TEST_F(HealthTest, EveryHealthLogsEveryGunHitButOnlyItsOwnChangesIt) {
    ListColliders();
    Gun(other, 100);
    // The log names the object that carries the collider that was hit, not the health that heard
    // the hit.
    EXPECT_TRUE(log.Contains("HIT by OtherCharacter"));
    EXPECT_EQ(health->HealthMeter, 100.0f);
    EXPECT_TRUE(journal.empty());
    Spray(other, 5);
    EXPECT_EQ(health->HealthMeter, 100.0f);
}

// An override applies only when above zero; both -1 and 0 let the carried amount through. The
// knife value replaces small amounts and the gun value those of 100 or more, with the knife looked
// at first. With knife 120 and gun 50, a hit of 10 becomes 120, which now counts as a gun hit and
// ends as 50.
TEST_F(HealthTest, KnifeAndGunAmountsFollowTheOverrideTable) {
    struct Case {
        float knife, gun, amount, taken;
    };
    const Case cases[] = {
        {-1, -1, 100, 100}, // defaults: a revolver round takes what it carries
        {-1, -1, 20, 20},   {25, -1, 10, 25},  {-1, 50, 100, 50},
        {25, 50, 10, 25},   {25, 50, 150, 50}, {120, 50, 10, 50}, // a knife value of 100 or more is then a gun hit
        {120, -1, 10, 120}, {0, 0, 30, 30},
    };
    ListColliders();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knife << " " << c.gun << " " << c.amount);
        health->knifeDamage = c.knife;
        health->gunDamage = c.gun;
        // The largest damage in the table is 120, so a meter of 1000 keeps death out of every case
        // and the difference is exactly the damage taken.
        health->HealthMeter = 1000;
        Gun(body, c.amount);
        EXPECT_FLOAT_EQ(1000 - health->HealthMeter, c.taken);
    }
}

TEST_F(HealthTest, ThresholdCountsUnscaledDamageAndFiresOnceUntilReset) {
    ListColliders();
    // Each hit of 20 takes only 10 from the meter but adds the full 20 to the recent damage. Two
    // hits leave the meter at 80 and the count at 40, which passes the threshold of 30.
    health->DamageMultiplier = 0.5f;
    health->damageThreshold = 30;
    Gun(body, 20);
    EXPECT_EQ(journal, (std::vector<std::string>{"hurt"}));
    Gun(head, 20);
    EXPECT_FLOAT_EQ(health->HealthMeter, 80);
    EXPECT_FLOAT_EQ(health->recentDamage(), 40);
    EXPECT_EQ(journal, (std::vector<std::string>{"hurt", "hurt", "enough"}));
    Gun(head, 20);
    EXPECT_EQ(Count("enough"), 1);

    // Restoring keeps the count and the flag; only a reset re-arms the event.
    health->RestoreHealth();
    // The count goes from 60 to 80 here, still above 30, but the event has already fired and stays
    // quiet. After the reset it runs 20, then 40, so only the second hit fires it again.
    Gun(head, 20);
    EXPECT_EQ(Count("enough"), 1);
    health->ResetRecentDamage();
    Gun(head, 20);
    EXPECT_EQ(Count("enough"), 1);
    Gun(head, 20);
    EXPECT_EQ(Count("enough"), 2);
}

TEST_F(HealthTest, ThresholdOfZeroNeverFiresAndAFatalHitIsNotAHurt) {
    ListColliders();
    // The threshold is still at its default of zero, so 198 points of recent damage raise no
    // "enough". The first hit leaves 1 on the meter and is a hurt; the second goes below zero and
    // is a death only.
    Gun(body, 99);
    Gun(body, 99);
    EXPECT_EQ(journal, (std::vector<std::string>{"hurt", "death"}));
    health->ResetRecentDamage();
    health->RestoreHealth();
    // The spray of 100 is over the threshold of 50 as well as fatal, yet only the death is raised.
    health->damageThreshold = 50;
    Spray(body, 100);
    EXPECT_EQ(journal, (std::vector<std::string>{"hurt", "death", "death"}));
}

TEST_F(HealthTest, DeathIsRaisedOncePerDeathAndRearmedByRestoreAndLoad) {
    ListColliders();
    Gun(body, 100);
    EXPECT_EQ(journal, (std::vector<std::string>{"death"}));
    // The body keeps taking hits (its colliders stay on), but the death sequence starts once.
    Gun(head, 100);
    // Hits on a dead body still lower the meter: 100 - 100 - 100 - 5 = -105. Calling Dead directly
    // obeys the same once-only rule as the hits.
    Spray(head, 5);
    health->Dead();
    EXPECT_EQ(Count("death"), 1);
    EXPECT_FLOAT_EQ(health->HealthMeter, -105);

    health->RestoreHealth();
    EXPECT_FLOAT_EQ(health->HealthMeter, 100);
    Gun(head, 100);
    EXPECT_EQ(Count("death"), 2);

    // Loading a positive value re-arms the death without raising it. Loading zero is itself a
    // death and raises the event, but a second zero does not, because nothing brought the health
    // back to life in between.
    health->LoadHealth(55);
    EXPECT_FLOAT_EQ(health->GetCurrentHealth(), 55);
    EXPECT_EQ(Count("death"), 2);
    health->LoadHealth(0);
    EXPECT_EQ(Count("death"), 3);
    health->LoadHealth(0);
    EXPECT_EQ(Count("death"), 3);
    health->LoadHealth(10);
    Spray(body, 10);
    EXPECT_EQ(Count("death"), 4);
}

TEST_F(HealthTest, DeathSwitchesTheCollidersOffWhenAskedAndRestoreSwitchesThemOn) {
    ListColliders();
    health->healthCollider = single;
    health->DisableCollidersOnDeath = true;
    Gun(head, 100);
    EXPECT_FALSE(head->enabled());
    EXPECT_FALSE(body->enabled());
    EXPECT_FALSE(single->enabled());
    // The switch covers the list and the single collider of this health; a collider it does not
    // own stays on.
    EXPECT_TRUE(other->enabled());
    health->RestoreHealth();
    EXPECT_TRUE(head->enabled() && body->enabled() && single->enabled());
}

TEST_F(HealthTest, StartingHealthIsTheMeterAtStart) {
    GameObject& tough = Make("Tough");
    Health& toughHealth = tough.AddComponent<Health>();
    toughHealth.HealthMeter = 300;
    Step();
    // The 5 is written after the first frame, so it must not replace the 300 remembered as the
    // starting value.
    toughHealth.HealthMeter = 5;
    toughHealth.RestoreHealth();
    EXPECT_FLOAT_EQ(toughHealth.HealthMeter, 300);
}

TEST_F(HealthTest, AMeterLoadedBeforeTheFirstFrameStaysAndIsNotTakenAsTheStart) {
    GameObject& tough = Make("Tough");
    // Keeping the object inactive holds back its waking until the meter is set to 300. The load
    // then comes before the first frame, so the starting value has to be remembered before 40
    // overwrites the meter.
    tough.SetActive(false);
    Health& toughHealth = tough.AddComponent<Health>();
    toughHealth.HealthMeter = 300; // scene data, set before the object wakes
    tough.SetActive(true);
    toughHealth.LoadHealth(40);
    Step();
    EXPECT_FLOAT_EQ(toughHealth.HealthMeter, 40) << "the loaded value wins over the start";
    toughHealth.RestoreHealth();
    EXPECT_FLOAT_EQ(toughHealth.HealthMeter, 300);
}

TEST_F(HealthTest, GunHitsBleedAlongTheShotAndSprayHitsNeverBleed) {
    ListColliders();
    // The spray comes first, while the blood is still stopped; after a gun hit isPlaying could
    // prove nothing about it.
    Spray(body, 5);
    EXPECT_FALSE(blood->isPlaying());

    // The camera stands at the origin, so the shot's direction equals the hit point {0, 1, 2}.
    // hitDirection keeps that length, while the blood's forward is the normalized vector.
    GameObject& eye = Make("MainCamera");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    Step();
    ASSERT_NE(Camera::main(), nullptr);
    Gun(body, 10, {0, 1, 2});
    EXPECT_TRUE(blood->isPlaying());
    EXPECT_EQ(blood->transform().position(), (Vector3{0, 1, 2}));
    EXPECT_EQ(health->hitDirection(), (Vector3{0, 1, 2}));
    EXPECT_EQ(blood->transform().forward(), (Vector3{0, 1, 2}).normalized());
}

TEST_F(HealthTest, WithoutAMainCameraBloodPlaysAtTheHitUnturned) {
    ListColliders();
    ASSERT_EQ(Camera::main(), nullptr);
    // Without a camera there is no shot direction to turn along, so the rotation is compared with
    // its value before the hit. The damage must still be taken.
    const Quaternion before = blood->transform().rotation();
    Gun(body, 10, {3, 1, 0});
    EXPECT_TRUE(blood->isPlaying());
    EXPECT_EQ(blood->transform().position(), (Vector3{3, 1, 0}));
    EXPECT_EQ(blood->transform().rotation(), before);
    EXPECT_FLOAT_EQ(health->HealthMeter, 90);
}

TEST_F(HealthTest, DisabledHealthHearsNoHitsAndSceneEventsReachSceneObjects) {
    ListColliders();
    GameObject& fallen = Make("Fallen");
    // The object starts inactive, so it can be active at the end only if the death event ran the
    // SetActive operation on it.
    fallen.SetActive(false);
    SceneEventCall fall;
    fall.target = Ref<GameObject>(&fallen);
    fall.op = "SetActive";
    fall.arg = OpArg::Bool(true);
    health->OnDeathEvent.AddCall(fall);

    health->SetEnabled(false);
    Gun(body, 100);
    EXPECT_FLOAT_EQ(health->HealthMeter, 100);
    health->SetEnabled(true);
    Gun(body, 100);
    EXPECT_TRUE(fallen.activeSelf());
}

// A derived health receives the hub's hits through its overrides.
class CountingHealth final : public Health {
public:
    // Counts the hit, then passes it to the base class; without that call the meter would not
    // move.
    void Damage(Collider* c, float amount, Vector3 at) override {
        ++gunHits;
        Health::Damage(c, amount, at);
    }
    void SprayDamage(Collider* c, float amount, Vector3 at) override {
        ++sprayHits;
        Health::SprayDamage(c, amount, at);
    }
    int gunHits = 0, sprayHits = 0;
};

TEST_F(HealthTest, DerivedHealthReceivesTheHitsThroughItsOverrides) {
    CountingHealth& derived = Make("Derived").AddComponent<CountingHealth>();
    // The fixture's own health has no colliders assigned here, so only the derived one reacts: 100
    // - 10 - 5 = 85. No Step comes between adding the component and the hits, so it must be
    // listening already.
    derived.healthCollider = other;
    Gun(other, 10);
    Spray(other, 5);
    EXPECT_EQ(derived.gunHits, 1);
    EXPECT_EQ(derived.sprayHits, 1);
    EXPECT_FLOAT_EQ(derived.HealthMeter, 85);
}

TEST_F(HealthTest, IsRegisteredWithItsFieldsAndOperations) {
    const TypeInfo* info = TypeRegistry::Find("Health");
    // Stops the test on a missing type, since the loops below dereference info.
    ASSERT_NE(info, nullptr);
    for (const char* field : {"HealthMeter", "healthColliders", "OnDeathEvent", "DisableCollidersOnDeath"})
        EXPECT_NE(info->FindField(field), nullptr) << field;
    for (const char* op : {"LoadHealth", "RestoreHealth", "ResetRecentDamage", "Dead"})
        EXPECT_NE(info->FindOp(op), nullptr) << op;
}

} // namespace
} // namespace nh::test
