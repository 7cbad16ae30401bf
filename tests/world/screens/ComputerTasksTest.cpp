/*
 * Checks the graph tasks that write to a terminal's text: typing a line, blinking a cursor and
 * clearing the screen. A test binds a task to the shared context and text, starts it with one Tick
 * and then only steps the world, so the frames, not further ticks, carry the task on. Text is
 * compared exactly, while end times get a tolerance of three frames.
 */
#include "world/screens/ComputerTasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A terminal's text and a graph owner to run the tasks on, stepped in 10 ms frames.
class ComputerTasksTest : public WorldFixture {
protected:
    static constexpr float Dt = 0.01f;
    ComputerTasksTest() {
        GameObject& terminal = Make("Terminal");
        graph = &terminal.AddComponent<GraphOwner>();
        // The graph must not start by itself; the tests run single tasks on it by hand.
        graph->startOnEnable = false;
        context.owner = graph;
        context.agent = &terminal;
        screen = &terminal.AddComponent<Text>();
    }
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        task->TextUi = Ref<Text>(screen);
        return task;
    }
    // Game seconds from the start until the task ends, or -1 when it has not within `limit`.
    float TimeToEnd(ActionTask& task, float limit) {
        float elapsed = 0;
        // The first Tick starts the task, and a task that ends within it took no game time. The -1
        // at the end lies outside the tolerance of the expected times, so a task that hangs fails
        // the check.
        if (task.Tick() != Status::Running) return 0;
        while (task.isRunning() && elapsed < limit) {
            Step(Dt);
            elapsed += Dt;
        }
        return task.isRunning() ? -1 : elapsed;
    }

    GraphOwner* graph = nullptr;
    GraphContext context;
    Text* screen = nullptr;
};

TEST_F(ComputerTasksTest, ALineIsTypedOnANewLineAndTakesItsCharactersTimesTheRatePlusTheEndWait) {
    struct Case {
        std::string before, line;
        float rate, endWait;
        std::string after;
    } cases[] = {
        {"READY", "ABC", 0.1f, 1.0f, "READY\nABC"},
        {"", "", 0.1f, 0.5f, "\n"},
        {"X", "HELLO", 0.05f, 0.2f, "X\nHELLO"},
        {"", "LONG LINE", 0.2f, 0.0f, "\nLONG LINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        screen->text = c.before;
        auto type = Task<GraphTasks::ComputerTypeLine>();
        type->Line = c.line;
        type->TypeRate = c.rate;
        type->WaitTimeEnd = c.endWait;
        // For "HELLO" this is 5 * 0.05 + 0.2 = 0.45 s. The empty line still costs its end wait of
        // 0.5 s and still adds the line break.
        const float expected = float(c.line.size()) * c.rate + c.endWait;
        EXPECT_NEAR(TimeToEnd(*type, expected + 1), expected, 0.03f);
        EXPECT_EQ(type->status(), Status::Success);
        EXPECT_EQ(screen->text, c.after);
    }
}

TEST_F(ComputerTasksTest, TypingShowsOneMoreCharacterPerRateAndAStopKeepsWhatWasTyped) {
    auto type = Task<GraphTasks::ComputerTypeLine>();
    type->Line = std::string("ABCDEF");
    type->TypeRate = 0.1f;
    ASSERT_EQ(type->Tick(), Status::Running);
    EXPECT_EQ(screen->text, "\nA");
    // A came with the first Tick, B follows at 0.1 s and C at 0.2 s; 0.25 s lies midway before D,
    // so a frame of drift changes nothing.
    StepSeconds(0.25f, Dt);
    EXPECT_EQ(screen->text, "\nABC");
    type->Interrupt();
    StepSeconds(1, Dt);
    EXPECT_EQ(screen->text, "\nABC");
    EXPECT_NE(type->status(), Status::Success);
}

TEST_F(ComputerTasksTest, TheCursorBlinksUntilStoppedAndLeavesNoUnderscoreBehind) {
    screen->text = "LOGIN__";
    auto cursor = Task<GraphTasks::ComputerCursorBlinl>();
    ASSERT_EQ(cursor->Tick(), Status::Running);
    EXPECT_EQ(screen->text, "LOGIN___") << "the cursor is shown at once";
    StepSeconds(0.35f, Dt);
    EXPECT_EQ(screen->text, "LOGIN") << "off: every trailing underscore goes, the text's own too";
    // The two underscores of the starting text are gone for good, so the cursor comes back as a
    // single one.
    StepSeconds(0.3f, Dt);
    EXPECT_EQ(screen->text, "LOGIN_");
    StepSeconds(30, 0.05f);
    EXPECT_TRUE(cursor->isRunning()) << "without a blinking time it never ends by itself";
    while (screen->text.back() != '_') Step(Dt);
    // The loop above ends on a visible cursor, so this stop has an underscore to take away.
    cursor->Interrupt();
    EXPECT_EQ(screen->text, "LOGIN") << "stopped while visible";
    StepSeconds(1, Dt);
    EXPECT_EQ(screen->text, "LOGIN");
}

TEST_F(ComputerTasksTest, ACursorWithABlinkingTimeEndsThenAndClearScreenEmptiesTheText) {
    screen->text = "> ";
    auto cursor = Task<GraphTasks::ComputerCursorBlinl>();
    cursor->BlinkingTime = 1.0f;
    EXPECT_NEAR(TimeToEnd(*cursor, 3), 1.0f, 0.03f);
    EXPECT_EQ(cursor->status(), Status::Success);
    EXPECT_EQ(screen->text, "> ");
    auto clear = Task<GraphTasks::ClearScreen>();
    EXPECT_EQ(clear->Tick(), Status::Success);
    EXPECT_EQ(screen->text, "");
}

} // namespace
} // namespace nh::test
