/*
 * Runs three scene helpers in a stepped world and compares the objects they act on with expected
 * values. Ground alignment is tested twice, once with real slabs under a body and once through its
 * static angle function. The camera test changes the source and then kills the copying loop by its
 * tag, and the agent test brackets a one-second delay. Each test builds its own objects, and the
 * alignment cases also reset the world between slabs.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"
#include "world/helpers/AlignToGround.h"
#include "world/helpers/CameraFovMatch.h"
#include "world/helpers/NavMeshAgentScaleDelay.h"

namespace nh::test {
namespace {

class SceneHelpersTest : public WorldFixture {
protected:
    // The position in the list is the layer number: "Ground" sits at index 7, the number Slab
    // gives its object. Shifting an entry would break that match.
    void NameGroundLayer() {
        PhysicsSettings settings;
        settings.layerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Wall", "Ground"};
        PhysicsWorld::Of(world()).ApplySettings(settings);
    }
    GameObject& Slab(Vector3 tilt, const std::string& tag = "Untagged") {
        GameObject& slab = Make("Slab");
        slab.SetLayer(7);
        if (tag != "Untagged") slab.SetTag(tag);
        slab.transform().SetRotation(Quaternion::Euler(tilt));
        // Moves the slab down its own up axis by 0.1, half its thickness of 0.2. The top face
        // therefore passes through the world origin at every tilt, and the body at height 0.3
        // starts above it.
        slab.transform().SetPosition(slab.transform().rotation() * Vector3{0, -0.1f, 0});
        slab.AddComponent<BoxCollider>().SetSize({10, 0.2f, 10});
        return slab;
    }
};

TEST_F(SceneHelpersTest, GroundAlignmentTiltsWithTheGroundKeepsTheHeadingAndIgnoresRubble) {
    struct Case {
        const char* what;
        bool ground;
        Vector3 tilt;
        const char* tag;
        bool follows; // the object's up ends along the ground's normal; otherwise it keeps its start
    };
    const Case cases[] = {
        {"flat ground", true, {0, 0, 0}, "Untagged", true},
        {"a slope up ahead", true, {-20, 0, 0}, "Untagged", true},
        {"a slope to the side", true, {0, 0, 15}, "Untagged", true},
        {"a slope on both axes", true, {10, 0, -12}, "Untagged", true},
        {"rubble", true, {-20, 0, 0}, "Rubble", false},
        {"ground on another layer", false, {-20, 0, 0}, "Untagged", false},
        {"no ground below", false, {0, 0, 0}, "Untagged", false},
    };
    for (const Case& c : cases) {
        ResetWorld();
        NameGroundLayer();
        GameObject* slab = nullptr;
        // The case on another layer still needs a slab, which the next line moves to layer 0; only
        // the last case leaves the pointer null.
        if (c.ground || std::string(c.what) == "ground on another layer") slab = &Slab(c.tilt, c.tag);
        if (slab && !c.ground) slab->SetLayer(0);
        GameObject& body = Make("Body");
        // The start is tilted already, so a body that is wrongly levelled in a case with no ground
        // would differ from it. The 30 is the heading checked after each case.
        const Quaternion start = Quaternion::Euler(4, 30, -3);
        body.transform().SetRotation(start);
        body.transform().SetPosition({0, 0.3f, 0});
        body.AddComponent<AlignToGround>();
        StepFrames(30);
        const Vector3 normal = slab ? slab->transform().up() : Vector3::up();
        // Following is gradual and gets 2 degrees of slack after 30 frames. A body that must not
        // follow gets 0.01, because it should not have turned at all.
        if (c.follows) {
            EXPECT_LT(Vector3::Angle(body.transform().up(), normal), 2.0f) << c.what;
        } else {
            EXPECT_LT(Quaternion::Angle(body.transform().rotation(), start), 0.01f) << c.what;
        }
        EXPECT_NEAR(body.transform().eulerAngles().y, 30.0f, 0.01f) << c.what << ": the heading is never changed";
    }
}

// The result runs from the fully aligned angles back to the current ones, with the time as the
// fraction. On level ground the aligned pitch is 0 and the current one 10, so 0.25 gives 2.5. A
// time of 3 is held at 1 and gives 10, not 30.
TEST_F(SceneHelpersTest, AlignedAnglesMoveBackTowardTheCurrentTiltByTheFrameTime) {
    const Quaternion current = Quaternion::Euler(10, 45, 0);
    struct Case {
        float dt, pitch;
    };
    for (const Case c : {Case{0, 0}, Case{0.25f, 2.5f}, Case{1, 10}, Case{3, 10}}) {
        const Vector3 e = AlignToGround::AlignedEuler(current, Vector3::up(), c.dt);
        EXPECT_NEAR(e.x, c.pitch, 1e-3f) << c.dt;
        EXPECT_NEAR(e.y, 45, 1e-3f) << c.dt;
        EXPECT_NEAR(e.z, 0, 1e-3f) << c.dt;
    }
}

TEST_F(SceneHelpersTest, AFovMatchFollowsItsSourceEveryFrameUnderItsTag) {
    Camera& source = Make("Main").AddComponent<Camera>();
    Camera& copy = Make("Copy").AddComponent<Camera>();
    copy.fieldOfView = 30;
    copy.gameObject().AddComponent<CameraFovMatch>().cameraToMatch = &source;
    struct Case {
        float fov;
    };
    for (const Case c : {Case{60}, Case{75}, Case{20}}) {
        source.fieldOfView = c.fov;
        StepFrames(2);
        EXPECT_EQ(copy.fieldOfView, c.fov);
    }
    // The returned 1 says that a single loop ran under the tag. With it gone the copy keeps 20,
    // the last value it took, although the source moves to 90.
    EXPECT_EQ(Scheduler::KillTag(CameraFovMatch::LoopTag), 1);
    source.fieldOfView = 90;
    StepFrames(2);
    EXPECT_EQ(copy.fieldOfView, 20.0f) << "stopped with its loop";
}

TEST_F(SceneHelpersTest, AnAgentShrinksItsFootprintOneSecondAfterStart) {
    GameObject& walker = Make("Walker");
    auto& agent = walker.AddComponent<NavMeshAgent>();
    walker.AddComponent<NavMeshAgentScaleDelay>();
    struct Moment {
        float at;
        float radius, height;
    };
    float now = 0;
    for (const Moment m : {Moment{0.95f, 0.5f, 2.0f}, Moment{1.05f, 0.01f, 0.0001f}}) {
        // The moments are counted from the start, so only the difference is stepped: 0.95 s first,
        // then 0.10 s. Frames of 0.01 s are fine enough to land on either side of the one-second
        // mark.
        StepSeconds(m.at - now, 0.01f);
        now = m.at;
        EXPECT_FLOAT_EQ(agent.radius, m.radius) << m.at;
        EXPECT_FLOAT_EQ(agent.height, m.height) << m.at;
    }
    GameObject& lone = Make("NoAgent");
    lone.AddComponent<NavMeshAgentScaleDelay>();
    // Steps past the one-second mark, so the delayed action comes due on an object that has no
    // agent.
    StepSeconds(1.2f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "no agent, nothing to shrink";
}

} // namespace
} // namespace nh::test
