/*
 * Ticks graph tasks by hand and checks what each leaves behind: a raised event, a changed value in
 * the time, input or render system, or a summary string. The fixture is bound to the fade, bars
 * and notice events for its whole life and records what arrives, so a test sets a task's
 * parameters, ticks it and reads the records. Tasks that wait are carried on by stepping the
 * world, and their end is read from status() rather than from another Tick, which could start a
 * new run. Events and the time scale are shared beyond one test, so whatever a test binds or
 * changes there has to be undone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "flow/presentation/PresentationTasks.h"
#include "tests/flow/presentation/TaskFixture.h"

namespace {

using nh::Status;

class PresentationTasksTest : public nh::test::TaskFixture {
protected:
    PresentationTasksTest() {
        Message::Ui::FadeEvent.Add(this, &PresentationTasksTest::OnFade);
        Message::Ui::WidescreenToggleEvent.Add(this, &PresentationTasksTest::OnBars);
        Message::DisplayTextInfo.Add(this, &PresentationTasksTest::OnNotice);
    }
    // The events outlive the fixture, and gtest builds a new fixture for each test. A binding left
    // here would call into a destroyed object the next time a task raises the event.
    ~PresentationTasksTest() override {
        Message::Ui::FadeEvent.Remove(this, &PresentationTasksTest::OnFade);
        Message::Ui::WidescreenToggleEvent.Remove(this, &PresentationTasksTest::OnBars);
        Message::DisplayTextInfo.Remove(this, &PresentationTasksTest::OnNotice);
    }
    // Appends instead of overwriting, so a test can check how often the event came as well as what
    // it carried.
    void OnFade(bool toggle, float time) { fades.push_back({toggle, time}); }
    void OnBars(bool on) { bars.push_back(on); }
    void OnNotice(std::string text, float length) {
        notice = std::move(text);
        noticeLength = length;
    }

    std::vector<std::pair<bool, float>> fades;
    std::vector<bool> bars;
    std::string notice;
    float noticeLength = 0;
};

// Covers a fade that doesn't wait, which ends within its Tick, and two that do, one in each
// direction. The event is expected during the Tick itself in all three cases; only the end of the
// task is delayed.
TEST_F(PresentationTasksTest, FadeRaisesTheFadeAndEndsAtOnceOrAfterItsTimeInGameSeconds) {
    struct Case {
        bool toggle, wait;
        float time;
        Status atOnce;
    } cases[] = {
        {true, false, 2, Status::Success}, {false, true, 0.5f, Status::Running}, {true, true, 2, Status::Running}};
    for (const Case& c : cases) {
        fades.clear();
        auto fade = Task<GraphTasks::Fade>();
        fade->Toggle = c.toggle;
        fade->Time = c.time;
        fade->Wait = c.wait;
        EXPECT_EQ(fade->Tick(), c.atOnce);
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_EQ(fades[0].first, c.toggle);
        EXPECT_EQ(fades[0].second, c.time);
        if (!c.wait) continue;
        // The two steps bracket the end of the wait. For a time of 0.5 the task must still run at
        // 0.4 seconds and be done at 0.55; for 2 the points are 1.9 and 2.05.
        StepSeconds(c.time - 0.1f, 0.05f);
        EXPECT_EQ(fade->status(), Status::Running);
        StepSeconds(0.15f, 0.05f);
        EXPECT_EQ(fade->status(), Status::Success) << c.time;
        // Checked again after the wait, because a task that raised the event a second time on
        // ending would have passed the earlier count.
        EXPECT_EQ(fades.size(), 1u) << "raised once";
    }
}

TEST_F(PresentationTasksTest, AFadeStoppedDuringItsWaitDoesNotEndLaterByItself) {
    auto fade = Task<GraphTasks::Fade>();
    fade->Time = 1.0f;
    // Wait is left untouched, so Running here also relies on a fade waiting by default.
    ASSERT_EQ(fade->Tick(), Status::Running);
    StepSeconds(0.5f, 0.05f);
    fade->Interrupt();
    // Which status an interrupted task takes is left open. It only has to be something other than
    // Success and stay the same once the original one-second wait has run out.
    const Status stopped = fade->status();
    StepSeconds(1, 0.05f);
    EXPECT_EQ(fade->status(), stopped);
    EXPECT_NE(fade->status(), Status::Success);
    fade->Tick(); // run again, then dropped while waiting: its wait goes with it
    fade.reset();
    // There's nothing to expect here because the task is gone. The steps go past its one-second
    // wait, so a timer still holding the freed task would fire now.
    StepSeconds(1.5f, 0.05f);
}

TEST_F(PresentationTasksTest, BarsNoticesAndTimeScaleTakeEffectAndEndAtOnce) {
    auto bar = Task<GraphTasks::Widescreen>();
    bar->Toggle = true;
    EXPECT_EQ(bar->Tick(), Status::Success);
    auto info = Task<GraphTasks::InfoDisplayTask>();
    info->displayText = std::string("The door is locked");
    info->length = 3.0f;
    EXPECT_EQ(info->Tick(), Status::Success);
    auto slow = Task<GraphTasks::TimeScaleSet>();
    slow->newTimeScale = 0.25f;
    EXPECT_EQ(slow->Tick(), Status::Success);
    // Comparing the whole vector also shows that the bars event came exactly once.
    EXPECT_EQ(bars, std::vector<bool>{true});
    EXPECT_EQ(notice, "The door is locked");
    EXPECT_EQ(noticeLength, 3.0f);
    EXPECT_FLOAT_EQ(nh::Time::timeScale(), 0.25f);
    // The scale is set through a static call, not on this test's world, so it's put back to 1
    // instead of leaving 0.25 for whatever runs next. The checks above are EXPECTs, so a failure
    // doesn't skip this line.
    nh::Time::SetTimeScale(1);
}

TEST_F(PresentationTasksTest, PlayerModeTasksRaiseTheirEventsInOrderAndEndAtOnce) {
    // All four handlers write to one list, which is what lets the test check the order across
    // different events and not just within one.
    std::vector<std::string> heard;
    struct Listener {
        std::vector<std::string>* heard;
        void Mouse(bool use) { heard->push_back(use ? "mouse on" : "mouse off"); }
        void State(Message::PlayerState s) { heard->push_back("state " + std::to_string(static_cast<int>(s))); }
        void Touch(Message::PlayerState s) { heard->push_back("touch " + std::to_string(static_cast<int>(s))); }
        void Prompt(bool on) { heard->push_back(on ? "prompt on" : "prompt off"); }
    } listener{&heard};
    Message::PlayerUseVirtualMouseEvent.Add(&listener, &Listener::Mouse);
    Message::PlayerStateChangeEvent.Add(&listener, &Listener::State);
    Message::MobileInputStateUpdate.Add(&listener, &Listener::Touch);
    Message::InteractionUiToggleEvent.Add(&listener, &Listener::Prompt);

    auto state = Task<GraphTasks::PlayerStateChange>();
    state->UseVirtualMouse = true;
    state->newState = Message::PlayerState::MousePuzzle;
    EXPECT_EQ(state->Tick(), Status::Success);
    EXPECT_EQ(state->Summary(), "Player state: <b>MousePuzzle</b>");
    auto touch = Task<GraphTasks::MobileInputStateChange>();
    touch->newState = Message::PlayerState::Cutscene;
    EXPECT_EQ(touch->Tick(), Status::Success);
    auto prompt = Task<GraphTasks::PlayerInteractionUiToggle>();
    EXPECT_EQ(prompt->Tick(), Status::Success);
    // PlayerStateChange has to raise the mouse event before the state event. The numbers are the
    // enum values of MousePuzzle (3) and Cutscene (2), so reordering PlayerState breaks this line.
    // The prompt task ran with its parameters untouched, so "prompt off" is its default.
    EXPECT_EQ(heard, (std::vector<std::string>{"mouse on", "state 3", "touch 2", "prompt off"}));

    // The listener lives on this function's stack and has to be unbound before it returns. That's
    // why the checks above are EXPECTs: a failing ASSERT would return early and leave the events
    // pointing at a dead object.
    Message::PlayerUseVirtualMouseEvent.Remove(&listener, &Listener::Mouse);
    Message::PlayerStateChangeEvent.Remove(&listener, &Listener::State);
    Message::MobileInputStateUpdate.Remove(&listener, &Listener::Touch);
    Message::InteractionUiToggleEvent.Remove(&listener, &Listener::Prompt);
}

TEST_F(PresentationTasksTest, BoolSetIfWritesOnlyWhenTheTestHolds) {
    struct Case {
        bool target, newValue, ifBool, isValue, expected;
    } cases[] = {{false, true, true, true, true},
                 {false, true, false, false, true},
                 {false, true, true, false, false},
                 {true, false, false, true, true},
                 {true, false, true, true, false}};
    for (const Case& c : cases) {
        auto set = Task<GraphTasks::BoolSetIf>();
        set->TargetBool = c.target;
        set->TargetBool_NewValue = c.newValue;
        set->IfBool = c.ifBool;
        set->ifBool_IsValue = c.isValue;
        // Success is expected in the rows that write nothing too, so a graph can't tell from the
        // status whether the test held.
        EXPECT_EQ(set->Tick(), Status::Success);
        EXPECT_EQ(set->TargetBool.value(), c.expected) << c.target << c.newValue << c.ifBool << c.isValue;
    }
}

TEST_F(PresentationTasksTest, CursorLockFreesAndShowsTheCursorUnlessToldToLockIt) {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    // Starts from locked and hidden, the opposite of what the default task sets, so both changes
    // can be seen.
    input.SetCursorLockMode(nh::CursorLockMode::Locked);
    input.SetCursorVisible(false);
    auto cursor = Task<GraphTasks::CursorLock>();
    EXPECT_EQ(cursor->Tick(), Status::Success);
    EXPECT_EQ(input.cursorLockMode(), nh::CursorLockMode::None);
    EXPECT_TRUE(input.cursorVisible());
    // Reuses the finished task: another Tick starts a new run that reads the parameter again.
    cursor->Lock = true;
    EXPECT_EQ(cursor->Tick(), Status::Success);
    EXPECT_EQ(input.cursorLockMode(), nh::CursorLockMode::Locked);
    EXPECT_FALSE(input.cursorVisible());
}

TEST_F(PresentationTasksTest, ShadowDistanceTakesTheNewValue) {
    auto shadows = Task<GraphTasks::ChangeShadowDistance>();
    shadows->Distance = 12.5f;
    EXPECT_EQ(shadows->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(nh::RenderSystem::Of(world()).shadowDistance(), 12.5f);
}

// Summaries are built from the parameters alone, so no task is ticked here. Whole seconds print
// without decimals: 2.0 becomes "2", while 0.5 stays "0.5".
TEST_F(PresentationTasksTest, SummariesReadAsTheEditorShowsThem) {
    auto fade = Task<GraphTasks::Fade>();
    fade->Toggle = true;
    fade->Time = 2.0f;
    fade->Wait = false;
    EXPECT_EQ(fade->Summary(), "<b>Fade</b> On 2 seconds. Don't wait");
    auto bars = Task<GraphTasks::Widescreen>();
    EXPECT_EQ(bars->Summary(), "Widescreen Off");
    auto scale = Task<GraphTasks::TimeScaleSet>();
    scale->newTimeScale = 0.5f;
    EXPECT_EQ(scale->Summary(), "Time Scale: <b>0.5</b>");
}

} // namespace
