/*
 * Samples a bone's position, rotation and scale independently: SampleBonePose picks the tracks
 * with the bone's name, and SampleTrack writes a part only if some key carries it.
 */
#include "engine/anim/BonePose.h"

namespace nh {
namespace {

template <class V, class Has, class Get, class Mix>
bool SampleTrack(const BoneTrack& track, float t, Has has, Get get, Mix mix, V& out) {
    const BoneKey* before = nullptr;
    const BoneKey* after = nullptr;
    for (const auto& k : track.keys) {
        if (!has(k)) continue;
        // Needs ascending times: the last key at or before t wins.
        if (k.time <= t)
            before = &k;
        else if (!after)
            after = &k;
    }
    if (!before && !after) return false;
    // Outside the keyed range the nearest key is held.
    if (!before)
        out = get(*after);
    else if (!after)
        out = get(*before);
    else {
        // Keys at 0.2 and 0.6 with t = 0.3 mix by 0.1 / 0.4 = 0.25.
        const float span = after->time - before->time;
        out = mix(get(*before), get(*after), span > 0 ? (t - before->time) / span : 0.0f);
    }
    return true;
}

} // namespace

bool SampleBonePose(const AnimationMotion& motion, std::string_view bone, float t, Vector3& position,
                    Quaternion& rotation, Vector3& scale) {
    bool any = false;
    for (const auto& track : motion.bones) {
        if (track.bone != bone) continue;
        // The call stands left of ||; on the right it would be skipped once any is true.
        any = SampleTrack<Vector3>(
                  track, t, [](const BoneKey& k) { return k.hasPosition; }, [](const BoneKey& k) { return k.position; },
                  Vector3::LerpUnclamped, position) ||
              any;
        any = SampleTrack<Quaternion>(
                  track, t, [](const BoneKey& k) { return k.hasRotation; }, [](const BoneKey& k) { return k.rotation; },
                  Quaternion::Slerp, rotation) ||
              any;
        any = SampleTrack<Vector3>(
                  track, t, [](const BoneKey& k) { return k.hasScale; }, [](const BoneKey& k) { return k.scale; },
                  Vector3::LerpUnclamped, scale) ||
              any;
    }
    return any;
}

} // namespace nh
