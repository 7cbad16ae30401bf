/*
 * Moves an on-screen pointer with the gamepad and turns its button into mouse presses, drags and
 * releases on puzzle pieces. Each frame Update first settles which device is active, then moves
 * the pointer, casts a ray from its screen position to choose a target, and passes the button
 * state on to that target. The target is held for the length of a drag, and the look of the
 * pointer follows from target and drag state. With another device active, the frame ends early and
 * the system cursor is shown instead.
 */
#include "flow/menus/VirtualMouse.h"

#include <string>

#include "core/tables/Tags.h"
#include "engine/base/Log.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace Global {

namespace {
constexpr float HighlightScale = 1.1f;
constexpr float DragScale = 0.8f;
} // namespace

NH_REGISTER(VirtualMouse, "VirtualMouse")
    .Field("pointer", &VirtualMouse::pointer)
    .Field("defaultPointer", &VirtualMouse::defaultPointer)
    .Field("highlightPointer", &VirtualMouse::highlightPointer)
    .Field("dragPointer", &VirtualMouse::dragPointer)
    .Field("pos", &VirtualMouse::pos)
    .Field("speed", &VirtualMouse::speed)
    .Field("target", &VirtualMouse::target)
    .Field("layer", &VirtualMouse::layer)
    .Field("rect", &VirtualMouse::rect)
    .Field("cam", &VirtualMouse::cam)
    .Field("isDragging", &VirtualMouse::isDragging)
    .Field("radius", &VirtualMouse::radius)
    .Field("testMe", &VirtualMouse::testMe)
    .Field("isController", &VirtualMouse::isController)
    .Field("buttonDown", &VirtualMouse::buttonDown)
    .Field("buttonTimer", &VirtualMouse::buttonTimer)
    .Op("MouseDefault", &VirtualMouse::MouseDefault)
    .Op("MouseHighlight", &VirtualMouse::MouseHighlight)
    .Op("MouseDrag", &VirtualMouse::MouseDrag);

// Every showing starts from the centre. The stored position is cleared along with the rectangle,
// since Update writes it back each frame and would throw the pointer to its old place.
void VirtualMouse::OnEnable() {
    if (!rect) rect = GetComponent<nh::RectTransform>();
    player = nh::InputSystem::Of(gameObject().world()).GetPlayer(0);
    transform().SetLocalPosition(nh::Vector3::zero());
    if (nh::RectTransform* own = rect.Get()) own->anchoredPosition = nh::Vector2::zero();
    pos = nh::Vector2::zero();
}

void VirtualMouse::ControllerCheck(nh::ControllerType type) {
    isController = type == nh::ControllerType::Joystick;
    if (nh::Image* image = pointer.Get()) image->gameObject().SetActive(isController);
}

// A look without a sprite keeps the picture already shown, but its scale still applies, so
// highlight and drag remain distinguishable with one sprite.
void VirtualMouse::SetLook(const std::shared_ptr<nh::Sprite>& sprite, float scale) {
    nh::Image* image = pointer.Get();
    if (!image) return;
    if (sprite) image->sprite = sprite;
    image->transform().SetLocalScale(nh::Vector3::one() * scale);
}

void VirtualMouse::MouseDefault() { SetLook(defaultPointer, 1); }
void VirtualMouse::MouseHighlight() { SetLook(highlightPointer, HighlightScale); }
void VirtualMouse::MouseDrag() { SetLook(dragPointer, DragScale); }

// The pointer's position on screen: where its rectangle's pivot is drawn (its world position on an
// overlay canvas).
nh::Vector2 VirtualMouse::ScreenPoint() const {
    if (const nh::RectTransform* own = rect.Get()) return own->LocalToScreen(nh::Vector2::zero());
    const nh::Vector3 world = transform().position();
    return {world.x, world.y};
}

void VirtualMouse::FindTarget(const nh::Vector2& screen) {
    nh::Camera* camera = cam ? cam.Get() : nh::Camera::main();
    if (!camera) {
        target = nullptr;
        return;
    }
    const nh::Ray ray = camera->ScreenPointToRay(screen);
    if (testMe)
        nh::Log::Info("VirtualMouse ray at (" + std::to_string(screen.x) + ", " + std::to_string(screen.y) + ")");
    nh::RaycastHit hit;
    // The sphere gives the pointer some thickness, so a near miss still hits, and trigger
    // colliders count as hits too. A hit on something without the puzzle tag clears the target
    // just as a miss does.
    if (!nh::Physics::SphereCast(ray.origin, radius, ray.direction, hit, CastDistance, layer,
                                 nh::QueryTriggerInteraction::Collide)) {
        target = nullptr;
        return;
    }
    nh::GameObject* object = hit.gameObject();
    if (!object || !object->CompareTag(Tags::ScenarioPuzzle)) {
        target = nullptr;
        return;
    }
    OrsolinClone::ClickableObject* current = target.Get();
    if (current && &current->gameObject() == object) return;
    OrsolinClone::ClickableObject* found = object->GetComponent<OrsolinClone::ClickableObject>();
    // The collider may sit on a child of the piece, so the direct parent is tried as well, but
    // nothing higher up.
    if (!found)
        if (nh::Transform* parent = object->transform().parent())
            found = parent->gameObject().GetComponent<OrsolinClone::ClickableObject>();
    if (found) target = found;
}

void VirtualMouse::Update() {
    nh::InputSystem& input = nh::InputSystem::Of(gameObject().world());
    ControllerCheck(input.lastActiveController().type);
    const float dt = nh::Time::unscaledDeltaTime();
    // Counted in real time and before the device check, so it keeps running while time is stopped
    // or the mouse is in use.
    if (buttonTimer > 0) buttonTimer -= dt;

    if (!isController) {
        input.SetCursorVisible(true);
        return;
    }
    input.SetCursorVisible(false);
    if (player) {
        // Full deflection for half a second at speed 5 moves the pointer 2.5 units, whatever the
        // frame rate.
        pos.x += player->GetAxis("Strafe") * dt * speed;
        pos.y += player->GetAxis("Move Vertical") * dt * speed;
    }
    if (nh::RectTransform* own = rect.Get()) {
        own->anchoredPosition = pos;
        // The layout is applied now because ScreenPoint reads the rectangle's place later in this
        // same frame.
        own->ApplyLayout();
    } else {
        transform().SetLocalPosition({pos.x, pos.y, 0});
    }

    const nh::Vector2 screen = ScreenPoint();
    // A drag keeps its piece even when the pointer slides off it; the cast resumes after the release.
    if (!isDragging) FindTarget(screen);
    OrsolinClone::ClickableObject* clicked = target.Get();
    if (!clicked) {
        MouseDefault();
        return;
    }
    if (isDragging)
        MouseDrag();
    else
        MouseHighlight();
    if (!player) return;

    if (player->GetButtonDown("Jump") || player->GetButtonDown("Action")) {
        clicked->MouseDown(screen);
        // Set before the drag step below, so the piece gets its press and its first drag in one
        // frame, at the same point.
        isDragging = true;
        MouseDrag();
    }
    if (player->GetButton("Action") || player->GetButton("Jump")) {
        // Refilled on each frame the button is held, so it runs down only once the hold is no
        // longer seen. If the release event is missed, frames of 0.06 seconds take it from 0.2 to
        // 0.14, 0.08, 0.02 and -0.04, and the fourth one releases the piece.
        buttonTimer = ReleaseFallback;
        buttonDown = true;
    }
    if (isDragging) {
        nh::Log::Info("Dragging...");
        clicked->MouseDrag(screen, true);
    }
    const bool released = player->GetButtonUp("Jump") || player->GetButtonUp("Action");
    // The timer rests at or below zero while idle, so buttonDown must be checked with it, or each
    // idle frame over a piece would send a release.
    if (released || (buttonDown && buttonTimer <= 0)) {
        nh::Log::Info("Mouse Up");
        clicked->MouseUp(screen);
        isDragging = false;
        buttonDown = false;
    }
}

} // namespace Global
