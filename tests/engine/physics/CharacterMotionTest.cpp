/*
 * Tests MoveCharacter on its own, without a physics world: the obstacles are infinite planes,
 * which the function reaches through a sweep callback. PlaneWorld answers that callback with exact
 * distances, so results can be checked against hand calculation. Nothing is remembered between
 * moves; a test passes on the position and sets wasGrounded itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/CharacterMotion.h"

namespace nh::test {

// Capsule (radius 0.5, height 2, body position at its foot) against half-spaces: exact sweeps.
struct PlaneWorld {
    struct Plane {
        Vector3 normal;
        float offset; // points p with dot(normal, p) = offset
    };
    std::vector<Plane> planes;
    float radius = 0.5f, height = 2.0f;

    bool Sweep(Vector3 position, Vector3 dir, float distance, CapsuleSweepHit& hit) const {
        bool found = false;
        // These are the centres of the capsule's two end spheres. The distance to a plane changes
        // evenly along the line between them, so the nearer end gives the gap.
        const Vector3 bottom = position + Vector3{0, radius, 0};
        const Vector3 top = position + Vector3{0, height - radius, 0};
        for (const Plane& p : planes) {
            const float approach = -Vector3::Dot(p.normal, dir);
            // Moving away from the plane or along it is no hit, and this also keeps the division
            // below away from zero.
            if (approach <= 1e-4f) continue;
            const float gap = std::min(Vector3::Dot(p.normal, bottom), Vector3::Dot(p.normal, top)) - p.offset - radius;
            // From y = 1 straight down to a floor at 0, the lower centre is at 1.5, the gap 1.5 -
            // 0.5 = 1 and the approach 1, so t = 1. An overlap gives 0. dir must have unit length
            // for t to be a distance.
            const float t = std::max(0.0f, gap / approach);
            if (t > distance || (found && t >= hit.distance)) continue;
            hit.distance = t;
            hit.normal = p.normal;
            found = true;
        }
        return found;
    }
    CharacterMoveResult Move(Vector3 from, Vector3 motion, CharacterMoveSettings s = {}) const {
        return MoveCharacter(from, motion, s,
                             [this](Vector3 a, Vector3 b, float c, CapsuleSweepHit& h) { return Sweep(a, b, c, h); });
    }
};

TEST(CharacterMotion, FallingOntoFlatGroundLandsGroundedAtTheSkin) {
    PlaneWorld w{{{{0, 1, 0}, 0}}};
    CharacterMoveSettings s;
    s.skinWidth = 0.08f;
    auto r = w.Move({0, 1, 0}, {0, -2, 0}, s);
    EXPECT_TRUE(r.grounded);
    EXPECT_EQ(r.flags, CollisionFlags::Below);
    EXPECT_NEAR(r.position.y, 0.08f, 1e-4f);
    auto air = w.Move({0, 5, 0}, {0, -1, 0}, s);
    EXPECT_FALSE(air.grounded);
    EXPECT_EQ(air.flags, CollisionFlags::None);
    EXPECT_NEAR(air.position.y, 4.0f, 1e-4f);
}

TEST(CharacterMotion, ZeroSkinWidthStillKeepsTheCapsuleOutOfTheGround) {
    PlaneWorld w{{{{0, 1, 0}, 0}}};
    CharacterMoveSettings s;
    s.skinWidth = 0;
    auto r = w.Move({0, 0.5f, 0}, {0, -1, 0}, s);
    EXPECT_TRUE(r.grounded);
    EXPECT_GE(r.position.y, 0.0f);
    EXPECT_LT(r.position.y, 0.01f);
}

TEST(CharacterMotion, WallsStopTheMoveAndSetTheSideFlagWhileSlidingAlongThem) {
    PlaneWorld w{{{{0, 1, 0}, 0}, {{-1, 0, 0}, -2}}}; // floor, wall at x = 2 facing -x
    CharacterMoveSettings s;
    s.wasGrounded = true;
    auto r = w.Move({0, 0.08f, 0}, {3, -0.1f, 1}, s);
    EXPECT_TRUE(Any(r.flags & CollisionFlags::Sides));
    EXPECT_TRUE(r.grounded);
    // The radius of 0.5 leaves the capsule's centre at most x = 1.5 before the wall at 2.
    EXPECT_LT(r.position.x, 1.5f);
    EXPECT_NEAR(r.position.z, 1.0f, 0.05f) << "the part along the wall is kept";
}

TEST(CharacterMotion, CeilingSetsTheAboveFlag) {
    PlaneWorld w{{{{0, -1, 0}, -3}}}; // ceiling at y = 3
    auto r = w.Move({0, 0, 0}, {0, 2, 0});
    EXPECT_EQ(r.flags, CollisionFlags::Above);
    // A height of 2 under a ceiling at 3 leaves room for y = 1, less the default skin of 0.08.
    EXPECT_NEAR(r.position.y, 1.0f - 0.08f, 1e-3f);
}

TEST(CharacterMotion, SteepSlopeIsSlidDownAndWalkableSlopeHolds) {
    struct Case {
        float slopeDegrees;
        bool slides;
    } cases[] = {{30, false}, {60, true}};
    for (const Case& c : cases) {
        const float a = c.slopeDegrees * Mathf::Deg2Rad;
        PlaneWorld w{{{{-std::sin(a), std::cos(a), 0}, 0}}}; // rising towards +x
        CharacterMoveSettings s;
        s.slopeLimit = 45;
        Vector3 p{0, 2, 0};
        // Twenty moves of 0.3 bring the capsule down onto the slope, so the one measured after
        // them begins in contact.
        for (int i = 0; i < 20; ++i) p = w.Move(p, {0, -0.3f, 0}, s).position;
        const auto last = w.Move(p, {0, -0.3f, 0}, s);
        EXPECT_TRUE(Any(last.flags & CollisionFlags::Below)) << c.slopeDegrees;
        if (c.slides)
            EXPECT_LT(last.position.x, p.x - 0.05f) << "slides down the slope";
        else
            EXPECT_NEAR(last.position.x, p.x, 1e-3f) << "stands on the slope";
    }
}

TEST(CharacterMotion, StepOffsetIsOnlyUsedFromTheGround) {
    PlaneWorld w{{{{0, 1, 0}, 0}}};
    CharacterMoveSettings s;
    s.wasGrounded = false;
    auto r = w.Move({0, 3, 0}, {1, 0, 0}, s);
    EXPECT_NEAR(r.position.y, 3.0f, 1e-5f);
    s.wasGrounded = true;
    // The motion is level, yet the result must still be grounded and back at the skin height, with
    // none of the step's lift left over.
    r = w.Move({0, 0.08f, 0}, {1, 0, 0}, s);
    EXPECT_NEAR(r.position.y, 0.08f, 1e-3f) << "the step lifted is put back down";
    EXPECT_TRUE(r.grounded);
}

} // namespace nh::test
