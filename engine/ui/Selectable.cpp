/*
 * Keeps a UI element's pointer, press and selection flags and shows the state they add up to as a
 * tint on its graphic. The pointer and selection handlers each set a flag and call
 * EvaluateAndTransition, which works out the state and starts a fade when it differs from the one
 * shown. Directional moves take another path: OnMove looks up a target through the FindSelectable
 * methods and Navigate selects it. The event system holds the selection itself; hasSelection_ is a
 * local copy, refreshed on enabling and by OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace nh {

void Selectable::Awake() {
    UiSystem::Of(World::Current());
    // FindSelectable measures screen rectangles through this component and passes over objects
    // that lack it.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Selectable::OnEnable() {
    EventSystem& events = EventSystem::Of(World::Current());
    events.AddSelectable(*this);
    // OnDisable cleared the flag, so it is read back from the event system in case this object is
    // the selected one. The instant transition then shows the right tint without a fade.
    hasSelection_ = events.currentSelectedGameObject() == &gameObject();
    EvaluateAndTransition(true);
}

// Drops every input flag, so a press or hover in progress doesn't show again on enabling. The tint
// goes to normal at once, and shownState_ is set to agree with it.
void Selectable::OnDisable() {
    isPointerInside_ = isPointerDown_ = hasSelection_ = submitFlash_ = false;
    if (Graphic* g = graphic(); g && transition == SelectionTransition::ColorTint)
        g->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0);
    shownState_ = SelectionState::Normal;
}

void Selectable::Update() {
    // Interactable may change under us: the field written directly, or a canvas group above.
    if (IsInteractable() != shownInteractable_) EvaluateAndTransition(false);
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::For(gameObject()).interactable; }

void Selectable::SetInteractable(bool value) {
    interactable = value;
    EvaluateAndTransition(false);
}

void Selectable::SetColors(const ColorBlock& block) {
    colors = block;
    EvaluateAndTransition(true);
}

bool Selectable::IsSelected() const {
    return EventSystem::Of(World::Current()).currentSelectedGameObject() == &gameObject();
}

// The order of the tests is the priority: disabled hides everything else, a press hides selection,
// and selection hides hover. An element both selected and hovered therefore reports Selected.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_ || submitFlash_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    const SelectionState state = currentSelectionState();
    shownInteractable_ = IsInteractable();
    // An unchanged state returns early so that a running fade isn't restarted. Two cases get past
    // this: the first call, since shownState_ starts as Normal before any tint was applied, and
    // instant calls, since SetColors changes the colours while the state stays the same.
    if (shownOnce_ && state == shownState_ && !instant) return;
    shownOnce_ = true;
    shownState_ = state;
    if (transition != SelectionTransition::ColorTint) return;
    Graphic* g = graphic();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration);
}

void Selectable::FlashPressed() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    submitFlash_ = true;
    EvaluateAndTransition(false);
    // The object and the duration are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, whereas captures would die with this temporary lambda at the
    // first suspension. The flag stays up for one fade length, so the pressed tint has time to
    // arrive before the next evaluation fades it away.
    StartRoutine([](Selectable* self, float seconds) -> Routine {
        co_await WaitRealSeconds(seconds);
        self->submitFlash_ = false;
        self->EvaluateAndTransition(false);
    }(this, colors.fadeDuration));
}

void Selectable::Select() { EventSystem::Of(World::Current()).SetSelectedGameObject(&gameObject()); }

// Scores the other selectables by the vector from this rectangle's edge to their centres.
// Candidates ahead compete for the best score; with wrap, those behind compete separately and are
// used only when nothing lies ahead. Returns null for a zero direction, without a RectTransform,
// or when no candidate qualifies.
Selectable* Selectable::FindSelectable(Vector2 dir, bool wrap) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || dir.sqrMagnitude() == 0) return nullptr;
    dir = dir.normalized();
    const UiRect r = rt->screenRect();
    // Start from the edge of this rectangle in the direction, so wide elements look past their side.
    const float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
    // Dividing by the larger component stretches the direction to reach the rectangle's border.
    // For a 100 by 40 element, right gives an offset of (50, 0), and an even diagonal gives (50,
    // 20), the corner.
    const Vector2 from = r.center() + Vector2::Scale(r.size(), dir / m * 0.5f);
    float best = -std::numeric_limits<float>::infinity();
    float furthest = -std::numeric_limits<float>::infinity();
    Selectable* bestPick = nullptr;
    Selectable* furthestPick = nullptr;
    for (Selectable* s : EventSystem::Of(World::Current()).selectables()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == NavigationMode::None) continue;
        const RectTransform* srt = s->GetComponent<RectTransform>();
        if (!srt) continue;
        const Vector2 v = srt->screenRect().center() - from;
        const float dot = Vector2::Dot(dir, v);
        if (wrap && dot < 0) {
            // Favours the candidate farthest behind, which is where a wrapped move should land:
            // moving right, one at (-300, 0) scores 300 * 90000 and beats one at (-100, 0) with
            // 100 * 10000.
            const float score = -dot * v.sqrMagnitude();
            if (score > furthest) {
                furthest = score;
                furthestPick = s;
            }
            continue;
        }
        // Also drops a centre lying exactly on the start point, where the division below would be
        // by zero.
        if (dot <= 0) continue;
        // Rewards being both near and in line. Moving right, (100, 0) scores 100 / 10000 = 0.01
        // and (100, 100) scores 100 / 20000 = 0.005, while a nearer diagonal at (50, 50) ties with
        // the first at 50 / 5000 = 0.01.
        const float score = dot / v.sqrMagnitude();
        if (score > best) {
            best = score;
            bestPick = s;
        }
    }
    return bestPick ? bestPick : (wrap ? furthestPick : nullptr);
}

// Explicit mode returns the named target without any search, even when it is null. Automatic mode
// searches but never wraps, whatever wrapAround says; only Horizontal does here. The other three
// directions follow the same pattern, with Vertical taking that role for up and down.
Selectable* Selectable::FindSelectableOnLeft() {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnLeft.Get();
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable(Vector2::left(), navigation.wrapAround && navigation.mode == NavigationMode::Horizontal);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnRight.Get();
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable(Vector2::right(), navigation.wrapAround && navigation.mode == NavigationMode::Horizontal);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnUp.Get();
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable(Vector2::up(), navigation.wrapAround && navigation.mode == NavigationMode::Vertical);
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnDown.Get();
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable(Vector2::down(), navigation.wrapAround && navigation.mode == NavigationMode::Vertical);
    return nullptr;
}

// The event is marked used only when the selection is really handed on, so a move with no active
// target leaves it unused.
void Selectable::Navigate(AxisEventData& data, Selectable* target) {
    if (!target || !target->isActiveAndEnabled()) return;
    data.used = true;
    target->Select();
}

void Selectable::OnMove(AxisEventData& data) {
    switch (data.moveDir) {
    case MoveDirection::Left: Navigate(data, FindSelectableOnLeft()); break;
    case MoveDirection::Right: Navigate(data, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(data, FindSelectableOnUp()); break;
    case MoveDirection::Down: Navigate(data, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
    }
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable() && navigation.mode != NavigationMode::None) Select();
    // Recorded even when the element can't be interacted with; Disabled outranks it in
    // currentSelectionState, so no press shows unless interaction is allowed again before the
    // pointer is released.
    isPointerDown_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransition(false);
}

NH_REGISTER_ENUM(NavigationMode, {"None", NavigationMode::None}, {"Horizontal", NavigationMode::Horizontal},
                 {"Vertical", NavigationMode::Vertical}, {"Automatic", NavigationMode::Automatic},
                 {"Explicit", NavigationMode::Explicit});
NH_REGISTER_ENUM(SelectionTransition, {"None", SelectionTransition::None},
                 {"ColorTint", SelectionTransition::ColorTint});

NH_REGISTER(Navigation, "Navigation")
    .Field("mode", &Navigation::mode)
    .Field("wrapAround", &Navigation::wrapAround)
    .Field("selectOnUp", &Navigation::selectOnUp)
    .Field("selectOnDown", &Navigation::selectOnDown)
    .Field("selectOnLeft", &Navigation::selectOnLeft)
    .Field("selectOnRight", &Navigation::selectOnRight);

NH_REGISTER(ColorBlock, "ColorBlock")
    .Field("normalColor", &ColorBlock::normalColor)
    .Field("highlightedColor", &ColorBlock::highlightedColor)
    .Field("pressedColor", &ColorBlock::pressedColor)
    .Field("selectedColor", &ColorBlock::selectedColor)
    .Field("disabledColor", &ColorBlock::disabledColor)
    .Field("colorMultiplier", &ColorBlock::colorMultiplier)
    .Field("fadeDuration", &ColorBlock::fadeDuration);

// Writing a field through its member pointer runs no transition. Update notices a changed
// interactable, but new colors written this way wait for the next transition, unlike those given
// to SetColors.
NH_REGISTER(Selectable, "Selectable")
    .Field("interactable", &Selectable::interactable)
    .Field("transition", &Selectable::transition)
    .Field("colors", &Selectable::colors)
    .Field("targetGraphic", &Selectable::targetGraphic)
    .Field("navigation", &Selectable::navigation)
    .Op("Select", &Selectable::Select)
    .Op("SetInteractable", &Selectable::SetInteractable);

} // namespace nh
