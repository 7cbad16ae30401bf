/*
 * Hands each press to the current state's record, which calls back into its owner to enter another
 * state or show a failure text. Awake ties the records to their owner before it enters the first
 * state, since a record without an owner ignores presses. EnterState moves index and prompt
 * together; StateChange then fires the state's event and may tick a manually updated graph. Rules
 * about items ask through Message::ItemPlayerIsHoldingCallbackEvent and decide inside the answer.
 * The dynamic variant's press skips this walk and fires the event of the entry that fits the held
 * item.
 */
#include "interactables/StateInteractable.h"

#include <string>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/triggers/ManualGraphUpdate.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "player/Inventory.h"

namespace OrsolinClone {

NH_REGISTER(InteractionState, "InteractionState")
    .Field("StateInteractable", &InteractionState::stateInteractable)
    .Field("InteractionString", &InteractionState::InteractionString)
    .Field("InteractionStringGUID", &InteractionState::InteractionStringGUID)
    .Field("FailedString", &InteractionState::FailedString)
    .Field("FailedStringGUID", &InteractionState::FailedStringGUID)
    .Field("ItemRequired", &InteractionState::ItemRequired)
    .Field("NextState", &InteractionState::NextState)
    .Field("OnStartEvent", &InteractionState::OnStartEvent)
    .Field("OverrideUseableItem", &InteractionState::OverrideUseableItem);

NH_REGISTER(StateInteractable, "StateInteractable")
    .Base<Interactable>()
    .Field("states", &StateInteractable::states)
    .Field("stateIndexCurrent", &StateInteractable::stateIndexCurrent)
    .Field("IsBusy", &StateInteractable::IsBusy)
    .Field("ItemUsed", &StateInteractable::ItemUsed)
    .Field("stateStart", &StateInteractable::stateStart)
    .Field("fireEventOnStart", &StateInteractable::fireEventOnStart)
    .Field("fireEventOnFail", &StateInteractable::fireEventOnFail)
    .Field("fsm", &StateInteractable::fsm)
    .Field("CheckInventoryBusy", &StateInteractable::CheckInventoryBusy)
    .Field("inv", &StateInteractable::inv)
    .Field("manualUpdate", &StateInteractable::manualUpdate)
    .Op("StateChange", &StateInteractable::StateChange)
    .Op("StateSetNoEvent", &StateInteractable::StateSetNoEvent)
    .Op("SetIsBusy", &StateInteractable::SetIsBusy)
    .Op("ItemUsedClear", &StateInteractable::ItemUsedClear);

NH_REGISTER(DynamicItemStateInteractable, "DynamicItemStateInteractable")
    .Base<StateInteractable>()
    .Field("NoItemState", &DynamicItemStateInteractable::NoItemState)
    .Field("ItemStates", &DynamicItemStateInteractable::ItemStates)
    .Op("EndEvent", &DynamicItemStateInteractable::EndEvent);

namespace {

std::string Translate(const std::string& guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}

// A state's prompt: none when it has no authored text, else its GUID's translation.
std::string PromptOf(const InteractionState& state) {
    return state.InteractionString.empty() ? std::string() : Translate(state.InteractionStringGUID);
}

} // namespace

void InteractionState::StartState() { OnStartEvent.Invoke(); }

void InteractionState::Interact() {
    StateInteractable* owner = stateInteractable.Get();
    if (!owner) return;
    if (!ItemRequired) {
        if (NextState >= 0) {
            owner->StateChange(NextState);
            return;
        }
        // The index stays where it is on a failure, so with fireEventOnFail set it is the current
        // state's own entry event that runs again.
        owner->ShowFailure(*this);
        if (owner->fireEventOnFail) OnStartEvent.Invoke();
        return;
    }
    // With nobody to say what is held, the press is dropped without a failure text.
    if (!Message::ItemPlayerIsHoldingCallbackEvent.HasHandlers()) return;
    // The answer comes synchronously; the record is re-found through its owner in case the answer
    // changed the owner's states.
    nh::Ref<StateInteractable> ownerRef(owner);
    // These are copies so that the answer reads nothing from this record, which lives inside the
    // owner's vector and would dangle if that vector were rebuilt.
    nh::Ref<ItemInteractable> required = ItemRequired;
    const int next = NextState;
    const InteractionState failed = *this;
    Message::ItemPlayerIsHoldingCallbackEvent.Raise([ownerRef, required, next, failed](ItemInteractable* held) {
        StateInteractable* self = ownerRef.Get();
        ItemInteractable* need = required.Get();
        if (!self || !need || self->IsBusy) return;
        // The held object's name only has to contain the required one: a required "Fuse" accepts
        // "Fuse(Clone)", but a required "Fuse(Clone)" does not accept "Fuse" by name. An equal
        // original prompt is enough when the names differ. A busy item never matches, and neither
        // do empty hands.
        const bool matches = held && !held->isBusy &&
                             (held->gameObject().name().find(need->gameObject().name()) != std::string::npos ||
                              held->originalInteractionString == need->originalInteractionString);
        if (matches) {
            // Set before the state changes, so listeners of the new state's event can already read
            // the item through ItemUsedTransform.
            self->ItemUsed = held;
            self->StateChange(next);
        } else {
            self->ShowFailure(failed);
        }
    });
}

// stateIndexCurrent is 0 from construction, so entered_ is what tells "in state 0" from "not
// entered yet". The bounds are tested again here because the index and the array are public and
// may change after entry.
InteractionState* StateInteractable::stateCurrent() {
    if (!entered_ || stateIndexCurrent < 0 || size_t(stateIndexCurrent) >= states.size()) return nullptr;
    return &states[size_t(stateIndexCurrent)];
}

// The negative test must come before the cast to size_t, which would turn -1 into a huge index.
// With three states, index 3 is logged and refused, leaving the current index and prompt as they
// were.
bool StateInteractable::EnterState(int index) {
    if (index < 0) return false;
    if (size_t(index) >= states.size()) {
        nh::Log::Warning("StateInteractable ", gameObject().name(), ": state ", index, " ignored, it has ",
                         states.size(), " states");
        return false;
    }
    entered_ = true;
    stateIndexCurrent = index;
    InteractionString = PromptOf(states[size_t(index)]);
    return true;
}

// The empty test comes first so that an object without states does not log a warning here.
void StateInteractable::StateChange(int index) {
    if (index < 0 || states.empty()) return;
    if (!EnterState(index)) return;
    // The event runs after index and prompt are in place, so a listener sees the new state. A
    // listener may call StateChange itself: if entering 1 leads to 2 this way, 2 stays current,
    // because nothing after this line writes the index.
    states[size_t(index)].StartState();
    if (fsm && manualUpdate) UpdateFSM();
}

void StateInteractable::StateSetNoEvent(int index) {
    if (!EnterState(index)) return;
    if (fsm && manualUpdate) UpdateFSM();
}

void StateInteractable::ShowFailure(const InteractionState& failed) {
    InteractionString = Translate(failed.FailedStringGUID);
    nh::Ref<StateInteractable> self(this);
    // Each failure starts its own timer. With failures at 0 s and 1 s, the first timer brings the
    // prompt back at 2 s and the second sets it again at 3 s.
    nh::Scheduler::CallDelayed(2.0f, [self] {
        StateInteractable* owner = self.Get();
        if (!owner) return;
        // Goes through the virtual stateCurrent, so a dynamic interactable showing its no-item
        // state gets that state's prompt back. With no current state the failure text stays.
        if (InteractionState* current = owner->stateCurrent())
            owner->InteractionString = Translate(current->InteractionStringGUID);
    });
}

// Uses the interactable's own GUID while no state has been entered or when the current state has
// none.
void StateInteractable::UpdateTranslation() {
    InteractionState* current = stateCurrent();
    InteractionString = Translate(current && !current->InteractionStringGUID.empty() ? current->InteractionStringGUID
                                                                                     : InteractionStringGUID);
}

// Ticks the graph by hand only in manual mode; a graph in another update mode is left alone, as is
// one without a ManualGraphUpdate.
void StateInteractable::UpdateFSM() {
    nh::GraphOwner* graph = fsm.Get();
    ManualGraphUpdate* manual = manualUpdate.Get();
    if (graph && manual && graph->updateMode == nh::UpdateMode::Manual) manual->ManualUpdate();
}

// A text without a GUID fails the check, while a state with neither passes. The first gap found
// ends the search.
bool StateInteractable::HasGUID() const {
    for (const InteractionState& state : states) {
        if (!state.InteractionString.empty() && state.InteractionStringGUID.empty()) return false;
        if (!state.FailedString.empty() && state.FailedStringGUID.empty()) return false;
    }
    return Interactable::HasGUID();
}

void StateInteractable::Interact() {
    if (IsBusy) return;
    // The inventory can block a press only when the flag is set and inv points to one; a missing
    // inventory lets the press through.
    if (CheckInventoryBusy)
        if (Inventory* inventory = inv.Get(); inventory && inventory->isBusy) return;
    if (InteractionState* current = stateCurrent()) current->Interact();
    // Runs whether the rule moved on or failed. A press that changes state therefore ticks a
    // manual graph twice, once in StateChange and once here.
    UpdateFSM();
}

nh::Transform* StateInteractable::ItemUsedTransform() const {
    ItemInteractable* item = ItemUsed.Get();
    return item ? &item->transform() : nullptr;
}

// The graph references are resolved before the start state is entered, because entering it may
// already tick the graph. Records put into states later do not get an owner from here.
void StateInteractable::Awake() {
    Interactable::Awake();
    if (!fsm) fsm = GetComponent<nh::GraphOwner>();
    if (!manualUpdate) manualUpdate = GetComponent<ManualGraphUpdate>();
    for (InteractionState& state : states) state.stateInteractable = this;
    if (fireEventOnStart)
        StateChange(stateStart);
    else
        StateSetNoEvent(stateStart);
}

void StateInteractable::OnDestroy() { Interactable::OnDestroy(); }

// showsNoItemState_ is set by StateSetNoEvent and not cleared again. From then on the index no
// longer selects the record, so translation updates and failure restores use NoItemState.
InteractionState* DynamicItemStateInteractable::stateCurrent() {
    return showsNoItemState_ ? &NoItemState : StateInteractable::stateCurrent();
}

// The index is only stored, not used to look up a record, so it needs no upper bound: 7 is
// accepted even with an empty states array. No event fires and the graph is not ticked.
void DynamicItemStateInteractable::StateSetNoEvent(int index) {
    if (index < 0) return;
    showsNoItemState_ = true;
    stateIndexCurrent = index;
    InteractionString = PromptOf(NoItemState);
}

// The first fitting entry wins, so the order of ItemStates matters. Names must be equal here,
// unlike the containment test in InteractionState::Interact: "Fuse(Clone)" fits an entry for
// "Fuse" only if their prompts agree.
const InteractionState* DynamicItemStateInteractable::DisplayMatch(ItemInteractable* item) const {
    if (!item) return nullptr;
    for (const InteractionState& entry : ItemStates) {
        ItemInteractable* required = entry.ItemRequired.Get();
        if (!required) continue;
        // The item's shown name stands for its computed name until the carryable item provides it.
        if (required->gameObject().name() == item->gameObject().name() ||
            required->InteractionString == item->InteractionString)
            return &entry;
    }
    return nullptr;
}

bool DynamicItemStateInteractable::HasRequiredItem(ItemInteractable* item) const {
    return DisplayMatch(item) != nullptr;
}

void DynamicItemStateInteractable::DisplayCheck() {
    const InteractionState* shown = &NoItemState;
    // Capturing the local by reference works because the answer arrives before Raise returns. No
    // handler, empty hands or an unknown item leave NoItemState's prompt.
    Message::ItemPlayerIsHoldingCallbackEvent.Raise([this, &shown](ItemInteractable* held) {
        if (const InteractionState* match = DisplayMatch(held)) shown = match;
    });
    InteractionString = PromptOf(*shown);
}

// Picks the entry by prompt GUID, while DisplayCheck goes by object name or shown text, so a
// change to one matching rule does not carry over to the other. The chosen event is fired
// directly, without StateChange, so the index does not move here and the entries need no owner.
void DynamicItemStateInteractable::Interact() {
    if (!Message::ItemPlayerIsHoldingCallbackEvent.HasHandlers()) {
        NoItemState.OnStartEvent.Invoke();
        return;
    }
    ItemInteractable* held = nullptr;
    bool answered = false;
    Message::ItemPlayerIsHoldingCallbackEvent.Raise([&](ItemInteractable* item) {
        held = item;
        answered = true;
    });
    if (answered && held)
        for (InteractionState& entry : ItemStates) {
            ItemInteractable* required = entry.ItemRequired.Get();
            if (!required || required->InteractionStringGUID != held->InteractionStringGUID) continue;
            // Set before the event so its listeners can find the item; it stays set until EndEvent
            // or ItemUsedClear, or until another item replaces it.
            ItemUsed = held;
            entry.OnStartEvent.Invoke();
            return;
        }
    NoItemState.OnStartEvent.Invoke();
}

} // namespace OrsolinClone
