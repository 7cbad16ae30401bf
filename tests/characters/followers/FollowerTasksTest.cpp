/*
 * Pins down two decisions about followers: whether one that lags behind may be moved to a marker,
 * and which transform the PickObjective graph task names. The first is a plain function of a
 * FollowerWarpCheck and needs no world, so it is tried on bare values. The second reads a
 * FollowerSystem component and is ticked by hand through a GraphContext.
 */
#include <gtest/gtest.h>

#include "characters/followers/FollowerSystem.h"
#include "characters/followers/FollowerTasks.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

TEST(FollowerWarpRuleTest, AFarFollowerWarpsOnlyToAMarkerClearOfThePlayerOutOfViewAndNearTheMesh) {
    // 12 m behind, marker 3 m back, 120 degrees off the view of a 60-degree camera, mesh near: warps.
    const FollowerWarpCheck due{true, 12, 10, 3, 120, 60, true};
    EXPECT_TRUE(FollowerWarpDue(due));
    struct Case {
        const char* what;
        FollowerWarpCheck check;
    };
    auto with = [&](auto change) {
        FollowerWarpCheck c = due;
        change(c);
        return c;
    };
    // Each case changes one field of a check that passes, so a refusal can come from that field
    // alone. Equality refuses too: 10 m against a limit of 10, or 60 degrees against a 60-degree
    // camera, which also shows that the limit is not half the field of view.
    const Case refused[] = {
        {"not in use", with([](FollowerWarpCheck& c) { c.inUse = false; })},
        {"within tooFarDist", with([](FollowerWarpCheck& c) { c.victimToPlayer = 10; })},
        {"marker at the player", with([](FollowerWarpCheck& c) { c.markerToPlayer = 1.5f; })},
        {"marker in view", with([](FollowerWarpCheck& c) { c.markerViewAngle = 30; })},
        {"marker at the field of view's edge", with([](FollowerWarpCheck& c) { c.markerViewAngle = 60; })},
        {"no mesh near the marker", with([](FollowerWarpCheck& c) { c.meshNearMarker = false; })},
    };
    for (const Case& c : refused) EXPECT_FALSE(FollowerWarpDue(c.check)) << c.what;
}

class PickObjectiveTest : public VictimFixture {};

TEST_F(PickObjectiveTest, NamesTheFirstFollowerElseThePlayer) {
    GameObject& player = Make("Player");
    FollowerSystem& followers = player.AddComponent<FollowerSystem>();
    Captive ada = MakeCaptive("Ada"), bram = MakeCaptive("Bram");
    GraphContext context;
    context.agent = &player;
    auto pick = [&] {
        GraphTasks::PickObjective task;
        task.SetContext(&context);
        task.playerFollowerSystem.SetLiteral(Ref<FollowerSystem>(&followers));
        Ref<Transform> chosen;
        // The task writes its answer into this parameter, so it gets an empty value first and is
        // read back after the tick.
        task.objective.SetLiteral({});
        EXPECT_EQ(task.Tick(), Status::Success);
        chosen = task.objective.value();
        return chosen.Get();
    };
    EXPECT_EQ(pick(), &player.transform());
    followers.SetFollowingVictims({ada.bind, bram.bind});
    EXPECT_EQ(pick(), &ada.object->transform());
}

} // namespace
} // namespace nh::test
