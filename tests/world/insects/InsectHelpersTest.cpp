/*
 * Covers the insect scene helpers: a swarm that creates moving targets for its members, a target
 * that works alone, a spawner that copies a template, and a click that swaps a model for a splat.
 * Most checks step the world by fixed frame times and compare positions or child counts before and
 * after a random delay has run out. Random results are checked against their ranges rather than
 * exact values. The click test feeds mouse input through the injected backend.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Random.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "tests/support/WorldFixture.h"
#include "world/BugsAI.h"
#include "world/insects/BugClick.h"
#include "world/insects/BugRegionSpawner.h"
#include "world/insects/BugTarget.h"
#include "world/insects/SwarmAI.h"

namespace nh::test {
namespace {

class InsectHelpersTest : public WorldFixture {};

// Both ends count as inside.
bool Within(float value, const MinMaxPair& range) { return value >= range.Min && value <= range.Max; }

TEST_F(InsectHelpersTest, ASwarmOfThreeGivesEachInsectANamedTargetThatMovesWithinItsRectangle) {
    GameObject& swarmObject = Make("Swarm");
    // Kept inactive while the regions and Bugs are filled in, since the targets are built from
    // them on activation. They are checked right after SetActive(true), without a frame in
    // between.
    swarmObject.SetActive(false);
    swarmObject.transform().SetPosition({5, 0, 5});
    auto& swarm = swarmObject.AddComponent<SwarmAI>();
    swarm.xRegionSize = {-0.5f, 0.5f};
    swarm.yRegionSize = {1.0f, 2.0f};
    for (int i = 0; i < 3; ++i) swarm.Bugs.emplace_back(&Make("Bug", &swarmObject.transform()).AddComponent<BugsAI>());
    swarmObject.SetActive(true);

    ASSERT_EQ(swarm.Targets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Transform* target = swarm.Targets[size_t(i)].Trans.Get();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->gameObject().name(), "BugTarget" + std::to_string(i + 1));
        EXPECT_EQ(target->parent(), &swarmObject.transform());
        EXPECT_EQ(swarm.Bugs[size_t(i)]->BugTarget.Get(), target);
        EXPECT_TRUE(Within(swarm.Targets[size_t(i)].Interval, {0.1f, 0.2f}));
        EXPECT_EQ(target->localPosition(), Vector3::zero()) << "at the origin until its first move";
    }
    // Forty frames of 0.05 s make 2 s, at least ten times the longest interval of 0.2 s, so the
    // targets have time to move repeatedly.
    for (int frame = 0; frame < 40; ++frame) {
        Step(0.05f);
        for (const BugTargetStruct& target : swarm.Targets) {
            ASSERT_LE(target.tick, target.Interval + 1e-6f);
            // Zero can only mean that the target has not moved yet: the second range starts at 1,
            // so no drawn point has a z of 0.
            if (target.Trans->localPosition() == Vector3::zero()) continue;
            EXPECT_TRUE(Within(target.Trans->localPosition().x, swarm.xRegionSize));
            // The region named y is laid out along local z, with local y staying 0. The swarm
            // stands at (5, 0, 5), so world positions would fail these ranges.
            EXPECT_TRUE(Within(target.Trans->localPosition().z, swarm.yRegionSize));
            EXPECT_EQ(target.Trans->localPosition().y, 0.0f);
        }
    }
    EXPECT_NE(swarm.Targets[0].Trans->localPosition(), Vector3::zero());
}

TEST_F(InsectHelpersTest, TheStandAloneTargetHoldsEachDrawnPointForItsInterval) {
    GameObject& object = Make("Target");
    auto& target = object.AddComponent<BugTarget>();
    target.xRegionSize = {2, 3};
    target.yRegionSize = {-3, -2};
    ASSERT_TRUE(Within(target.TargetInterval, {0.1f, 0.2f}));
    // Replaces the random interval with a known one. The first point is there by 0.15 s, is still
    // held at 0.35 s, and has been replaced by 0.75 s, once the 0.5 s have passed.
    target.TargetInterval = 0.5f;
    StepFrames(3, 0.05f);
    const Vector3 first = object.transform().localPosition();
    EXPECT_TRUE(Within(first.x, target.xRegionSize));
    EXPECT_TRUE(Within(first.z, target.yRegionSize));
    StepFrames(4, 0.05f);
    EXPECT_EQ(object.transform().localPosition(), first);
    StepFrames(8, 0.05f);
    EXPECT_NE(object.transform().localPosition(), first);
}

TEST_F(InsectHelpersTest, TheSpawnerMakesFiveToTenCopiesOnceTwoToThreeSecondsAfterStart) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        ResetWorld();
        // Seeded after the reset and before the spawner exists, so that each pass draws its delay
        // and number of copies from a known state.
        Random::InitState(seed);
        GameObject& spawnerObject = Make("Spawner");
        spawnerObject.transform().SetPosition({1, 0, 1});
        GameObject& templ = Make("Roach", &spawnerObject.transform());
        templ.transform().SetLocalPosition({0.2f, 0, 0.3f});
        templ.SetActive(false);
        auto& spawner = spawnerObject.AddComponent<BugRegionSpawner>();
        spawner.Bug = &templ;
        // Ends just short of the earliest spawn at 2 s, when the template is still the only child.
        // The next 1.1 s lead to 3.05 s, just past the latest one.
        StepSeconds(1.95f, 0.05f);
        ASSERT_EQ(spawnerObject.transform().childCount(), 1) << seed;
        StepSeconds(1.1f, 0.05f);
        // The template is itself a child, at index 0. It is taken off the count, and the loop over
        // the copies starts at 1.
        const int copies = spawnerObject.transform().childCount() - 1;
        EXPECT_GE(copies, 5) << seed;
        EXPECT_LE(copies, 10) << seed;
        for (int i = 1; i <= copies; ++i) {
            const Transform* copy = spawnerObject.transform().GetChild(i);
            // The template is inactive, so each copy has to be switched on after it is made.
            EXPECT_TRUE(copy->gameObject().activeSelf());
            EXPECT_EQ(copy->localPosition(), templ.transform().localPosition());
        }
        // Longer than the longest delay of 3 s, so a spawner that started over would show up as
        // extra children.
        StepSeconds(5.0f, 0.1f);
        EXPECT_EQ(spawnerObject.transform().childCount() - 1, copies) << "once only";
    }
}

TEST_F(InsectHelpersTest, AClickOverTheInsectSquashesItAndAClickBesideItDoesNot) {
    GameObject& cameraObject = Make("Camera");
    cameraObject.SetTag("MainCamera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    GameObject& insect = Make("Beetle");
    insect.transform().SetPosition({0, 0, 4});
    insect.AddComponent<BoxCollider>();
    GameObject& model = Make("Model", &insect.transform());
    GameObject& splat = Make("Splat", &insect.transform());
    splat.SetActive(false);
    auto& click = insect.AddComponent<BugClick>();
    click.Bug = &model;
    click.splat = &splat;
    InputSystem& input = InputSystem::Of(world());
    Step();

    input.injected()->MouseMove({10, 10});
    input.injected()->MouseButton(0, true);
    StepFrames(2);
    // The button goes up between the two clicks so that the second one is a new press and not the
    // first still held.
    input.injected()->MouseButton(0, false);
    Step();
    EXPECT_TRUE(model.activeSelf()) << "the corner of the screen shows no insect";

    // The middle of the screen looks straight down the camera's axis, where the beetle's box
    // stands 4 m ahead.
    input.injected()->MouseMove({camera.pixelWidth() * 0.5f, camera.pixelHeight() * 0.5f});
    input.injected()->MouseButton(0, true);
    StepFrames(2);
    EXPECT_FALSE(model.activeSelf());
    EXPECT_TRUE(splat.activeSelf());
}

} // namespace
} // namespace nh::test
