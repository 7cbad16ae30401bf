/*
 * Works out the pixel size, scale and size in units of a canvas, and folds the groups above an
 * object into one effect. The pixel size comes from a camera's target texture or the screen; the
 * scaler on the same object turns it into a scale factor, and the size is the one divided by the
 * other. Sizes are computed afresh on each call, while the answer to whether a canvas is a root is
 * cached. The registrations at the end give the fields their names in the type registry.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace nh {

void Canvas::Awake() {
    UiSystem::Of(World::Current());
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    // A new number on each enable: a canvas switched off and on again counts as the latest among
    // those of equal sorting order.
    enableSequence_ = UiSystem::Of(World::Current()).NextSequence();
    UiSystem::Of(World::Current()).AddCanvas(*this);
}

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    // A nested canvas gets 1 even with its own scaler, since it draws as part of its parent.
    if (!scaler || !scaler->enabled() || !isRootCanvas()) return 1;
    return scaler->ScaleFor(pixelSize());
}

Vector2 Canvas::size() const { return pixelSize() / scaleFactor(); }

RenderTexture* Canvas::targetTexture() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    const Camera* camera = worldCamera.Get();
    return camera ? camera->targetTexture.get() : nullptr;
}

Vector2 Canvas::pixelSize() const {
    // A texture with a zero side falls through to the screen size, so the layout doesn't collapse
    // to nothing.
    if (const RenderTexture* target = targetTexture(); target && target->width() > 0 && target->height() > 0)
        return {static_cast<float>(target->width()), static_cast<float>(target->height())};
    return UiSystem::Of(World::Current()).screenSize();
}

bool Canvas::isRootCanvas() const {
    // The parents are searched again only after the hierarchy count has moved, so repeated calls
    // between changes cost one comparison.
    if (const uint64_t count = GameObject::hierarchyChangeCount(); rootCheckedAt_ != count) {
        Transform* parent = transform().parent();
        isRoot_ = !parent || !parent->gameObject().GetComponentInParent<Canvas>(true);
        rootCheckedAt_ = count;
    }
    return isRoot_;
}

// Walks to the very top and keeps the last canvas met, so the result is the outermost one, or this
// canvas when no parent has any.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = t->GetComponent<Canvas>()) root = c;
    return root;
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    float s = 1;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        s = scaleFactor;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
        const float wx = screen.x / referenceResolution.x, wy = screen.y / referenceResolution.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms lets opposite ratios cancel: with wx 2, wy 0.5 and t 0.5 the
            // result is 1, where a plain average would give 1.25.
            s = std::exp2(std::log2(wx) * (1 - t) + std::log2(wy) * t);
            break;
        }
        // For a 1600x600 screen and an 800x600 reference, Expand takes 1 and the canvas is
        // 1600x600 units, never less than the reference; Shrink takes 2 and gives 800x300, never
        // more.
        case ScreenMatchMode::Expand: s = std::min(wx, wy); break;
        case ScreenMatchMode::Shrink: s = std::max(wx, wy); break;
        }
    }
    // A zero or negative scale would divide the canvas by nothing.
    return s > 1e-4f && std::isfinite(s) ? s : 1.0f;
}

// Starts at the object itself and climbs, skipping disabled groups. Alphas multiply (0.5 inside
// 0.5 gives 0.25), while one false flag on the way is enough to turn that flag off.
CanvasGroup::Effect CanvasGroup::For(const GameObject& object) {
    Effect e;
    bool alphaDone = false;
    for (const GameObject* go = &object; go; go = go->Parent()) {
        const CanvasGroup* g = go->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!alphaDone) e.alpha *= g->alpha;
        e.interactable = e.interactable && g->interactable;
        e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
        // Tested after the group's own values are applied: it still counts itself, and only the
        // groups above it are left out.
        if (g->ignoreParentGroups) {
            alphaDone = true;
            break;
        }
    }
    return e;
}

NH_REGISTER_ENUM(RenderMode, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                 {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera});
NH_REGISTER_ENUM(ScaleMode, {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                 {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize});
NH_REGISTER_ENUM(ScreenMatchMode, {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                 {"Expand", ScreenMatchMode::Expand}, {"Shrink", ScreenMatchMode::Shrink});

NH_REGISTER(Canvas, "Canvas")
    .Field("renderMode", &Canvas::renderMode)
    .Field("sortingOrder", &Canvas::sortingOrder)
    .Field("worldCamera", &Canvas::worldCamera)
    .Field("planeDistance", &Canvas::planeDistance);

NH_REGISTER(CanvasScaler, "CanvasScaler")
    .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
    .Field("scaleFactor", &CanvasScaler::scaleFactor)
    .Field("referenceResolution", &CanvasScaler::referenceResolution)
    .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
    .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);

NH_REGISTER(CanvasGroup, "CanvasGroup")
    .Field("alpha", &CanvasGroup::alpha)
    .Field("interactable", &CanvasGroup::interactable)
    .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
    .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

NH_REGISTER(RectMask, "RectMask");

} // namespace nh
