/*
 * Puts tagged bodies into a damaging volume and counts the damage events it raises. The handler is
 * a free function that appends to one static list, so the fixture empties the list and subscribes
 * before each test and unsubscribes after it. Most hits come from stepping the physics; stays and
 * particle hits are delivered by calling the component directly.
 */
#include "player/DamageTrigger.h"

#include <vector>

#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::DamageTrigger;

struct HitRecord {
    Transform* body;
    float amount;
    DamageType type;
};
// The list lives as long as the program, so hits from an earlier test would still be in it without
// the clear in the fixture's constructor.
std::vector<HitRecord>& Hits() {
    static std::vector<HitRecord> hits;
    return hits;
}
void OnHit(Transform* const& body, const Vector3&, const Vector3&, const float& amount, const DamageType& type) {
    Hits().push_back({body, amount, type});
}

class DamageTriggerTest : public WorldFixture {
protected:
    DamageTriggerTest() {
        Hits().clear();
        Message::HumanoidEvents::SpecialDamageEvent.Add(&OnHit);
        GameObject& floor = Make("Floor");
        // The box is 1 m high and centred at -0.5, which puts the walking surface at y = 0.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    }
    ~DamageTriggerTest() override { Message::HumanoidEvents::SpecialDamageEvent.Remove(&OnHit); }

    // The volume rests on the floor: centred at 0.5 and 1 m high, it fills y from 0 to 1, and x
    // and z from -1 to 1. The damage fields are set before any step runs, so the first hit already
    // carries them.
    DamageTrigger& MakeFire(float windDown, bool deactivate) {
        GameObject& fire = Make("Fire");
        fire.transform().SetPosition({0, 0.5f, 0});
        BoxCollider& volume = fire.AddComponent<BoxCollider>();
        volume.SetSize({2, 1, 2});
        volume.SetIsTrigger(true);
        DamageTrigger& trigger = fire.AddComponent<DamageTrigger>();
        trigger.damageAmount = 10;
        trigger.damageType = DamageType::FireHit;
        trigger.windDown = windDown;
        trigger.deactivate = deactivate;
        return trigger;
    }
    GameObject& MakeBody(const char* tag) {
        GameObject& body = Make("Body");
        body.SetTag(tag);
        body.AddComponent<CharacterController>().SetCenter({0, 1, 0});
        return body;
    }
};

TEST_F(DamageTriggerTest, ABodyStandingInsideIsHitOncePerWindDown) {
    DamageTrigger& fire = MakeFire(1.0f, false);
    GameObject& body = MakeBody("Player");
    StepSeconds(2.9f);
    EXPECT_EQ(Hits().size(), 3u); // on entering, then after each second with the collider off
    // Hits fall near 0, 1 and 2 s, which makes three by 2.9 s. The extra 0.3 s reaches 3.2 s and
    // takes in the one near 3 s.
    StepSeconds(0.3f);
    ASSERT_EQ(Hits().size(), 4u);
    EXPECT_EQ(Hits()[0].body, &body.transform());
    EXPECT_FLOAT_EQ(Hits()[0].amount, 10);
    EXPECT_EQ(Hits()[0].type, DamageType::FireHit);
    EXPECT_FALSE(log.Contains("Hit Damage Trigger")) << "each hit switches the volume off before a stay";
    fire.OnTriggerStay(*body.GetComponent<Collider>());
    EXPECT_TRUE(log.Contains("Fire _  Hit Damage Trigger10 _ FireHit")) << "a stay names the volume";
}

TEST_F(DamageTriggerTest, ADeactivatingVolumeHitsOnceAndDisappears) {
    DamageTrigger& fire = MakeFire(1.0f, true);
    MakeBody("Scenario");
    // Three wind-downs long, so a volume that only paused would have hit again.
    StepSeconds(3.0f);
    EXPECT_EQ(Hits().size(), 1u);
    EXPECT_FALSE(fire.gameObject().activeSelf());
}

TEST_F(DamageTriggerTest, BodiesWithOtherTagsAreIgnored) {
    MakeFire(1.0f, false);
    MakeBody("Enemy");
    StepSeconds(1.5f);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(DamageTriggerTest, AParticleHitFromAnEmitterWithoutAColliderStillDamages) {
    GameObject& emitter = Make("Sparks");
    DamageTrigger& trigger = emitter.AddComponent<DamageTrigger>();
    Step();
    GameObject& body = MakeBody("Player");
    trigger.OnParticleCollision(body);
    // Sent with no step in between: a wind-down after the first hit would swallow this one.
    trigger.OnParticleCollision(body);
    EXPECT_EQ(Hits().size(), 2u) << "nothing to switch off, so nothing winds down";
    EXPECT_TRUE(log.Contains("Hit Damage Trigger100 _ NormalHit"));
}

TEST_F(DamageTriggerTest, TheCapsuleIsTheColliderWhenASphereComesWithIt) {
    GameObject& hazard = Make("Hazard");
    // The sphere goes on first, so the capsule cannot win merely by being the first collider
    // added.
    hazard.AddComponent<SphereCollider>();
    CapsuleCollider& capsule = hazard.AddComponent<CapsuleCollider>();
    DamageTrigger& trigger = hazard.AddComponent<DamageTrigger>();
    Step();
    EXPECT_EQ(trigger.collider.Get(), &capsule);
}

} // namespace
} // namespace nh::test
