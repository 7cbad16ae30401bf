/*
 * Drives interactables whose prompt and reaction depend on a state: StateInteractable walks a list
 * of InteractionState rules, DynamicItemStateInteractable picks a rule by the item in hand.
 * State() and Item() make the parts, and Cabinet() puts them on a dormant object, hooks a counter
 * to each rule's event and switches it on. The hand is played by AnswerHeldItemQuery, which
 * answers the query event from a static pointer; until a test calls it nobody answers, which is a
 * case of its own.
 */
#include "interactables/StateInteractable.h"

#include <functional>
#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "player/Inventory.h"
#include "tests/interactables/InteractableFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::DynamicItemStateInteractable;
using OrsolinClone::InteractionState;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;
using OrsolinClone::StateInteractable;

// The answer to the held-item query for the test that installs it.
ItemInteractable*& Held() {
    static ItemInteractable* held = nullptr;
    return held;
}
void AnswerHeld(const std::function<void(ItemInteractable*)>& callback) { callback(Held()); }

class StateInteractableTest : public InteractableFixture {
protected:
    ~StateInteractableTest() override {
        // The event outlives the fixture, so the listener must go, or the next test would find its
        // query answered with an item from this one.
        if (answering_) Message::ItemPlayerIsHoldingCallbackEvent.Remove(&AnswerHeld);
    }
    void AnswerHeldItemQuery(ItemInteractable* held) {
        // The item is set before the listener is added, so a pointer from an earlier test is not
        // handed out. Calling again just swaps the item; a second Add would answer the query
        // twice.
        Held() = held;
        if (!answering_) Message::ItemPlayerIsHoldingCallbackEvent.Add(&AnswerHeld);
        answering_ = true;
    }

    InteractionState State(const char* guid, int next, const char* failedGuid = "") {
        InteractionState state;
        // "authored" is a filler wording; the tests expect the text behind the GUID, so seeing it
        // in a prompt would mean that the translation was not used.
        state.InteractionString = guid ? "authored" : "";
        state.InteractionStringGUID = guid ? guid : "";
        state.FailedString = *failedGuid ? "authored" : "";
        state.FailedStringGUID = failedGuid;
        state.NextState = next;
        return state;
    }
    ItemInteractable& Item(const std::string& name, const std::string& original = "") {
        ItemInteractable& item = Make(name).AddComponent<ItemInteractable>();
        item.originalInteractionString = original;
        return item;
    }
    // A cabinet: 0 closed (opens into 1), 1 open (closes into 0); entries counted per state.
    StateInteractable& Cabinet(std::vector<InteractionState> states, int start = 0, bool eventOnStart = true) {
        GameObject* object = nullptr;
        StateInteractable& cabinet = Dormant<StateInteractable>(object, "Cabinet");
        cabinet.states = std::move(states);
        cabinet.stateStart = start;
        cabinet.fireEventOnStart = eventOnStart;
        // Sized before the object wakes, because the start state's event can fire inside
        // SetActive(true). There is one vector for the fixture: a cabinet made later resets it,
        // while listeners of an earlier one still count into it.
        entries.assign(cabinet.states.size(), 0);
        for (size_t i = 0; i < cabinet.states.size(); ++i)
            cabinet.states[i].OnStartEvent.AddListener([this, i] { ++entries[i]; });
        object->SetActive(true);
        return cabinet;
    }

    std::vector<int> entries;

private:
    bool answering_ = false;
};

TEST_F(StateInteractableTest, InteractingWalksTheStatesShowingEachPromptAndFiringEachEvent) {
    StateInteractable& cabinet = Cabinet({State(Open, 1), State(Close, 0)});
    EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
    // Waking enters state 0 and counts as its first entry, so two uses, 0 to 1 and back, end at
    // {2, 1}. The extra parentheses keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(entries, (std::vector<int>{1, 0}));
    cabinet.Interact();
    EXPECT_EQ(cabinet.stateIndexCurrent, 1);
    EXPECT_EQ(cabinet.InteractionString, "Close the cabinet");
    cabinet.Interact();
    EXPECT_EQ(cabinet.stateIndexCurrent, 0);
    EXPECT_EQ(entries, (std::vector<int>{2, 1}));
    cabinet.IsBusy = true;
    cabinet.Interact();
    EXPECT_EQ(cabinet.stateIndexCurrent, 0);
}

TEST_F(StateInteractableTest, ASilentStartShowsThePromptWithoutTheEventAndAnEmptyPromptShowsNothing) {
    StateInteractable& silent = Cabinet({State(Open, 1), State(Close, 0)}, 1, false);
    EXPECT_EQ(silent.InteractionString, "Close the cabinet");
    EXPECT_EQ(entries, (std::vector<int>{0, 0}));
    InteractionState noPrompt = State(Close, 0);
    noPrompt.InteractionString.clear(); // the GUID stays set
    StateInteractable& bare = Cabinet({noPrompt});
    EXPECT_EQ(bare.InteractionString, "");
}

TEST_F(StateInteractableTest, IndicesOutsideTheStatesAreIgnoredAndThoseAtOrPastTheEndAreLogged) {
    StateInteractable& cabinet = Cabinet({State(Open, 1), State(Close, 2)});
    // Negative indices are dropped in silence, and the log is checked before the calls that do
    // write to it. The limit is the number of states, 2, so index 2 is already outside.
    cabinet.StateChange(-1);
    cabinet.StateSetNoEvent(-3);
    EXPECT_FALSE(log.Contains("ignored"));
    cabinet.StateChange(2);
    cabinet.StateSetNoEvent(7); // a stale save
    EXPECT_EQ(cabinet.stateIndexCurrent, 0);
    EXPECT_TRUE(log.Contains("StateInteractable Cabinet: state 2 ignored, it has 2 states"));
    EXPECT_TRUE(log.Contains("StateInteractable Cabinet: state 7 ignored, it has 2 states"));
    cabinet.Interact();
    cabinet.Interact(); // NextState 2 authored past the end
    EXPECT_EQ(cabinet.stateIndexCurrent, 1);
    EXPECT_EQ(cabinet.InteractionString, "Close the cabinet");
}

TEST_F(StateInteractableTest, ARuleThatAlwaysFailsShowsItsTextForTwoSecondsAndFiresOnlyWhenAsked) {
    for (bool fireOnFail : {false, true}) {
        StateInteractable& cabinet = Cabinet({State(Open, -1, Jammed)});
        cabinet.fireEventOnFail = fireOnFail;
        cabinet.Interact();
        EXPECT_EQ(cabinet.InteractionString, "It's jammed");
        // One entry comes from waking. With fireEventOnFail the failed use fires the same state's
        // event again, giving 2.
        EXPECT_EQ(entries[0], fireOnFail ? 2 : 1) << fireOnFail;
        StepSeconds(1.9f);
        EXPECT_EQ(cabinet.InteractionString, "It's jammed");
        StepSeconds(0.2f);
        EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
    }
}

TEST_F(StateInteractableTest, ARequiredItemIsMatchedByNameOrOriginalPromptUnlessItIsBusy) {
    struct Case {
        const char* heldName;
        const char* heldOriginal;
        bool busy;
        bool accepted;
    } cases[] = {
        {"CabinetKey", "", false, true},       {"CabinetKey (1)", "", false, true}, // a copy with a suffix
        {"Spoon", "Cabinet key", false, true}, {"Spoon", "Spoon", false, false},
        {"CabinetKey", "", true, false},       {nullptr, "", false, false}, // empty hands
    };
    ItemInteractable& key = Item("CabinetKey", "Cabinet key");
    for (const Case& c : cases) {
        // The held item is a separate object made for the row, so a match cannot rest on being the
        // same item as key. "CabinetKey (1)" contains the required name; the spoon of row three
        // passes by its original prompt, and a busy item fails though its name is right.
        ItemInteractable* held = c.heldName ? &Item(c.heldName, c.heldOriginal) : nullptr;
        if (held) held->isBusy = c.busy;
        AnswerHeldItemQuery(held);
        InteractionState locked = State(Locked, 1, Jammed);
        locked.ItemRequired = &key;
        StateInteractable& cabinet = Cabinet({locked, State(Open, 0)});
        cabinet.Interact();
        const char* what = c.heldName ? c.heldName : "nothing";
        EXPECT_EQ(cabinet.stateIndexCurrent, c.accepted ? 1 : 0) << what;
        // ItemUsed holds the item from the hand, not the key that the rule names.
        EXPECT_EQ(cabinet.ItemUsed.Get(), c.accepted ? held : nullptr) << what;
        EXPECT_EQ(cabinet.InteractionString, c.accepted ? "Open the cabinet" : "It's jammed") << what;
    }
}

TEST_F(StateInteractableTest, ARequiredItemDoesNothingWhileNobodyAnswersOrTheOwnerIsBusy) {
    ItemInteractable& key = Item("CabinetKey");
    InteractionState locked = State(Locked, 1, Jammed);
    locked.ItemRequired = &key;
    StateInteractable& cabinet = Cabinet({locked, State(Open, 0)});
    // With no answer the rule cannot tell what is held, so it neither moves on nor shows the
    // failure text; empty hands are different, as an answer of null does fail.
    cabinet.Interact();
    EXPECT_EQ(cabinet.InteractionString, "It's locked");
    AnswerHeldItemQuery(&key);
    cabinet.IsBusy = true;
    cabinet.states[0].Interact(); // the rule itself, past the owner's own busy check
    EXPECT_EQ(cabinet.stateIndexCurrent, 0);
    EXPECT_EQ(cabinet.InteractionString, "It's locked");
}

TEST_F(StateInteractableTest, AFailedRequirementRestoresThePromptOfTheStateCurrentTwoSecondsLater) {
    ItemInteractable& key = Item("CabinetKey");
    AnswerHeldItemQuery(nullptr);
    InteractionState locked = State(Locked, 1, Jammed);
    locked.ItemRequired = &key;
    StateInteractable& cabinet = Cabinet({locked, State(Open, 0)});
    cabinet.Interact();
    EXPECT_EQ(cabinet.InteractionString, "It's jammed");
    // The prompt is looked up when the two seconds end, not saved when they begin: state 1 is
    // current by then, so its text appears and not the locked one.
    cabinet.StateSetNoEvent(1); // a designer event or a load moves it on meanwhile
    StepSeconds(2.1f);
    EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
}

TEST_F(StateInteractableTest, ABusyInventoryBlocksOnlyWhenTheStateObjectChecksIt) {
    for (bool check : {false, true}) {
        Inventory& inventory = Make("Inventory").AddComponent<Inventory>();
        inventory.isBusy = true;
        StateInteractable& cabinet = Cabinet({State(Open, 1), State(Close, 0)});
        // The same busy inventory is set in both rounds, so the flag alone decides.
        cabinet.CheckInventoryBusy = check;
        cabinet.inv = &inventory;
        cabinet.Interact();
        EXPECT_EQ(cabinet.stateIndexCurrent, check ? 0 : 1) << check;
    }
}

TEST_F(StateInteractableTest, ALanguageChangeReTranslatesTheCurrentState) {
    StateInteractable& cabinet = Cabinet({State(Open, 1), State(Close, 0)});
    cabinet.Interact();
    Language(1);
    Message::UpdateTranslations.Raise();
    EXPECT_EQ(cabinet.InteractionString, "Cerrar el armario");
}

TEST_F(StateInteractableTest, HeldItemStatesPickThePromptAndTheEventFromTheItemInHand) {
    ItemInteractable& key = Item("CabinetKey");
    key.InteractionString = "Key";
    key.InteractionStringGUID = Key;
    ItemInteractable& spoon = Item("Spoon");
    GameObject* object = nullptr;
    DynamicItemStateInteractable& lock = Dormant<DynamicItemStateInteractable>(object, "Padlock");
    lock.NoItemState = State(Locked, 0);
    InteractionState skipped = State(Jammed, 0); // no ItemRequired: never matches
    InteractionState withKey = State(Open, 0);
    withKey.ItemRequired = &key;
    lock.ItemStates = {skipped, withKey};
    int noItem = 0, opened = 0;
    lock.NoItemState.OnStartEvent.AddListener([&] { ++noItem; });
    // The rule for the key is at index 1, behind one that names no item and must be passed over.
    lock.ItemStates[1].OnStartEvent.AddListener([&] { ++opened; });
    object->SetActive(true);

    lock.DisplayCheck(); // nobody answers: the no-item prompt
    EXPECT_EQ(lock.InteractionString, "It's locked");
    lock.Interact();
    // The count is 1 after one use, so waking the lock fired nothing.
    EXPECT_EQ(noItem, 1);

    // A wrong item is treated like an empty hand: the no-item prompt and event, not a failure.
    AnswerHeldItemQuery(&spoon);
    lock.DisplayCheck();
    EXPECT_EQ(lock.InteractionString, "It's locked");
    EXPECT_FALSE(lock.HasRequiredItem(&spoon));
    lock.Interact();
    EXPECT_EQ(noItem, 2);

    AnswerHeldItemQuery(&key);
    lock.DisplayCheck();
    EXPECT_EQ(lock.InteractionString, "Open the cabinet");
    EXPECT_TRUE(lock.HasRequiredItem(&key));
    lock.Interact();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lock.ItemUsed.Get(), &key);
    // ItemUsed stays set after the use and is cleared by EndEvent.
    lock.EndEvent();
    EXPECT_EQ(lock.ItemUsed.Get(), nullptr);
}

} // namespace
} // namespace nh::test
