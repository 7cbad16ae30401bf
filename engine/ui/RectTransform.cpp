/*
 * Turns anchors, pivot, offset and size into a screen frame (pivot position, scale and size) and
 * into the Transform's local position. Resolve recurses through the parent rect transforms,
 * stopping at a root canvas, and keeps its result until an input differs; the size and screen
 * queries read that frame. ApplyLayout works both ways: it first takes in moves made directly on
 * the Transform, then writes back the position the layout gives.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace nh {

// Rectangles that don't meet give a zero size, not a negative one: x spans 0 to 10 and 20 to 30
// give x 20 and width max(0, 10 - 20) = 0.
UiRect UiRect::Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RectTransform::Awake() { UiSystem::Of(World::Current()); }

const RectTransform::Links& RectTransform::links() const {
    const uint64_t count = GameObject::hierarchyChangeCount();
    if (links_.hierarchyCount != count) {
        Transform* parent = transform().parent();
        links_.parent = parent ? parent->GetComponent<RectTransform>() : nullptr;
        Canvas* own = GetComponent<Canvas>();
        links_.rootCanvas = own && own->isRootCanvas() ? own : nullptr;
        links_.hierarchyCount = count;
    }
    return links_;
}

RectTransform* RectTransform::parentRect() const { return links().parent; }

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

// The result is relative to the parent's pivot. For a 200 by 100 parent with a centred pivot, the
// lower-left corner is (-100, -50); anchors both at (1, 1) add (200, 100), giving (100, 50), the
// upper-right corner, before anchoredPosition is added.
Vector2 RectTransform::LocalPositionInParent(Vector2 parentSize, Vector2 parentPivot) const {
    const Vector2 parentMin = -Vector2::Scale(parentPivot, parentSize);
    const Vector2 between = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return parentMin + Vector2::Scale(parentSize, between) + anchoredPosition;
}

bool RectTransform::Inputs::operator==(const Inputs& o) const {
    return anchorMin.Equals(o.anchorMin) && anchorMax.Equals(o.anchorMax) && pivot.Equals(o.pivot) &&
           anchoredPosition.Equals(o.anchoredPosition) && sizeDelta.Equals(o.sizeDelta) && scaleX == o.scaleX &&
           scaleY == o.scaleY && screen.Equals(o.screen) && canvasScale == o.canvasScale && parent == o.parent &&
           parentVersion == o.parentVersion;
}

const RectTransform::Frame& RectTransform::Resolve() const {
    const Links& l = links();
    Inputs in;
    in.anchorMin = anchorMin;
    in.anchorMax = anchorMax;
    in.pivot = pivot;
    in.anchoredPosition = anchoredPosition;
    in.sizeDelta = sizeDelta;
    const Vector3 ls = transform().localScale();
    in.scaleX = ls.x;
    in.scaleY = ls.y;
    const Frame* pf = nullptr;
    if (l.rootCanvas) {
        in.screen = l.rootCanvas->pixelSize();
        in.canvasScale = l.rootCanvas->scaleFactor();
    } else if (l.parent) {
        // The parent must resolve before its version is read: a change to its frame gives it a new
        // number, which makes this object's inputs unequal too. The parent's pivot needs no entry
        // here because it is among the parent's own inputs.
        pf = &l.parent->Resolve();
        in.parent = l.parent;
        in.parentVersion = l.parent->frameVersion_;
    }
    if (frameVersion_ != 0 && in == inputs_) return frame_;
    Frame f;
    if (l.rootCanvas) {
        const float s = in.canvasScale;
        // A root canvas takes its size from the screen and ignores its anchors: 1920 by 1080
        // pixels at scale 2 give 960 by 540 units, with a centred pivot at pixel (960, 540).
        f = {Vector2::Scale(in.screen, pivot), {s, s}, in.screen / s};
    } else if (!pf) {
        f = {anchoredPosition, {1, 1}, sizeDelta};
    } else {
        f.size = Vector2::Scale(pf->size, anchorMax - anchorMin) + sizeDelta;
        f.origin = pf->origin + Vector2::Scale(pf->scale, LocalPositionInParent(pf->size, l.parent->pivot));
        f.scale = Vector2::Scale(pf->scale, {ls.x, ls.y});
    }
    inputs_ = in;
    frame_ = f;
    // Numbered across all rect transforms, so a new parent at a freed one's address never matches.
    static uint64_t resolvedFrames = 0;
    frameVersion_ = ++resolvedFrames;
    return frame_;
}

UiRect RectTransform::rect() const {
    const Vector2 s = Resolve().size;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float newSize) {
    const RectTransform* parent = parentRect();
    const Vector2 parentSize = parent ? parent->size() : Vector2::zero();
    const int a = axis == 0 ? 0 : 1;
    // The anchors' span already supplies part of the size, so only the rest is stored: in a
    // 200-wide parent, anchors at 0.25 and 0.75 span 100, and a new size of 150 leaves 50.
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
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    const Vector2 lo = Vector2::Min(a, b), hi = Vector2::Max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Until the first write there is no earlier position to compare with. After it, any difference
// counts as an outside move: y written as 10 and now 15 adds 5 to anchoredPosition.y. This has to
// run before ApplyLayout computes the new position, which would otherwise overwrite the move.
void RectTransform::AdoptExternalMove() {
    if (!wrote_) return;
    const Vector3 lp = transform().localPosition();
    anchoredPosition.x += lp.x - writtenX_;
    anchoredPosition.y += lp.y - writtenY_;
}

void RectTransform::ApplyLayout() {
    if (links().rootCanvas) return;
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
