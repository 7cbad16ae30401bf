/*
 * Runs puzzle graph tasks against a small staged scene and checks what they leave behind in the
 * stand, the inventory and the transforms. The fixture builds one stand with a graph owner, and
 * both go into a GraphContext that the Task helper hands to each task it makes. A test then sets
 * the task's parameters as literals, calls Tick, and lets simulated time pass with Play when the
 * effect takes longer than one tick. The clock tests add two hands and a click sound, and feed
 * Turn directly instead of going through input. Tick must come before Turn there, since turning is
 * tried on a running task.
 */
#include "interactables/ItemPuzzleTasks.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/modes/DifficultyManager.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::ItemInteractable;
using OrsolinClone::StateInteractable;

// Both Play and the clock's Turn use this step, so durations convert to frames the same way: 0.5 s
// is about 15 steps, and a clock hand moving 50 minutes a second advances about 1.67 minutes per
// step.
constexpr float Frame = 1.0f / 30.0f;

// The player rig with a puzzle stand (a state interactable with its graph owner) and carried items.
class ItemPuzzleTasksTest : public ModeRig {
protected:
    // Begin runs before the stand is made, so the stand joins a rig that is already going. The
    // graph is kept from starting by itself because the tests tick single tasks by hand.
    ItemPuzzleTasksTest() {
        interaction->r = refs; // the look-at interaction answers which item the player holds
        Begin();
        GameObject& standObject = Make("Stand");
        standObject.transform().SetPosition({0, 1, 2});
        stand = &standObject.AddComponent<StateInteractable>();
        graph = &standObject.AddComponent<GraphOwner>();
        graph->startOnEnable = false;
        context.owner = graph;
        context.agent = &standObject;
        // The point is a child of the stand with its own offset and a quarter turn. With the stand
        // at (0, 1, 2) it lies at (0.2, 1.5, 2) in the world, so an item left at the stand's own
        // origin would fail the position checks.
        point = &Make("Point", &standObject.transform()).transform();
        point->SetLocalPosition({0.2f, 0.5f, 0});
        point->SetLocalEulerAngles({0, 90, 0});
    }

    // Makes a task with its default parameters, so a case cannot inherit settings from the one
    // before. The task is given the address of the fixture's context, which therefore has to
    // outlive it.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }

    // The object stays inactive until the identity and the rigidbody are filled in, so activation
    // finds a complete item. The identity is separate from the object's name, which lets two
    // differently named objects count as the same kind of item. The body is kinematic so that
    // gravity does not move the item while time is played.
    ItemInteractable& Item(const std::string& name, const std::string& identity) {
        GameObject& object = Make(name);
        object.SetActive(false);
        ItemInteractable& item = object.AddComponent<ItemInteractable>();
        item.originalInteractionString = identity;
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        item.rigidbody = &body;
        object.SetActive(true);
        return item;
    }
    // Carried and in hand, as after a pick-up.
    ItemInteractable& Held(const std::string& name, const std::string& identity) {
        ItemInteractable& item = Item(name, identity);
        // The list and the hand are written directly, so no pick-up runs and no pick-up event
        // fires. Both are needed because placing has to clear both.
        inventory->items.emplace_back(&item);
        inventory->EquippedItem = &item;
        return item;
    }
    void Play(float seconds) { StepSeconds(seconds, Frame); }

    StateInteractable* stand = nullptr;
    GraphOwner* graph = nullptr;
    GraphContext context;
    Transform* point = nullptr;
};

// The check compares what is in the hand with what is asked for, first as objects and then by
// identity. Key and KeyCopy are different objects that share "Brass key", so either one satisfies
// a request for the other. Null matches null and nothing else: empty hands pass when nothing is
// asked for, but a held item does not.
TEST_F(ItemPuzzleTasksTest, TheHeldItemIsCheckedByObjectOrByIdentity) {
    ItemInteractable& key = Item("Key", "Brass key");
    ItemInteractable& twin = Item("KeyCopy", "Brass key");
    ItemInteractable& candle = Item("Candle", "Candle");
    struct Case {
        const char* name;
        ItemInteractable* held;
        ItemInteractable* wanted;
        bool result;
    };
    const Case cases[] = {
        {"nothing held, nothing asked", nullptr, nullptr, true},  {"the very item", &key, &key, true},
        {"another item of the same identity", &twin, &key, true}, {"another identity", &candle, &key, false},
        {"asked for, nothing held", nullptr, &key, false},        {"held, nothing asked", &key, nullptr, false},
    };
    for (const Case& c : cases) {
        // Just the hand is set; the item list is left as it was, so the result cannot come from
        // the item being carried there.
        inventory->EquippedItem = c.held;
        auto check = Task<GraphTasks::CheckEquippedItem>();
        check->ItemToCheckFor.SetLiteral(c.wanted);
        EXPECT_EQ(check->Check(), c.result) << c.name;
    }
}

// Without waiting, the task reports Success on its first tick while the item is still travelling.
// Some effects are immediate: the item leaves the hand and the list, is linked to the stand,
// becomes its child, and the stand turns busy. The others belong to the arrival: busy is cleared
// and the parent changes from the stand to the point.
TEST_F(ItemPuzzleTasksTest, PlacingTakesTheItemFromTheHandAndAppliesTheFlagsWhenItArrives) {
    ItemInteractable& candle = Held("Candle", "Candle");
    stand->ItemUsed = &candle;
    auto place = Task<GraphTasks::PlaceItemTask>();
    place->placePt.SetLiteral(point);
    place->placeDuration.SetLiteral(0.5f);
    place->setBusy.SetLiteral(true);
    place->cantPickup.SetLiteral(true);
    place->ParentOnFinished.SetLiteral(true);
    EXPECT_EQ(place->Tick(), Status::Success) << "without WaitActionFinished it finishes at once";
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_TRUE(std::find(inventory->items.begin(), inventory->items.end(), Ref<ItemInteractable>(&candle)) ==
                inventory->items.end());
    EXPECT_EQ(candle.PlacedInPuzzle.Get(), stand);
    EXPECT_EQ(candle.transform().parent(), &stand->transform());
    EXPECT_TRUE(stand->IsBusy);
    // The two plays straddle the 0.5 s move: at 0.4 s the stand must still be busy, and at 0.6 s
    // it must be free. The 0.1 s margins absorb the rounding to whole frames.
    Play(0.4f);
    EXPECT_TRUE(stand->IsBusy);
    Play(0.2f);
    EXPECT_FALSE(stand->IsBusy);
    EXPECT_EQ(candle.transform().parent(), point);
    EXPECT_NEAR((candle.transform().position() - point->position()).magnitude(), 0, 1e-4f);
    EXPECT_TRUE(candle.gameObject().activeSelf());
}

// With waiting on, the same move keeps the task Running until the item arrives, and Success comes
// together with the arrival effects: the item is switched off and its body is no longer kinematic.
TEST_F(ItemPuzzleTasksTest, PlacingCanWaitForTheItemAndMakeItDisappear) {
    ItemInteractable& candle = Held("Candle", "Candle");
    stand->ItemUsed = &candle;
    auto place = Task<GraphTasks::PlaceItemTask>();
    place->placePt.SetLiteral(point);
    place->placeDuration.SetLiteral(0.5f);
    place->WaitActionFinished.SetLiteral(true);
    place->ItemDisappearOnGive.SetLiteral(true);
    place->isKinematic.SetLiteral(false);
    EXPECT_EQ(place->Tick(), Status::Running);
    Play(0.4f);
    EXPECT_TRUE(place->isRunning());
    Play(0.2f);
    EXPECT_EQ(place->status(), Status::Success);
    EXPECT_FALSE(candle.gameObject().activeSelf());
    EXPECT_FALSE(candle.rigidbody.Get()->isKinematic());
    // ParentOnFinished is not set here, so the item stays a child of the stand. It then shares a
    // parent with the point, which is why local positions can be compared.
    EXPECT_EQ(candle.transform().parent(), &stand->transform());
    EXPECT_NEAR((candle.transform().localPosition() - point->localPosition()).magnitude(), 0, 1e-4f);
}

// Covers both outcomes of taking an item back. With room, one Tick finishes the task, fires the
// pick-up event and clears the link to the stand. When full, that Tick just detaches the item from
// the stand and the task keeps running; the link goes when it finishes a moment later, and no
// pick-up is counted.
TEST_F(ItemPuzzleTasksTest, TakingBackGoesIntoTheInventoryOrIntoTheWorldWhenItIsFull) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "room");
        ItemInteractable& candle = Item(full ? "CandleB" : "CandleA", "Candle");
        candle.transform().SetParent(&stand->transform());
        candle.PlacedInPuzzle = stand;
        stand->ItemUsed = &candle;
        // A limit of 0 makes the inventory full whatever it holds, including the candle taken in
        // the first pass.
        inventory->maxItems = full ? 0 : 3;
        int pickups = 0;
        const int listener = candle.onPickUpEvent.AddListener([&pickups] { ++pickups; });
        auto pickup = Task<GraphTasks::PickupItem>();
        pickup->Tick();
        EXPECT_EQ(candle.PlacedInPuzzle.Get(), full ? stand : nullptr) << "cleared with the release when full";
        if (full) {
            EXPECT_TRUE(pickup->isRunning());
            EXPECT_EQ(candle.transform().parent(), nullptr);
            Play(0.15f);
        }
        EXPECT_EQ(pickup->status(), Status::Success);
        EXPECT_EQ(pickups, full ? 0 : 1);
        EXPECT_EQ(candle.PlacedInPuzzle.Get(), nullptr);
        EXPECT_EQ(stand->ItemUsed.Get(), nullptr);
        // The listener captures a counter that lives for one pass of the loop, so it is removed
        // before that counter goes out of scope.
        candle.onPickUpEvent.RemoveListener(listener);
    }
}

// With no inventory to answer, the task used to wait for an answer that never came.
TEST_F(ItemPuzzleTasksTest, TakingBackWithNoInventoryToAskFinishesAtOnceAndLeavesTheItem) {
    // The stand and the candle must still point at each other afterwards: finishing early may not
    // undo half of the link.
    inventory->SetEnabled(false);
    ItemInteractable& candle = Item("Candle", "Candle");
    candle.PlacedInPuzzle = stand;
    stand->ItemUsed = &candle;
    auto pickup = Task<GraphTasks::PickupItem>();
    EXPECT_EQ(pickup->Tick(), Status::Success);
    EXPECT_EQ(candle.PlacedInPuzzle.Get(), stand);
    EXPECT_EQ(stand->ItemUsed.Get(), &candle);
}

// The item's position in Items selects the entry in Pts, so B at index 1 yields PointB. SavePtAs
// is preloaded with a marker transform, which shows whether a failed match wrote to it. Failures
// still return Success, so the log message is what tells them apart.
TEST_F(ItemPuzzleTasksTest, TheMatchingPointIsTheOneAtTheItemsIndexAndAMismatchLeavesItAlone) {
    ItemInteractable& a = Item("A", "A");
    ItemInteractable& b = Item("B", "B");
    ItemInteractable& stray = Item("Stray", "Stray");
    Transform& pa = Make("PointA").transform();
    Transform& pb = Make("PointB").transform();
    Transform& before = Make("Before").transform();
    // Items is filled with transforms while ItemCurrent is the item component, so comparing the
    // two pointers directly would never match.
    auto list = [](std::initializer_list<Component*> parts) {
        Value::List out;
        for (Component* c : parts) out.emplace_back(Ref<Component>(c));
        return out;
    };
    struct Case {
        const char* name;
        ItemInteractable* current;
        Value::List points;
        Transform* result;
        const char* logged;
    };
    const Case cases[] = {
        {"first", &a, list({&pa, &pb}), &pa, nullptr},
        {"second", &b, list({&pa, &pb}), &pb, nullptr},
        {"an item not in the list", &stray, list({&pa, &pb}), &before, "not one of Items"},
        {"no item", nullptr, list({&pa, &pb}), &before, "no current item"},
        {"too few points", &b, list({&pa}), &before, "Pts has no place point"},
    };
    for (const Case& c : cases) {
        auto match = Task<GraphTasks::MatchItemToPlacePt>();
        match->ItemCurrent.SetLiteral(c.current);
        match->Items.SetLiteral(list({&a.transform(), &b.transform()}));
        match->Pts.SetLiteral(c.points);
        match->SavePtAs.SetLiteral(&before);
        EXPECT_EQ(match->Tick(), Status::Success) << c.name;
        EXPECT_EQ(match->SavePtAs.value().Get(), c.result) << c.name;
        // The three expected texts differ, so a message logged by an earlier case cannot satisfy a
        // later one.
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
}

// A graph must be able to move on when these tasks have no target, so a missing survival manager,
// empty hands and a held item of the wrong kind all end in Success on the first tick.
TEST_F(ItemPuzzleTasksTest, StatAndBottleTasksFinishWithNothingToActOn) {
    OrsolinClone::SurvivalManager::instance = nullptr;
    auto stat = Task<GraphTasks::IncreaseStat>();
    stat->amount.SetLiteral(20.0f);
    EXPECT_EQ(stat->Tick(), Status::Success);
    auto fill = Task<GraphTasks::FillWaterBottle>();
    fill->fillAmount.SetLiteral(100.0f);
    EXPECT_EQ(fill->Tick(), Status::Success) << "empty hands";
    Held("Candle", "Candle");
    auto fillCandle = Task<GraphTasks::FillWaterBottle>();
    EXPECT_EQ(fillCandle->Tick(), Status::Success) << "not a bottle";
}

// The bottle is reached by its registered type and operation, so this runs once the program has one.
TEST_F(ItemPuzzleTasksTest, TheBottleInHandIsFilledThroughItsRegisteredOperation) {
    const TypeInfo* bottleType = TypeRegistry::Find(GraphTasks::FillWaterBottle::BottleType);
    if (!bottleType || !bottleType->canCreate()) GTEST_SKIP() << "no water bottle in this program";
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard; // bottles exist only on Hard
    // The bottle's class is known here only through the registry, so it is created from its type
    // info and attached as a plain component. Hard has to be in force until the object is
    // activated; Medium is set before the fill itself is tested.
    GameObject& object = Make("Bottle");
    object.SetActive(false);
    Component& bottle = object.AttachComponent(bottleType->Create());
    object.SetActive(true);
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    auto* item = dynamic_cast<ItemInteractable*>(&bottle);
    ASSERT_NE(item, nullptr);
    inventory->EquippedItem = item;
    const FieldInfo* fill = bottleType->FindField("_filledAmount");
    ASSERT_NE(fill, nullptr);
    // The field's address is worked out from the bottle cast to its registered type. It points
    // into the live component, so the same pointer sets the starting amount and reads the result.
    float* amount = static_cast<float*>(fill->address(bottleType->Cast(bottle)));
    *amount = 50;
    auto task = Task<GraphTasks::FillWaterBottle>();
    task->fillAmount.SetLiteral(100.0f);
    EXPECT_EQ(task->Tick(), Status::Success);
    // Starting at 50 and filling by 100 must give 100, not 150.
    EXPECT_FLOAT_EQ(*amount, 100);
}

class ClockTurnTest : public ItemPuzzleTasksTest {
protected:
    ClockTurnTest() {
        clock = Task<GraphTasks::ClockTurn>();
        click = &Make("Click").AddComponent<AudioSource>();
        click->clip = ClipGenerator::Noise("click", 0.05f);
        hours = &Make("Hours").transform();
        minutesHand = &Make("Minutes").transform();
        clock->ClickAudio.SetLiteral(click);
        clock->HoursHand.SetLiteral(hours);
        clock->MinutesHand.SetLiteral(minutesHand);
    }
    // Turns until the task ends or the limit is reached. The limit keeps a clock that never solves
    // from hanging the run; the caller tells the two apart through isRunning.
    int TurnUntilDone(float axis, int limit) {
        int frames = 0;
        while (clock->isRunning() && frames < limit) {
            clock->Turn(axis, Frame);
            ++frames;
        }
        return frames;
    }
    // Declared in the derived class, so it is destroyed before the base fixture's context, whose
    // address it holds.
    std::unique_ptr<GraphTasks::ClockTurn> clock;
    AudioSource* click = nullptr;
    Transform* hours = nullptr;
    Transform* minutesHand = nullptr;
};

TEST_F(ClockTurnTest, TurningForwardFromMidnightStopsExactlyAtTheSolutionClicksAndIsSolved) {
    clock->Tick();
    // 4:30 lies 270 minutes from midnight, about 162 frames, so 1000 leaves ample room.
    const int frames = TurnUntilDone(1, 1000);
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(clock->status(), Status::Success);
    EXPECT_EQ(clock->hour, 4);
    EXPECT_FLOAT_EQ(clock->minutes, 30);
    EXPECT_TRUE(clock->isSolved.value());
    EXPECT_TRUE(click->isPlaying());
    // 50 clock minutes a second, less the fraction dropped at each full hour.
    EXPECT_NEAR(frames, 270.0f / (50.0f / 30.0f), 5.0f);
    // The minute hand turns 6 degrees a minute, so 30 minutes is 180. The hour hand turns 30
    // degrees an hour and moves with the minutes, so 4.5 hours is 135.
    EXPECT_NEAR(minutesHand->localEulerAngles().z, 180, 0.01f);
    EXPECT_NEAR(hours->localEulerAngles().z, 135, 0.01f);
}

TEST_F(ClockTurnTest, TheHintNamesTheKeysOrThePadControlThatTurnTheHands) {
    Make("Controls").AddComponent<OrsolinClone::ControllerState>();
    Step();
    std::vector<std::string> hints;
    // The handler is a static function and cannot capture, so it reaches the local vector through
    // a static pointer that must be set before the handler is added.
    struct Hear {
        static std::vector<std::string>*& Into() {
            static std::vector<std::string>* into = nullptr;
            return into;
        }
        static void On(const std::string& text, const float&) { Into()->push_back(text); }
    };
    Hear::Into() = &hints;
    Message::DisplayTextInfo.Add(&Hear::On);
    // Two ticks on the same controller must give one hint; switching to the joystick gives the
    // second on the next tick.
    clock->Tick();
    clock->Tick();
    OrsolinClone::ControllerState::Controller = ControllerType::Joystick;
    clock->Tick();
    // The controller kind is static, so it is put back, and the handler removed, before the
    // assertion that may leave the test early.
    OrsolinClone::ControllerState::Controller = ControllerType::Mouse;
    Message::DisplayTextInfo.Remove(&Hear::On);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0], "TURN THE HANDS WITH D AND A");
    // A search limited to position 0 is a starts-with test; the check after it makes sure
    // something follows the prefix.
    EXPECT_EQ(hints[1].rfind("TURN THE HANDS WITH ", 0), 0u);
    EXPECT_NE(hints[1], "TURN THE HANDS WITH ") << "the pad's control is named";
    clock->Interrupt();
}

// One frame back would be about 1.67 minutes, yet crossing the hour lands on 59 exactly rather
// than 58.33, and hour 0 wraps to 11.
TEST_F(ClockTurnTest, TurningBackFromMidnightShowsElevenFiftyNine) {
    clock->Tick();
    clock->Turn(-1, Frame);
    EXPECT_EQ(clock->hour, 11);
    EXPECT_FLOAT_EQ(clock->minutes, 59);
    EXPECT_TRUE(clock->isRunning());
}

TEST_F(ClockTurnTest, MenuLeavesUnsolvedAndTheNextRunResumesFromTheHandsTime) {
    clock->Tick();
    // Thirty frames make about 50 minutes, well short of the solution, so the menu key interrupts
    // an unsolved clock.
    for (int i = 0; i < 30; ++i) clock->Turn(1, Frame);
    const int hour = clock->hour;
    const float minutes = clock->minutes;
    Press("Escape");
    EXPECT_EQ(clock->status(), Status::Success);
    EXPECT_FALSE(clock->isSolved.value());
    EXPECT_EQ(clock->Tick(), Status::Success) << "the holder reads the result first";
    // The Tick before this one handed out the stored Success without starting again. This one
    // begins a new run, which must take its time from the hands instead of resetting to midnight.
    clock->Tick();
    EXPECT_TRUE(clock->isRunning());
    EXPECT_EQ(clock->hour, hour);
    EXPECT_FLOAT_EQ(clock->minutes, minutes);
    EXPECT_FLOAT_EQ(clock->cachedMinutes, minutes);
    clock->Interrupt();
}

} // namespace
} // namespace nh::test
