/*
 * Turns touches, the mouse and navigation actions into events on game objects, once per frame in
 * the Input phase. For each pointer, Process casts rays to find the object under it, then
 * ProcessPointer sends press, drag, release and hover events from the state kept for that pointer
 * between frames. Navigation comes last and acts on the selected object, which pointer presses may
 * have cleared just before. Handlers run in the middle of all this and may destroy objects or
 * change the selection, so targets are held as references and looked up again between events.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/Selectable.h"

namespace nh {

// The hook captures this object, so it must stay alive and in place for as long as the world can
// run the hook.
EventSystem::EventSystem(World& world) : world_(world) {
    // After the input system's own update in the same phase, so this frame's states are read.
    world.AddHook(
        FramePhase::Input, [this] { Process(); }, 100);
}

// Null clears the selection. The flag rejects calls made from inside OnDeselect or OnSelect, which
// would otherwise nest and send events out of order. While OnDeselect runs the old object is still
// the selected one; by OnSelect the new one is.
void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selecting_) {
        Log::Error("EventSystem: SetSelectedGameObject called while a selection is being made; ignored");
        return;
    }
    if (object == selected_.Get()) return;
    selecting_ = true;
    GameObject* old = selected_.Get();
    ExecuteEvent<DeselectHandler>(old, [](DeselectHandler& h) { h.OnDeselect(); });
    selected_ = object;
    ExecuteEvent<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

// Drops dead references on the way and ignores a caster already listed, so enabling one repeatedly
// doesn't make it cast twice. Disabled casters stay in the list and are passed over by RaycastAll.
void EventSystem::AddRaycaster(Raycaster& raycaster) {
    std::erase_if(raycasters_, [](const Ref<Raycaster>& r) { return !r; });
    for (const auto& r : raycasters_)
        if (r.Get() == &raycaster) return;
    raycasters_.emplace_back(&raycaster);
}

void EventSystem::AddSelectable(Selectable& selectable) {
    std::erase_if(selectables_, [](const Ref<Selectable>& s) { return !s; });
    for (const auto& s : selectables_)
        if (s.Get() == &selectable) return;
    selectables_.emplace_back(&selectable);
}

// The list holds plain pointers to the selectables usable right now; take it afresh rather than
// keeping it across frames.
std::vector<Selectable*> EventSystem::selectables() const {
    std::vector<Selectable*> out;
    for (const auto& ref : selectables_)
        if (Selectable* s = ref.Get(); s && s->isActiveAndEnabled()) out.push_back(s);
    return out;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
    results.clear();
    // Over a copy, so a ray caster enabled or disabled by a cast does not disturb the walk; the copy's
    // buffer is kept (a nested cast makes its own).
    std::vector<Ref<Raycaster>> nested;
    std::vector<Ref<Raycaster>>& casters = casting_ ? nested : castersCopy_;
    casters.assign(raycasters_.begin(), raycasters_.end());
    // A depth count and not a flag: when a nested cast ends, the outer one is still walking the
    // shared copy, and a second nested cast must not reuse it.
    ++casting_;
    for (const auto& ref : casters)
        if (Raycaster* r = ref.Get(); r && r->isActiveAndEnabled()) r->Raycast(data, results);
    --casting_;
    // A stable insertion sort: a handful of hits, and std::stable_sort would allocate its buffer.
    auto before = [](const RaycastResult& a, const RaycastResult& b) {
        // Higher sorting order wins, then greater depth, then the shorter distance. Order 1 with
        // depth 2 goes before order 0 with depth 9. Full ties keep the order in which the casters
        // reported them.
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.distance < b.distance;
    };
    for (size_t i = 1; i < results.size(); ++i)
        for (size_t j = i; j > 0 && before(results[j], results[j - 1]); --j) std::swap(results[j], results[j - 1]);
    // The 3D world is asked only when no ray caster hit anything, so the interface covers what
    // lies behind it.
    if (results.empty() && worldCast_) {
        RaycastResult hit;
        hit.screenPosition = data.position;
        if (worldCast_(data.position, hit) && hit.gameObject) results.push_back(hit);
    }
}

// The main camera is looked up on each cast, not when the function is made, so a change of main
// camera takes effect at once. Without a camera nothing is hit.
EventSystem::WorldPointerCast EventSystem::MainCameraCast(std::function<bool(const Ray&, RaycastResult&)> cast) {
    return [cast = std::move(cast)](Vector2 screen, RaycastResult& hit) {
        Camera* camera = Camera::main();
        if (!camera || !cast) return false;
        return cast(camera->ScreenPointToRay(screen), hit);
    };
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Also true over a 3D object when a world cast is set, because its hits become pointerEnter just
// as interface hits do.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerEnter;
}

// Moving from C in A/B/C to D in A/D finds A as the common object: C and then B get an exit, D
// gets an enter, and A hears nothing. A null target exits the whole old chain.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.Get();
    if (old == newEnter) return;
    // Exit the old chain up to (not including) the first object both chains share, then enter the
    // new chain likewise, so a move between children keeps their common parent hovered.
    std::vector<GameObject*> newChain;
    for (GameObject* at = newEnter; at; at = at->Parent()) newChain.push_back(at);
    GameObject* common = nullptr;
    for (GameObject* at = old; at && !common; at = at->Parent())
        if (std::find(newChain.begin(), newChain.end(), at) != newChain.end()) common = at;
    for (GameObject* at = old; at && at != common; at = at->Parent())
        ExecuteEvent<PointerExitHandler>(at, [&](PointerExitHandler& h) { h.OnPointerExit(data); });
    // Changed between the two rounds: exit handlers still see the old object here, enter handlers
    // the new one.
    data.pointerEnter = newEnter;
    std::vector<GameObject*> entering;
    for (GameObject* at : newChain) {
        if (at == common) break;
        entering.push_back(at);
    }
    // The chain was gathered from child to parent, so it is run backwards to enter parents before
    // their children.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        ExecuteEvent<PointerEnterHandler>(*it, [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
}

// Advances one pointer by a frame: cast, press, drag, release, hover. Press and release may both
// be true for a quick tap; the drag step is then skipped and the click still goes through.
void EventSystem::ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released) {
    auto [it, created] = pointers_.try_emplace(pointerId);
    PointerEventData& d = it->second;
    // A new pointer starts at its present position, so its first delta is zero and not a jump from
    // the origin.
    if (created) {
        d.pointerId = pointerId;
        d.position = position;
    }
    d.delta = position - d.position;
    d.position = position;
    d.used = false;

    std::vector<RaycastResult>& hits = pointerHits_; // kept: a still pointer allocates nothing
    RaycastAll(d, hits);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();

    if (pressed) {
        d.pressing = true;
        d.eligibleForClick = true;
        // Movement made up to the press isn't part of a drag.
        d.delta = Vector2::zero();
        d.dragging = false;
        d.pressPosition = position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        HandleEnterExit(d, hit);
        // Pressing elsewhere than the selected object (or on nothing) clears the selection.
        GameObject* selectHandler = FindEventHandler<SelectHandler>(hit);
        // The select handler is sought up through the parents, so pressing a child of the selected
        // object keeps the selection.
        if (selectHandler != selected_.Get()) SetSelectedGameObject(nullptr);
        GameObject* press =
            ExecuteHierarchy<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
        // An object with only a click handler must still be recorded as pressed, or the release
        // below would find no match and send no click.
        if (!press) press = FindEventHandler<PointerClickHandler>(hit);
        const double now = world_.clocks().unscaledTime;
        if (press && press == d.pointerPress.Get() && now - d.clickTime < 0.3)
            ++d.clickCount;
        else
            d.clickCount = 1;
        d.clickTime = now;
        d.pointerPress = press;
        d.rawPointerPress = hit;
        // Fixed at the press: the same object keeps getting the drag after the pointer has left
        // it.
        d.pointerDrag = FindEventHandler<DragHandler>(hit);
    }

    if (d.pressing && !released && d.pointerDrag) {
        GameObject* drag = d.pointerDrag.Get();
        // Both sides are squared, which saves a root: with a threshold of 10, a move of (6, 8)
        // gives 36 + 64 = 100 and starts the drag.
        if (!d.dragging && (position - d.pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) {
            ExecuteEvent<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
        if (d.dragging && d.delta.sqrMagnitude() > 0) {
            // A drag that moved away from the pressed object releases it without a click.
            if (d.pointerPress && d.pointerPress.Get() != drag) {
                ExecuteEvent<PointerUpHandler>(d.pointerPress.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(d); });
                d.eligibleForClick = false;
                // With the press cleared, the release step has no object to send a second
                // OnPointerUp to. An object that handles both press and drag doesn't come through
                // here and can still be clicked after a drag.
                d.pointerPress = nullptr;
                d.rawPointerPress = nullptr;
            }
            // Read again from the reference, since the handlers called above may have destroyed
            // the object.
            ExecuteEvent<DragHandler>(d.pointerDrag.Get(), [&](DragHandler& h) { h.OnDrag(d); });
        }
    }

    if (released && d.pressing) {
        d.pressing = false;
        ExecuteEvent<PointerUpHandler>(d.pointerPress.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(d); });
        // Looked up from what is under the pointer now, so a release away from the pressed object
        // gives no click. The order is up, click, end of drag.
        GameObject* clickHandler = FindEventHandler<PointerClickHandler>(hit);
        if (d.pointerPress && d.pointerPress.Get() == clickHandler && d.eligibleForClick)
            ExecuteEvent<PointerClickHandler>(clickHandler, [&](PointerClickHandler& h) { h.OnPointerClick(d); });
        if (d.pointerDrag && d.dragging)
            ExecuteEvent<EndDragHandler>(d.pointerDrag.Get(), [&](EndDragHandler& h) { h.OnEndDrag(d); });
        d.eligibleForClick = false;
        d.dragging = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        d.pointerDrag = nullptr;
    }

    // A press has already updated the hover, before its down event; otherwise it comes last, after
    // the drag and release events.
    if (!pressed) HandleEnterExit(d, hit);
}

void EventSystem::RemovePointer(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // Must come before the erase: the exit handlers are given this entry by reference.
    HandleEnterExit(it->second, nullptr);
    pointers_.erase(it);
}

// Goes to the selected object alone, whereas Submit and Cancel climb to the nearest parent with a
// handler.
void EventSystem::Move(MoveDirection direction) {
    GameObject* selected = selected_.Get();
    if (!selected || direction == MoveDirection::None) return;
    AxisEventData data;
    data.moveDir = direction;
    data.moveVector = direction == MoveDirection::Left    ? Vector2::left()
                      : direction == MoveDirection::Right ? Vector2::right()
                      : direction == MoveDirection::Up    ? Vector2::up()
                                                          : Vector2::down();
    ExecuteEvent<MoveHandler>(selected, [&](MoveHandler& h) { h.OnMove(data); });
}

void EventSystem::Submit() {
    ExecuteHierarchy<SubmitHandler>(selected_.Get(), [](SubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::Cancel() {
    ExecuteHierarchy<CancelHandler>(selected_.Get(), [](CancelHandler& h) { h.OnCancel(); });
}

void EventSystem::ProcessNavigation() {
    InputPlayer& player = InputSystem::Of(world_).player();
    // An empty or unknown action name switches that input off.
    auto has = [&](const std::string& action) { return !action.empty() && player.HasAction(action); };
    if (has(submitButton) && player.GetButtonDown(submitButton)) Submit();
    if (has(cancelButton) && player.GetButtonDown(cancelButton)) Cancel();

    const float x = has(horizontalAxis) ? player.GetAxisRaw(horizontalAxis) : 0.0f;
    const float y = has(verticalAxis) ? player.GetAxisRaw(verticalAxis) : 0.0f;
    MoveDirection dir = MoveDirection::None;
    if (std::fabs(x) >= 0.5f || std::fabs(y) >= 0.5f) {
        // A stick must be tilted at least halfway on one axis. An exact diagonal such as (0.7,
        // 0.7) counts as vertical, here Up.
        if (std::fabs(x) > std::fabs(y))
            dir = x > 0 ? MoveDirection::Right : MoveDirection::Left;
        else
            dir = y > 0 ? MoveDirection::Up : MoveDirection::Down;
    }
    // Back at the centre the repeat state is cleared, so the next tilt moves at once, even in the
    // same direction.
    if (dir == MoveDirection::None) {
        heldDirection_ = MoveDirection::None;
        consecutiveMoves_ = 0;
        return;
    }
    const double now = world_.clocks().realtime;
    const bool fresh = dir != heldDirection_;
    if (!fresh && now < nextMoveTime_) return;
    heldDirection_ = dir;
    consecutiveMoves_ = fresh ? 1 : consecutiveMoves_ + 1;
    const double repeat = inputActionsPerSecond > 0 ? 1.0 / inputActionsPerSecond : 0.1;
    // The first repeat waits longer than the rest. With a delay of 0.5 and 10 actions per second,
    // a held direction moves at 0, 0.5, 0.6 and 0.7 seconds at the earliest; a changed direction
    // moves immediately and starts over.
    nextMoveTime_ = now + (consecutiveMoves_ == 1 ? repeatDelay : repeat);
    Move(dir);
}

void EventSystem::Process() {
    // Each first object is applied once: if the selection is cleared later it isn't forced back,
    // but assigning a different first object selects that one.
    if (GameObject* first = firstSelectedGameObject.Get(); first && firstApplied_.Get() != first) {
        firstApplied_ = first;
        SetSelectedGameObject(first);
    }
    InputSystem& input = InputSystem::Of(world_);
    std::vector<int> seen;
    for (const Touch& t : input.touches()) {
        const bool began = t.phase == TouchPhase::Began;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(t.fingerId, t.position, began, ended);
        if (ended)
            RemovePointer(t.fingerId);
        else
            seen.push_back(t.fingerId);
    }
    // Touches known from the last frame but absent now are removed too, so their hover doesn't
    // linger.
    for (int id : activeTouches_)
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) RemovePointer(id);
    activeTouches_ = std::move(seen);
    // The list of touches is tested as well because a touch that ended this frame is no longer
    // active yet still keeps the mouse out until the next frame.
    if (activeTouches_.empty() && input.touches().empty() && processMouse)
        ProcessPointer(PointerEventData::MouseId, input.mousePosition(), input.GetMouseButtonDown(0),
                       input.GetMouseButtonUp(0));
    if (sendNavigationEvents) ProcessNavigation();
}

} // namespace nh
