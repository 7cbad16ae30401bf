#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventData.h"

namespace nh {

class Graphic;
class RectTransform;
class Selectable;

enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

// How the selection moves away from a selectable: automatically to the nearest one in the direction
// (only sideways or only up and down for the one-axis modes, from the far side when wrapping), or
// to the ones named for each direction.
struct Navigation {
    NavigationMode mode = NavigationMode::Automatic;
    bool wrapAround = false;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.961f, 0.961f, 0.961f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class SelectionTransition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// A UI element the pointer and the navigation can select and press. Its state tints the target
// graphic, fading over the colour block's duration in unscaled time.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public MoveHandler {
public:
    bool interactable = true;
    SelectionTransition transition = SelectionTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic; // the graphic on the same object when not set
    Navigation navigation;

    // Interactable itself and under canvas groups that allow interaction.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    // Replaces the colour block and shows the current state's new colour at once (writing `colors`
    // directly shows it only at the next change of state).
    void SetColors(const ColorBlock& block);
    SelectionState currentSelectionState() const;
    // Makes this the event system's selected object.
    void Select();
    bool IsSelected() const;

    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();
    // The best selectable in a screen direction among the active, interactable, navigable ones.
    Selectable* FindSelectable(Vector2 direction, bool wrap = false);

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnMove(AxisEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void EvaluateAndTransition(bool instant);
    Graphic* graphic() const;

    // Shows the pressed colour for one fade, as a submit from the keys or a pad would.
    void FlashPressed();

    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
    bool submitFlash_ = false;

private:
    void Navigate(AxisEventData& data, Selectable* target);
    SelectionState shownState_ = SelectionState::Normal;
    bool shownInteractable_ = true;
    bool shownOnce_ = false;
};

} // namespace nh
