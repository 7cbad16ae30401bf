/*
 * Checks whether a collider is seen by the player's camera, first through the hub request that
 * InCameraViewCheck answers, then through the IsOnCamera graph task, which also wants it seen for
 * some time. A request carries a position and a collider, and the answer comes back in its Result
 * field. Both parts use real boxes and walls, so a wall in between hides the target.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/InCameraViewCheck.h"
#include "characters/KillerSightTasks.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/Camera.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using GameCamera::InCameraView;
using GameCamera::InCameraViewCheck;

// The player's camera at the origin looking along +z, with the view check on it; targets are boxes
// on the "Agent" layer, walls on "Wall".
class InCameraViewCheckTest : public SensesFixture {
protected:
    InCameraViewCheckTest() {
        GameObject& eye = Make("PlayerCamera");
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
        check = &eye.AddComponent<InCameraViewCheck>();
        Step();
    }
    bool Ask(Collider& collider, Vector3 position) {
        // Colliders may have been made since the last frame, so their places are passed to the
        // physics before the request is raised.
        Physics::SyncTransforms();
        InCameraView request{position, &collider};
        Message::InCameraViewCheckEvent.Raise(request);
        return request.Result;
    }
    Collider& Target(Vector3 at) { return *Box("Killer", at, AgentLayer, {0.6f, 1.8f, 0.6f}).GetComponent<Collider>(); }

    InCameraViewCheck* check = nullptr;
};

TEST_F(InCameraViewCheckTest, ARequestIsTrueOnlyForAColliderInViewWithNothingInBetween) {
    Collider& ahead = Target({0, 0, 8});
    EXPECT_TRUE(Ask(ahead, {0, 0, 8})) << "in view, nothing between";
    // The position and the collider are separate parts of a request. The line to x = 3 misses a
    // box that reaches only 0.3 to each side, so the answer is false although the collider itself
    // is in plain view.
    EXPECT_FALSE(Ask(ahead, {3, 0, 8})) << "the line passes beside the collider";
    Collider& behind = Target({0, 0, -8});
    EXPECT_FALSE(Ask(behind, {0, 0, -8})) << "behind the camera";
    Wall({0, 0, 4});
    EXPECT_FALSE(Ask(ahead, {0, 0, 8})) << "behind a wall";
    check->SetEnabled(false);
    InCameraView unanswered{{0, 0, 8}, &ahead};
    // Result is set to true beforehand because the wall still hides the target: an enabled check
    // would write false, so a true that survives shows that nobody answered.
    unanswered.Result = true;
    Message::InCameraViewCheckEvent.Raise(unanswered);
    EXPECT_TRUE(unanswered.Result) << "a disabled check does not answer";
}

TEST_F(InCameraViewCheckTest, IsOnCameraNeedsLongerThanItsDelayOnScreenAndRestartsWhenHidden) {
    GameObject& killer = Box("Killer", {0, 0.9f, 6}, AgentLayer, {0.6f, 1.8f, 0.6f});
    GraphOwner& owner = killer.AddComponent<GraphOwner>();
    // The graph must not run by itself; the test calls the task's Check by hand, once per frame.
    owner.startOnEnable = false;
    GraphContext context;
    context.owner = &owner;
    context.agent = &killer;
    GraphTasks::IsOnCamera onCamera;
    onCamera.SetContext(&context);
    onCamera.Collider.SetLiteral(killer.GetComponent<Collider>());
    onCamera.Delay.SetLiteral(0.25f);
    // The mask holds both layers so that the wall can block the line and the killer can be hit by
    // it.
    onCamera.layers.SetLiteral({Bit(WallLayer) | Bit(AgentLayer)});
    onCamera.OnCameraOutput.Bind("OnCamera"); // no blackboard: the literal takes the output
    const auto evaluate = [&] {
        Step(0.1f);
        return onCamera.Check();
    };
    // Frames of 0.1 s against a delay of 0.25 s give 0.1, 0.2 and 0.3, so the third check is the
    // first to pass. The count then starts over, which gives the same pattern again.
    const bool expected[] = {false, false, true, false, false, true};
    for (bool e : expected) EXPECT_EQ(evaluate(), e);
    EXPECT_TRUE(onCamera.OnCameraOutput.value());
    EXPECT_FALSE(evaluate());
    GameObject& wall = Wall({0, 1, 3});
    EXPECT_FALSE(evaluate()) << "hidden: the count restarts";
    // The wall is removed at once, so the very next check sees the killer. Two false answers must
    // follow: had the 0.1 s from before the wall been kept, the second check would already reach
    // 0.3 and pass.
    world().DestroyImmediate(wall);
    EXPECT_FALSE(evaluate());
    EXPECT_FALSE(evaluate());
    EXPECT_TRUE(evaluate());
    check->gameObject().SetTag("Untagged");
    EXPECT_FALSE(evaluate()) << "no main camera";
}

} // namespace
} // namespace nh::test
