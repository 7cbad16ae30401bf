/*
 * Moves and turns kinematic bodies with tweens and checks that they advance by physics steps, end
 * on their target and stop when the body is destroyed. The tests run frames of chosen length
 * against a fixed step of 0.02 s.
 */
#include "engine/physics/PhysicsTweens.h"
#include "engine/time/Time.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class PhysicsTweensTest : public PhysicsFixture {
protected:
    // The fixed step is shared by the whole program, so the old value is saved before the change
    // and put back by the destructor.
    PhysicsTweensTest() : savedFixed(Time::fixedDeltaTime()) { Time::SetFixedDeltaTime(0.02f); }
    ~PhysicsTweensTest() override { Time::SetFixedDeltaTime(savedFixed); }
    float savedFixed;
};

TEST_F(PhysicsTweensTest, BodyMovesStepWithThePhysicsNotTheFrame) {
    Rigidbody& rb = Body(Box("Lift", {0, 0, 0}), true);
    Tween move = TweenMove(rb, {2, 0, 0}, 0.2f).SetEase(Ease::Linear);
    Tween turn = TweenRotate(rb, {0, 90, 0}, 0.2f).SetEase(Ease::Linear);
    Step(0.01f); // half a fixed step: no physics step yet, so no move
    EXPECT_FLOAT_EQ(rb.position().x, 0.0f);
    // Two frames make one fixed step: 0.02 of 0.2 s is a tenth of the way to 2.
    Step(0.01f);
    EXPECT_NEAR(rb.position().x, 0.2f, 1e-4);
    StepFrames(8, 0.01f);
    EXPECT_NEAR(rb.position().x, 1.0f, 1e-4);
    // That is 0.3 s in all, past the end, and the body must stay on its target.
    StepFrames(20, 0.01f);
    EXPECT_NEAR(rb.position().x, 2.0f, 1e-4);
    EXPECT_NEAR(Quaternion::Angle(rb.rotation(), Quaternion::Euler(0, 90, 0)), 0.0f, 0.1f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(turn.IsActive());
}

TEST_F(PhysicsTweensTest, DestroyedBodyEndsItsTweenQuietly) {
    Rigidbody& rb = Body(Box("Crate", {0, 0, 0}), true);
    bool completed = false;
    Tween move = TweenMove(rb, {5, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    StepFrames(3, 0.02f);
    ASSERT_TRUE(move.IsPlaying());
    // From here on `rb` must not be used, but the tween handle may still be asked.
    world().Destroy(rb.gameObject());
    StepFrames(3, 0.02f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(completed);
}

} // namespace nh::test
