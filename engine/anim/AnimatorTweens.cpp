/*
 * Builds a tween over one animator layer's weight, reaching the animator through a Ref in both
 * callbacks.
 */
#include "engine/anim/AnimatorTweens.h"

#include "engine/anim/Animator.h"
#include "engine/object/Ref.h"

namespace nh {

Tween TweenLayerWeight(Animator& animator, int layer, float end, float duration) {
    Ref<Animator> ref(animator);
    // The getter must return a number even when the animator is gone, hence the 0.
    Tween tween = Tween::To([ref, layer] { return ref ? ref->GetLayerWeight(layer) : 0.0f; },
                            [ref, layer](float w) {
                                if (Animator* a = ref.Get()) a->SetLayerWeight(layer, w);
                            },
                            end, duration);
    tween.SetTarget(&animator);
    return tween;
}

} // namespace nh
