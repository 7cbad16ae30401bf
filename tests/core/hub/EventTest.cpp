/*
 * Pins down how Event<T> keeps and calls its handlers: order, duplicates, equality on removal, and
 * changes made while a raise is running. Handlers write to one shared log, so an expected list
 * states both who ran and in what order. Two rules meet in the later tests: a raise walks the list
 * as it stood at the start, but a component destroyed in the meantime is still passed over.
 */
#include "core/hub/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "tests/support/WorldFixture.h"

namespace {

// Shared by free functions and objects alike, and kept for the whole process, so EventTest clears
// it before each test.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

struct Listener {
    std::string name;
    Event<int>* event = nullptr;
    void OnValue(int value) { Calls().push_back(name + std::to_string(value)); }
    // Needs event to be set first, since it removes the handler from there and not from the event
    // that called it.
    void RemoveSelf(int) {
        Calls().push_back(name + "-removes-self");
        event->Remove(this, &Listener::RemoveSelf);
    }
};

void FreeHandler(int value) { Calls().push_back("free" + std::to_string(value)); }
void OtherFreeHandler(int value) { Calls().push_back("other" + std::to_string(value)); }

class EventTest : public ::testing::Test {
protected:
    EventTest() { Calls().clear(); }
    Event<int> event;
};

TEST_F(EventTest, RaiseWithNoHandlersDoesNothing) {
    EXPECT_FALSE(event.HasHandlers());
    event.Raise(1);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EventTest, HandlersRunInOrderOfAdditionAndTwiceWhenAddedTwice) {
    Listener a{"a"}, b{"b"};
    event.Add(&a, &Listener::OnValue);
    event.Add(&FreeHandler);
    event.Add(&b, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    EXPECT_TRUE(event.HasHandlers());
    event.Raise(7);
    // Adding a twice gives two separate entries, each in its own place, not one that is moved or
    // merged.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a7", "free7", "b7", "a7"}));
}

TEST_F(EventTest, ASubscriptionRemovesItsHandlerWhenResetReassignedOrGoneAndOnlyOnce) {
    Listener a{"a"}, b{"b"};
    {
        Subscription first = event.Subscribe(&a, &Listener::OnValue);
        event.Add(&a, &Listener::OnValue); // an equal handler added by hand stays
        // Moving leaves the source inactive, so only one of the two will remove the handler.
        Subscription moved = std::move(first);
        EXPECT_FALSE(first.active());
        event.Raise(1);
        moved = event.Subscribe(&b, &Listener::OnValue); // reassigning removes the handler it held
        event.Raise(2);
        moved.Reset();
        // A second reset finds nothing to do.
        moved.Reset();
        event.Raise(3);
        Subscription scoped = event.Subscribe(&b, &Listener::OnValue);
        event.Raise(4);
    }
    event.Raise(5);
    // Raise 1 reaches a twice, once by subscription and once by hand. Reassigning drops the
    // subscribed a and adds b, so raise 2 gives a2, b2. The reset leaves a3 alone, the scoped
    // subscription adds b4, and the end of the block takes it away again, so a5 is alone. The
    // entry added by hand survives throughout.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a1", "a1", "a2", "b2", "a3", "a4", "b4", "a5"}));
    EXPECT_EQ(event.handlerCount(), 1u);
}

TEST_F(EventTest, RemoveTakesTheLastEqualHandler) {
    Listener a{"a"}, b{"b"};
    event.Add(&a, &Listener::OnValue);
    event.Add(&b, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    event.Remove(&a, &Listener::OnValue);
    event.Raise(1);
    // Removing the first a instead would give b1, a1, so the order shows which of the two went.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a1", "b1"}));
}

TEST_F(EventTest, HandlersAreEqualOnlyWithTheSameTargetAndMethod) {
    Listener a{"a"}, b{"b"};
    event.Add(&a, &Listener::OnValue);
    event.Add(&b, &Listener::OnValue);
    event.Add(&FreeHandler);
    event.Remove(&b, &Listener::RemoveSelf); // same target, other method
    event.Remove(&OtherFreeHandler);         // other function
    event.Remove(&a, &Listener::OnValue);
    event.Raise(2);
    // Only the third removal matches an entry on both target and method, so a goes while b and the
    // free function stay.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b2", "free2"}));
}

TEST_F(EventTest, RemovingAHandlerNeverAddedOrTwiceDoesNothing) {
    Listener a{"a"};
    event.Remove(&a, &Listener::OnValue);
    event.Add(&FreeHandler);
    event.Remove(&FreeHandler);
    event.Remove(&FreeHandler);
    EXPECT_FALSE(event.HasHandlers());
    event.Raise(3);
    EXPECT_TRUE(Calls().empty());
}

// A handler that runs an arbitrary step when called, for changes made in the middle of a raise.
struct Actor {
    std::string name;
    // May be empty, in which case Act() only logs. It runs after the log entry, so a nested raise
    // appears behind the call that caused it.
    std::function<void()> step;
    void Act(int value) {
        Calls().push_back(name + std::to_string(value));
        if (step) step();
    }
};

TEST_F(EventTest, HandlersRemovedDuringARaiseStillRunInThatRaiseOnly) {
    Actor first{"first"}, second{"second"}, third{"third"};
    first.step = [&] {
        event.Remove(&first, &Actor::Act);
        event.Remove(&third, &Actor::Act);
    };
    second.step = [&] { event.Remove(&second, &Actor::Act); };
    event.Add(&first, &Actor::Act);
    event.Add(&second, &Actor::Act);
    event.Add(&third, &Actor::Act);
    event.Raise(1);
    // third is removed before its turn and still runs, so the raise works from the list it began
    // with.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first1", "second1", "third1"}));
    EXPECT_FALSE(event.HasHandlers());
    Calls().clear();
    event.Raise(2);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EventTest, HandlersAddedDuringARaiseRunFromTheNextRaise) {
    Actor adder{"adder"}, late{"late"};
    adder.step = [&] { event.Add(&late, &Actor::Act); };
    event.Add(&adder, &Actor::Act);
    event.Raise(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"adder1"}));
    Calls().clear();
    // Without this the second raise would add late once more.
    adder.step = nullptr;
    event.Raise(2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"adder2", "late2"}));
}

TEST_F(EventTest, ARaiseFromInsideAHandlerWalksTheListAsItStandsThen) {
    Actor outer{"outer"}, removed{"removed"}, tail{"tail"};
    bool nested = false;
    outer.step = [&] {
        // The nested raise calls outer again; this guard stops it from raising without end.
        if (nested) return;
        nested = true;
        event.Remove(&removed, &Actor::Act);
        event.Raise(9);
    };
    event.Add(&outer, &Actor::Act);
    event.Add(&removed, &Actor::Act);
    event.Add(&tail, &Actor::Act);
    event.Raise(1);
    // The inner raise starts after the removal, so it reaches only outer and tail. The outer raise
    // then goes on with its own older list, which still holds removed.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"outer1", "outer9", "tail9", "removed1", "tail1"}));
}

struct Base {
    virtual ~Base() = default;
    virtual void Hear(int value) { Calls().push_back("base" + std::to_string(value)); }
};
struct Derived : Base {
    void Hear(int value) override { Calls().push_back("derived" + std::to_string(value)); }
};

TEST_F(EventTest, VirtualMethodsDispatchOnTheTargetAndRemoveThroughTheBaseName) {
    Derived d;
    // Added through a Derived pointer and removed through a Base pointer: both must count as the
    // same target. The call still goes to the override.
    event.Add(&d, &Base::Hear);
    event.Raise(4);
    event.Remove(static_cast<Base*>(&d), &Base::Hear);
    event.Raise(5);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"derived4"}));
}

// Counts in the component itself instead of the shared log, so a test can tell which object was
// reached.
class Hearer : public nh::Component {
public:
    int heard = 0;
    void Hear(int) { ++heard; }
};

// Uses a world because destroyed components are freed by its frame step.
class EventLifetimeTest : public nh::test::WorldFixture {
protected:
    Event<int> event;
};

TEST_F(EventLifetimeTest, HandlersOfDestroyedTargetsAreSkipped) {
    Hearer& gone = Make("gone").AddComponent<Hearer>();
    Hearer& kept = Make("kept").AddComponent<Hearer>();
    event.Add(&gone, &Hearer::Hear);
    event.Add(&kept, &Hearer::Hear);
    world().DestroyImmediate(gone.gameObject());
    event.Raise(1);
    EXPECT_EQ(kept.heard, 1);
    EXPECT_EQ(gone.heard, 0); // memory still valid until the end of the frame
    Step();                   // frees it: a later raise must not touch it
    event.Raise(2);
    EXPECT_EQ(kept.heard, 2);
    event.Remove(&kept, &Hearer::Hear);
}

TEST_F(EventLifetimeTest, AHandlerDestroyedByAnEarlierHandlerInTheSameRaiseIsSkipped) {
    Hearer& victim = Make("victim").AddComponent<Hearer>();
    Actor killer{"killer"};
    // The victim dies after the raise has begun. Unlike a handler that was merely removed, it must
    // not run, so the check for a living target has to come right before each call and not once at
    // the start.
    killer.step = [&] { world().DestroyImmediate(victim); };
    event.Add(&killer, &Actor::Act);
    event.Add(&victim, &Hearer::Hear);
    event.Raise(1);
    EXPECT_EQ(victim.heard, 0);
}

} // namespace
