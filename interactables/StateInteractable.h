#pragma once

#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "interactables/Interactable.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class GraphOwner;
class Transform;
} // namespace nh
class ManualGraphUpdate;

namespace OrsolinClone {

class Inventory;
class StateInteractable;

// One authored state of a state interactable: its prompt, the item the player must hold, the state
// that follows, the text shown when the rule fails and the designer event run on entry.
class InteractionState {
public:
    nh::Ref<StateInteractable> stateInteractable; // the owner ("StateInteractable"), set by it at creation
    std::string InteractionString;                // empty: the state shows no prompt
    std::string InteractionStringGUID;
    std::string FailedString;
    std::string FailedStringGUID;
    nh::Ref<ItemInteractable> ItemRequired; // none: no requirement
    int NextState = 0;                      // negative: the rule always fails
    nh::SceneEvent OnStartEvent;
    bool OverrideUseableItem = false; // authored; nothing reads it

    virtual ~InteractionState() = default;
    virtual void StartState();
    // The state's rule: move on, fail with the failure text, or (with a required item) ask which item
    // the player holds and decide in the answer.
    virtual void Interact();
};

// An interactable whose behaviour is a walk over authored states. Interacting runs the current state's rule; entering a
// state shows its prompt and fires its event (or, entered silently, only shows it).
//
// Rules callers rely on:
// - A negative index is ignored by both entries, and StateChange ignores an empty array. An index at or
//   past the end (a bad NextState or a save from an older layout) is ignored too, with a log line.
// - A failure text stays 2 s (scaled); then the prompt of whichever state is current at that moment is
//   shown. The restore is not cancelled by a state change, and is skipped once the owner is gone.
class StateInteractable : public Interactable {
public:
    std::vector<InteractionState> states;
    int stateIndexCurrent = 0; // saved by the save system
    bool IsBusy = false;       // while set, Interact does nothing
    nh::Ref<ItemInteractable> ItemUsed;
    int stateStart = 0;
    bool fireEventOnStart = true;
    bool fireEventOnFail = false;
    nh::Ref<nh::GraphOwner> fsm; // this object's own graph when not set
    bool CheckInventoryBusy = false;
    nh::Ref<Inventory> inv;
    nh::Ref<ManualGraphUpdate> manualUpdate; // this object's own when not set; may stay absent

    StateInteractable() { InteractionDist = 2; }

    // The current state record, or null before the first entry.
    virtual InteractionState* stateCurrent();

    void UpdateTranslation() override;
    void UpdateFSM() override;
    bool HasGUID() const override;
    void Interact() override;
    virtual void StateChange(int index);
    virtual void StateSetNoEvent(int index);

    nh::Transform* ItemUsedTransform() const;
    void SetIsBusy(bool busy) { IsBusy = busy; }
    void ItemUsedClear() { ItemUsed = nullptr; }

    // Shows the failure text now and, 2 s later, the prompt of the state current then.
    void ShowFailure(const InteractionState& failed);

    void Awake() override;
    void OnDestroy() override;

protected:
    // Makes `index` current and shows its prompt; false (with a log line past the end) when ignored.
    bool EnterState(int index);

private:
    bool entered_ = false;
};

// A state interactable that chooses its prompt and its reaction from the item the player holds now:
// one state for empty hands (or an item it does not know) and one per accepted item.
class DynamicItemStateInteractable : public StateInteractable {
public:
    InteractionState NoItemState;
    std::vector<InteractionState> ItemStates;

    InteractionState* stateCurrent() override;
    void StateSetNoEvent(int index) override;
    void DisplayCheck() override;
    void Interact() override;
    // Whether some entry accepts `item` by the display rule (same object name or same item name).
    bool HasRequiredItem(ItemInteractable* item) const;
    void EndEvent() { ItemUsed = nullptr; }

    void Awake() override { StateInteractable::Awake(); }
    void OnDestroy() override { StateInteractable::OnDestroy(); }

private:
    const InteractionState* DisplayMatch(ItemInteractable* item) const;
    bool showsNoItemState_ = false;
};

} // namespace OrsolinClone
