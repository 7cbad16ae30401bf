/*
 * Checks small scene helpers by putting them on objects, running frames and comparing transforms,
 * renderer flags and log lines. The following component is tested at two levels: its blend
 * functions directly with chosen frame times, and the component itself through the update phases.
 * Two tests look at results before a frame has run, because parenting on activation and the list
 * switching of a loaded scene must be done by then.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"
#include "world/utilities/FollowPositionAndRotation.h"
#include "world/utilities/LookAt.h"
#include "world/utilities/MaterialOff.h"
#include "world/utilities/MeshDisableOnAwake.h"
#include "world/utilities/ObjectListActivate.h"
#include "world/utilities/ParentTo.h"

namespace {

using nh::GameObject;
using nh::Quaternion;
using nh::Vector3;

class SceneUtilitiesTest : public nh::test::WorldFixture {};

// Positions that went through rotations or a change of parent are compared by this distance with a
// small tolerance, not for equality.
float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

// The eye stays at the origin, so the normalised target position is the expected forward
// direction. None of the places lies straight above or below, where world up could not fix the
// roll.
TEST_F(SceneUtilitiesTest, LookAtTurnsTheForwardAxisOntoTheTargetEveryFrameWithWorldUp) {
    GameObject& eye = Make("Eye");
    GameObject& target = Make("Target");
    eye.AddComponent<LookAt>().target = &target.transform();
    const Vector3 places[] = {{0, 0, 5}, {4, 0, 0}, {-3, 2, -3}, {0, -1, 2}};
    for (const Vector3& place : places) {
        target.transform().SetPosition(place);
        Step();
        EXPECT_LT(Distance(eye.transform().forward(), place.normalized()), 1e-4f) << place.x << " " << place.z;
        EXPECT_NEAR(eye.transform().right().y, 0.0f, 1e-4f) << "no roll: world up stays up";
    }
}

// The offset is added along world axes: the target is turned and tilted, yet 0.5 lands entirely on
// y, taking it from 1 to 1.5. An offset turned with the target would shift x and z too. No
// smoothing value is set, so this is also the component's default behaviour.
TEST_F(SceneUtilitiesTest, FollowingWithNoSmoothingSnapsExactlyOntoTheTargetPlusOffset) {
    GameObject& follower = Make("Follower");
    GameObject& target = Make("Target");
    target.transform().SetPositionAndRotation({3, 1, -2}, Quaternion::Euler(0, 70, 10));
    auto& follow = follower.AddComponent<FollowPositionAndRotation>();
    follow.target = &target.transform();
    follow.offset = {0, 0.5f, 0};
    Step();
    EXPECT_EQ(follower.transform().position(), (Vector3{3, 1.5f, -2}));
    EXPECT_LT(Quaternion::Angle(follower.transform().rotation(), target.transform().rotation()), 1e-3f);
}

// The share closed in one frame is smoothing times frame time, 5 / 60 = 1/12. From a gap of 12 the
// three frames leave 11, then about 10.08, then about 9.24.
TEST_F(SceneUtilitiesTest, SmoothingFiveAtSixtyFramesASecondClosesATwelfthOfTheGapEachFrame) {
    Vector3 at{0, 0, 0};
    const Vector3 goal{12, 0, 0};
    for (int frame = 0; frame < 3; ++frame) {
        const float gap = Distance(goal, at);
        at = FollowPosition(at, goal, 5.0f, 1.0f / 60.0f);
        EXPECT_NEAR(Distance(goal, at), gap * 11.0f / 12.0f, 1e-4f);
    }
    // Rotation blends the same share: a twelfth of 60 degrees, within the linear blend's small bend.
    const Quaternion turned = FollowRotation(Quaternion::identity(), Quaternion::Euler(0, 60, 0), 5.0f, 1.0f / 60.0f);
    EXPECT_NEAR(turned.eulerAngles().y, 5.0f, 0.2f);
    // A long frame never overshoots.
    EXPECT_EQ(FollowPosition(at, goal, 5.0f, 1.0f), goal);
}

// The target is moved and turned away from the follower's start, so a part that is switched off
// shows as a mismatch: the position stays at the origin or the rotation stays 90 degrees off.
TEST_F(SceneUtilitiesTest, EachFlagAndUpdateTypeFollowsOnlyWhatAndWhenItSays) {
    struct Case {
        bool position, rotation;
        FollowPositionAndRotation::UpdateType type;
    } cases[] = {{false, true, FollowPositionAndRotation::UpdateType::Update},
                 {true, false, FollowPositionAndRotation::UpdateType::LateUpdate},
                 {true, true, FollowPositionAndRotation::UpdateType::FixedUpdate}};
    for (const Case& c : cases) {
        // A clean world per case keeps the previous follower and target out of the next one.
        ResetWorld();
        GameObject& follower = Make("Follower");
        GameObject& target = Make("Target");
        target.transform().SetPositionAndRotation({2, 0, 0}, Quaternion::Euler(0, 90, 0));
        auto& follow = follower.AddComponent<FollowPositionAndRotation>();
        follow.target = &target.transform();
        follow.Position = c.position;
        follow.Rotation = c.rotation;
        follow.UpdateMine = c.type;
        // One long frame instead of a default one: the FixedUpdate case needs a fixed step to fall
        // inside it.
        Step(0.035f);
        EXPECT_EQ(follower.transform().position() == Vector3(2, 0, 0), c.position) << static_cast<int>(c.type);
        EXPECT_EQ(Quaternion::Angle(follower.transform().rotation(), target.transform().rotation()) < 1e-3f, c.rotation)
            << static_cast<int>(c.type);
    }
}

TEST_F(SceneUtilitiesTest, LateFollowingCatchesATargetMovedDuringTheSameFrame) {
    // The target moves in Update; a late follower sits on it at the end of that frame, an Update
    // follower created before the mover one frame behind.
    struct Mover : nh::Component {
        // One unit along x per Update, so the x position equals the number of frames run.
        void Update() override { transform().Translate({1, 0, 0}); }
    };
    GameObject& early = Make("Early");
    GameObject& late = Make("Late");
    GameObject& target = Make("Target");
    // This follower is added before the mover and therefore updates first, reading the target
    // where the last frame left it. Adding the mover earlier would remove the lag this test
    // measures.
    auto& earlyFollow = early.AddComponent<FollowPositionAndRotation>();
    auto& lateFollow = late.AddComponent<FollowPositionAndRotation>();
    earlyFollow.target = lateFollow.target = &target.transform();
    lateFollow.UpdateMine = FollowPositionAndRotation::UpdateType::LateUpdate;
    target.AddComponent<Mover>();
    // In the third frame the early follower copies x = 2, the mover then takes the target to 3,
    // and the late follower copies 3.
    StepFrames(3);
    EXPECT_EQ(late.transform().position().x, 3.0f);
    EXPECT_EQ(early.transform().position().x, 2.0f);
}

// Parenting happens as the component wakes. The tag is inactive while it gets its parent, since on
// an active object the component would wake inside AddComponent with the field still empty; that
// is just what happens to Loose.
TEST_F(SceneUtilitiesTest, ParentToKeepsTheWorldPlacementAndWithoutAParentOnlyLogs) {
    GameObject& shelf = Make("Shelf");
    shelf.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
    GameObject& tag = Make("Tag");
    tag.SetActive(false);
    tag.transform().SetPosition({4, 1, 0});
    tag.AddComponent<ParentTo>().Parent = &shelf.transform();
    GameObject& loose = Make("Loose");
    loose.AddComponent<ParentTo>();

    tag.SetActive(true);
    EXPECT_EQ(tag.transform().parent(), &shelf.transform());
    // The shelf is moved and turned, so keeping the old local values would put the tag somewhere
    // else.
    EXPECT_LT(Distance(tag.transform().position(), {4, 1, 0}), 1e-4f);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Info, "Tag parent to"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Info, "Loose parent to"));
    EXPECT_EQ(loose.transform().parent(), nullptr);
}

TEST_F(SceneUtilitiesTest, LoadingASceneSetsListsAndHidesRenderersBeforeTheFirstFrame) {
    std::string error;
    // The scene covers a null list entry, an object with a child, one that starts inactive, and a
    // MaterialOff naming another object's renderer. Loading is asserted, because the lookups below
    // dereference what they find.
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
        {"id": "hide", "components": [{"type": "ObjectListActivate", "ActivateToggle": false,
                                       "gameObjects": ["a", "b", null]}]},
        {"id": "show", "components": [{"type": "ObjectListActivate", "ActivateToggle": true, "gameObjects": ["c"]}]},
        {"id": "a"}, {"id": "b", "children": [{"id": "child"}]}, {"id": "c", "active": false},
        {"id": "guide", "components": [{"type": "MeshRenderer"}, {"type": "MaterialOff"}]},
        {"id": "other", "components": [{"type": "MeshRenderer"}]},
        {"id": "remote", "components": [{"type": "MeshRenderer"}, {"type": "MaterialOff", "render": "other"}]},
        {"id": "volume", "components": [{"type": "MeshRenderer"}, {"type": "MeshDisableOnAwake"}, {"type": "RemoveComponent"}]}
    ]})",
                                            &error))
        << error;
    // Find passes over inactive objects, so finding nothing means the list switched them off. No
    // frame has run yet: the loading itself did it.
    EXPECT_FALSE(GameObject::Find("a"));
    EXPECT_FALSE(GameObject::Find("b"));
    ASSERT_TRUE(GameObject::Find("c"));
    // The object can still be found, so just its renderer was disabled.
    EXPECT_FALSE(GameObject::Find("volume")->GetComponent<nh::MeshRenderer>()->enabled());
    Step();
    auto* guide = GameObject::Find("guide")->GetComponent<nh::MeshRenderer>();
    // For this object the two effects part: disabling goes to the renderer it names, while the
    // shadow setting goes to the one beside the component.
    auto* remote = GameObject::Find("remote")->GetComponent<nh::MeshRenderer>();
    EXPECT_FALSE(guide->enabled());
    EXPECT_EQ(guide->shadowCastingMode, nh::ShadowCastingMode::Off);
    EXPECT_FALSE(GameObject::Find("other")->GetComponent<nh::MeshRenderer>()->enabled()) << "the named renderer";
    EXPECT_TRUE(remote->enabled()) << "its own stays on";
    EXPECT_EQ(remote->shadowCastingMode, nh::ShadowCastingMode::Off) << "yet casts no shadow";
}

} // namespace
