#pragma once

#include <type_traits>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace nh {

class Raycaster;

// What a pointer ray cast found. UI hits carry the canvas's sorting order and the graphic's drawing
// depth; hits on 3D colliders carry the distance and the point in the world.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Raycaster> module; // null for hits on 3D colliders
    float distance = 0;
    int sortingOrder = 0;
    int depth = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    Vector3 worldNormal;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

// One pointer: the mouse (id -1) or a touch (its finger id).
struct PointerEventData {
    static constexpr int MouseId = -1;
    int pointerId = MouseId;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;    // the object the pointer is over
    Ref<GameObject> pointerPress;    // the object that took the press (its down or click handler)
    Ref<GameObject> rawPointerPress; // the object hit when pressed
    Ref<GameObject> pointerDrag;     // the object that takes the drag
    bool pressing = false;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    double clickTime = -1e9;
    bool used = false;
};

enum class MoveDirection { Left, Up, Right, Down, None };

struct AxisEventData {
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
    bool used = false;
};

// Handlers: a component takes an event by deriving from the handler's interface. Pointer events go
// to the nearest object, from the one hit up through its parents, that has an enabled handler.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void OnSelect() = 0;
};
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
class SubmitHandler {
public:
    virtual ~SubmitHandler() = default;
    virtual void OnSubmit() = 0;
};
class CancelHandler {
public:
    virtual ~CancelHandler() = default;
    virtual void OnCancel() = 0;
};
class MoveHandler {
public:
    virtual ~MoveHandler() = default;
    virtual void OnMove(AxisEventData& data) = 0;
};

// Runs `call` on every enabled handler H of this one object; true when there was one.
template <class H, class F>
bool ExecuteEvent(GameObject* go, F&& call) {
    if (!go || !go->alive() || !go->activeInHierarchy()) return false;
    std::vector<H*> handlers;
    for (const auto& c : go->components())
        if (auto* h = ComponentAs<H>(c.get()); h && c->alive() && c->enabled()) handlers.push_back(h);
    // A handler may destroy its object: the list was taken first, and each is checked again.
    Ref<GameObject> keep(go);
    for (H* h : handlers) {
        if (!keep) break;
        call(*h);
    }
    return !handlers.empty();
}

// The nearest object from `go` up through its parents with an enabled handler H, or null.
template <class H>
GameObject* FindEventHandler(GameObject* go) {
    for (GameObject* at = go; at; at = at->Parent()) {
        if (!at->alive() || !at->activeInHierarchy()) continue;
        for (const auto& c : at->components())
            if (ComponentAs<H>(c.get()) && c->alive() && c->enabled()) return at;
    }
    return nullptr;
}

// ExecuteEvent on the nearest object that handles H; returns that object, or null.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
    GameObject* target = FindEventHandler<H>(go);
    if (target) ExecuteEvent<H>(target, std::forward<F>(call));
    return target;
}

} // namespace nh
