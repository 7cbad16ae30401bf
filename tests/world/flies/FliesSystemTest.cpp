/*
 * Checks a cloud of flies from its spawning to the rules that switch it off when no camera sees
 * it. The cloud gives its flies new targets about every half second and moves them while it is on.
 * Its renderer reports whether it is seen, and the distance to the main camera decides whether an
 * unseen cloud rests at once or is tracked until a later retarget. Tests that loop over rows reset
 * the world and call SetUp again, so that each row has its own camera and cloud.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/WorldFixture.h"
#include "world/flies/FliesSystem.h"
#include "world/flies/Fly.h"

namespace nh::test {
namespace {

// The main camera at the origin looking along +Z; a cloud reports its visibility through a
// meshless renderer at its centre, as the house's clouds do.
class FliesSystemTest : public WorldFixture {
protected:
    // Also called by hand after ResetWorld, since the camera pointer has to move to the new
    // world's camera before LookAway or LookBack uses it.
    void SetUp() override {
        GameObject& eye = Make("Eye");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
    }
    FliesSystem& MakeCloud(Vector3 at, int flies = 5) {
        GameObject& object = Make("Flies");
        // Inactive while it is put together, so the cloud does not start before its count and
        // radius are set.
        object.SetActive(false);
        object.transform().SetPosition(at);
        object.AddComponent<MeshRenderer>().primitive = PrimitiveType::None;
        FliesSystem& cloud = object.AddComponent<FliesSystem>();
        cloud.count = flies;
        cloud.radius = 0.5f;
        object.SetActive(true);
        return cloud;
    }
    std::vector<Vector3> FlyPositions(const FliesSystem& cloud) const {
        std::vector<Vector3> at;
        for (const Ref<Fly>& fly : cloud.flies) at.push_back(fly->transform().position());
        return at;
    }
    // Half a turn about Y faces the camera along -Z, away from clouds placed on +Z.
    void LookAway() { camera->transform().SetRotation(Quaternion::Euler(0, 180, 0)); }
    void LookBack() { camera->transform().SetRotation(Quaternion::identity()); }

    Camera* camera = nullptr;
};

TEST_F(FliesSystemTest, SpawnsItsFliesAsChildrenInsideTheSphereWithTheirSpeedsAndTrails) {
    struct Case {
        const char* what;
        int count;
        bool useRandom;
        bool useTrail;
    };
    for (const Case& c : {Case{"fixed speeds, trails kept", 5, false, true}, Case{"random speeds", 8, true, true},
                          Case{"trails dropped", 3, false, false}, Case{"none at all", 0, false, true}}) {
        ResetWorld();
        SetUp();
        GameObject& object = Make("Flies");
        object.SetActive(false);
        object.transform().SetPosition({1, 2, 3});
        FliesSystem& cloud = object.AddComponent<FliesSystem>();
        cloud.count = c.count;
        cloud.radius = 2;
        cloud.forwardSpeed = 0.7f;
        cloud.angularSpeed = 4;
        cloud.useRandom = c.useRandom;
        // The ranges leave out the fixed speeds: 0.7 is not in 3 to 4, nor 4 in 5 to 6. A fly that
        // kept the fixed values would fail the random row.
        cloud.randomForward = {3, 4};
        cloud.randomAngular = {5, 6};
        cloud.useTrail = c.useTrail;
        object.SetActive(true);
        Step();
        ASSERT_EQ(cloud.flies.size(), size_t(c.count)) << c.what;
        EXPECT_EQ(object.transform().childCount(), c.count) << c.what;
        EXPECT_TRUE(cloud.run) << c.what;
        for (const Ref<Fly>& fly : cloud.flies) {
            EXPECT_EQ(fly->transform().parent(), &object.transform()) << c.what;
            EXPECT_LE(Vector3::Distance(fly->targetPosition, {1, 2, 3}), 2.0f + 1e-4f) << c.what;
            // A fly may already have moved in the first step, so its position gets 0.1 more than
            // the radius of 2.
            EXPECT_LE(Vector3::Distance(fly->transform().position(), {1, 2, 3}), 2.1f) << c.what;
            if (c.useRandom) {
                EXPECT_TRUE(fly->forwardSpeed >= 3 && fly->forwardSpeed <= 4) << c.what;
                EXPECT_TRUE(fly->angularSpeed >= 5 && fly->angularSpeed <= 6) << c.what;
            } else {
                EXPECT_EQ(fly->forwardSpeed, 0.7f) << c.what;
                EXPECT_EQ(fly->angularSpeed, 4.0f) << c.what;
            }
            EXPECT_EQ(fly->GetComponent<TrailRenderer>() != nullptr, c.useTrail) << c.what;
        }
        // The retarget routine runs whatever the count: switched off, the cloud still asks for targets.
        cloud.Disable();
        // Cleared by hand, so that the routine has to set it again; 0.6 s is longer than its
        // half-second interval.
        cloud.retarget = false;
        StepSeconds(0.6f);
        EXPECT_TRUE(cloud.retarget) << c.what;
    }
}

TEST_F(FliesSystemTest, FliesHoverAboutTheCentreInTheHalfTheirOrientationAsks) {
    struct Case {
        FliesSystem::ORIENTATION orientation;
        float lowest, highest; // target height relative to the centre
    };
    for (const Case& c :
         {Case{FliesSystem::ORIENTATION::Up, 0.0f, 0.5f}, Case{FliesSystem::ORIENTATION::Down, -0.5f, 0.0f},
          Case{FliesSystem::ORIENTATION::UpDown, -0.5f, 0.5f}}) {
        ResetWorld();
        SetUp();
        FliesSystem& cloud = MakeCloud({0, 1, 3});
        cloud.orientation = c.orientation;
        Step();
        std::vector<Vector3> targets;
        bool above = false, below = false, retargeted = false;
        // 300 frames of 0.02 s are 6 s, about twelve retargets for each of five flies, which makes
        // it very likely that targets land on both sides of the centre where the orientation
        // allows it.
        for (int frame = 0; frame < 300; ++frame) {
            Step(0.02f);
            for (const Ref<Fly>& fly : cloud.flies) {
                const float h = fly->targetPosition.y - 1.0f;
                ASSERT_GE(h, c.lowest - 1e-4f);
                ASSERT_LE(h, c.highest + 1e-4f);
                above |= h > 0.05f;
                below |= h < -0.05f;
                EXPECT_LT(Vector3::Distance(fly->transform().position(), {0, 1, 3}), 2.0f) << "hovers near the centre";
            }
            if (frame == 10) targets.push_back(cloud.flies[0]->targetPosition);
            // Frame 41 is past 0.8 s, so a retarget lies between it and the target kept at frame
            // 10, at about 0.2 s. The frame test comes first, so targets[0] exists by the time it
            // is read.
            if (frame > 40 && cloud.flies[0]->targetPosition != targets[0]) retargeted = true;
        }
        EXPECT_TRUE(retargeted) << "new targets every half second";
        EXPECT_EQ(above, c.highest > 0.0f);
        EXPECT_EQ(below, c.lowest < 0.0f);
    }
}

TEST_F(FliesSystemTest, AFlyTurnsTowardItsTargetAndFliesOnAtItsSpeed) {
    GameObject& object = Make("Fly");
    Fly& fly = object.AddComponent<Fly>();
    fly.forwardSpeed = 2;
    fly.angularSpeed = 5;
    fly.targetPosition = {5, 0, 0};
    Step(0.1f);
    // The step just sets the frame time; with no cloud to drive it, the fly has to be moved by
    // this call. The turn covers 5 * 0.1 = 0.5 of the 90 degrees, and the move is 2 * 0.1 = 0.2 m.
    fly.UpdateMove();
    // Half-way round from +Z toward +X, then 0.2 m forward along the new heading.
    EXPECT_NEAR(Vector3::Angle(object.transform().forward(), {1, 0, 1}), 0.0f, 0.5f);
    EXPECT_NEAR(object.transform().position().magnitude(), 0.2f, 1e-4f);
}

TEST_F(FliesSystemTest, AnUnseenCloudRestsByItsDistanceFromTheCamera) {
    struct Case {
        const char* what;
        float distance;
        bool optimize;
        bool otherCameraSees;
        bool onOnceUnseen;
        bool tracking;
    };
    const Case cases[] = {
        {"behind, within reach: keeps flying, tracked", 4, true, false, true, true},
        {"behind, out of range: off at once", 8, true, false, false, false},
        {"at exactly the distance: off at once", 5, true, false, false, false},
        {"another camera still sees it", 8, true, true, true, false},
        {"optimisation off: never rests", 8, false, false, true, false},
    };
    for (const Case& c : cases) {
        ResetWorld();
        SetUp();
        FliesSystem& cloud = MakeCloud({0, 0, c.distance});
        cloud.optimize = c.optimize;
        // A new camera stands at the origin looking along +Z, so it goes on seeing the cloud when
        // the main one turns away.
        if (c.otherCameraSees) Make("Other").AddComponent<Camera>();
        Step();
        ASSERT_TRUE(cloud.enabled()) << c.what;
        LookAway();
        Step();
        EXPECT_EQ(cloud.enabled(), c.onOnceUnseen) << c.what;
        EXPECT_EQ(cloud.tracking, c.tracking) << c.what;
        const std::vector<Vector3> before = FlyPositions(cloud);
        StepFrames(5);
        EXPECT_EQ(FlyPositions(cloud) != before, c.onOnceUnseen) << c.what << ": flies hang still when off";
    }
}

TEST_F(FliesSystemTest, ATrackedCloudRestsAtTheNextRetargetOnceTheCameraIsFarAndWakesWhenSeen) {
    FliesSystem& cloud = MakeCloud({0, 0, 4});
    Step();
    LookAway();
    Step();
    ASSERT_TRUE(cloud.tracking);
    // One second takes in at least one retarget, so the distance has been checked again at 4 m,
    // under the limit of 5, and the cloud flies on.
    StepSeconds(1.0f);
    EXPECT_TRUE(cloud.enabled()) << "still 4 m away";
    camera->transform().SetPosition({0, 0, -1.5f}); // 5.5 m, looking away
    StepSeconds(0.55f);
    EXPECT_FALSE(cloud.enabled());
    EXPECT_FALSE(cloud.tracking);
    EXPECT_TRUE(log.Contains("Distant enough, disabling!"));

    // Seen again from 15 m: on at once, before any retarget.
    camera->transform().SetPosition({0, 0, -11});
    LookBack();
    Step(0.01f);
    // The 15 m do not matter here: distance counts against a cloud only while no camera sees it.
    EXPECT_TRUE(cloud.enabled());
    EXPECT_FALSE(cloud.tracking);
}

} // namespace
} // namespace nh::test
