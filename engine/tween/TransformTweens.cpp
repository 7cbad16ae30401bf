/*
 * Builds tweens that drive a transform's position, rotation or scale. Small structs serve as
 * getter and setter at once: each function fills one, hands two copies of it to Tween::To or
 * Tween::Shake and then sets the transform as the tween's target. The target lets the manager find
 * the tween and end it with the transform, while the Ref inside the struct guards the reads and
 * writes themselves.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace nh {
namespace {

// Getters and setters hold a Ref, never the transform itself: the tween may outlive it by a step.
struct Position {
    Ref<Transform> t;
    // Fixed when the struct is built, so that reads and writes stay in the same space. A start
    // read in one space and written in the other would make the transform jump.
    bool local;
    Vector3 operator()() const {
        // A transform that is gone reads as zero here, and the setter below drops its write.
        Transform* p = t.Get();
        return p ? (local ? p->localPosition() : p->position()) : Vector3::zero();
    }
    void operator()(Vector3 v) const {
        if (Transform* p = t.Get()) local ? p->SetLocalPosition(v) : p->SetPosition(v);
    }
};

Tween Move(Transform& transform, Vector3 end, float duration, bool snapping, bool local) {
    Position pos{Ref<Transform>(transform), local};
    // The std::function types are spelled out because the struct can be called both ways; they
    // name which side is the getter and which the setter.
    Tween tween = Tween::To(std::function<Vector3()>(pos), std::function<void(Vector3)>(pos), end, duration);
    // Options are stored with the tween, not in this handle, so the copy that is returned refers
    // to the same settings.
    tween.SetTarget(&transform).SetSnapping(snapping);
    return tween;
}

// Tweens one component, with axis 0, 1 or 2 for x, y or z. Each write reads the whole position
// again and replaces that component: at (5, 2, 7), writing 3 to axis 1 gives (5, 3, 7). This lets
// another tween move the other axes at the same time.
Tween MoveAxis(Transform& transform, int axis, float end, float duration, bool snapping, bool local) {
    Position pos{Ref<Transform>(transform), local};
    Tween tween = Tween::To([pos, axis] { return pos()[axis]; },
                            [pos, axis](float v) {
                                // Leaves before the read, since the getter would hand back zeros
                                // for a transform that is gone.
                                if (!pos.t) return;
                                Vector3 p = pos();
                                p[axis] = v;
                                pos(p);
                            },
                            end, duration);
    tween.SetTarget(&transform).SetSnapping(snapping);
    return tween;
}

// The rotation counterpart of Position. A transform that is gone reads as the identity, which is
// still a valid rotation for the interpolation to work on.
struct Rotation {
    Ref<Transform> t;
    bool local;
    Quaternion operator()() const {
        Transform* p = t.Get();
        return p ? (local ? p->localRotation() : p->rotation()) : Quaternion::identity();
    }
    void operator()(Quaternion q) const {
        if (Transform* p = t.Get()) local ? p->SetLocalRotation(q) : p->SetRotation(q);
    }
};

// There is no world form: reads and writes both use the local scale, with one as the neutral value
// when the transform is gone.
struct Scale {
    Ref<Transform> t;
    Vector3 operator()() const { return t ? t->localScale() : Vector3::one(); }
    void operator()(Vector3 v) const {
        if (Transform* p = t.Get()) p->SetLocalScale(v);
    }
};

// Used by rotation shakes. The getter reports zero, so what the shake produces is a pure offset,
// and the setter adds it to the stored angles: base (0, 90, 0) with offset (0, 0, 5) sets (0, 90,
// 5).
struct Euler {
    Ref<Transform> t;
    Vector3 base;
    // Shakes offset the start rotation; reading Euler angles back each frame would drift.
    Vector3 operator()() const { return Vector3::zero(); }
    void operator()(Vector3 offset) const {
        if (Transform* p = t.Get()) p->SetLocalRotation(Quaternion::Euler(base + offset));
    }
};

} // namespace

// The last argument picks the space: false for world, true in the TweenLocal functions below.
Tween TweenMove(Transform& t, Vector3 end, float d, bool s) { return Move(t, end, d, s, false); }
Tween TweenMoveX(Transform& t, float end, float d, bool s) { return MoveAxis(t, 0, end, d, s, false); }
Tween TweenMoveY(Transform& t, float end, float d, bool s) { return MoveAxis(t, 1, end, d, s, false); }
Tween TweenMoveZ(Transform& t, float end, float d, bool s) { return MoveAxis(t, 2, end, d, s, false); }
Tween TweenLocalMove(Transform& t, Vector3 end, float d, bool s) { return Move(t, end, d, s, true); }
Tween TweenLocalMoveX(Transform& t, float end, float d, bool s) { return MoveAxis(t, 0, end, d, s, true); }
Tween TweenLocalMoveY(Transform& t, float end, float d, bool s) { return MoveAxis(t, 1, end, d, s, true); }
Tween TweenLocalMoveZ(Transform& t, float end, float d, bool s) { return MoveAxis(t, 2, end, d, s, true); }

// The mode decides how a large turn is made. From 0 to 270 degrees about one axis, Fast goes 90
// degrees the other way, while FastBeyond360 interpolates the angles and turns the full 270.
Tween TweenRotate(Transform& t, Vector3 endEuler, float d, RotateMode mode) {
    Rotation r{Ref<Transform>(t), false};
    Tween tween = Tween::To(std::function<Quaternion()>(r), std::function<void(Quaternion)>(r), endEuler, d, mode);
    tween.SetTarget(&t);
    return tween;
}
// Takes the shorter way round, since a quaternion end can't say how many full turns are meant.
Tween TweenRotateQuaternion(Transform& t, Quaternion end, float d) {
    Rotation r{Ref<Transform>(t), false};
    Tween tween = Tween::To(std::function<Quaternion()>(r), std::function<void(Quaternion)>(r), end, d);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenLocalRotate(Transform& t, Vector3 endEuler, float d, RotateMode mode) {
    Rotation r{Ref<Transform>(t), true};
    Tween tween = Tween::To(std::function<Quaternion()>(r), std::function<void(Quaternion)>(r), endEuler, d, mode);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenLocalRotateQuaternion(Transform& t, Quaternion end, float d) {
    Rotation r{Ref<Transform>(t), true};
    Tween tween = Tween::To(std::function<Quaternion()>(r), std::function<void(Quaternion)>(r), end, d);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenScale(Transform& t, Vector3 end, float d) {
    Scale s{Ref<Transform>(t)};
    Tween tween = Tween::To(std::function<Vector3()>(s), std::function<void(Vector3)>(s), end, d);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenScale(Transform& t, float end, float d) { return TweenScale(t, Vector3{end, end, end}, d); }

Tween TweenShakePosition(Transform& t, float d, Vector3 strength, int vibrato, float randomness, bool snapping,
                         bool fadeOut) {
    // The shake is added to the local position found when it starts, and leads back to that
    // position at its end.
    Position pos{Ref<Transform>(t), true};
    Tween tween = Tween::Shake(std::function<Vector3()>(pos), std::function<void(Vector3)>(pos), d, strength, vibrato,
                               randomness, snapping, fadeOut);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenShakePosition(Transform& t, float d, float strength, int vibrato, float randomness, bool snapping,
                         bool fadeOut) {
    return TweenShakePosition(t, d, Vector3{strength, strength, strength}, vibrato, randomness, snapping, fadeOut);
}
Tween TweenShakeRotation(Transform& t, float d, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    // The base angles are read now, not when the shake starts. With a delay or inside a sequence,
    // the shake therefore swings around the rotation the transform had at this call.
    Euler e{Ref<Transform>(t), t.localEulerAngles()};
    Tween tween = Tween::Shake(std::function<Vector3()>(e), std::function<void(Vector3)>(e), d, strength, vibrato,
                               randomness, false, fadeOut);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenShakeRotation(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    return TweenShakeRotation(t, d, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
Tween TweenShakeScale(Transform& t, float d, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    // Offsets are added to the starting scale, not multiplied with it: strength 0.2 on a scale of
    // 3 stays between 2.8 and 3.2 on each axis.
    Scale s{Ref<Transform>(t)};
    Tween tween = Tween::Shake(std::function<Vector3()>(s), std::function<void(Vector3)>(s), d, strength, vibrato,
                               randomness, false, fadeOut);
    tween.SetTarget(&t);
    return tween;
}
Tween TweenShakeScale(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    return TweenShakeScale(t, d, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

} // namespace nh
