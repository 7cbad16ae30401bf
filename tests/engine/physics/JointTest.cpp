/*
 * Checks joints by their effect on simulated bodies: each is set up, given one step, disturbed,
 * then simulated for a second or more before positions are compared. The comparisons leave some
 * room, since the bodies settle only approximately.
 */
#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

using JointTest = PhysicsFixture;

TEST_F(JointTest, SpringJointOnAKinematicAnchorDragsABody) {
    auto& anchor = Make("Anchor");
    anchor.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& ball = Box("Ball", {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    Rigidbody& rb = Body(ball);
    rb.SetUseGravity(false);
    rb.SetDrag(10);
    auto& spring = anchor.AddComponent<SpringJoint>();
    spring.spring = 100;
    spring.damper = 5;
    spring.maxDistance = 0.1f;
    spring.SetConnectedBody(&rb);
    Steps(1);
    anchor.transform().SetPosition({2, 0, 0});
    StepSeconds(3, Dt);
    EXPECT_NEAR(rb.transform().position().x, 2.0f, 0.2f);
    // Destroy is deferred, so a step passes before the anchor jumps to -5; a joint still at work
    // would drag the ball after it.
    world().Destroy(spring);
    Steps(1);
    anchor.transform().SetPosition({-5, 0, 0});
    StepSeconds(1, Dt);
    EXPECT_GT(rb.transform().position().x, 1.5f) << "a removed joint pulls no more";
}

TEST_F(JointTest, HingeLimitsTheSwingOfADoor) {
    auto& door = Box("Door", {0.5f, 1, 0}, {1, 2, 0.1f});
    Rigidbody& rb = Body(door);
    rb.SetUseGravity(false);
    auto& hinge = door.gameObject().AddComponent<HingeJoint>();
    // Half the door's width of 1 to the left of its centre puts the hinge at world x = 0.
    hinge.SetAnchor({-0.5f, 0, 0});
    hinge.SetAxis(Vector3::up());
    hinge.SetLimits({-30, 30});
    hinge.SetUseLimits(true);
    Steps(1);
    rb.AddForceAtPosition({0, 0, 20}, {1, 1, 0}, ForceMode::Impulse);
    StepSeconds(2, Dt);
    // DeltaAngle brings a yaw such as 330 to -30, so the limit can be checked by size alone.
    const float yaw = Mathf::DeltaAngle(0, rb.transform().eulerAngles().y);
    EXPECT_LE(std::fabs(yaw), 33.0f);
    EXPECT_GE(std::fabs(yaw), 20.0f);
    EXPECT_NEAR(rb.transform().position().x, 0.5f * std::cos(yaw * Mathf::Deg2Rad), 0.05f) << "turns about the hinge";
}

TEST_F(JointTest, FixedJointHoldsTwoBodiesTogether) {
    auto& a = Box("A", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
    auto& b = Box("B", {1, 5, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody& ra = Body(a);
    Rigidbody& rbB = Body(b);
    ra.SetUseGravity(false);
    a.gameObject().AddComponent<FixedJoint>().SetConnectedBody(&rbB);
    Steps(1);
    ra.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    StepSeconds(1, Dt);
    // Only the first body was pushed, so without the joint the gap would grow past 1.
    const Vector3 gap = rbB.transform().position() - ra.transform().position();
    EXPECT_NEAR(gap.magnitude(), 1.0f, 0.05f);
    EXPECT_GT(ra.transform().position().z, 0.5f);
}

} // namespace nh::test
