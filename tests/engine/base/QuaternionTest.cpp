/*
 * Fixes the rotation conventions that the engine's quaternions follow: left-handed axes, Euler
 * angles in degrees, and roll applied before pitch before yaw. The early tests compare Euler with
 * hand-picked axes and with composed AngleAxis turns, and the later ones lean on Euler as the
 * reference for look, slerp and stepping results. Since q and -q describe one turn, results are
 * mostly compared as rotations or by their effect on a vector, not component by component.
 */
#include <gtest/gtest.h>

#include "engine/base/Quaternion.h"
#include "engine/base/Random.h"
#include "tests/engine/base/MathExpect.h"

namespace nh {
namespace {

// One turn in degrees, the axis it is applied to, and the axis that must come out.
struct AxisCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

TEST(Quaternion, PositiveAnglesTurnTheLeftHandedWay) {
    const AxisCase cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()}, // yaw: forward towards right
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()}, // pitch: nose down
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()}, // roll
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Str("euler ", c.euler.x, " ", c.euler.y, " ", c.euler.z));
        EXPECT_VEC_NEAR(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-6f);
    }
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    const Vector3 cases[] = {{30, 40, 50}, {-80, 170, 10}, {10, -20, 200}, {90, 45, 30}};
    for (Vector3 e : cases) {
        // A product applies its rightmost factor first, so the roll about forward has to stand
        // last and the yaw first. Swapping factors gives another rotation as soon as two of the
        // angles are non-zero.
        Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                              Quaternion::AngleAxis(e.z, Vector3::forward());
        EXPECT_SAME_ROTATION(Quaternion::Euler(e), composed);
    }
}

// The angles read back may differ from those set, as long as both describe the same rotation.
struct EulerCase {
    Vector3 set;
    Vector3 readBack;
};

TEST(Quaternion, EulerAnglesReadBackBetweenZeroAnd360) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -360, 0}, {0, 0, 0}},
        {{45, 180, 0}, {45, 180, 0}},
        {{300, 90, 45}, {300, 90, 45}},
        {{89.5f, 30, 20}, {89.5f, 30, 20}},
        {{120, 0, 0}, {60, 180, 180}}, // pitch past vertical comes back as its mirror
        // At +-90 pitch yaw and roll turn about the same axis; roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    // At pitch 90 the folded yaw is yaw minus roll, 30 - 20 = 10; at -90 it is yaw plus roll, 30 +
    // 20 = 50, and the pitch itself reads back as 270.
    for (const auto& c : cases) {
        SCOPED_TRACE(Str("set ", c.set.x, " ", c.set.y, " ", c.set.z));
        Quaternion q = Quaternion::Euler(c.set);
        Vector3 e = q.eulerAngles();
        EXPECT_VEC_NEAR(e, c.readBack, 2e-3f);
        EXPECT_SAME_ROTATION(Quaternion::Euler(e), q);
    }
}

TEST(Quaternion, EulerRoundTripKeepsTheRotationForAnyAngles) {
    RandomGenerator random(7);
    for (int i = 0; i < 500; ++i) {
        // The range covers two full turns either way, so wrapping has to work for more than one
        // turn. The fixed seed makes a failing triple repeatable.
        Vector3 set{random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f)};
        Quaternion q = Quaternion::Euler(set);
        Vector3 e = q.eulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(e[axis], 0.0f);
            // The range is half open: a full turn must read back as 0, not 360.
            EXPECT_LT(e[axis], 360.0f);
        }
        EXPECT_SAME_ROTATION(Quaternion::Euler(e), q);
    }
}

TEST(Quaternion, LookRotationFacesForwardAndKeepsUpOnTop) {
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    const Case cases[] = {{Vector3::right(), Vector3::up()},
                          {Vector3::back(), Vector3::up()},
                          {{1, 1, 1}, Vector3::up()},
                          {Vector3::forward(), Vector3::right()},
                          {{0, -1, 0.01f}, Vector3::up()}};
    for (const auto& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        Vector3 up = q * Vector3::up();
        EXPECT_VEC_NEAR(q * Vector3::forward(), c.forward.normalized(), 1e-5f);
        EXPECT_NEAR(Vector3::Dot(up, c.forward.normalized()), 0.0f, 1e-5f);
        // The given up is only a hint and need not be perpendicular to forward, so the result just
        // has to lean to its side. For the nearly straight-down case this dot product is only
        // about 0.01.
        EXPECT_GT(Vector3::Dot(up, c.up), 0.0f);
    }
    EXPECT_SAME_ROTATION(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
}

TEST(Quaternion, LookRotationOfZeroIsIdentityAndAlongUpStillFacesForward) {
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()).Equals(Quaternion::identity()));
    // Forward parallel to the default up leaves no sideways axis from their cross product, so
    // another one must be chosen; the length check catches a degenerate result.
    Quaternion q = Quaternion::LookRotation(Vector3::up());
    EXPECT_VEC_NEAR(q * Vector3::forward(), Vector3::up(), 1e-5f);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-6f);
}

TEST(Quaternion, FromToRotationTakesOneDirectionOntoAnother) {
    const std::pair<Vector3, Vector3> cases[] = {{Vector3::forward(), Vector3::right()},
                                                 {{1, 2, 3}, {-3, 0.5f, 2}},
                                                 {Vector3::up(), Vector3::down()},
                                                 {Vector3::right(), Vector3::left()},
                                                 {Vector3::forward(), {0, 0, 5}}};
    // Inputs need not be unit length, and the opposite pairs have no unique turning axis, so only
    // the direction reached is checked.
    for (auto [from, to] : cases)
        EXPECT_VEC_NEAR(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized(), 1e-5f);
}

TEST(Quaternion, InverseAngleAndEqualityAgree) {
    Quaternion q = Quaternion::Euler(20, 130, -40);
    EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::identity());
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // Exactly 0 is asked for: a dot product one float step below 1, put through acos, would
    // already read as about 0.04 degrees.
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
    // Flipping all four signs gives the same rotation, so equality has to hold.
    Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(q == negated);
    // One degree of yaw leaves a dot product of about 0.99996, so a loose tolerance would wrongly
    // call these two equal.
    EXPECT_FALSE(q == Quaternion::Euler(20, 131, -40));
}

TEST(Quaternion, SlerpAndLerpClampWhileSlerpUnclampedExtrapolates) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, 2.0f), b);
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, b, -1.0f), a);
    EXPECT_SAME_ROTATION(Quaternion::Lerp(a, b, 2.0f), b);
    EXPECT_SAME_ROTATION(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
    // The short way round, even when b is stored with the other sign.
    Quaternion far{-b.x, -b.y, -b.z, -b.w};
    // Without flipping the sign first, the blend would go the 270 degree way and stand at yaw -135
    // halfway.
    EXPECT_SAME_ROTATION(Quaternion::Slerp(a, far, 0.5f), Quaternion::Euler(0, 45, 0));
}

TEST(Quaternion, RotateTowardsStepsByAtMostTheGivenAngle) {
    Quaternion from = Quaternion::identity();
    Quaternion to = Quaternion::Euler(0, 90, 0);
    Quaternion step = Quaternion::RotateTowards(from, to, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 1e-2f);
    EXPECT_SAME_ROTATION(step, Quaternion::Euler(0, 30, 0));
    // A step larger than the 90 degrees left ends on the target instead of turning past it.
    EXPECT_SAME_ROTATION(Quaternion::RotateTowards(from, to, 500.0f), to);
}

} // namespace
} // namespace nh
