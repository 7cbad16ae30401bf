#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Camera;
class GameObject;
class RenderTexture;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

// The root of a user interface drawn over the screen. Canvases are drawn in ascending sorting order
// (equal orders in the order they were enabled), later ones on top, and ray casts try the top first.
// A canvas inside another canvas draws as part of its parent. In camera mode with a camera that draws
// into a texture (an in-world screen), the canvas lays out on that texture and draws into it.
class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Ref<Camera> worldCamera; // camera mode: the camera it is shown through
    float planeDistance = 100;

    // Screen pixels per canvas unit (from a CanvasScaler on the same object, else 1).
    float scaleFactor() const;
    // The canvas's own size in canvas units: its pixels divided by the scale factor.
    Vector2 size() const;
    // The pixels it lays out on: the camera's target texture, else the screen.
    Vector2 pixelSize() const;
    // The camera's target texture in camera mode, else null (drawn over the screen).
    RenderTexture* targetTexture() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    uint64_t enableSequence() const { return enableSequence_; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    uint64_t enableSequence_ = 0;
    mutable uint64_t rootCheckedAt_ = 0; // the hierarchy count isRoot_ was found at
    mutable bool isRoot_ = true;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Scales a canvas so that a layout made for `referenceResolution` fills other screens.
class CanvasScaler final : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                 // constant pixel size
    Vector2 referenceResolution{800, 600}; // scale with screen size
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0; // 0: width decides, 1: height decides, between: blended in log space

    float ScaleFor(Vector2 screenSize) const;
};

// Fades and locks a whole subtree: alpha multiplies the graphics under it; with interactable off
// its selectables act disabled; with blocksRaycasts off pointer ray casts pass through it.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of the groups on an object and its ancestors.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect For(const GameObject& object);
};

// Clips the graphics under it to its rectangle.
class RectMask final : public Component {};

} // namespace nh
