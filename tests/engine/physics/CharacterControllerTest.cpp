/*
 * Drives a CharacterController through small built scenes and checks where it ends up, whether it
 * counts as grounded and what it touched. Setup puts a floor with its top at y = 0 under a player
 * that starts slightly above it, and Walk alternates one Move with one physics step. Tests often
 * begin with a few standing steps so that the player has settled before the walk that matters.
 * Expected resting heights are the surface height plus the 0.02 skin width.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class CharacterControllerTest : public PhysicsFixture {
protected:
    void SetUp() override {
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        GameObject& go = Make("Player");
        go.transform().SetPosition({0, 0.1f, 0});
        cc = &go.AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
        cc->SetSkinWidth(0.02f);
    }
    // Walks (with a little gravity, as the player's body does) for `steps` fixed steps.
    void Walk(Vector3 velocity, int steps) {
        for (int i = 0; i < steps; ++i) {
            // The downward 5 is a constant speed, not an acceleration, so falls made through Walk
            // go at the same rate however long they last.
            cc->Move((velocity + Vector3{0, -5, 0}) * Dt);
            Steps(1);
        }
    }
    CharacterController* cc = nullptr;
};

TEST_F(CharacterControllerTest, SettlesGroundedOnTheFloor) {
    Walk(Vector3::zero(), 3);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(cc->collisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(cc->transform().position().y, 0.02f, 0.01f);
}

TEST_F(CharacterControllerTest, StepsUpAStairLowerThanTheStepOffsetButNotAHigherOne) {
    Box("Stair", {0, 0.1f, 5}, {4, 0.2f, 6});   // top at 0.2, from z = 2
    Box("Ledge", {10, 0.35f, 5}, {4, 0.7f, 6}); // top at 0.7
    cc->SetStepOffset(0.3f);
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 2}, 60);
    EXPECT_GT(cc->transform().position().z, 2.5f);
    EXPECT_NEAR(cc->transform().position().y, 0.22f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());

    // At x = 10 the player is clear of the stair and meets the ledge, whose face is at z = 2. Its
    // 0.7 rise is above the 0.3 offset, so the walk must end short of it with a side contact.
    cc->transform().SetPosition({10, 0.1f, 0});
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 2}, 60);
    EXPECT_LT(cc->transform().position().z, 1.6f);
    EXPECT_LT(cc->transform().position().y, 0.1f);
    EXPECT_TRUE(Any(cc->collisionFlags() & CollisionFlags::Sides));
}

TEST_F(CharacterControllerTest, WalksUnderAnOverhangThatOnlyTheLiftedStepWouldHit) {
    cc->SetRadius(0.35f);
    cc->SetHeight(0.9f); // a crouched body
    cc->SetCenter({0, 0.45f, 0});
    // The capsule's top is at about 0.92 with the skin. Lifted by 0.3 it would reach 1.22 and hit
    // the table at 1.05, so a blocked lift must not stop the walk.
    cc->SetStepOffset(0.3f);
    Box("Table", {0, 1.1f, 5}, {4, 0.1f, 4}); // underside at 1.05: above the capsule, below capsule + step
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 2}, 100);
    EXPECT_GT(cc->transform().position().z, 6.0f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, AJumpAgainstALedgeRisesInsteadOfLandingOnItsEdge) {
    Box("Crate", {0, 0.3f, 2}, {2, 0.6f, 1}); // top at 0.6, face at z = 1.5
    cc->SetStepOffset(0.3f);
    Walk({0, 0, 2}, 40);
    ASSERT_TRUE(cc->isGrounded());
    ASSERT_GT(cc->transform().position().z, 0.9f);
    // No physics step follows this Move, so the grounded state and position checked next are its
    // direct result. The full rise of 4.5 * Dt must survive the contact with the crate.
    cc->Move(Vector3{0, 4.5f, 2} * Dt); // the first step of a jump, pressed against the crate
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 0.02f + 4.5f * Dt, 0.01f);
}

TEST_F(CharacterControllerTest, CannotWalkUpASteepSlopeAndSlidesDownIt) {
    GameObject& ramp = Make("Ramp");
    ramp.transform().SetPosition({0, 0, 3});
    ramp.transform().SetEulerAngles({-60, 0, 0}); // rises steeply towards +z
    ramp.AddComponent<BoxCollider>().SetSize({6, 0.2f, 10});
    cc->SetSlopeLimit(45);
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 3}, 80);
    EXPECT_LT(cc->transform().position().y, 1.0f) << "did not climb";
}

TEST_F(CharacterControllerTest, WalksUpAGentleSlope) {
    GameObject& ramp = Make("Ramp");
    ramp.transform().SetPosition({0, 0, 3});
    ramp.transform().SetEulerAngles({-20, 0, 0});
    ramp.AddComponent<BoxCollider>().SetSize({6, 0.2f, 10});
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 3}, 50);
    EXPECT_GT(cc->transform().position().y, 0.5f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, GroundedGoesFalseOffAnEdgeAndTrueOnLanding) {
    Box("Table", {0, 1, 0}, {2, 0.2f, 2});
    cc->transform().SetPosition({0, 1.2f, 0});
    Walk(Vector3::zero(), 2);
    ASSERT_TRUE(cc->isGrounded());
    std::vector<bool> grounded;
    for (int i = 0; i < 40; ++i) {
        Walk({0, 0, 3}, 1);
        grounded.push_back(cc->isGrounded());
    }
    // Looks for the first step off the ground and then the first grounded one after it, so
    // standing on the table at the start cannot pass for the landing.
    const auto left = std::find(grounded.begin(), grounded.end(), false);
    ASSERT_NE(left, grounded.end());
    const auto landed = std::find(left, grounded.end(), true);
    ASSERT_NE(landed, grounded.end());
    EXPECT_NEAR(cc->transform().position().y, 0.02f, 0.05f);
    EXPECT_GT(cc->velocity().z, 2.0f);
}

TEST_F(CharacterControllerTest, HeightAndCentreChangeAtRunTime) {
    Box("Ceiling", {0, 1.7f, 2}, {4, 0.2f, 2}); // underside at 1.6
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 2}, 30);
    EXPECT_LT(cc->transform().position().z, 1.0f) << "blocked while standing";
    cc->SetHeight(1.0f);
    // The centre is set to half the height so that the foot stays at the object's position; the
    // top comes down to about 1.0, under the ceiling at 1.6.
    cc->SetCenter({0, 0.5f, 0});
    Walk({0, 0, 2}, 30);
    EXPECT_GT(cc->transform().position().z, 2.0f) << "fits under once crouched";
}

TEST_F(CharacterControllerTest, IsRiddenAlongByAKinematicPlatform) {
    auto& platform = Box("Platform", {0, 1, 10}, {4, 0.2f, 4});
    Body(platform, true);
    cc->transform().SetPosition({0, 1.2f, 10});
    Walk(Vector3::zero(), 3);
    ASSERT_TRUE(cc->isGrounded());
    const Vector3 before = cc->transform().position();
    for (int i = 0; i < 50; ++i) {
        // Over 50 steps, 0.02 sideways and 0.01 up add up to the 1.0 and 0.5 expected below, while
        // the player asks for no sideways motion itself.
        platform.transform().SetPosition(platform.transform().position() + Vector3{0.02f, 0.01f, 0});
        Walk(Vector3::zero(), 1);
    }
    const Vector3 moved = cc->transform().position() - before;
    EXPECT_NEAR(moved.x, 1.0f, 0.05f);
    EXPECT_NEAR(moved.y, 0.5f, 0.05f);
}

TEST_F(CharacterControllerTest, KeepsRidingAPlatformWhileTurningButNotOnceGameCodePlacesIt) {
    auto& platform = Box("Platform", {0, 1, 10}, {4, 0.2f, 4});
    Body(platform, true);
    cc->transform().SetPosition({0, 1.2f, 10});
    Walk(Vector3::zero(), 3);
    ASSERT_TRUE(cc->isGrounded());
    const Vector3 before = cc->transform().position();
    for (int i = 0; i < 20; ++i) {
        platform.transform().SetPosition(platform.transform().position() + Vector3{0, 0.01f, 0});
        // No Move is made in this loop, so the lift of 20 * 0.01 = 0.2 comes from the physics
        // steps alone. Writing the rotation must not count as placing the player.
        cc->transform().SetRotation(Quaternion::Euler(0, float(i) * 3, 0)); // mouse look, every frame
        Steps(1);
    }
    EXPECT_NEAR(cc->transform().position().y - before.y, 0.2f, 0.01f) << "carried up, standing still";

    // Writing the position does count as placing it: 1.4 must hold to within 1e-4, so not even the
    // platform's 0.01 for this step may be added.
    cc->transform().SetPosition({1, 1.4f, 10}); // set down by game code
    platform.transform().SetPosition(platform.transform().position() + Vector3{0, 0.01f, 0});
    Steps(1);
    EXPECT_NEAR(cc->transform().position().y, 1.4f, 1e-4f) << "not dragged from where it stood before";
}

TEST_F(CharacterControllerTest, TheBodyAndItsHeadSetOffTriggers) {
    auto& volume = Trigger("Volume", {0, 1.8f, 3}, {2, 0.4f, 2}); // only the head reaches it
    auto& volumeLog = Recorder(volume);
    GameObject& head = Make("Head", &cc->transform());
    head.transform().SetLocalPosition({0, 1.8f, 0});
    head.AddComponent<SphereCollider>().SetRadius(0.1f);
    // The body now ends at about 1.4, below the volume's underside at 1.6, while the head's sphere
    // covers about 1.7 to 1.9. Each collider reports under its own object's name.
    cc->SetHeight(1.4f);
    cc->SetCenter({0, 0.7f, 0});
    Walk(Vector3::zero(), 2);
    Walk({0, 0, 3}, 20);
    EXPECT_EQ(volumeLog.Count("trigger-enter Head"), 1);
    EXPECT_EQ(volumeLog.Count("trigger-enter Player"), 0);
    auto& low = Trigger("Low", cc->transform().position() + Vector3{0, 0.5f, 0});
    auto& lowLog = Recorder(low);
    Steps(1);
    EXPECT_EQ(lowLog.Count("trigger-enter Player"), 1);
}

TEST_F(CharacterControllerTest, RigidBodiesCollideWithTheCharacterAndRaysHitIt) {
    auto& crate = Box("Crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody& rb = Body(crate);
    StepSeconds(1.5f, Dt);
    // On the floor the crate would rest at 0.25, so a height above 1.9 means the character holds
    // it up.
    EXPECT_GT(rb.transform().position().y, 1.9f) << "rests on the character's head";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, cc);
}

} // namespace nh::test
