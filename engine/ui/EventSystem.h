#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ray.h"
#include "engine/object/Ref.h"
#include "engine/object/World.h"
#include "engine/ui/EventData.h"

namespace nh {

class Raycaster;
class Selectable;

// Selection, navigation and pointers of one world. Each frame, in the Input phase after the input
// system, it reads the mouse and the touches (touches win while there are any) and the navigation
// actions of input player 0, and sends the events to the UI objects under the pointers and to the
// selected object. When no UI is under a pointer, the world pointer cast (when set) finds a 3D
// object, which then gets the same press, drag and release events.
class EventSystem final : public WorldService {
public:
    static EventSystem& Of(World& world) { return world.Service<EventSystem>(); }

    // Selection ----------------------------------------------------------------------------------
    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the old object and selects the new one (null clears). Selecting from inside a
    // select or deselect handler is refused with an error, as it would nest.
    void SetSelectedGameObject(GameObject* object);
    // Selected at the first frame after it is set, once (a menu's default for the pad and keys).
    Ref<GameObject> firstSelectedGameObject;

    // Navigation ---------------------------------------------------------------------------------
    bool sendNavigationEvents = true;
    std::string horizontalAxis = "UIHorizontal";
    std::string verticalAxis = "UIVertical";
    std::string submitButton = "UISubmit";
    std::string cancelButton = "UICancel";
    float repeatDelay = 0.5f;         // real seconds a held direction waits before repeating
    float inputActionsPerSecond = 10; // repeats after that
    // Sends a move to the selected object (what a held direction does once).
    void Move(MoveDirection direction);
    void Submit();
    void Cancel();

    // Pointers -----------------------------------------------------------------------------------
    float dragThreshold = 10; // pixels a press must travel before it becomes a drag
    bool processMouse = true;
    // One pointer's frame: where it is and whether its button went down or up this frame. The
    // input reading calls this; tests and virtual cursors may too.
    void ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released);
    // Ends a pointer (a lifted finger): exits what it hovers and forgets it.
    void RemovePointer(int pointerId);
    const PointerEventData* pointer(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId = PointerEventData::MouseId) const;

    // Every hit at the pointer's position, top first: UI hits by canvas sorting order and drawing
    // depth; then the world pointer cast's hit when no UI was hit.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
    // Finds the 3D object under a screen point (the app sets it to a camera ray and a physics ray
    // cast); false when nothing is there.
    using WorldPointerCast = std::function<bool(Vector2 screenPoint, RaycastResult& hit)>;
    void SetWorldPointerCast(WorldPointerCast cast) { worldCast_ = std::move(cast); }
    // A world pointer cast through the main camera (looked up at each cast): the screen point's ray
    // goes to `cast` (a physics ray cast that fills the hit's object, distance and point).
    static WorldPointerCast MainCameraCast(std::function<bool(const Ray& ray, RaycastResult& hit)> cast);

    // Runs one frame of input now (the Input hook does this).
    void Process();

    void AddRaycaster(Raycaster& raycaster);
    void AddSelectable(Selectable& selectable);
    // Enabled, active selectables, in the order they were enabled.
    std::vector<Selectable*> selectables() const;

private:
    friend class World;
    explicit EventSystem(World& world);

    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void ProcessNavigation();

    World& world_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::map<int, PointerEventData> pointers_;
    std::vector<Ref<Raycaster>> raycasters_;
    std::vector<Ref<Raycaster>> castersCopy_;
    int casting_ = 0;
    std::vector<RaycastResult> pointerHits_;
    std::vector<Ref<Selectable>> selectables_;
    WorldPointerCast worldCast_;
    MoveDirection heldDirection_ = MoveDirection::None;
    double nextMoveTime_ = 0;
    int consecutiveMoves_ = 0;
    std::vector<int> activeTouches_;
    Ref<GameObject> firstApplied_;
};

} // namespace nh
