/*
 * Checks what the input system reports about keys, mouse, touches and cursor. The fixture tests
 * queue raw events through inject() and then call Step() to run one frame, after which the reads
 * on input show the result. Edges, motion and wheel belong to a single frame, while held keys,
 * buttons and the pointer position carry over. The last test works without the fixture and starts
 * an SDL back end directly.
 */
#include <gtest/gtest.h>

#include "engine/input/SdlInputBackend.h"
#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

using DevicesTest = InputFixture;

TEST_F(DevicesTest, KeysReadByNameIgnoringCaseWithEdges) {
    inject().KeyDown("F5");
    Step();
    EXPECT_TRUE(input->GetKeyDown("f5"));
    EXPECT_TRUE(input->GetKey("F5"));
    EXPECT_TRUE(input->anyKeyDown());
    // No event is queued for this frame, so the key stays held and only its down edge goes away.
    Step();
    EXPECT_FALSE(input->GetKeyDown("F5"));
    EXPECT_TRUE(input->GetKey("F5"));
    inject().KeyUp("F5");
    Step();
    EXPECT_TRUE(input->GetKeyUp("F5"));
    EXPECT_FALSE(input->anyKey());
}

TEST_F(DevicesTest, UnknownKeyNameLogsOnceAndReadsUp) {
    EXPECT_FALSE(input->GetKey("Hyper"));
    EXPECT_FALSE(input->GetKeyDown("Hyper"));
    inject().KeyDown("Hyper");
    Step();
    // Two different reads and one injected event all used the same unknown name, yet they share
    // one warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("unknown key \"Hyper\""));
}

TEST_F(DevicesTest, MousePositionButtonsWheelAndMotionPerFrame) {
    inject().MouseMove({100, 50});
    // Motion adds up within a frame, here x = 4 + 1 = 5 and y = -2 + 1 = -1, and leaves the
    // position from MouseMove alone.
    inject().MouseMotion({4, -2});
    inject().MouseMotion({1, 1});
    inject().MouseButton(1, true);
    inject().MouseWheel(-1);
    Step();
    EXPECT_EQ(input->mousePosition().x, 100.f);
    EXPECT_EQ(input->mouseDelta().x, 5.f);
    EXPECT_EQ(input->mouseDelta().y, -1.f);
    EXPECT_TRUE(input->GetMouseButtonDown(1));
    EXPECT_EQ(input->mouseScrollDelta().y, -1.f);
    Step();
    EXPECT_EQ(input->mousePosition().x, 100.f); // the position stays; motion and wheel are per frame
    EXPECT_EQ(input->mouseDelta().x, 0.f);
    EXPECT_EQ(input->mouseScrollDelta().y, 0.f);
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButton(7));
}

TEST_F(DevicesTest, TouchesGoThroughTheirPhasesInBeginOrder) {
    inject().TouchDown(7, {10, 10});
    Step();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input->touches()[0].fingerId, 7);
    inject().TouchDown(2, {300, 300});
    inject().TouchMove(7, {15, 12});
    Step();
    // Finger 7 began first, so it keeps index 0 although finger 2 has the lower id. Its delta is
    // 15 - 10 = 5.
    ASSERT_EQ(input->touchCount(), 2);
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input->touches()[0].deltaPosition.x, 5.f);
    EXPECT_EQ(input->touches()[1].phase, TouchPhase::Began);
    Step();
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Stationary);
    inject().TouchUp(7, {15, 12});
    Step();
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Ended);
    // An ended touch stays in the list for the frame that reports it, then drops out and finger 2
    // moves up to index 0.
    Step();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touches()[0].fingerId, 2);
}

TEST_F(DevicesTest, QuickSecondTapCountsTwoAndATapWithinOneFrameStillBegins) {
    inject().TouchDown(0, {50, 50});
    inject().TouchUp(0, {50, 50});
    // Both events fall in one frame, so the touch shows Began now and its Ended is held back until
    // the next frame.
    Step();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Began);
    Step();
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Ended);
    // This tap uses another finger id and lands 10 across and 5 down from the first, and it still
    // counts as the second.
    inject().TouchDown(1, {60, 55});
    Step();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touches()[0].tapCount, 2);
    inject().TouchUp(1, {60, 55});
    StepSeconds(1.f);
    inject().TouchDown(2, {60, 55});
    Step();
    EXPECT_EQ(input->touches()[0].tapCount, 1); // too late for a multi-tap
}

TEST_F(DevicesTest, CursorStateReachesTheBackEnd) {
    input->SetCursorLockMode(CursorLockMode::Locked);
    input->SetCursorVisible(false);
    // There is no Step() before these checks: cursor changes are passed on at once.
    EXPECT_EQ(inject().cursorMode, CursorLockMode::Locked);
    EXPECT_FALSE(inject().cursorVisible);
    EXPECT_EQ(input->cursorLockMode(), CursorLockMode::Locked);
    EXPECT_EQ(static_cast<int>(CursorLockMode::Confined), 2);
}

TEST(SdlInputBackend, StartsHeadlessOrFallsBackWithOneLine) {
    LogCapture log;
    // The final 0 keeps a driver already set in the environment. This has to come before the back
    // end is created, since SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto backend = SdlInputBackend::CreateOrFallback();
    ASSERT_NE(backend, nullptr);
    InputFrame frame;
    backend->Poll(frame);
    backend->SetRumble(0, {0.5f, 0.5f, 0, 0}); // no such pad: nothing happens
    EXPECT_LE(log.Count(LogLevel::Warning), 1);
}

} // namespace
} // namespace nh::test
