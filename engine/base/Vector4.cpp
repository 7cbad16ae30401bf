/*
 * Steps a four-component vector towards a target without passing it, or away for a negative step,
 * and projects onto an axis, giving zero when that axis is almost zero.
 */
#include "engine/base/Vector4.h"

namespace nh {

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    Vector4 delta = target - current;
    float sqrDistance = delta.sqrMagnitude();
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 onNormal) {
    float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-15f) return zero();
    return onNormal * (Dot(a, onNormal) / sqr);
}

} // namespace nh
