/*
 * Moves an object step by step and checks the points its trail keeps, the strip mesh built from
 * them, and how the trail empties by age or by Clear.
 */
#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class TrailRendererTest : public test::WorldFixture {};

TEST_F(TrailRendererTest, KeepsThePointsOfItsLastSecondsAndDrawsThemAsAStripBehindTheObject) {
    Make("Camera").AddComponent<Camera>().gameObject().SetTag("MainCamera");
    GameObject& mover = Make("Mover");
    mover.transform().SetPosition({0, 0, 5});
    auto& trail = mover.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.startWidth = 0.2f;
    // Twenty steps of 0.05 s make one second, twice the trail's time, so points must expire while
    // new ones arrive. The last position is x 1.9.
    for (int frame = 0; frame < 20; ++frame) {
        mover.transform().SetPosition({0.1f * float(frame), 0, 5});
        Step(0.05f);
    }
    // Points older than half a second are gone: ten frames' worth are left, the newest at the object.
    EXPECT_GE(trail.positionCount(), 10);
    // The spare eleventh point allows for one lying right at the age limit.
    EXPECT_LE(trail.positionCount(), 11);
    EXPECT_NEAR(trail.GetPosition(trail.positionCount() - 1).x, 1.9f, 1e-4f);
    EXPECT_GT(trail.GetPosition(0).x, 0.8f);
    const Mesh& strip = *trail.mesh();
    // Each point gives two vertices, and each gap between neighbours two triangles: ten points
    // make 20 vertices and 54 indices.
    EXPECT_EQ(strip.vertices.size(), 2u * size_t(trail.positionCount()));
    EXPECT_EQ(strip.triangles.size(), 6u * size_t(trail.positionCount() - 1));
    const Bounds world = trail.bounds();
    EXPECT_NEAR(world.max().x, 1.9f, 1e-3f);
    EXPECT_LT(world.min().x, 1.0f);
    EXPECT_GT(world.size().y, 0.1f) << "the newest end is startWidth wide, across the view";

    mover.transform().SetPosition({1.9f, 0, 5});
    // No new points are added from here, and twelve steps make 0.6 s, enough for even the newest
    // one to outlive its 0.5 s.
    trail.emitting = false;
    StepFrames(12, 0.05f);
    EXPECT_EQ(trail.positionCount(), 0);
    EXPECT_TRUE(trail.mesh()->vertices.empty());
}

TEST_F(TrailRendererTest, ClearStartsTheTrailAgainFromWhereTheObjectIs) {
    GameObject& mover = Make("Mover");
    auto& trail = mover.AddComponent<TrailRenderer>();
    for (int frame = 0; frame < 5; ++frame) {
        mover.transform().SetPosition({0, 0.2f * float(frame), 0});
        Step(0.02f);
    }
    ASSERT_EQ(trail.positionCount(), 5);
    trail.Clear();
    EXPECT_EQ(trail.positionCount(), 0);
    // The object has not moved since Clear, yet one step is enough to record a point again.
    Step(0.02f);
    ASSERT_EQ(trail.positionCount(), 1);
    EXPECT_EQ(trail.GetPosition(0), mover.transform().position());
}

} // namespace
} // namespace nh
