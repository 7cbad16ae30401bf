/*
 * Covers the character body from movement maths to sound: pure functions turn a desired move into
 * turn and forward amounts, ground contact and footstep timing, and the component tests run them
 * on a capsule standing on a floor slab. Motor2d is driven by one Move2d call per frame followed
 * by a Step. Footstep audio reads the motor's public state, which its tests set by hand in place
 * of moving the body. The last test checks that a hand pose becomes a cross-fade on the animator's
 * hand layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "characters/FootstepAudio.h"
#include "characters/HandAnimation.h"
#include "characters/Motor2d.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Humanoid::FootstepAudio;
using Humanoid::GroundFromHit;
using Humanoid::Motor2d;
using Humanoid::StepFromMove;
using Humanoid::TurnSpeed;

TEST(Motor2dStep, TurnAndForwardFollowTheMoveInTheBodysFrame) {
    struct Case {
        const char* what;
        Vector3 move;
        float turn, forward;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // The turn is the angle of the move in radians: to the right it is pi / 2. Straight back would
    // be pi, half a turn, and is forced to 0 so that the body backs up. A move of {0.7, 0, -0.7}
    // is at 3 pi / 4 = 2.36 and is clamped to 1. Its length is just under 1, so the forward part
    // stays -0.7.
    const Case cases[] = {
        {"straight on, longer than 1: shortened", {0, 0, 3}, 0, 1},
        {"straight on at half length keeps it", {0, 0, 0.5f}, 0, 0.5f},
        {"to the right", {1, 0, 0}, quarter, 0},
        {"straight back does not spin", {0, 0, -1}, 0, -1},
        {"back and to the side is clamped", {0.7f, 0, -0.7f}, 1, -0.7f},
        {"back and to the other side", {-0.7f, 0, -0.7f}, -1, -0.7f},
        {"up is dropped onto the ground", {0, 0.5f, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const Humanoid::LocomotionStep s = StepFromMove(c.move, Quaternion::identity(), Vector3::up());
        EXPECT_NEAR(s.turnAmount, c.turn, 1e-3f) << c.what;
        EXPECT_NEAR(s.forwardAmount, c.forward, 1e-3f) << c.what;
    }
    const auto turned = StepFromMove({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::up());
    EXPECT_NEAR(turned.forwardAmount, 1, 1e-4f) << "a body facing +x walks straight into a move along +x";
    EXPECT_FLOAT_EQ(TurnSpeed(0, 360, 180), 180);
    // The rate is blended from 180 standing to 360 at full forward, so one half gives 270. Forward
    // is clamped to 0..1 first, which the next two lines check at both ends.
    EXPECT_FLOAT_EQ(TurnSpeed(0.5f, 360, 180), 270);
    EXPECT_FLOAT_EQ(TurnSpeed(-1, 360, 180), 180) << "backwards turns at the standing rate";
    EXPECT_FLOAT_EQ(TurnSpeed(3, 360, 180), 360);
}

TEST(Motor2dStep, StairsAndGrassAreFlatWithALongerRayOtherGroundKeepsItsNormal) {
    const Vector3 tilted = Vector3{0.2f, 1, 0}.normalized();
    struct Case {
        const char* tag;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {{"GroundStairs", 0.8f, Vector3::up()},
                          {"GroundGrass", 0.7f, Vector3::up()},
                          {"GroundWood", 0.5f, tilted},
                          {"", 0.5f, tilted}};
    // The tag alone picks the result. Stairs and grass discard the measured normal for straight
    // up, so the tilt of about 11 degrees does not affect movement there; an empty tag is treated
    // as ordinary ground.
    for (const Case& c : cases) {
        const Humanoid::GroundContact g = GroundFromHit(c.tag, tilted);
        EXPECT_FLOAT_EQ(g.checkDistance, c.distance) << c.tag;
        EXPECT_NEAR(Vector3::Distance(g.normal, c.normal), 0, 1e-5f) << c.tag;
    }
}

TEST(FootstepInterval, AWalkSlowsTheStepsARunQuickensThem) {
    struct Case {
        float forward, walkRate, runRate, seconds;
    };
    // The values fit (1 - forward) x walkRate below 0.7 and (1.3 - forward) x runRate from 0.7 on:
    // 0.69 at walk rate 2 gives 0.31 x 2 = 0.62, and 1 at run rate 2 gives 0.3 x 2 = 0.6. The
    // rates multiply seconds, so a larger rate means slower steps. At 0.7 itself the run formula
    // already applies.
    const Case cases[] = {
        {0.4f, 1, 1, 0.6f}, {1, 1, 1, 0.3f}, {0.7f, 1, 1, 0.6f}, {0.69f, 2, 1, 0.62f}, {1, 1, 2, 0.6f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Humanoid::FootstepInterval(c.forward, c.walkRate, c.runRate), c.seconds, 1e-5f) << c.forward;
}

// A character body on a floor slab: the capsule, the rigid body and the motor, as the killer has them.
class Motor2dTest : public WorldFixture {
protected:
    Motor2dTest() {
        GameObject& floor = Make("Floor");
        floor.SetTag("GroundWood");
        // Half the slab's 0.2 thickness below zero, which puts its top at y = 0, level with the
        // bottom of the capsule.
        floor.transform().SetPosition({0, -0.1f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 0.2f, 20});
        character = &Make("Walker");
        body = &character->AddComponent<Rigidbody>();
        capsule = &character->AddComponent<CapsuleCollider>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.3f);
        capsule->SetCenter({0, 0.9f, 0});
        motor = &character->AddComponent<Motor2d>();
        // Must include the layer Table puts its top on, or the check for headroom would not notice
        // it.
        motor->CrouchingLayers = int(LayerMask::Bit(8));
        Step();
    }
    void Table(float y) {
        GameObject& top = Make("TableTop");
        top.SetLayer(8);
        top.transform().SetPosition({0, y, 0});
        top.AddComponent<BoxCollider>().SetSize({2, 0.1f, 2});
        Physics::SyncTransforms();
    }
    void Move(Vector3 move, bool crouch, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            motor->Move2d(move, crouch, false);
            Step();
        }
    }
    GameObject* character = nullptr;
    Rigidbody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    Motor2d* motor = nullptr;
};

TEST_F(Motor2dTest, TheGroundUnderTheBodyIsFoundAndItsTagKept) {
    Move({}, false);
    EXPECT_TRUE(motor->isGrounded);
    EXPECT_EQ(motor->GroundTag, "GroundWood");
    EXPECT_FLOAT_EQ(motor->GroundCheckDistance, 0.5f);
    character->transform().SetPosition({0, 3, 0});
    Move({}, false);
    EXPECT_FALSE(motor->isGrounded) << "high above the floor";
    motor->CantFall = true;
    // Set by hand because the previous Move cleared it. The body is still far above the floor, so
    // an ordinary ground check would clear it again.
    motor->isGrounded = true;
    Move({}, false);
    EXPECT_TRUE(motor->isGrounded) << "CantFall keeps the body on the ground";
}

TEST_F(Motor2dTest, ACrouchShrinksTheCapsuleEvenWhenCrouchingWasSetFromOutside) {
    // The motor keeps a separate record of whether the capsule has been shrunk. Were isCrouching
    // used for that, the flag already being true would make it skip the shrinking.
    motor->isCrouching = true; // as the navigation controller's crouch toggle sets it
    Move({}, true);
    EXPECT_TRUE(motor->capsuleCrouched());
    EXPECT_FLOAT_EQ(capsule->height(), 0.4f);
    // The centre is half the height, so the capsule shrinks from 1.8 to 0.4 with its bottom
    // staying on the floor.
    EXPECT_NEAR(capsule->center().y, 0.2f, 1e-5f);
    Move({}, false);
    EXPECT_FALSE(motor->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 1.8f) << "nothing overhead: stands up";
}

TEST_F(Motor2dTest, UnderATableTheBodyStaysCrouchedUntilTheWayUpIsClear) {
    Move({}, true);
    // Placed only after the crouch. Its underside is at 0.95, above the crouched height of 0.4 but
    // below the standing 1.8, so there is no room to rise.
    Table(1.0f);
    Move({}, false, 3);
    EXPECT_TRUE(motor->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.4f);
    // The table reaches x = 1 and the floor x = 10, so here the body is clear overhead and still
    // on the ground.
    character->transform().SetPosition({4, 0, 0});
    Physics::SyncTransforms();
    Move({}, false);
    EXPECT_FALSE(motor->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 1.8f);
}

TEST_F(Motor2dTest, TheBodyTurnsTowardsTheMoveAtTheBlendedRate) {
    // Sets the frame time to 0.1 s for the direct Move2d call that follows; the rotation is read
    // before another Step can change it.
    Step(0.1f);
    motor->Move2d({1, 0, 0}, false, false); // 90 degrees right, standing: 180 deg/s for 0.1 s
    // The turn amount is in radians and multiplies the rate directly, so the body turns 180 x
    // 1.571 x 0.1 = 28.3 degrees this frame, not 18.
    EXPECT_NEAR(character->transform().rotation().eulerAngles().y, 180 * std::numbers::pi_v<float> / 2 * 0.1f, 0.5f);
}

TEST_F(Motor2dTest, WithoutAuthoredRootMotionTheBodyWalksAtForwardTimesThePresetSpeed) {
    auto& animator = character->AddComponent<Animator>();
    std::string error;
    auto controller = AnimatorController::Parse(
        R"({"parameters": [{"name": "Forward", "type": "float"}], "layers": [{"name": "Base", "states": [{"name": "Grounded", "loop": true}]}]})",
        "test", error);
    ASSERT_TRUE(controller) << error;
    animator.SetController(controller);
    motor->SetAnimator(&animator);
    motor->RootMotionFallbackSpeed = 2;
    for (int i = 0; i < 60; ++i) {
        motor->Move2d({0, 0, 1}, false, false);
        Step(1.0f / 30);
    }
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.z, 2, 0.1f) << "forward 1 x 2 m/s";
    EXPECT_NEAR(v.x, 0, 0.05f);
    // 60 frames of 1/30 s make 2 s, at most 4 m at full speed; 1.5 leaves room for getting under
    // way.
    EXPECT_GT(character->transform().position().z, 1.5f);
}

// Footsteps on a motor driven by hand: the clip played is the record's next, on the surface under it.
class FootstepAudioTest : public Motor2dTest {
protected:
    // Has to be called first in a test, as steps is null until then. The records are filled in
    // before the Step, so the component's first frame already sees them.
    void Steps(bool withCement) {
        auto& source = character->AddComponent<AudioSource>();
        steps = &character->AddComponent<FootstepAudio>();
        steps->Audio.AudioSource = &source;
        clipA = AudioClip::Create("StepA", 1, 8000, std::vector<float>(80, 0.1f));
        clipB = AudioClip::Create("StepB", 1, 8000, std::vector<float>(80, 0.1f));
        FootstepAudio::StepCycleData wood;
        wood.Ground = FootstepAudio::GroundType::Wood;
        wood.CycleAudio = {clipA, clipB};
        steps->StepCyclesData = {wood};
        if (withCement) {
            FootstepAudio::StepCycleData cement;
            cement.Ground = FootstepAudio::GroundType::Cement;
            cement.CycleAudio = {clipA, clipB};
            steps->StepCyclesData.push_back(cement);
        }
        Step();
    }
    FootstepAudio* steps = nullptr;
    std::shared_ptr<AudioClip> clipA, clipB;
};

TEST_F(FootstepAudioTest, StepsComeAtTheIntervalAndPlayTheNextClipOfTheSurface) {
    Steps(true);
    motor->ForwardAmount = 0.4f;
    motor->GroundTag = "GroundWood";
    // The timer runs for 1.0 s, past the first step at 0.6 and short of a second at 1.2. The 0.7 s
    // below brings it to 1.7, past the second and short of a third. The index moves on before a
    // clip is played, so with two clips it goes 0, 1, 0.
    StepFrames(10, 0.1f); // one step at 0.6 s
    EXPECT_NEAR(steps->stepInterval(), 0.6f, 1e-5f);
    ASSERT_NE(steps->currentRecord(), nullptr);
    EXPECT_EQ(steps->currentRecord()->Ground, FootstepAudio::GroundType::Wood);
    EXPECT_EQ(steps->currentRecord()->nextClip, 1) << "the first step plays the second clip";
    StepFrames(7, 0.1f);
    EXPECT_EQ(steps->currentRecord()->nextClip, 0) << "the second wraps round";
}

TEST_F(FootstepAudioTest, ACrouchedOrStandingBodyDoesNotAdvanceTheTimer) {
    Steps(true);
    motor->ForwardAmount = 0;
    StepFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(steps->timer(), 0);
    // At forward 1 a step would be due every 0.3 s, so after 0.5 s only the crouch can explain a
    // timer still at zero.
    motor->ForwardAmount = 1;
    motor->isCrouching = true;
    StepFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(steps->timer(), 0);
}

TEST_F(FootstepAudioTest, WithoutACementRecordTheStepsAreSilentUntilASurfaceWithOneIsReached) {
    Steps(false);
    // Cement is the surface the component falls back on, so leaving its record out means there is
    // no current record at the start. Stone has none here either, and the steps due in the next
    // second must pass without one.
    EXPECT_EQ(steps->currentRecord(), nullptr);
    motor->ForwardAmount = 1;
    motor->GroundTag = "GroundStone";
    StepFrames(10, 0.1f);
    EXPECT_EQ(steps->currentRecord(), nullptr) << "no fault, no sound";
    motor->GroundTag = "GroundWood";
    StepFrames(2, 0.1f);
    ASSERT_NE(steps->currentRecord(), nullptr);
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

class HandAnimationTest : public WorldFixture {};

TEST_F(HandAnimationTest, APoseCrossFadesTheHandLayerIntoTheStateOfItsName) {
    GameObject& character = Make("Character");
    auto& animator = character.AddComponent<Animator>();
    std::string error;
    animator.SetController(AnimatorController::Parse(
        R"({"layers": [{"name": "Base", "states": [{"name": "Grounded"}]},
                       {"name": "Hand", "weight": 1, "states": [{"name": "Bypass"}, {"name": "HoldBoth"},
                                                               {"name": "HoldRight"}, {"name": "HoldLeft"}]}]})",
        "hands", error));
    auto& hands = character.AddComponent<Humanoid::HandAnimation>();
    Step();
    // The layer index is looked up by the name "Hand", and the state names in the controller have
    // to match those of the pose values.
    EXPECT_EQ(hands.handLayer(), 1);
    hands.StateSet(Humanoid::HandAnimation::StateType::HoldLeft);
    EXPECT_EQ(hands.State(), Humanoid::HandAnimation::StateType::HoldLeft);
    Step(0.1f);
    EXPECT_TRUE(animator.IsInTransition(1));
    EXPECT_TRUE(animator.GetNextAnimatorStateInfo(1).IsName("HoldLeft"));
    // Together with the 0.1 s already stepped this makes 0.7 s, enough to finish the half-second
    // fade, after which the target state is the current one.
    StepSeconds(0.6f, 0.1f);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(1).IsName("HoldLeft")) << "after half a second";
}

} // namespace
} // namespace nh::test
