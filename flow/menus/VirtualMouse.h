#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Vector2.h"
#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "interactables/ClickableObject.h"

namespace nh {
class InputPlayer;
struct Sprite;
} // namespace nh

namespace Global {

// A pointer driven by the gamepad's movement stick for the close-up puzzles played with the mouse. While
// a gamepad is the active device it stands in for the system cursor: it finds the puzzle piece under it
// by a sphere cast through the camera and presses, drags and releases it with "Jump" or "Action". The
// player's mode machine shows its object when a puzzle asks for it.
class VirtualMouse : public nh::Component {
public:
    static constexpr float ReleaseFallback =
        0.2f; // real seconds a held press may go unseen before it counts as released
    static constexpr float CastDistance = 100;

    nh::InputPlayer* player = nullptr;
    nh::Ref<nh::Image> pointer;
    std::shared_ptr<nh::Sprite> defaultPointer, highlightPointer, dragPointer;
    nh::Vector2 pos;
    float speed = 5; // local units per second of full stick deflection
    nh::Ref<OrsolinClone::ClickableObject> target;
    uint32_t layer = ~0u;
    nh::Ref<nh::RectTransform> rect;
    nh::Ref<nh::Camera> cam; // the main camera when unset
    bool isDragging = false;
    float radius = 0.02f;
    bool testMe = false; // logs the pointer ray each frame, for laying out a puzzle's colliders
    bool isController = false;
    bool buttonDown = false;
    float buttonTimer = 0;

    void ControllerCheck(nh::ControllerType type);
    void MouseDefault();
    void MouseHighlight();
    void MouseDrag();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void SetLook(const std::shared_ptr<nh::Sprite>& sprite, float scale);
    void FindTarget(const nh::Vector2& screen);
    nh::Vector2 ScreenPoint() const;
};

} // namespace Global
