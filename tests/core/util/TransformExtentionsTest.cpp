/*
 * Checks helpers that parent, rotate, aim and measure transforms, and one that searches
 * descendants by tag. Horizontal helpers drop the y component, and angles read back in the range
 * from 0 to 360.
 */
#include "core/util/TransformExtentions.h"

#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"

namespace {

class TransformExtentionsTest : public nh::test::WorldFixture {};

void ExpectNear(nh::Vector3 actual, nh::Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

TEST_F(TransformExtentionsTest, SetParentPlacesTheChildInTheParentsSpace) {
    nh::Transform& parent = Make("parent").transform();
    parent.SetPosition({5, 0, 0});
    nh::Transform& child = Make("child").transform();
    child.SetPosition({1, 2, 3});
    child.SetEulerAngles({0, 45, 0});
    TransformExtentions::SetParentZero(child, &parent);
    ExpectNear(child.position(), {5, 0, 0});
    ExpectNear(child.localEulerAngles(), {0, 0, 0});
    // Offsets are local: the parent at x 5 and an offset of 1 in y give the world position 5, 1,
    // 0. The parent is unrotated, so local and world angles agree.
    TransformExtentions::SetParent(child, &parent, {0, 1, 0}, {0, 90, 0});
    ExpectNear(child.position(), {5, 1, 0});
    ExpectNear(child.eulerAngles(), {0, 90, 0});
}

TEST_F(TransformExtentionsTest, EulerEditsReadBackInZeroTo360) {
    nh::Transform& t = Make().transform();
    TransformExtentions::AddLocalEulerZ(t, -30);
    EXPECT_NEAR(t.localEulerAngles().z, 330, 1e-3);
    // A positive vertical turn lowers the x angle: 0 - 10 reads back as 350.
    TransformExtentions::RotateVert(t, 10);
    EXPECT_NEAR(t.eulerAngles().x, 350, 1e-3);
}

TEST_F(TransformExtentionsTest, LookAtIgnoresTheTargetsHeight) {
    nh::Transform& t = Make().transform();
    nh::Transform& target = Make().transform();
    target.SetPosition({10, 50, 0});
    TransformExtentions::LookAt(t, target, true);
    ExpectNear(t.forward(), {1, 0, 0});
    TransformExtentions::LookAtLocal(t, target);
    ExpectNear(t.forward(), {1, 0, 0});
}

TEST_F(TransformExtentionsTest, HorizontalMeasuresDropTheHeight) {
    nh::Transform& a = Make().transform();
    nh::Transform& b = Make().transform();
    b.SetPosition({3, 100, 4});
    EXPECT_FLOAT_EQ(TransformExtentions::DistanceXZ(a, b), 5);
    // DistCheap keeps the height, unlike DistanceXZ: the root of 9 + 10000 + 16 is about 100.125.
    EXPECT_NEAR(TransformExtentions::DistCheap(a, b), 100.1249, 1e-3);
    ExpectNear(TransformExtentions::PosXZVec3(b), {3, 0, 4});
    ExpectNear(TransformExtentions::DirHoriz(a, 90), {1, 0, 0});
    ExpectNear(TransformExtentions::DirVert(a, 90), {0, 1, 0});
}

TEST_F(TransformExtentionsTest, TaggedDescendantsAreFoundDepthFirstActiveOrNot) {
    nh::GameObject& root = Make("root");
    root.SetTag("Scenario");
    nh::GameObject& plain = Make("plain", &root.transform());
    nh::GameObject& grandchild = Make("grandchild", &plain.transform());
    grandchild.SetTag("Scenario");
    nh::GameObject& sibling = Make("sibling", &root.transform());
    sibling.SetTag("Scenario");
    sibling.SetActive(false);
    // The root carries the tag too but is left out. The untagged child is still descended through,
    // which puts the grandchild ahead of the sibling.
    EXPECT_EQ(TransformExtentions::FindGameObjectsByTagInChildren(root.transform(), "Scenario"),
              (std::vector<nh::GameObject*>{&grandchild, &sibling}));
}

} // namespace

namespace {

TEST_F(TransformExtentionsTest, DORotateYTurnsToTheYawAloneOverTheDuration) {
    nh::Transform& t = Make("turner").transform();
    t.SetEulerAngles({30, 10, 20});
    TransformExtentions::DORotateY(t, {45, 90, 60}, 0.35f).SetEase(nh::Ease::Linear);
    // Twenty frames of 0.035 s make 0.7 s, twice the duration, so the turn has ended. Only the yaw
    // of the target is used, and the x and z angles end at 0 instead of keeping 30 and 20.
    StepFrames(20, 0.035f);
    ExpectNear(t.eulerAngles(), {0, 90, 0});
}

} // namespace
