/*
 * Builds the tweens that animate cameras, lights, lens flares and materials. Each public function
 * picks a member or a pair of accessors and hands it to one of two templates, which wrap it in a
 * getter and a setter for Tween::To. Both closures hold the object weakly, so a tween never keeps
 * its object alive, and a step that comes after the object is gone writes nothing.
 */
#include "engine/render/RenderTweens.h"

#include "engine/object/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace nh {

namespace {

// A float or colour member of a component, read and written through a weak reference.
template <class C, class V>
Tween ComponentTween(C& component, V C::*member, V fallback, V end, float duration) {
    Ref<C> ref(component);
    // The getter has to return a value even when the component is gone, hence the fallback: a
    // field of view tween then reads 60 instead of following a dead pointer.
    Tween t = Tween::To([ref, member, fallback] { return ref ? ref.Get()->*member : fallback; },
                        [ref, member](V v) {
                            if (C* c = ref.Get()) c->*member = v;
                        },
                        end, duration);
    t.SetTarget(&component);
    return t;
}

// `get` and `set` are copied into the closures, so they must not refer to the caller's locals. A
// null material acts like an expired one: reads give V{} and writes do nothing.
template <class V, class Get, class Set>
Tween MaterialTween(const std::shared_ptr<Material>& material, V end, float duration, Get get, Set set) {
    std::weak_ptr<Material> weak = material;
    return Tween::To([weak, get] { return weak.expired() ? V{} : get(*weak.lock()); },
                     [weak, set](V v) {
                         if (auto m = weak.lock()) set(*m, v);
                     },
                     end, duration);
}

} // namespace

Tween TweenFieldOfView(Camera& camera, float end, float duration) {
    return ComponentTween(camera, &Camera::fieldOfView, 60.0f, end, duration);
}

Tween TweenFogColor(Camera& camera, Color end, float duration) {
    return ComponentTween(camera, &Camera::fogColor, Color::black(), end, duration);
}

Tween TweenFogEnd(Camera& camera, float end, float duration) {
    return ComponentTween(camera, &Camera::fogEnd, 300.0f, end, duration);
}

Tween TweenIntensity(Light& light, float end, float duration) {
    return ComponentTween(light, &Light::intensity, 0.0f, end, duration);
}

Tween TweenBrightness(LensFlare& flare, float end, float duration) {
    return ComponentTween(flare, &LensFlare::brightness, 0.0f, end, duration);
}

Tween TweenColor(Light& light, Color end, float duration) {
    return ComponentTween(light, &Light::color, Color::white(), end, duration);
}

Tween TweenColor(const std::shared_ptr<Material>& material, Color end, float duration) {
    return MaterialTween<Color>(
        material, end, duration, [](const Material& m) { return m.color(); },
        [](Material& m, Color c) { m.SetColor(c); });
}

// Each step rereads the colour and replaces only its alpha, so red, green and blue changed
// elsewhere during the fade survive. A step value of 0.25 on (1, 0.5, 0, 1) writes (1, 0.5, 0,
// 0.25).
Tween TweenFade(const std::shared_ptr<Material>& material, float alpha, float duration) {
    return MaterialTween<float>(
        material, alpha, duration, [](const Material& m) { return m.color().a; },
        [](Material& m, float a) {
            Color c = m.color();
            c.a = a;
            m.SetColor(c);
        });
}

// Both closures keep their own copy of the property name, since they run after this call has
// returned.
Tween TweenFloat(const std::shared_ptr<Material>& material, std::string property, float end, float duration) {
    return MaterialTween<float>(
        material, end, duration, [property](const Material& m) { return m.GetFloat(property); },
        [property](Material& m, float v) { m.SetFloat(property, v); });
}

Tween TweenOffset(const std::shared_ptr<Material>& material, Vector2 end, float duration) {
    return MaterialTween<Vector2>(
        material, end, duration, [](const Material& m) { return m.GetTextureOffset(); },
        [](Material& m, Vector2 v) { m.SetTextureOffset(v); });
}

} // namespace nh
