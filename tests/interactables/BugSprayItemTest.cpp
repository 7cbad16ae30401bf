/*
 * Checks a spray can that on every spray step kills bugs inside a cone, hurts characters within
 * reach and raises an event that thins fly clouds. The fixture places a nozzle at a fixed point
 * and collects the events in lists and a counter. One test calls a single spray step directly,
 * while the others hold the can in use and step time. Targets are placed as offsets from the
 * nozzle, so distances and angles can be read straight from the numbers.
 */
#include "interactables/BugSprayItem.h"

#include <cmath>
#include <vector>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "interactables/FliesSpray.h"
#include "tests/interactables/ItemRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BugSprayItem;
using OrsolinClone::FliesSpray;

// The nozzle sits at (0, 1.6, 0.5) and points along +z.
class BugSprayItemTest : public ItemRig {
protected:
    static constexpr Vector3 NozzleAt{0, 1.6f, 0.5f};

    ~BugSprayItemTest() override { Unlisten(); }
    void Listen() {
        BugSprayItem::KillBugEvent.Add(this, &BugSprayItemTest::OnKill);
        BugSprayItem::KillFliesEvent.Add(this, &BugSprayItemTest::OnFlies);
        Message::SprayDamageEvent.Add(this, &BugSprayItemTest::OnSpray);
    }
    // The events are static and the handlers are bound to this fixture, so they must be gone
    // before it is destroyed. The destructor calls this for tests that never listened too.
    void Unlisten() {
        BugSprayItem::KillBugEvent.Remove(this, &BugSprayItemTest::OnKill);
        BugSprayItem::KillFliesEvent.Remove(this, &BugSprayItemTest::OnFlies);
        Message::SprayDamageEvent.Remove(this, &BugSprayItemTest::OnSpray);
    }
    void OnKill(Transform* bug) { killed.push_back(bug); }
    void OnFlies() { ++flySteps; }
    // The damage amount is checked here, so it holds for every hit without the tests storing it.
    void OnSpray(Collider* collider, float amount, Vector3) {
        sprayed.push_back(collider);
        EXPECT_FLOAT_EQ(amount, 5);
    }

    BugSprayItem& Spray() {
        Transform* nozzle = &Make("Nozzle").transform();
        nozzle->SetPosition(NozzleAt);
        BugSprayItem& spray = MakeItem<BugSprayItem>("Spray", {0, 1.4f, 0.3f}, [&](BugSprayItem& s) {
            s.sprayPt = nozzle;
            s.sprayParticles = &s.gameObject().AddComponent<ParticleSystem>();
            s.spraySound = &s.gameObject().AddComponent<AudioSource>();
            s.spraySound->clip = ClipGenerator::Noise("hiss", 1.0f);
        });
        // The can sits only 0.2 m below and behind the nozzle, so its own collider is kept out of
        // the physics around the spray.
        spray.collider->SetEnabled(false);
        return spray;
    }
    Transform& Bug(Vector3 offset, const std::string& name) {
        GameObject& bug = Make(name);
        bug.SetTag("Bug");
        bug.transform().SetPosition(NozzleAt + offset);
        // The small radius makes a bug nearly a point, so its centre decides whether it is in the
        // cone.
        bug.AddComponent<SphereCollider>().SetRadius(0.05f);
        return bug.transform();
    }
    // The angle is measured from the nozzle's forward axis towards +x: 60 degrees at 2 m gives
    // about (1.73, 0, 1).
    static Vector3 AtAngle(float degrees, float distance) {
        const float radians = degrees * Mathf::Deg2Rad;
        return {std::sin(radians) * distance, 0, std::cos(radians) * distance};
    }

    std::vector<Transform*> killed;
    std::vector<Collider*> sprayed;
    int flySteps = 0;
};

TEST_F(BugSprayItemTest, OnlyBugsInsideTheConeInReachAndInSightDieAllInTheSameStep) {
    Begin();
    Listen();
    BugSprayItem& spray = Spray();
    // The limit applies to the angle between the forward axis and the bug, and is exclusive: the
    // bug at 60 degrees dies, while the one at exactly 90 is spared.
    spray.viewAngle = 90; // a right angle is exactly representable
    Transform& ahead = Bug({0, 0, 3}, "Ahead");
    Transform& aside = Bug(AtAngle(60, 2), "Aside");
    Bug({2, 0, 0}, "AtTheEdge");
    Bug({0, 0, 6.5f}, "BeyondReach");
    Bug({-1, 0, -2}, "Behind");
    Bug({0, 0.6f, 4}, "BehindTheWall");
    // The wall covers offsets 0.2 to 1.0 in height at 2.5 m. The line to the bug behind it passes
    // there at 0.375 and is blocked, while the line to the bug straight ahead runs underneath at
    // 0.
    Block("Wall", "Untagged", NozzleAt + Vector3{0, 0.6f, 2.5f}, {1, 0.8f, 0.1f});
    Step();
    spray.SprayStep();
    std::vector<std::string> names;
    for (Transform* bug : killed) names.push_back(bug->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ahead", "Aside"}));
    EXPECT_EQ(killed, (std::vector<Transform*>{&ahead, &aside}));
    EXPECT_EQ(flySteps, 1);
}

TEST_F(BugSprayItemTest, HoldingTheSprayRaisesTheFlyEventEveryPhysicsStepAndHurtsEachCharacterInReach) {
    Begin();
    Listen();
    BugSprayItem& spray = Spray();
    // Behind the nozzle and about 2.8 m away, so it would be missed if damage used the cone that
    // bugs are tested with.
    GameObject& near = Block("Killer", "Enemy", NozzleAt + Vector3{-2, 0, -2}, {0.4f, 1.8f, 0.4f});
    Block("FarKiller", "Enemy", NozzleAt + Vector3{0, 0, 7});
    Step();
    spray.Use();
    EXPECT_TRUE(spray.sprayParticles->isPlaying());
    EXPECT_TRUE(spray.spraySound->isPlaying());
    for (int i = 0; i < 10; ++i) Step(Time::fixedDeltaTime());
    spray.UseStop();
    EXPECT_FALSE(spray.isSpraying());
    EXPECT_FALSE(spray.sprayParticles->isPlaying());
    const int steps = flySteps;
    // Ten fixed steps are run, but one at the edge of the hold may not spray, so nine are accepted
    // as well.
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 10);
    EXPECT_EQ(sprayed.size(), size_t(steps)); // no cone and no sight test, one hit a step
    for (Collider* c : sprayed) EXPECT_EQ(c, near.GetComponent<Collider>());
    StepSeconds(0.5f);
    EXPECT_EQ(flySteps, steps);
}

TEST_F(BugSprayItemTest, AFlyCloudThinsAtMostOnceASecondAndOnlyWithThePlayerInside) {
    Begin();
    BugSprayItem& spray = Spray();
    auto cloud = [&](Vector3 at, int maxParticles) -> FliesSpray& {
        GameObject& object = Make("Flies");
        // Kept inactive until the fields are set, so that the component wakes with its particles
        // and sound in place.
        object.SetActive(false);
        object.transform().SetPosition(at);
        object.transform().SetLocalScale({4, 2, 4}); // the player counts as inside within 2 m
        auto& flies = object.AddComponent<FliesSpray>();
        flies.killRate = 2;
        flies.flies = &object.AddComponent<ParticleSystem>();
        flies.flies->maxParticles = maxParticles;
        flies.fliesAudio = &object.AddComponent<AudioSource>();
        object.SetActive(true);
        return flies;
    };
    FliesSpray& around = cloud({1, 1, 0}, 10);
    FliesSpray& elsewhere = cloud({5, 1, 0}, 10);
    FliesSpray& empty = cloud({0, 1, 1}, 0);
    Step();
    EXPECT_FLOAT_EQ(around.volumeFactor, 0.03f);
    // A cloud without particles gets a factor of 0, which keeps its volume a number. The check for
    // NaN at the end of the test guards the same case.
    EXPECT_EQ(empty.volumeFactor, 0.0f);
    spray.Use();
    StepSeconds(2.5f);
    spray.UseStop();
    // Three thinnings of 2 take 10 down to 4, and the hold of 2.5 s stops short of a fourth. The
    // volume follows the count: 4 * 0.03 = 0.12.
    EXPECT_EQ(around.flies->maxParticles, 4); // at 0, 1 and 2 s
    EXPECT_NEAR(around.fliesAudio->volume, 0.12f, 1e-5f);
    EXPECT_EQ(elsewhere.flies->maxParticles, 10);
    EXPECT_EQ(empty.flies->maxParticles, 0);
    EXPECT_FALSE(std::isnan(empty.fliesAudio->volume));
}

} // namespace
} // namespace nh::test
