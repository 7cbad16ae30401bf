/*
 * Steps rigid bodies through a physics world and compares their positions, velocities and recorded
 * contact events with what the setup implies. Most tests place crates, attach a Recorder if events
 * matter, change a body or a physics setting, step, and read the result. Recorders keep events as
 * text such as "collision-enter Floor", so object names are part of the expectations. Expected
 * heights follow from the box sizes, and the longer waits give bodies time to settle or fall
 * asleep.
 */
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class RigidbodyTest : public PhysicsFixture {
protected:
    // The centre at -0.5 and the height of 1 put the top face at y = 0, so a crate with edges of
    // 0.5 rests with its centre at 0.25.
    void SetUp() override { floor = &Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    Rigidbody& Crate(Vector3 at, const std::string& name = "Crate") { return Body(Box(name, at, {0.5f, 0.5f, 0.5f})); }
    BoxCollider* floor = nullptr;
};

// The crate's underside starts 1.75 m up, enough for an impact well above the 2 m/s asked for
// below. Both recorders are attached before the first step, so no event is missed.
TEST_F(RigidbodyTest, FallsLandsAndReportsTheCollision) {
    Rigidbody& rb = Crate({0, 2, 0});
    auto& crateLog = Recorder(*rb.GetComponent<Collider>());
    auto& floorLog = Recorder(*floor);
    Steps(5);
    EXPECT_LT(rb.transform().position().y, 2.0f);
    EXPECT_LT(rb.velocity().y, 0.0f);
    StepSeconds(2, Dt);
    EXPECT_NEAR(rb.transform().position().y, 0.25f, 0.05f);
    // An assertion, not an expectation: without an enter, lastCollision holds nothing worth
    // reading further down.
    ASSERT_GE(crateLog.Count("collision-enter Floor"), 1);
    EXPECT_EQ(crateLog.Count("collision-enter Floor"), 1);
    EXPECT_GT(crateLog.Count("collision-stay Floor"), 0);
    EXPECT_EQ(floorLog.Count("collision-enter Crate"), 1);
    EXPECT_GT(crateLog.lastCollision.relativeVelocity.magnitude(), 2.0f) << "impact speed, not the speed after it";
    ASSERT_FALSE(crateLog.lastCollision.contacts.empty());
    EXPECT_NEAR(crateLog.lastCollision.contacts[0].normal.y, 1.0f, 0.1f);
    rb.transform().SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(crateLog.Count("collision-exit Floor"), 1);
}

TEST_F(RigidbodyTest, ABodyAsleepOnTheFloorReportsNoStaysUntilWokenAndStillExitsWhenLifted) {
    Rigidbody& rb = Crate({0, 0.3f, 0});
    auto& crateLog = Recorder(*rb.GetComponent<Collider>());
    // The crate starts 0.05 m above its resting height and settles soon; the limit of 200 steps
    // keeps a body that stays awake from hanging the test.
    for (int i = 0; i < 200 && !rb.IsSleeping(); ++i) Steps(1);
    ASSERT_TRUE(rb.IsSleeping());
    Steps(1);
    const int stays = crateLog.Count("collision-stay Floor");
    Steps(10);
    EXPECT_EQ(crateLog.Count("collision-stay Floor"), stays) << "at rest: nothing to report";
    EXPECT_EQ(crateLog.Count("collision-exit Floor"), 0) << "still touching";
    rb.WakeUp();
    rb.AddForce({0.5f, 0, 0}, ForceMode::VelocityChange);
    Steps(3);
    EXPECT_GT(crateLog.Count("collision-stay Floor"), stays) << "sliding again";
    // The contact lasted through the sleep, so waking must not count as a new enter.
    EXPECT_EQ(crateLog.Count("collision-enter Floor"), 1);
    rb.transform().SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(crateLog.Count("collision-exit Floor"), 1);
}

TEST_F(RigidbodyTest, ABodyAsleepReportsExactlyZeroVelocity) {
    Rigidbody& rb = Crate({0, 0.6f, 0});
    StepSeconds(6, Dt);
    ASSERT_TRUE(rb.IsSleeping());
    EXPECT_TRUE(rb.velocity().Equals(Vector3::zero()));
    EXPECT_TRUE(rb.angularVelocity().Equals(Vector3::zero()));
    // The push wakes the body and shows in its velocity at once, with no step between.
    rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_NEAR(rb.velocity().y, 5.0f, 1e-4f);
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_TRUE(rb.velocity().Equals(Vector3::zero()));
}

// Force and Impulse are divided by the mass, the other two are not; Force and Acceleration are
// also scaled by the step length. For mass 2 and a push of 10 that gives 5 * Dt, 10 * Dt, 5 and
// 10.
TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedSpeed; // after one step, mass 2, push 10 along x, no gravity
    } cases[] = {
        {ForceMode::Force, 10 / 2.0f * Dt},
        {ForceMode::Acceleration, 10 * Dt},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    float x = 0;
    for (const Case& c : cases) {
        Rigidbody& rb = Crate({x += 3, 5, 0});
        rb.SetMass(2);
        rb.SetUseGravity(false);
        Steps(1);
        rb.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-3f) << int(c.mode);
    }
}

TEST_F(RigidbodyTest, WritingTheTransformTeleportsTheBody) {
    Rigidbody& rb = Crate({0, 3, 0});
    Steps(3);
    rb.transform().SetPosition({5, 3, 5});
    Steps(1);
    // y is left out of the comparison, since gravity still pulls on the crate during the step.
    EXPECT_NEAR(rb.transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(rb.transform().position().z, 5.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ZeroInertiaTensorStopsRotation) {
    Rigidbody& rb = Crate({0, 3, 0});
    rb.SetUseGravity(false);
    rb.SetInertiaTensor(Vector3::zero());
    rb.AddTorque({0, 10, 0}, ForceMode::Impulse);
    // The arm of 1 m along x and the push of 5 along z add a torque of -5 about y. With the +10
    // above, 5 remains, so the two don't cancel and an ordinary tensor would let the crate spin.
    rb.AddForceAtPosition({0, 0, 5}, {1, 3, 0}, ForceMode::Impulse);
    Steps(5);
    EXPECT_TRUE(rb.angularVelocity().Equals(Vector3::zero()));
    EXPECT_EQ(rb.transform().rotation(), Quaternion::identity());
    EXPECT_GT(rb.velocity().z, 0.0f);
}

TEST_F(RigidbodyTest, APointOnASpinningBodyMovesAsItsPointVelocitySays) {
    Rigidbody& rb = Crate({0, 3, 0});
    rb.SetUseGravity(false);
    Steps(1);
    rb.SetVelocity({0.5f, 0, 0});
    rb.SetAngularVelocity({0, 2, 0});
    const Vector3 local{0, 0, 1};
    const Vector3 before = rb.transform().TransformPoint(local);
    const Vector3 predicted = rb.GetPointVelocity(before);
    EXPECT_NEAR(predicted.magnitude(), 2.5f, 1e-3f); // 0.5 m/s plus 2 rad/s at 1 m, both along +x
    Steps(1);
    // This is the average velocity over one step along a slight arc, hence the wide tolerance of
    // 0.1.
    const Vector3 moved = (rb.transform().TransformPoint(local) - before) / Dt;
    EXPECT_LT((moved - predicted).magnitude(), 0.1f) << "the same direction the point really moves";
    EXPECT_EQ(rb.GetPointVelocity(rb.position()), rb.velocity()) << "the origin moves with the body alone";
}

TEST_F(RigidbodyTest, NotANumberIsRefusedAndNeverReachesTheWorld) {
    Rigidbody& rb = Crate({0, 3, 0});
    rb.AddForce({NAN, 0, 0});
    rb.SetVelocity({0, INFINITY, 0});
    rb.transform().SetPosition({NAN, 0, 0});
    Steps(2);
    // The sum is finite only if both parts are, so one check covers x and y.
    EXPECT_TRUE(std::isfinite(rb.velocity().x + rb.velocity().y));
    EXPECT_GE(log.lines().size(), 3u);
    Rigidbody& other = Crate({3, 3, 0}, "Other");
    Steps(1);
    EXPECT_TRUE(std::isfinite(other.transform().position().y));
}

TEST_F(RigidbodyTest, DragSlowsAndGravityCanBeSwitchedOff) {
    Rigidbody& rb = Crate({0, 5, 0});
    rb.SetUseGravity(false);
    rb.SetDrag(10);
    rb.SetVelocity({4, 0, 0});
    Steps(10);
    EXPECT_LT(rb.velocity().x, 0.5f);
    EXPECT_NEAR(rb.transform().position().y, 5.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicPlatformCarriesABodyStandingOnIt) {
    auto& platform = Box("Platform", {0, 1, 0}, {4, 0.2f, 4});
    Body(platform, true);
    Rigidbody& rb = Crate({0, 1.4f, 0});
    StepSeconds(1, Dt);
    const Vector3 before = rb.transform().position();
    for (int i = 0; i < 40; ++i) {
        // Forty moves of 0.02 and 0.01 add up to 0.8 along x and 0.4 upwards. The sideways share
        // is passed on by friction and may lag, so its tolerance is wider than the vertical one.
        platform.transform().SetPosition(platform.transform().position() + Vector3{0.02f, 0.01f, 0});
        Steps(1);
    }
    const Vector3 after = rb.transform().position();
    EXPECT_NEAR(after.x - before.x, 0.8f, 0.2f);
    EXPECT_NEAR(after.y - before.y, 0.4f, 0.05f);
}

TEST_F(RigidbodyTest, ChangingToKinematicFreezesTheBody) {
    Rigidbody& rb = Crate({0, 3, 0});
    Steps(2);
    rb.SetIsKinematic(true);
    const float y = rb.transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(rb.transform().position().y, y);
    rb.SetIsKinematic(false);
    Steps(5);
    EXPECT_LT(rb.transform().position().y, y);
}

TEST_F(RigidbodyTest, LayersThatIgnoreEachOtherPassThrough) {
    Rigidbody& rb = Crate({0, 1, 0});
    rb.gameObject().SetLayer(9);
    PhysicsSettings settings;
    settings.SetLayersCollide(0, 9, false);
    settings.gravity = {0, -20, 0};
    Physics::ApplySettings(settings);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    StepSeconds(1, Dt);
    // In one second at 20 m/s² the crate falls about 10 m; had the floor stopped it, y would be
    // 0.25.
    EXPECT_LT(rb.transform().position().y, -2.0f);
    EXPECT_EQ(Physics::gravity(), (Vector3{0, -20, 0}));
}

// The blast is at x = 0 with a radius of 5. The crates sit 1, 3 and 6 m away, and even the nearest
// face of the last one, at 5.75, is out of reach.
TEST_F(RigidbodyTest, ExplosionPushesAwayWeakerWithDistanceAndNotBeyondItsRadius) {
    Rigidbody& near = Crate({1, 5, 0}, "Near");
    Rigidbody& far = Crate({3, 5, 0}, "Far");
    Rigidbody& out = Crate({6, 5, 0}, "Out");
    for (Rigidbody* rb : {&near, &far, &out}) rb->SetUseGravity(false);
    Steps(1);
    for (Rigidbody* rb : {&near, &far, &out}) rb->AddExplosionForce(10, {0, 5, 0}, 5, 0, ForceMode::Impulse);
    Steps(1);
    EXPECT_GT(near.velocity().x, far.velocity().x);
    EXPECT_GT(far.velocity().x, 0.0f);
    EXPECT_TRUE(out.velocity().Equals(Vector3::zero()));
}

TEST_F(RigidbodyTest, TwoCollidersToldToIgnoreEachOtherPassThroughAndMeetAgainWhenToldOtherwise) {
    // A slab resting on the floor and a crate dropped onto it.
    Rigidbody& slab = Crate({0, 0.25f, 0}, "Slab");
    // Scaling the 0.5 m box gives a slab 2 m wide and 0.5 m high with its top at y = 0.5, so a
    // crate on it rests at 0.75.
    slab.transform().SetLocalScale({4, 1, 4});
    Rigidbody& crate = Crate({0, 2, 0});
    Collider& slabCollider = *slab.GetComponent<Collider>();
    Collider& crateCollider = *crate.GetComponent<Collider>();
    auto& crateLog = Recorder(crateCollider);
    StepSeconds(2, Dt);
    ASSERT_NEAR(crate.transform().position().y, 0.75f, 0.05f) << "on the slab";
    ASSERT_GE(crateLog.Count("collision-enter Slab"), 1);

    // Told while already resting on it: the pair the library keeps is dropped too.
    Physics::IgnoreCollision(crateCollider, slabCollider);
    EXPECT_TRUE(Physics::GetIgnoreCollision(slabCollider, crateCollider));
    // A crate that has lain still for a while may be asleep, and would then hang in place without
    // this.
    crate.WakeUp();
    StepSeconds(2, Dt);
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.05f) << "through the slab onto the floor";
    EXPECT_NEAR(slab.transform().position().y, 0.25f, 0.05f) << "the slab still lies on the floor";
    EXPECT_EQ(crateLog.Count("collision-exit Slab"), 1);
    const int enters = crateLog.Count("collision-enter Slab");

    // Lifted above the slab again and dropped: nothing between them.
    crate.transform().SetPosition({0, 2, 0});
    StepSeconds(2, Dt);
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.05f);
    EXPECT_EQ(crateLog.Count("collision-enter Slab"), enters);

    // Told otherwise: the crate lands on the slab.
    Physics::IgnoreCollision(crateCollider, slabCollider, false);
    // The crate is still inside the slab, so it is lifted out before a step can make the solver
    // push the two apart.
    crate.transform().SetPosition({0, 2, 0});
    StepSeconds(2, Dt);
    EXPECT_NEAR(crate.transform().position().y, 0.75f, 0.05f);

    // Disabling a collider forgets what it ignored.
    Physics::IgnoreCollision(crateCollider, slabCollider);
    EXPECT_TRUE(Physics::GetIgnoreCollision(crateCollider, slabCollider));
    slabCollider.SetEnabled(false);
    slabCollider.SetEnabled(true);
    EXPECT_FALSE(Physics::GetIgnoreCollision(crateCollider, slabCollider));
}

TEST_F(RigidbodyTest, AnIgnoredPairRaisesNoTriggerEventsAndStaysVisibleToQueries) {
    auto& zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
    Rigidbody& crate = Crate({0, 1, 0});
    auto& zoneLog = Recorder(zone);
    Physics::IgnoreCollision(*crate.GetComponent<Collider>(), zone);
    StepSeconds(0.5f, Dt);
    EXPECT_EQ(zoneLog.Count("trigger-enter Crate"), 0);
    EXPECT_EQ(zoneLog.Count("trigger-stay Crate"), 0);
    RaycastHit hit;
    // The zone's top at y = 2 lies in the ray's path, so triggers are left out of the query to let
    // it reach the crate.
    EXPECT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit, 5, LayerMask::All, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, crate.GetComponent<Collider>());
}

} // namespace nh::test
