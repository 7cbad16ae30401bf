/*
 * Pins down the geometry of Bounds, which is built from a centre and a full size, not from corners
 * or half extents. Worked cases cover ray entry distances, growing the box, and the rule that a
 * point or box touching a face counts as inside.
 */
#include <gtest/gtest.h>

#include "engine/base/Bounds.h"
#include "engine/base/Format.h"
#include "tests/engine/base/MathExpect.h"

namespace nh {
namespace {

TEST(Bounds, IntersectRayReportsTheEntryDistance) {
    // A 2 x 2 x 2 box around (0, 0, 5).
    Bounds box({0, 0, 5}, {2, 2, 2});
    struct Case {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float distance;
    };
    // The box spans z from 4 to 6, so a ray from the origin enters at 4. The diagonal from (-3, 0,
    // 2) meets x = -1 and z = 4 after 2 units on each axis, or 2 * sqrt(2) = 2.828 along the ray.
    // From (-3, 0, -1) it has left the x range after 4 units but reaches z = 4 only after 5, so it
    // misses.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true, 4.0f},   // head on
        {{0, 0, 0}, {0, 0, 7}, true, 4.0f},   // direction length does not matter
        {{0, 0, 0}, {0, 0, -1}, false, 0.0f}, // box behind the ray
        {{0, 0, 5}, {1, 0, 0}, true, 0.0f},   // starts inside
        {{0, 2, 0}, {0, 0, 1}, false, 0.0f},  // parallel, passing above
        {{0, 1, 0}, {0, 0, 1}, true, 4.0f},   // parallel, sliding along the top face
        {{-3, 0, 5}, {1, 0, 0}, true, 2.0f},  // from the side
        {{-3, 0, 2}, {1, 0, 1}, true, 2.8284271f}, {{-3, 0, -1}, {1, 0, 1}, false, 0.0f}, // passes beside the corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Str("origin ", c.origin.x, " ", c.origin.y, " ", c.origin.z));
        // Preset to a value no hit can have, so a hit that leaves the distance unwritten fails.
        float distance = -1.0f;
        EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.direction), distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
    }
}

TEST(Bounds, EncapsulateAndExpandGrowTheBox) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_VEC_NEAR(b.min(), Vector3({-1, -1, -1}), 0.0f);
    EXPECT_VEC_NEAR(b.max(), Vector3({3, 1, 1}), 0.0f);
    // This box spans y from -5.5 to -4.5, so only the lower y face moves.
    b.Encapsulate(Bounds({0, -5, 0}, {1, 1, 1}));
    EXPECT_VEC_NEAR(b.min(), Vector3({-1, -5.5f, -1}), 0.0f);
    // Expand adds to the full size, not to each side: (4, 6.5, 2) becomes (6, 8.5, 4).
    b.Expand(2.0f);
    EXPECT_VEC_NEAR(b.size(), Vector3({6, 8.5f, 4}), 1e-6f);
}

TEST(Bounds, FacesCountAsInsideForContainsAndIntersects) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.001f, 0, 0}));
    // The second box starts at x = 1, exactly on this one's face; at 2.1 there is a gap of 0.1.
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
    EXPECT_VEC_NEAR(b.ClosestPoint({5, 0.5f, -3}), Vector3({1, 0.5f, -1}), 0.0f);
    EXPECT_VEC_NEAR(b.ClosestPoint({0.5f, 0, 0}), Vector3({0.5f, 0, 0}), 0.0f);
    // The nearest point is (1, 1, 0), so the squared distance is 3 * 3 + 4 * 4 = 25.
    EXPECT_FLOAT_EQ(b.SqrDistance({4, 5, 0}), 25.0f);
    EXPECT_EQ(b.SqrDistance({0, 0, 0}), 0.0f);
}

} // namespace
} // namespace nh
