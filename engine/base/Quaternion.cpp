/*
 * Converts Euler angles, axis-angle pairs and direction pairs to quaternions, reads angles back,
 * and blends between rotations. The Euler conversions work in double and round to float once at
 * the end, while the blends stay in float. LookRotation builds an orthonormal basis for FromBasis
 * and hands the parallel case to FromToRotation; RotateTowards measures with Angle, then steps
 * with SlerpUnclamped. Degenerate input, such as a zero axis or a zero quaternion, yields the
 * identity rotation.
 */
#include "engine/base/Quaternion.h"

#include <cmath>

namespace nh {

namespace {

constexpr double DegToRadD = 3.14159265358979323846 / 180.0;
constexpr double RadToDegD = 180.0 / 3.14159265358979323846;

struct QuaternionD {
    double x, y, z, w;
};

// Same product and order as the float operator*: b applies first, then a.
QuaternionD Multiply(QuaternionD a, QuaternionD b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Degrees wrapped into [0, 360); a value that rounds up to 360 in float reads as 0.
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -450 gives -90 here and the next step lifts it to 270.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// Quaternion of an orthonormal basis given as the images of +X, +Y and +Z.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Pick the largest of w, x, y, z to divide by, so the result stays accurate near 180 degrees.
    if (trace > 0.0f) {
        float s = 0.5f / std::sqrt(trace + 1.0f);
        // Here s is 1 / (4w), so 0.25 / s is w itself. The identity basis has trace 3, which gives
        // s = 0.25 and w = 1.
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Expects a unit v. Switching axis at 0.9 keeps the two vectors well apart, so the cross product
// cannot shrink to nothing before it is normalised.
Vector3 AnyPerpendicular(Vector3 v) {
    Vector3 axis = std::fabs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(v, axis).normalized();
}

} // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    double hx = x * DegToRadD * 0.5, hy = y * DegToRadD * 0.5, hz = z * DegToRadD * 0.5;
    QuaternionD qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
    QuaternionD qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
    QuaternionD qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
    // The order must stay y * x * z, because eulerAngles takes the matrix apart on that
    // assumption.
    QuaternionD q = Multiply(Multiply(qy, qx), qz);
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (norm < 1e-12) return Vector3::zero();
    qx /= norm, qy /= norm, qz /= norm, qw /= norm;
    // Rotation matrix entries needed for R = Ry * Rx * Rz.
    double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double r01 = 2.0 * (qx * qy - qw * qz);
    double r02 = 2.0 * (qx * qz + qw * qy);
    double r10 = 2.0 * (qx * qy + qw * qz);
    double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double r12 = 2.0 * (qy * qz - qw * qx);
    double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    double sinPitch = -r12;
    // A root is not negative, so pitch stays within -90..90 and a steeper input reads back as an
    // equivalent yaw and roll.
    double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
    double pitch = std::atan2(sinPitch, cosPitch);
    double yaw, roll;
    // Rounding a quaternion to float leaves up to about 7e-4 of cosPitch at an exact +-90 pitch, and
    // there the split between yaw and roll is decided by that noise. Below 1e-3 the whole turn about
    // the vertical goes to yaw, so Euler(90, y, 0) reads back as set; the cost is a read-back that
    // is off by at most 0.12 degrees within 0.06 degrees of the poles.
    if (cosPitch > 1e-3) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // At +90 only yaw minus roll can be recovered, at -90 only their sum, hence the sign
        // change. Euler(90, 30, 10) reads back as about (90, 20, 0).
        yaw = std::atan2(sinPitch > 0.0 ? r01 : -r01, r00);
        roll = 0.0;
    }
    return {WrapDegrees(pitch * RadToDegD), WrapDegrees(yaw * RadToDegD), WrapDegrees(roll * RadToDegD)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 unit = axis.normalized();
    if (unit.sqrMagnitude() == 0.0f) return identity();
    double half = degrees * DegToRadD * 0.5;
    float s = static_cast<float>(std::sin(half));
    return {unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // Rounding can leave w slightly outside -1..1, where acos returns NaN.
    float w1 = Mathf::Clamp(q.w, -1.0f, 1.0f);
    degrees = 2.0f * std::acos(w1) * Mathf::Rad2Deg;
    float s = std::sqrt(1.0f - w1 * w1);
    // s is the sine of the half angle. It vanishes at w = 1 and at w = -1, so a full 360 turn also
    // reads as 0 about +X.
    if (s < 1e-6f) {
        axis = Vector3::right();
        degrees = 0.0f;
        return;
    }
    axis = Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // A zero or extremely short up lands here too, since r would have no usable direction.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u already has unit length. With f = +Z and up =
    // +Y, r is +X and u is +Y.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    // Directions less than about 0.08 degrees apart count as equal.
    if (d >= 1.0f - 1e-6f) return identity();
    // For opposite directions the divisor s below would approach zero and the cross product names
    // no axis. Any perpendicular axis serves, and w = 0 makes it a half turn.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = AnyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vector3 c = Vector3::Cross(a, b);
    // s equals twice the cosine of the half angle, so c / s has the sine of the half angle as its
    // length. At 90 degrees d = 0, s = 1.414, and both w and the vector length come to 0.707.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float sqr = Dot(q, q);
    if (sqr < 1e-24f) return identity();
    // Dividing by the squared length makes this a true inverse even when q is not of unit length.
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as one rotation, and the cap keeps acos in its domain.
    // Differences under about 0.16 degrees read as 0, matching operator==.
    float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Go the short way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Near d = 1 the sine of theta approaches zero and the division loses accuracy. Below roughly
    // 3.6 degrees of rotation, plain linear weights are close enough, and the final Normalize
    // restores the length.
    if (d > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Follows the same arc as SlerpUnclamped for t in 0..1 without trigonometry, but turns faster in
// the middle than at the ends.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    float s = 1.0f - t;
    return Normalize({a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Also guards the division below. Since Angle reports tiny differences as 0, the last step
    // lands exactly on `to`.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 prevents overshoot, while a
    // negative limit turns away from `to`.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float magnitude = std::sqrt(Dot(q, q));
    if (magnitude < 1e-12f) return identity();
    return {q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude};
}

} // namespace nh
