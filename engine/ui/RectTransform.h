#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"

namespace nh {

class Canvas;

// An axis-aligned rectangle: position of the lower-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const UiRect& o) const { return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y; }
    static UiRect Intersect(const UiRect& a, const UiRect& b);
};

// Layout of a user-interface object inside its parent's rectangle: the parent's rectangle is the
// reference for the anchors, the pivot is the point the object's rectangle grows from. It sits beside
// the Transform and drives its local position; a script that moves the Transform directly (a tween of
// its local height) moves the anchored position by as much, so both ways of moving agree.
// Rotation is not part of the layout: a graphic is drawn turned by its Transform's local rotation
// about its pivot (a gauge's needle), its children are laid out unturned. The Transform's local scale
// scales the object and its children.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;    // the pivot, from the point between the anchors that the pivot picks
    Vector2 sizeDelta{100, 100}; // size beyond the anchors' span

    // The rectangle in its own units, relative to the pivot.
    UiRect rect() const;
    Vector2 size() const { return rect().size(); }
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Stretches to fill the parent (anchors at its corners, no offsets).
    void Stretch();

    // The rectangle in screen pixels (origin bottom left), through the canvas scale.
    UiRect screenRect() const;
    // Screen pixels per own unit along x and y.
    Vector2 screenScale() const;
    Vector2 LocalToScreen(Vector2 local) const;
    Vector2 ScreenToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const { return screenRect().Contains(screen); }

    // The nearest canvas on this object or above it.
    Canvas* canvas() const;
    RectTransform* parentRect() const;

    // Writes the layout into the Transform's local position (the UI system calls this each frame).
    // The layout is worked out again only when an input changed: a field here, the local scale, the
    // parent's layout, the screen or the canvas scale.
    void ApplyLayout();

protected:
    void Awake() override;

private:
    struct Frame {
        Vector2 origin; // screen position of the pivot
        Vector2 scale{1, 1};
        Vector2 size;
    };
    // What the frame is made from; while none of it changes the frame is read back, not worked out.
    struct Inputs {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        float scaleX = 1, scaleY = 1;
        Vector2 screen; // a root canvas's pixels and scale
        float canvasScale = 1;
        const RectTransform* parent = nullptr;
        uint64_t parentVersion = 0;
        bool operator==(const Inputs& o) const;
    };
    // The parent's rect transform and this object's own root canvas, found again only after the
    // hierarchy changed.
    struct Links {
        uint64_t hierarchyCount = 0;
        RectTransform* parent = nullptr;
        Canvas* rootCanvas = nullptr;
    };
    const Links& links() const;
    const Frame& Resolve() const;
    Vector2 LocalPositionInParent(Vector2 parentSize, Vector2 parentPivot) const;
    void AdoptExternalMove();

    bool wrote_ = false;
    float writtenX_ = 0, writtenY_ = 0;
    mutable Links links_;
    mutable Inputs inputs_;
    mutable Frame frame_;
    mutable uint64_t frameVersion_ = 0; // 0: not resolved yet; unique among every frame resolved
};

} // namespace nh
