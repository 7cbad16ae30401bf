/*
 * Pins the conventions that code using Matrix4x4 depends on: column-major storage, column vectors
 * multiplied on the right, scale before rotation before translation, and projections that look
 * down +z with depth from -1 to 1. Known points are sent through each matrix and compared with
 * results worked out by hand. Inverse and decomposition are checked by undoing or recovering what
 * TRS put in.
 */
#include <gtest/gtest.h>

#include "engine/base/Matrix4x4.h"
#include "tests/engine/base/MathExpect.h"

namespace nh {
namespace {

void ExpectMatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

TEST(Matrix4x4, TrsAppliesScaleThenRotationThenTranslation) {
    // Forward (0, 0, 1) is scaled to (0, 0, 2), turned about y to (2, 0, 0) and moved to (3, 2,
    // 3). MultiplyVector leaves out the move and stops at (2, 0, 0).
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    EXPECT_VEC_NEAR(m.MultiplyPoint3x4(Vector3::forward()), Vector3({3, 2, 3}), 1e-5f);
    EXPECT_VEC_NEAR(m.MultiplyPoint(Vector3::forward()), Vector3({3, 2, 3}), 1e-5f);
    EXPECT_VEC_NEAR(m.MultiplyVector(Vector3::forward()), Vector3({2, 0, 0}), 1e-5f);
    // In a product the rightmost matrix acts first, so the factors read in the opposite order to
    // their effect.
    ExpectMatrixNear(m,
                     Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                         Matrix4x4::Scale({2, 2, 2}),
                     1e-6f);
}

TEST(Matrix4x4, IsColumnMajorWithTranslationInTheLastColumn) {
    Matrix4x4 m = Matrix4x4::Translate({4, 5, 6});
    // Indexing takes row then column, while storage runs down the columns: (row, column) is
    // m[column * 4 + row], so (0, 3) is m[12] and (2, 3) is m[14].
    EXPECT_EQ(m(0, 3), 4.0f);
    EXPECT_EQ(m.m[12], 4.0f);
    EXPECT_EQ(m.m[14], 6.0f);
    EXPECT_TRUE(m.GetColumn(3).Equals({4, 5, 6, 1}));
    EXPECT_TRUE(m.GetRow(0).Equals({1, 0, 0, 4}));
    m.SetColumn(1, {7, 8, 9, 0});
    EXPECT_EQ(m(2, 1), 9.0f);
    EXPECT_EQ(m.transpose()(1, 2), 9.0f);
    // The vector picks out column 1 plus column 3: (7 + 4, 8 + 5, 9 + 6, 0 + 1).
    Vector4 v = m * Vector4{0, 1, 0, 1};
    EXPECT_TRUE(v.Equals({11, 13, 15, 1}));
}

TEST(Matrix4x4, InverseUndoesTrs) {
    struct Case {
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
    };
    // A rigid pose, an uneven scale, and a mirror whose determinant is negative.
    const Case cases[] = {{{1, 2, 3}, {10, 20, 30}, {1, 1, 1}},
                          {{-5, 0, 8}, {80, -45, 170}, {2, 0.5f, 3}},
                          {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}}};
    for (const auto& c : cases) {
        Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        Matrix4x4 inverse = m.inverse();
        ExpectMatrixNear(m * inverse, Matrix4x4::identity(), 1e-5f);
        Vector3 p{0.3f, -7, 2};
        EXPECT_VEC_NEAR(inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
        // A rotation has determinant 1, so only the scales remain: 2 * 0.5 * 3 = 3 for the second
        // case, -1 for the mirror.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
    }
}

TEST(Matrix4x4, SingularMatrixInvertsToZero) {
    // A y scale of 0 flattens space, which cannot be undone. Callers get the zero matrix, not
    // infinities, and can test for it.
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_TRUE(flat.inverse() == Matrix4x4::zero());
}

TEST(Matrix4x4, DecomposesRotationAndScale) {
    struct Case {
        Vector3 euler;
        Vector3 scale;
    };
    // The last case is mirrored. Column lengths alone would give a scale of +2, so the sign has to
    // be recovered from the handedness of the axes, and it is expected on x.
    const Case cases[] = {{{10, 20, 30}, {1, 1, 1}}, {{-60, 135, 5}, {2, 3, 4}}, {{0, 90, 0}, {-2, 1, 1}}};
    for (const auto& c : cases) {
        Quaternion rotation = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, rotation, c.scale);
        EXPECT_SAME_ROTATION(m.rotation(), rotation);
        EXPECT_VEC_NEAR(m.lossyScale(), c.scale, 1e-5f);
        EXPECT_VEC_NEAR(m.GetPosition(), Vector3({1, 2, 3}), 0.0f);
    }
}

TEST(Matrix4x4, PerspectiveMapsTheViewFrustumLookingDownPlusZ) {
    float near = 0.5f, far = 100.0f, aspect = 2.0f;
    Matrix4x4 p = Matrix4x4::Perspective(90.0f, aspect, near, far);
    // Depth after the divide by w runs from -1 at the near plane to 1 at the far plane, the OpenGL
    // range.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, near}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, far}).z, 1.0f, 1e-4f);
    // At 90 degrees the top edge is as far up as the point is ahead.
    EXPECT_VEC_NEAR(p.MultiplyPoint({10 * aspect, 10, 10}), Vector3({1, 1, p.MultiplyPoint({0, 0, 10}).z}), 1e-5f);
    Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10);
    // The right, bottom and near limits map to 1, -1 and -1; no divide is involved, so depth is
    // linear.
    EXPECT_VEC_NEAR(o.MultiplyPoint({2, -1, 0}), Vector3({1, -1, -1}), 1e-6f);
    EXPECT_VEC_NEAR(o.MultiplyPoint({0, 0, 10}), Vector3({0, 0, 1}), 1e-6f);
}

TEST(Matrix4x4, LookAtIsThePoseFacingTheTarget) {
    // The target lies along -z from the eye. The result places an object at the eye and turns its
    // forward to the target, so the origin maps to (1, 0, 0); a view matrix would be the inverse
    // of this.
    Matrix4x4 m = Matrix4x4::LookAt({1, 0, 0}, {1, 0, -5}, Vector3::up());
    EXPECT_VEC_NEAR(m.MultiplyVector(Vector3::forward()), Vector3::back(), 1e-6f);
    EXPECT_VEC_NEAR(m.MultiplyPoint3x4(Vector3::zero()), Vector3({1, 0, 0}), 1e-6f);
    EXPECT_VEC_NEAR(m.MultiplyVector(Vector3::up()), Vector3::up(), 1e-6f);
}

} // namespace
} // namespace nh
