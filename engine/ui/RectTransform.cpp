#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace nh {

UiRect UiRect::Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RectTransform::Awake() { UiSystem::Of(World::Current()); }

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

Vector2 RectTransform::LocalPositionInParent(Vector2 parentSize, Vector2 parentPivot) const {
    const Vector2 parentMin = -Vector2::Scale(parentPivot, parentSize);
    const Vector2 between = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return parentMin + Vector2::Scale(parentSize, between) + anchoredPosition;
}

RectTransform::Frame RectTransform::Resolve() const {
    if (Canvas* own = GetComponent<Canvas>(); own && own->isRootCanvas()) {
        const Vector2 screen = own->pixelSize();
        const float s = own->scaleFactor();
        return {Vector2::Scale(screen, pivot), {s, s}, screen / s};
    }
    RectTransform* parent = parentRect();
    if (!parent) return {anchoredPosition, {1, 1}, sizeDelta};
    const Frame pf = parent->Resolve();
    Frame f;
    f.size = Vector2::Scale(pf.size, anchorMax - anchorMin) + sizeDelta;
    f.origin = pf.origin + Vector2::Scale(pf.scale, LocalPositionInParent(pf.size, parent->pivot));
    const Vector3 ls = transform().localScale();
    f.scale = Vector2::Scale(pf.scale, {ls.x, ls.y});
    return f;
}

UiRect RectTransform::rect() const {
    const Vector2 s = Resolve().size;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float newSize) {
    const RectTransform* parent = parentRect();
    const Vector2 parentSize = parent ? parent->size() : Vector2::zero();
    const int a = axis == 0 ? 0 : 1;
    sizeDelta[a] = newSize - parentSize[a] * (anchorMax[a] - anchorMin[a]);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Vector2 RectTransform::screenScale() const { return Resolve().scale; }

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    const Frame f = Resolve();
    return f.origin + Vector2::Scale(f.scale, local);
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    const Frame f = Resolve();
    const Vector2 d = screen - f.origin;
    return {f.scale.x != 0 ? d.x / f.scale.x : 0, f.scale.y != 0 ? d.y / f.scale.y : 0};
}

UiRect RectTransform::screenRect() const {
    const Frame f = Resolve();
    const Vector2 a = f.origin + Vector2::Scale(f.scale, -Vector2::Scale(pivot, f.size));
    const Vector2 b = a + Vector2::Scale(f.scale, f.size);
    const Vector2 lo = Vector2::Min(a, b), hi = Vector2::Max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::AdoptExternalMove() {
    if (!wrote_) return;
    const Vector3 lp = transform().localPosition();
    anchoredPosition.x += lp.x - writtenX_;
    anchoredPosition.y += lp.y - writtenY_;
}

void RectTransform::ApplyLayout() {
    if (Canvas* own = GetComponent<Canvas>(); own && own->isRootCanvas()) return;
    RectTransform* parent = parentRect();
    if (!parent) return;
    AdoptExternalMove();
    const Vector2 local = LocalPositionInParent(parent->size(), parent->pivot);
    const Vector3 lp = transform().localPosition();
    if (lp.x != local.x || lp.y != local.y) transform().SetLocalPosition({local.x, local.y, lp.z});
    wrote_ = true;
    writtenX_ = local.x;
    writtenY_ = local.y;
}

NH_REGISTER(RectTransform, "RectTransform")
    .Field("anchorMin", &RectTransform::anchorMin)
    .Field("anchorMax", &RectTransform::anchorMax)
    .Field("pivot", &RectTransform::pivot)
    .Field("anchoredPosition", &RectTransform::anchoredPosition)
    .Field("sizeDelta", &RectTransform::sizeDelta)
    .Op("Stretch", &RectTransform::Stretch);

} // namespace nh
