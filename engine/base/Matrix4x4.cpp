/*
 * Builds transform and projection matrices, applies and inverts them, and takes them apart again
 * into rotation and scale. The builders write elements through r(row, col), while the decomposing
 * methods read whole columns straight from m, where columns 0 to 2 are the images of the x, y and
 * z axes. Determinant and inverse are handed to glm by way of a raw copy.
 */
#include "engine/base/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace nh {

namespace {

// glm also stores columns one after another, so a plain byte copy keeps every element in its
// place.
glm::mat4 ToGlm(const Matrix4x4& a) {
    glm::mat4 g;
    static_assert(sizeof(g) == sizeof(a.m));
    std::memcpy(&g[0][0], a.m, sizeof(a.m));
    return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 a;
    std::memcpy(a.m, &g[0][0], sizeof(a.m));
    return a;
}

} // namespace

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion q, Vector3 scale) {
    // Scaling the columns of the rotation equals multiplying by a scale matrix on the right, and
    // the last column then takes the translation, so no full matrix product is needed.
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
    Matrix4x4 r = identity();
    r(0, 3) = offset.x;
    r(1, 3) = offset.y;
    r(2, 3) = offset.z;
    return r;
}

// Expects a unit quaternion; the formula does not normalise. For 90 degrees about z, z and w are
// both about 0.7071, so zz and wz are 1, and the x axis lands on +y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r = identity();
    r(0, 0) = 1.0f - (yy + zz);
    r(0, 1) = xy - wz;
    r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;
    r(1, 1) = 1.0f - (xx + zz);
    r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;
    r(2, 1) = yz + wx;
    r(2, 2) = 1.0f - (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 r = identity();
    r(0, 0) = scale.x;
    r(1, 1) = scale.y;
    r(2, 2) = scale.z;
    return r;
}

// The angle is vertical; aspect only narrows x. With near 1 and far 3 the depth row is 2z - 3: z =
// 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    float cotangent = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    float depth = zFar - zNear;
    Matrix4x4 r;
    r(0, 0) = cotangent / aspect;
    r(1, 1) = cotangent;
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = -2.0f * zFar * zNear / depth;
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // A point on the camera plane has w == 0; leave it undivided rather than produce infinities.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

float Matrix4x4::determinant() const { return glm::determinant(ToGlm(*this)); }

Matrix4x4 Matrix4x4::inverse() const {
    glm::mat4 g = ToGlm(*this);
    float det = glm::determinant(g);
    // Only an exactly zero or non-finite determinant counts as singular; a tiny one is still
    // inverted.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    return FromGlm(glm::inverse(g));
}

Quaternion Matrix4x4::rotation() const {
    Vector3 forward{m[8], m[9], m[10]};
    Vector3 up{m[4], m[5], m[6]};
    // LookRotation rebuilds right from up and forward, which also undoes a mirrored x axis.
    return Quaternion::LookRotation(forward, up);
}

Vector3 Matrix4x4::lossyScale() const {
    Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    float sx = c0.magnitude();
    // Lengths lose their signs, and only an odd number of mirrored axes shows up here. The flip is
    // put on x whichever axis caused it: scale (1, -1, 1) reads back as (-1, 1, 1).
    if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f) sx = -sx;
    return {sx, c1.magnitude(), c2.magnitude()};
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

bool Matrix4x4::ValidTRS() const {
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    auto orthogonal = [](Vector3 a, Vector3 b) {
        // Relative to both lengths, so the limit is on the angle and does not depend on scale.
        return std::fabs(Vector3::Dot(a, b)) <= 1e-4f * a.magnitude() * b.magnitude();
    };
    return c0.sqrMagnitude() > 0.0f && c1.sqrMagnitude() > 0.0f && c2.sqrMagnitude() > 0.0f && orthogonal(c0, c1) &&
           orthogonal(c1, c2) && orthogonal(c0, c2);
}

} // namespace nh
