/*
 * Tests two conditions that decide whether the killer sees a target: one casts lines to sight
 * points within a range and cone and counts time in view, the other weighs the target's light
 * level against its distance. The fixture keeps the target object inactive and gives it a separate
 * sight point, which Place moves along with it. See steps a frame and then checks, so the step's
 * length is the time the check counts. The light tests build on the same scene but call Check
 * directly, since their result does not depend on time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/KillerSightTasks.h"
#include "characters/SightDetectable.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/CharacterController.h"
#include "player/FirstPersonController.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using Detectable::SightDetectable;
using GraphTasks::CanSeeSightDetectable;
using GraphTasks::CheckIlluminationSightDetectabke;

// The killer at eye height at the origin looking along +z; the target a sight point (a small box of
// its own on the sight-point layer) and a target object whose light level is set by hand.
class KillerSightTasksTest : public SensesFixture {
protected:
    KillerSightTasksTest() {
        GameObject& killer = Make("Killer");
        killer.transform().SetPosition({0, 1, 0});
        GraphOwner& owner = killer.AddComponent<GraphOwner>();
        owner.startOnEnable = false;
        context.owner = &owner;
        context.agent = &killer;
        GameObject& body = Make("Target");
        body.SetActive(false); // read, never run: its light level is set by hand
        body.SetTag("Player");
        target = &body.AddComponent<SightDetectable>();
        // Not a child of the target, which stays inactive.
        point = &Box("SightPoint", {0, 1, 10}, SightPointLayer, {0.3f, 0.3f, 0.3f});
        // The point box is on a layer the lines can hit, so reaching it proves a clear view, while
        // a wall on the other layer in the mask stops the line first.
        target->SightColliders = {&point->transform()};
        sight = Task<CanSeeSightDetectable>();
        sight->SightDetectableTarget.SetLiteral(target);
        sight->sightLayers.SetLiteral({Bit(WallLayer) | Bit(SightPointLayer)});
        sight->delayToSpot.SetLiteral(0.25f);
        Place({0, 1, 10});
    }

    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    void Place(Vector3 at) {
        target->transform().SetPosition(at);
        point->transform().SetPosition(at);
        // Physics queries use the colliders' last synchronised poses, so without this a line cast
        // right after the move would still meet the point at its old place.
        Physics::SyncTransforms();
    }
    bool See(float dt = 0.1f) {
        // The step comes first so that dt is already the current frame time when Check adds it to
        // the count.
        Step(dt);
        return sight->Check();
    }

    GraphContext context;
    SightDetectable* target = nullptr;
    GameObject* point = nullptr;
    // Declared after context and so destroyed before it, as this task was given the context's
    // address.
    std::unique_ptr<CanSeeSightDetectable> sight;
};

TEST_F(KillerSightTasksTest, RangeConeAndLineDecideWhatIsSeen) {
    sight->delayToSpot.SetLiteral(0);
    sight->maxDistance.SetLiteral(10);
    sight->viewAngle.SetLiteral(70);
    struct Case {
        const char* what;
        Vector3 at;
        bool wall;
        bool seen;
    };
    // The view angle is measured from straight ahead to one side, not across the whole cone. With
    // 70, the point {6, 1, 3} lies atan(6/3) = 63 degrees off and is seen, while {6, 1, 1} lies 81
    // degrees off and is not. The range is inclusive: a distance of exactly 10 counts.
    const Case cases[] = {
        {"straight ahead at the range", {0, 1, 10}, false, true},
        {"beyond the range", {0, 1, 10.5f}, false, false},
        {"inside the cone", {6, 1, 3}, false, true},
        {"outside the cone", {6, 1, 1}, false, false},
        {"behind a wall", {0, 1, 8}, true, false},
        {"behind the killer", {0, 1, -5}, false, false},
    };
    GameObject& wall = Wall({0, 1, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wall.SetActive(c.wall);
        Place(c.at);
        EXPECT_EQ(See(), c.seen);
        EXPECT_EQ(sight->CanSeeOutput.value(), c.seen);
    }
}

TEST_F(KillerSightTasksTest, APointExactlyAtTheViewAngleIsOutsideTheCone) {
    sight->delayToSpot.SetLiteral(0);
    sight->viewAngle.SetLiteral(90);
    Place({5, 1, 0});
    EXPECT_FALSE(See());
    // atan(5/0.2) is about 87.7 degrees, just under the limit of 90. The comparison is strict, so
    // the point at exactly 90 above fails.
    Place({5, 1, 0.2f});
    EXPECT_TRUE(See());
}

TEST_F(KillerSightTasksTest, SpottingTakesDelayToSpotOfSightAndRepeatsOncePerDelay) {
    // 0.1 s a frame against 0.25 s: true on the third evaluation of every run of three.
    const bool expected[] = {false, false, true, false, false, true};
    for (bool e : expected) EXPECT_EQ(See(), e);
}

TEST_F(KillerSightTasksTest, OutOfRangeKeepsTheCountAndOutOfSightRestartsIt) {
    sight->maxDistance.SetLiteral(12);
    EXPECT_FALSE(See());
    EXPECT_FALSE(See());
    // Too far away ends the evaluation without touching the count, which stays at 0.2 s. One more
    // frame in range makes 0.3 s, past the delay of 0.25 s.
    Place({0, 1, 13});
    EXPECT_FALSE(See());
    Place({0, 1, 10});
    EXPECT_TRUE(See()) << "0.2 s kept from before plus this frame";
    EXPECT_FALSE(See());
    EXPECT_FALSE(See());
    // Within range but outside the cone, so the count of 0.2 s is dropped. Had it been kept, the
    // next frame in view would have reached 0.3 s and spotted.
    Place({0, 1, -5});
    EXPECT_FALSE(See());
    Place({0, 1, 10});
    EXPECT_FALSE(See()) << "the count started again from zero";
    target->SightColliders = {Ref<Transform>()};
    EXPECT_FALSE(See()) << "an empty sight point is skipped, never seen";
    EXPECT_EQ(sight->delayCount(), 0.0f);
}

TEST_F(KillerSightTasksTest, InsideTheAwarenessDistanceEveryEvaluationSpots) {
    sight->awarnessDistance.SetLiteral(11);
    // Three frames of 0.01 s come nowhere near the delay of 0.25 s; the target at distance 10 lies
    // inside the awareness distance of 11, which bypasses the count.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(See(0.01f));
}

TEST_F(KillerSightTasksTest, SpottingWhileLookingForThePlayerNamesTheTargetAndIgnoreHoldsUnlessChasing) {
    sight->delayToSpot.SetLiteral(0);
    sight->isLookingForPlayer.SetLiteral(true);
    sight->Ignore.SetLiteral(true);
    EXPECT_FALSE(See());
    EXPECT_FALSE(sight->playerSeen.value());
    // Ignore is overridden by a chase, but playerSeen is written only while looking and not
    // chasing. Each flag is therefore changed on its own before the final check expects the target
    // to be named.
    sight->isChasing.SetLiteral(true);
    EXPECT_TRUE(See()) << "a chase is not ignored";
    EXPECT_FALSE(sight->playerSeen.value()) << "the chase already has its target";
    sight->isChasing.SetLiteral(false);
    sight->Ignore.SetLiteral(false);
    EXPECT_TRUE(See());
    EXPECT_TRUE(sight->playerSeen.value());
    EXPECT_EQ(sight->CurrentTarget.value().Get(), &target->gameObject());
}

TEST_F(KillerSightTasksTest, AReverseCheckPointMustBeReachedFromTheTarget) {
    sight->delayToSpot.SetLiteral(0);
    GameObject& eyes = Box("Eyes", {0, 1, 0.4f}, AgentLayer, {0.2f, 0.2f, 0.2f});
    Physics::SyncTransforms();
    sight->ReverseCheckPoint.SetLiteral(&eyes.transform());
    sight->ReverseCheckPoint.Bind("Eyes"); // bound: a blackboard-less binding reads the literal
    // The reverse line must hit the eyes themselves, so their layer belongs in this mask along
    // with the walls that may block it.
    sight->reverseSightLayers.SetLiteral({Bit(WallLayer) | Bit(AgentLayer)});
    EXPECT_TRUE(See());
    // Stands at z = 1, between the eyes at 0.4 and the sight point at 10, where it crosses both
    // lines. Walls are then taken out of the forward mask so that a failure can only come from the
    // reverse line.
    Box("Visor", {0, 1, 1}, WallLayer, {1, 1, 0.1f});
    Physics::SyncTransforms();
    sight->sightLayers.SetLiteral({Bit(SightPointLayer)}); // the forward line passes the visor
    EXPECT_FALSE(See()) << "the reverse line stops at the visor";
}

// A player (tag "Player" with a body controller) at a chosen distance and light level, against
// curves where the light needed standing is the distance / 20 and crouched half a unit more.
class IlluminationConditionTest : public KillerSightTasksTest {
protected:
    IlluminationConditionTest() {
        // Added to the inactive target, so the controller is only read for its crouching flag and
        // never moves anything.
        controller = &target->gameObject().AddComponent<OrsolinClone::FirstPersonController>();
        lit = Task<CheckIlluminationSightDetectabke>();
        lit->SightDetectableTarget.SetLiteral(target);
        lit->SightCurve.SetLiteral({Vector2{0, 0}, Vector2{1, 1}});
        lit->SightCurveCrouching.SetLiteral({Vector2{0, 0.5f}, Vector2{1, 1.5f}});
        lit->SightDelayCurve.SetLiteral({Vector2{0, 2}, Vector2{1, 0}});
        lit->SightDistanceMax.SetLiteral(20);
    }
    OrsolinClone::FirstPersonController* controller = nullptr;
    std::unique_ptr<CheckIlluminationSightDetectabke> lit;
};

TEST_F(IlluminationConditionTest, TheLightNeededGrowsWithDistanceAndCrouchingAndTheDelayShrinksWithLight) {
    struct Case {
        const char* what;
        float distance;
        float light;
        bool crouching;
        bool seen;
        float delay; // -1: not written
    };
    // At distance 10 of 20 the curves ask for light 0.5 standing and 1.0 crouched. The delay curve
    // gives 2 - 2 x 0.6 = 0.8 at light 0.6, which the crouched case gets whole and the standing
    // case halved to 0.4; light 0.4 gives 1.2, halved to 0.6. The 2.5 m and 30 m gates are
    // inclusive and decide before a delay is written, so the -1 stays.
    const Case cases[] = {
        {"within 2.5 m always", 2.5f, 0, false, true, -1},     {"from 30 m never", 30, 100, false, false, -1},
        {"standing, lit enough", 10, 0.6f, false, true, 0.4f}, {"standing, too dark", 10, 0.4f, false, false, 0.6f},
        {"crouched, same light", 10, 0.6f, true, false, 0.8f}, {"crouched, well lit", 10, 1.2f, true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lit->SightDelay.SetLiteral(-1);
        Place({0, 1, c.distance + 1}); // the distance is to the target's own position, at the feet
        target->transform().SetPosition({0, 1, c.distance});
        target->Illumination = c.light;
        controller->isCrouching = c.crouching;
        EXPECT_EQ(lit->Check(), c.seen);
        EXPECT_EQ(lit->CanSeeOutput.value(), c.seen);
        EXPECT_NEAR(lit->SightDelay.value(), c.delay, 1e-4f);
    }
}

TEST_F(IlluminationConditionTest, OtherTargetsHaveNoDistanceGatesAndTheDefaultDelayClamp) {
    target->gameObject().SetTag("Victim");
    // 40 / 20 = 2 lies past the last key, so the light needed is 1 and 1.5 is enough; a player
    // this far off would be refused at 30 m. At 2 m a player would be seen in any light, but this
    // target still needs 0.1 and has -1.
    target->transform().SetPosition({0, 1, 40});
    target->Illumination = 1.5f;
    EXPECT_TRUE(lit->Check()) << "the curve is held at its last key beyond the distance";
    target->transform().SetPosition({0, 1, 2});
    target->Illumination = -1;
    EXPECT_FALSE(lit->Check());
    // Light -1 lies before the first key of the delay curve, so that key's value of 2 is held.
    EXPECT_EQ(lit->SightDelay.value(), 2.0f);
}

} // namespace
} // namespace nh::test
