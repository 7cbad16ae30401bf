/*
 * Implements the vector operations that need more than a one-line formula: stepping, clamping,
 * projection, angles, smoothing and turning. The turning functions split a vector into length and
 * unit direction, hand the directions to TurnTowards, then scale the result back. Inputs too short
 * to have a direction are caught before any division and take a simpler route. Apart from
 * SmoothDamp's velocity and OrthoNormalize's two arguments, results come back by value.
 */
#include "engine/base/Vector3.h"

namespace nh {

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 delta = target - current;
    float sqrDistance = delta.sqrMagnitude();
    // The zero test keeps the division below from producing NaN. A negative step skips the arrival
    // test and moves away: from 0 towards 10 on x, a step of 3 gives 3 and -3 gives -3.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sqr = v.sqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-15f) return zero();
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    float sqr = planeNormal.sqrMagnitude();
    if (sqr < 1e-15f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 normal) {
    // The normal must be unit length, as nothing here divides by its length. (1, -1, 0) against
    // (0, 1, 0) has dot -1 and becomes (1, 1, 0).
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
    float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
    return Angle(from, to) * sign;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    if (deltaTime <= 0.0f) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 originalTarget = target;
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    // Limits the speed by pulling the target closer: from 0 to 100 with maxSpeed 10 and smoothTime
    // 1, the spring aims at 10. The real target is kept for the overshoot test.
    target = current - change;
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Past the target along the approach direction would be an overshoot: stop on it instead.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = zero();
    }
    return output;
}

namespace {

// Any unit vector perpendicular to v (v unit length).
Vector3 AnyPerpendicular(Vector3 v) {
    // Crossing with a nearly parallel axis would give almost zero, so right is used only while v
    // leans clear of x.
    Vector3 axis = std::fabs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(v, axis).normalized();
}

// Rodrigues' rotation of a unit direction about a unit axis.
Vector3 RotateAbout(Vector3 v, Vector3 axis, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

// The direction reached by turning a towards b by `radians` (a and b unit length).
Vector3 TurnTowards(Vector3 a, Vector3 b, float radians) {
    Vector3 axis = Vector3::Cross(a, b);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Parallel: nothing to turn. Opposite: every plane is a shortest arc, pick one.
        if (Vector3::Dot(a, b) > 0.0f) return a;
        axis = AnyPerpendicular(a);
    } else {
        axis = axis.normalized();
    }
    // The angle is not limited to the one between a and b, so callers decide whether the turn may
    // pass b.
    return RotateAbout(a, axis, radians);
}

} // namespace

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float lengthA = a.magnitude();
    float lengthB = b.magnitude();
    // A near-zero vector has no usable direction, so the blend runs along a straight line.
    if (lengthA < 1e-5f || lengthB < 1e-5f) return LerpUnclamped(a, b, t);
    Vector3 dirA = a / lengthA;
    Vector3 dirB = b / lengthB;
    float angle = std::acos(Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f));
    Vector3 dir = TurnTowards(dirA, dirB, angle * t);
    // Halfway from (1, 0, 0) to (0, 3, 0) is a 45 degree turn with length 2.
    return dir * Mathf::LerpUnclamped(lengthA, lengthB, t);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float lengthCurrent = current.magnitude();
    float lengthTarget = target.magnitude();
    if (lengthCurrent < 1e-5f || lengthTarget < 1e-5f) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 dirCurrent = current / lengthCurrent;
    Vector3 dirTarget = target / lengthTarget;
    float angle = std::acos(Mathf::Clamp(Dot(dirCurrent, dirTarget), -1.0f, 1.0f));
    float length = Mathf::MoveTowards(lengthCurrent, lengthTarget, maxMagnitudeDelta);
    // Landing exactly on the target direction prevents overshoot and avoids rounding from a final
    // small turn.
    if (angle <= maxRadiansDelta) return dirTarget * length;
    return TurnTowards(dirCurrent, dirTarget, maxRadiansDelta) * length;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    normal = normal.normalized();
    // The normal has to be settled first: the tangent is projected against it, and
    // AnyPerpendicular needs it at unit length.
    if (normal.sqrMagnitude() == 0.0f) normal = forward();
    tangent = ProjectOnPlane(tangent, normal).normalized();
    if (tangent.sqrMagnitude() == 0.0f) tangent = AnyPerpendicular(normal);
}

} // namespace nh
