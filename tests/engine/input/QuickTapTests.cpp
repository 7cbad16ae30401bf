/*
 * Checks that input changes arriving faster than frames are spread over later frames instead of
 * being merged away. A test queues device events, calls Frame() to step the world once, and looks
 * at the result through action queries, raw key queries and event counters. The suite is run at 5
 * and 60 frames a second, so the same expectations hold for steps of 0.2 s and about 0.017 s.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

// A press and its release that reach one poll (a tap shorter than a frame, common at a low frame rate)
// still count as a press: the down is seen that frame, the up the next.
struct QuickTap {
    const char* device;
    const char* action;
    std::function<void(InjectedInputBackend&, bool down)> press;
    // Reads the device below the action mapping. The pad entry returns a constant false, so this
    // check has meaning for the key and the mouse button.
    std::function<bool(InputSystem&)> rawHeld;
};

const QuickTap Taps[] = {
    {"key", "Jump", [](InjectedInputBackend& in, bool down) { down ? in.KeyDown("Space") : in.KeyUp("Space"); },
     [](InputSystem& input) { return input.GetKey("Space"); }},
    {"mouse button", "Action", [](InjectedInputBackend& in, bool down) { in.MouseButton(0, down); },
     [](InputSystem& input) { return input.GetMouseButton(0); }},
    {"pad button", "Jump", [](InjectedInputBackend& in, bool down) { in.JoystickElement(0, "A", down ? 1.f : 0.f); },
     [](InputSystem&) { return false; }},
};

class QuickTapTest : public InputFixture, public ::testing::WithParamInterface<float> {
protected:
    // The pad is connected and a frame is run before the test body, so its arrival does not share
    // a poll with the first tap.
    QuickTapTest() {
        inject().ConnectJoystick(0);
        Frame();
    }
    void Frame() { Step(1.f / GetParam()); }
    // Registers a handler that adds to a new counter and returns that counter's index. The int
    // lives on the heap because the handler keeps its address: growing the vector moves the owning
    // pointers but not the ints.
    int Count(const char* action, InputActionEventType type) {
        auto* count = new int(0);
        counters_.emplace_back(count);
        player().AddInputEventHandler([count](const InputActionEventData&) { ++*count; }, type, action);
        return static_cast<int>(counters_.size() - 1);
    }
    int Counted(int counter) const { return *counters_[static_cast<size_t>(counter)]; }

private:
    std::vector<std::unique_ptr<int>> counters_;
};

TEST_P(QuickTapTest, APressAndReleaseWithinOneFrameIsDownThenUp) {
    for (const QuickTap& tap : Taps) {
        SCOPED_TRACE(tap.device);
        // Fresh counters are taken for each tap. "Jump" is used by both the key and the pad, so
        // the key's handlers fire again during the pad's pass, but they add to their own ints.
        const int pressed = Count(tap.action, InputActionEventType::ButtonJustPressed);
        const int released = Count(tap.action, InputActionEventType::ButtonJustReleased);
        // Both changes are queued with no frame between them, so one poll receives the two
        // together.
        tap.press(inject(), true);
        tap.press(inject(), false);
        Frame();
        EXPECT_TRUE(player().GetButtonDown(tap.action));
        EXPECT_TRUE(player().GetButton(tap.action));
        EXPECT_EQ(Counted(pressed), 1);
        EXPECT_EQ(Counted(released), 0);
        Frame();
        EXPECT_TRUE(player().GetButtonUp(tap.action));
        EXPECT_FALSE(player().GetButton(tap.action));
        EXPECT_FALSE(tap.rawHeld(*input));
        EXPECT_EQ(Counted(released), 1);
        Frame();
        EXPECT_FALSE(player().GetButtonUp(tap.action));
        EXPECT_EQ(Counted(pressed), 1);
    }
}

TEST_P(QuickTapTest, TwoTapsWithinOneFrameAreTwoPressesOnLaterFrames) {
    const int pressed = Count("Jump", InputActionEventType::ButtonJustPressed);
    inject().KeyDown("Space");
    inject().KeyUp("Space");
    inject().KeyDown("Space");
    inject().KeyUp("Space");
    std::string seen;
    // Four queued changes take four frames, one each, giving D, U, D, U. The fifth frame shows
    // that nothing is left over.
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        seen += input->GetKeyDown("Space") ? 'D' : input->GetKeyUp("Space") ? 'U' : '-';
    }
    EXPECT_EQ(seen, "DUDU-");
    EXPECT_EQ(Counted(pressed), 2);
}

TEST_P(QuickTapTest, AHeldKeyIsReleasedOnTheFrameItsUpArrives) {
    inject().KeyDown("Space");
    Frame();
    // The second frame brings no event and the key stays held, so the release below has nothing
    // queued ahead of it.
    Frame();
    inject().KeyUp("Space");
    Frame();
    EXPECT_TRUE(input->GetKeyUp("Space"));
    // A release and a new press within one frame: the release now, the press the frame after.
    inject().KeyDown("E");
    Frame();
    inject().KeyUp("E");
    inject().KeyDown("E");
    Frame();
    EXPECT_TRUE(input->GetKeyUp("E"));
    Frame();
    EXPECT_TRUE(input->GetKeyDown("E"));
}

TEST_P(QuickTapTest, AFloodOfChangesWithinOneFrameIsBounded) {
    for (int i = 0; i < 1000; ++i) {
        inject().KeyDown("Space");
        inject().KeyUp("Space");
    }
    int frames = 0;
    // Counts the frames in which Space is held or just released, and ends at the first with
    // neither. Played one a frame, the 2000 queued changes would keep this going far past the
    // limit of 10.
    for (Frame(); input->GetKey("Space") || input->GetKeyUp("Space"); Frame()) ++frames;
    EXPECT_LE(frames, 10);
    EXPECT_FALSE(input->GetKey("Space"));
}

INSTANTIATE_TEST_SUITE_P(FramesASecond, QuickTapTest, ::testing::Values(5.f, 60.f),
                         [](const ::testing::TestParamInfo<float>& rate) {
                             // Test names may not contain a dot, so the rate is cut to an integer
                             // first: 5.f gives "5fps".
                             return std::to_string(static_cast<int>(rate.param)) + "fps";
                         });

} // namespace
} // namespace nh::test
