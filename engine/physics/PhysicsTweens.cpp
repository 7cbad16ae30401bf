/*
 * Builds tweens that drive a rigid body through MovePosition and MoveRotation on the fixed update.
 * The callbacks hold a Ref instead of a plain reference, because a tween can outlive its body.
 */
#include "engine/physics/PhysicsTweens.h"

#include "engine/object/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace nh {

Tween TweenMove(Rigidbody& body, Vector3 end, float duration, bool snapping) {
    Ref<Rigidbody> ref(body);
    // The getter supplies the current position to tween from, or zero once the body is gone.
    Tween tween = Tween::To([ref] { return ref ? ref->position() : Vector3::zero(); },
                            [ref](Vector3 v) {
                                if (Rigidbody* b = ref.Get()) b->MovePosition(v);
                            },
                            end, duration);
    tween.SetTarget(&body).SetSnapping(snapping).SetUpdate(TweenUpdate::Fixed);
    return tween;
}

Tween TweenRotate(Rigidbody& body, Vector3 endEuler, float duration, RotateMode mode) {
    Ref<Rigidbody> ref(body);
    Tween tween = Tween::To([ref] { return ref ? ref->rotation() : Quaternion::identity(); },
                            [ref](Quaternion q) {
                                // Once the body is destroyed the Ref yields null and the step does
                                // nothing.
                                if (Rigidbody* b = ref.Get()) b->MoveRotation(q);
                            },
                            endEuler, duration, mode);
    tween.SetTarget(&body).SetUpdate(TweenUpdate::Fixed);
    return tween;
}

} // namespace nh
