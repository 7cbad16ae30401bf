#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

struct ClampCase {
    float angle, clamp;
    int smoothing;
    float low, high; // the granted turn lies in [low, high]
};

class LookAtClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(LookAtClampTest, GrantsTheTurnWithinTheLimit) {
    const ClampCase c = GetParam();
    const float turned = LookAtClampedAngle(c.angle, c.clamp, c.smoothing);
    EXPECT_GE(turned, c.low - 1e-3f);
    EXPECT_LE(turned, c.high + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, LookAtClampTest,
                         ::testing::Values(ClampCase{120, 0, 0, 120, 120},  // no clamp: free
                                           ClampCase{120, 1, 0, 0, 0},      // full clamp: no turn
                                           ClampCase{60, 0.5f, 0, 60, 60},  // inside the 90 degree limit
                                           ClampCase{150, 0.5f, 0, 90, 90}, // stops at the limit
                                           ClampCase{30, 0.5f, 2, 30, 30},  // below the smoothed knee
                                           ClampCase{85, 0.5f, 2, 75, 89},  // eased before the limit
                                           ClampCase{179, 0.5f, 2, 85, 90}, // closes on the limit, never past
                                           ClampCase{179, 0.5f, 9, 70, 90}, // smoothing above 4 acts as 4
                                           ClampCase{40, -1, 0, 40, 40}));  // weights out of range are clamped

// A rig facing +z: hips at 1 m, two spine bones, a head at 1.7 m and one eye.
class LookAtIKTest : public WorldFixture {
protected:
    void SetUp() override {
        GameObject& root = Make("Rig");
        rig = &root.transform();
        spine1 = &Make("spine_01", rig).transform();
        spine1->SetLocalPosition({0, 1, 0});
        spine2 = &Make("spine_02", spine1).transform();
        spine2->SetLocalPosition({0, 0.3f, 0});
        head = &Make("head", spine2).transform();
        head->SetLocalPosition({0, 0.4f, 0});
        eye = &Make("eye", head).transform();
        eye->SetLocalPosition({0, 0.1f, 0.1f});
        goal = &Make("Goal").transform();
        ik = &root.AddComponent<LookAtIK>();
        ik->spine = {spine1, spine2};
        ik->head = head;
        ik->eyes = {eye};
        ik->target = goal;
        ik->clampSmoothing = 0;
        Step();
    }
    // Degrees between the head's look (its forward: the rig's rest forward) and the way to the goal.
    float HeadOff() const { return Vector3::Angle(head->forward(), goal->position() - head->position()); }
    float HeadTurn() const { return Vector3::Angle(Vector3::forward(), head->forward()); }

    Transform *rig = nullptr, *spine1 = nullptr, *spine2 = nullptr, *head = nullptr, *eye = nullptr, *goal = nullptr;
    LookAtIK* ik = nullptr;
};

TEST_F(LookAtIKTest, FullWeightsWithoutClampTurnTheHeadOntoTheTarget) {
    goal->SetPosition({3, 1.7f, 0}); // 90 degrees to the right
    ik->clampWeight = ik->clampWeightHead = ik->clampWeightEyes = 0;
    ik->bodyWeight = 0.5f;
    ik->headWeight = ik->eyesWeight = 1;
    Step();
    EXPECT_LT(HeadOff(), 3.0f);
    // The spine took part of the turn, the head the rest.
    EXPECT_GT(Vector3::Angle(Vector3::forward(), spine2->rotation() * Vector3::forward()), 30.0f);
    EXPECT_LT(Vector3::Angle(eye->forward(), goal->position() - eye->position()), 3.0f);
}

TEST_F(LookAtIKTest, MasterWeightZeroLeavesThePoseAlone) {
    goal->SetPosition({3, 1.7f, 0});
    ik->IKPositionWeight = 0;
    Step();
    EXPECT_NEAR(HeadTurn(), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), spine1->forward()), 0, 1e-3f);
}

TEST_F(LookAtIKTest, ClampStopsTheTurnAtItsLimit) {
    goal->SetPosition({-1, 1.7f, -3}); // behind and to the left: about 160 degrees away
    ik->bodyWeight = 0;
    ik->headWeight = 1;
    ik->clampWeight = 0;
    ik->clampWeightHead = 0.5f; // 90 degrees at most
    Step();
    EXPECT_NEAR(HeadTurn(), 90, 2.0f);
}

TEST_F(LookAtIKTest, BodyWeightSharesTheTurnEvenlyAlongTheSpine) {
    goal->SetPosition({10, 1.7f, 10}); // 45 degrees to the right, far away
    ik->clampWeight = 0;
    ik->bodyWeight = 1;
    ik->headWeight = 0;
    ik->eyesWeight = 0;
    Step();
    const float lower = Vector3::Angle(Vector3::forward(), spine1->forward());
    const float upper = Vector3::Angle(Vector3::forward(), spine2->forward());
    EXPECT_NEAR(lower, upper / 2, 2.0f);
    EXPECT_NEAR(upper, 45, 3.0f);
}

TEST_F(LookAtIKTest, TurnsDoNotAddUpOverFrames) {
    goal->SetPosition({3, 1.7f, 3});
    ik->clampWeight = 0;
    ik->bodyWeight = 0.3f;
    ik->headWeight = 0.5f;
    Step();
    const float first = HeadTurn();
    StepFrames(10);
    EXPECT_NEAR(HeadTurn(), first, 0.5f);
    // Weight 0 again: the unanimated bones go back to their pose at the next frame.
    ik->IKPositionWeight = 0;
    Step();
    EXPECT_NEAR(HeadTurn(), 0, 1e-2f);
}

TEST_F(LookAtIKTest, DisablingPutsTheBonesBack) {
    goal->SetPosition({3, 1.7f, 0});
    Step();
    EXPECT_GT(HeadTurn(), 10.0f);
    ik->SetEnabled(false);
    EXPECT_NEAR(HeadTurn(), 0, 1e-2f);
}

TEST_F(LookAtIKTest, LooksAtThePositionWithoutATarget) {
    ik->target = nullptr;
    ik->IKPosition = {3, 1.7f, 0};
    ik->clampWeight = ik->clampWeightHead = 0;
    ik->bodyWeight = 0;
    ik->headWeight = 1;
    Step();
    EXPECT_LT(Vector3::Angle(head->forward(), Vector3{3, 1.7f, 0} - head->position()), 2.0f);
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

class LookAtIKOverAnimationTest : public WorldFixture {};

TEST_F(LookAtIKOverAnimationTest, TheLookActsOnThePoseTheAnimatorGaveThisFrame) {
    std::string error;
    auto controller = AnimatorController::Parse(
        R"({"parameters": [], "layers": [{"name": "Base", "states": [{"name": "Glance", "loop": true, "length": 1,
            "bones": [{"bone": "head", "keys": [{"time": 0, "rotation": [0, -30, 0]}, {"time": 1, "rotation": [0, -30, 0]}]}]}]}]})",
        "glance.json", error);
    ASSERT_TRUE(controller) << error;
    GameObject& rig = Make("Rig");
    Transform& head = Make("head", &rig.transform()).transform();
    head.SetLocalPosition({0, 1.7f, 0});
    rig.AddComponent<Animator>().SetController(controller);
    GameObject& goal = Make("Goal");
    goal.transform().SetPosition({3, 1.7f, 0});
    auto& ik = rig.AddComponent<LookAtIK>();
    ik.head = &head;
    ik.target = &goal.transform();
    ik.bodyWeight = 0;
    ik.headWeight = 1;
    ik.clampWeight = ik.clampWeightHead = 0;
    StepFrames(3);
    EXPECT_LT(Vector3::Angle(head.forward(), Vector3::right()), 2.0f) << "onto the target, over the animated glance";
    ik.IKPositionWeight = 0;
    StepFrames(2);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), head.forward(), Vector3::up()), -30, 1.0f)
        << "the animated pose, untouched";
}

} // namespace
} // namespace nh::test
