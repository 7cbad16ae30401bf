/*
 * Pushes made-up touches and mouse moves through an injected input backend and checks what the
 * look field and the slot tracker make of them. Input is pushed first and Step() then runs one
 * frame, so every expected value is the state after that step. Press and release reach the field
 * through direct calls, apart from the injected touches, which lets a test leave the release out.
 * The tracker is read through its static members, so its tests keep no reference to the component.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/input/FixedTouchField.h"
#include "core/input/TouchTracker.h"
#include "tests/core/input/InputTestWorld.h"

namespace {

using nh::Vector2;

class TouchFieldTest : public input_test::InputTestWorld {
protected:
    TouchFieldTest() : field(Make("LookField").AddComponent<FixedTouchField>()) {}

    // The id must match an injected touch, or the mouse id, for the field to follow that pointer.
    void Press(int pointerId, Vector2 position) {
        nh::PointerEventData data;
        data.pointerId = pointerId;
        data.position = position;
        field.OnPointerDown(data);
    }
    void Release() {
        nh::PointerEventData data;
        field.OnPointerUp(data);
    }
    // One frame; the field's drag in it.
    Vector2 Frame(const std::function<void()>& push = {}) {
        // An empty function means a frame without new input. The push has to come before Step(),
        // or the drag would show up one frame late.
        if (push) push();
        Step();
        return field.TouchDist;
    }

    FixedTouchField& field;
};

void ExpectDrag(Vector2 actual, Vector2 expected, const char* when) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << when;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << when;
}

TEST_F(TouchFieldTest, DragIsMeasuredFrameByFrameAndEndsWithTheRelease) {
    // The touch begins in a frame of its own, so the first move is measured from the press point:
    // (110, 104) - (100, 100) = (10, 4).
    Frame([&] { inject().TouchDown(5, {100, 100}); });
    Press(5, {100, 100});
    ExpectDrag(Frame([&] { inject().TouchMove(5, {110, 104}); }), {10, 4}, "first move");
    ExpectDrag(Frame([&] { inject().TouchMove(5, {115, 104}); }), {5, 0}, "second move");
    ExpectDrag(Frame(), {0, 0}, "held still");
    // This move of (3, -4) is still waiting when the release comes, and it must not appear as a
    // last drag.
    inject().TouchMove(5, {118, 100});
    Release();
    ExpectDrag(Frame(), {0, 0}, "the frame after the release");
}

TEST_F(TouchFieldTest, AnotherFingerLiftingDoesNotHandTheFieldItsDrag) {
    Frame([&] {
        inject().TouchDown(1, {50, 50});
        inject().TouchDown(2, {400, 300});
    });
    Press(2, {400, 300});
    // Finger 1 lifts; from the next frame finger 2 is first in the touch list.
    ExpectDrag(Frame([&] {
                   inject().TouchUp(1, {50, 50});
                   inject().TouchMove(2, {404, 300});
               }),
               {4, 0}, "while finger 1 lifts");
    // The field has to follow the finger by id. Finger 2 went from (404, 300) to (406, 301), so a
    // change of list position must add nothing to (2, 1).
    ExpectDrag(Frame([&] { inject().TouchMove(2, {406, 301}); }), {2, 1}, "after finger 1 is gone");
}

TEST_F(TouchFieldTest, LostFingerGivesNoLookAndTheNextDragStartsFromTheRemainingFinger) {
    Frame([&] {
        inject().TouchDown(1, {50, 50});
        inject().TouchDown(2, {400, 300});
    });
    Press(2, {400, 300});
    // Finger 2 ends without its release reaching the field.
    Frame([&] { inject().TouchUp(2, {400, 300}); });
    ExpectDrag(Frame(), {0, 0}, "the frame the finger is gone");
    // Measured from finger 1's own last place, (53, 50) - (50, 50) = (3, 0). Measuring from the
    // lost finger at (400, 300) would swing the view by (-347, -250).
    ExpectDrag(Frame([&] { inject().TouchMove(1, {53, 50}); }), {3, 0}, "the remaining finger moves");
    ExpectDrag(Frame(), {0, 0}, "the remaining finger rests");
}

TEST_F(TouchFieldTest, WithoutTouchesTheMouseDrives) {
    Frame([&] { inject().MouseMove({200, 200}); });
    Press(nh::PointerEventData::MouseId, {200, 200});
    ExpectDrag(Frame([&] { inject().MouseMove({190, 215}); }), {-10, 15}, "mouse drag");
    // Disabling the field has to end the press by itself, as no pointer-up is sent here.
    field.SetEnabled(false);
    EXPECT_FALSE(field.Pressed);
}

class TouchTrackerTest : public input_test::InputTestWorld {
protected:
    TouchTrackerTest() { Make("Tracker").AddComponent<TouchTracker>(); }

    // The first slots as written: "0 1 -1".
    static std::string Slots(int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += (i ? " " : "") + std::to_string(TouchTracker::TrackedTouches[static_cast<size_t>(i)]);
        return out;
    }
};

TEST_F(TouchTrackerTest, SlotsFollowTouchesUntilTheScreenEmpties) {
    // Rows run in order on one world, each starting from the slots the row before left. A slot
    // holds an index into the touch list or -1, and newSlot is the slot taken in that frame, or -1
    // if no touch began.
    struct Frame {
        const char* what;
        std::function<void(nh::InjectedInputBackend&)> push;
        const char* slots;
        int newSlot;
    } frames[] = {
        {"A begins",
         [](auto& in) {
             in.TouchDown(10, {1, 1});
         },
         "0 -1 -1 -1", 0},
        {"B begins",
         [](auto& in) {
             in.TouchDown(11, {2, 2});
         },
         "0 1 -1 -1", 1},
        {"C begins",
         [](auto& in) {
             in.TouchDown(12, {3, 3});
         },
         "0 1 2 -1", 2},
        {"A ends: later touches shift down",
         [](auto& in) {
             // B and C keep slots 1 and 2 while the indexes stored there drop from 1 and 2 to 0
             // and 1.
             in.TouchUp(10, {1, 1});
         },
         "-1 0 1 -1", -1},
        {"A is gone", nullptr, "-1 0 1 -1", -1},
        {"D begins in a new slot",
         [](auto& in) {
             // Slot 0 is free, yet D takes slot 3: freed slots are not used again while other
             // touches remain.
             in.TouchDown(13, {4, 4});
         },
         "-1 0 1 2", 3},
    };
    for (const Frame& f : frames) {
        if (f.push) f.push(inject());
        Step();
        EXPECT_EQ(Slots(4), f.slots) << f.what;
        EXPECT_EQ(TouchTracker::getNewTouch(), f.newSlot) << f.what;
    }
    // Slot 2 now holds list index 1, so reading through it must still reach C's finger, 12.
    ASSERT_NE(TouchTracker::getTTouch(2), nullptr);
    EXPECT_EQ(TouchTracker::getTTouch(2)->fingerId, 12);
    EXPECT_EQ(TouchTracker::getTTouch(3)->fingerId, 13);
    // An emptied slot, an index below the range and one just past it all count as no touch.
    EXPECT_FALSE(TouchTracker::hasTTouch(0));
    EXPECT_FALSE(TouchTracker::hasTTouch(-1));
    EXPECT_FALSE(TouchTracker::hasTTouch(TouchTracker::SlotCount));

    for (int finger : {11, 12, 13}) inject().TouchUp(finger, {0, 0});
    StepFrames(2);
    EXPECT_EQ(Slots(4), "-1 -1 -1 -1");
    EXPECT_EQ(TouchTracker::nextEmptyIndex, 0);
    EXPECT_TRUE(TouchTracker::isEmpty);
}

TEST_F(TouchTrackerTest, TouchBeyondTheLastSlotIsNotTracked) {
    inject().TouchDown(1, {1, 1});
    Step();
    // Stands in for a full tracker without injecting that many touches. Finger 1 stays down
    // because an empty screen would set the index back to 0.
    TouchTracker::nextEmptyIndex = TouchTracker::SlotCount;
    inject().TouchDown(2, {2, 2});
    Step();
    EXPECT_EQ(TouchTracker::getNewTouch(), -1);
    EXPECT_EQ(TouchTracker::nextEmptyIndex, TouchTracker::SlotCount);
}

} // namespace
