/*
 * Builds tweens that move one value of a UI component towards an end value. Each public function
 * hands ComponentTween a getter and a setter for its component, and ComponentTween wraps both so
 * that they reach it only while it still exists.
 */
#include "engine/ui/UiTweens.h"

#include "engine/object/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace nh {

namespace {
template <class C, class V, class Get, class Set>
Tween ComponentTween(C& component, V end, float duration, Get get, Set set) {
    // The closures copy this Ref instead of keeping the reference, because the tween can outlive
    // the component. Once it is gone, the getter yields a default V and the setter writes nothing.
    Ref<C> ref(component);
    Tween t = Tween::To([ref, get] { return ref ? get(*ref.Get()) : V{}; },
                        [ref, set](V v) {
                            if (C* c = ref.Get()) set(*c, v);
                        },
                        end, duration);
    t.SetTarget(&component);
    return t;
}
} // namespace

Tween TweenAnchorPos(RectTransform& rect, Vector2 end, float duration) {
    return ComponentTween<RectTransform, Vector2>(
        rect, end, duration, [](const RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vector2 v) { r.anchoredPosition = v; });
}

Tween TweenFade(Graphic& graphic, float alpha, float duration) {
    return ComponentTween<Graphic, float>(
        graphic, alpha, duration, [](const Graphic& g) { return g.color.a; },
        [](Graphic& g, float a) { g.color.a = a; });
}

Tween TweenFade(CanvasGroup& group, float alpha, float duration) {
    return ComponentTween<CanvasGroup, float>(
        group, alpha, duration, [](const CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, float a) { g.alpha = a; });
}

// Writes through SetValue instead of the field, unlike the other shortcuts, so each step gets the
// slider's own handling of a change.
Tween TweenValue(Slider& slider, float end, float duration) {
    return ComponentTween<Slider, float>(
        slider, end, duration, [](const Slider& s) { return s.value; }, [](Slider& s, float v) { s.SetValue(v); });
}

} // namespace nh
