#include <gtest/gtest.h>

#include "engine/anim/HitReaction.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A rig of a spine and a chest standing up the y axis, with two hit points: the body (an effector
// point bending both) and the chest alone.
class HitReactionTest : public WorldFixture {
protected:
    HitReactionTest() {
        GameObject& rig = Make("Rig");
        reaction = &rig.AddComponent<HitReaction>();
        spine = &Make("Spine", &rig.transform()).transform();
        chest = &Make("Chest", spine).transform();
        chest->SetLocalPosition({0, 0.4f, 0});
        body = &Make("BodyCollider", &rig.transform()).AddComponent<HitReaction>(); // any component stands for one
        head = &Make("HeadCollider", chest).AddComponent<HitReaction>();
        reaction->effectorHitPoints.push_back({body, {spine, chest}, 0.5f});
        reaction->boneHitPoints.push_back({head, {chest}, 1});
        Step();
    }
    static float Angle(const Transform& t) { return Quaternion::Angle(Quaternion::identity(), t.localRotation()); }

    HitReaction* reaction = nullptr;
    Transform* spine = nullptr;
    Transform* chest = nullptr;
    Component* body = nullptr;
    Component* head = nullptr;
};

TEST_F(HitReactionTest, AHitBendsItsBonesAwayFromTheForceAndTheyEaseBack) {
    ASSERT_TRUE(reaction->Hit(body, {0, 0, 20}, {0, 0.5f, -0.1f}));
    Step(0.02f);
    EXPECT_GT(Angle(*spine), 10.0f);
    EXPECT_NEAR(Angle(*chest), Angle(*spine) * 0.5f, 1.0f) << "each bone by the weight of the one before";
    EXPECT_GT(chest->position().z, 0.05f) << "pushed along the force";
    StepSeconds(0.5f);
    EXPECT_FALSE(reaction->isReacting());
    EXPECT_LT(Angle(*spine), 0.01f) << "back to its own pose";
    EXPECT_LT(Angle(*chest), 0.01f);
}

TEST_F(HitReactionTest, OnlyItsOwnHitPointsReactAndTheBendIsCappedAndLaidOverTheAnimatedPose) {
    Component* stranger = &Make("Stranger").AddComponent<HitReaction>();
    EXPECT_FALSE(reaction->Hit(stranger, {0, 0, 20}, {}));
    EXPECT_FALSE(reaction->Hit(nullptr, {0, 0, 20}, {}));
    EXPECT_FALSE(reaction->isReacting());
    reaction->maxDegrees = 15;
    ASSERT_TRUE(reaction->Hit(head, {0, 0, 1000}, {0, 0.8f, -0.1f}));
    Step(0.001f);
    EXPECT_LE(Angle(*chest), 15.01f);
    EXPECT_LT(Angle(*spine), 0.01f) << "a bone point bends only its own bones";
    // Something animating the chest writes a pose of its own: the bend goes on top of that one.
    chest->SetLocalRotation(Quaternion::Euler({0, 90, 0}));
    StepSeconds(0.5f);
    EXPECT_NEAR(Quaternion::Angle(chest->localRotation(), Quaternion::Euler({0, 90, 0})), 0, 0.01f);
}

} // namespace
} // namespace nh::test
