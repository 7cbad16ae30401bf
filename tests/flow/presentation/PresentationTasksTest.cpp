#include <gtest/gtest.h>

#include <memory>

#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "flow/presentation/PresentationTasks.h"
#include "tests/support/WorldFixture.h"

namespace {

using nh::Status;

class PresentationTasksTest : public nh::test::WorldFixture {
protected:
    PresentationTasksTest() {
        nh::GameObject& director = Make("Director");
        graph = &director.AddComponent<nh::GraphOwner>();
        graph->startOnEnable = false;
        context.owner = graph;
        context.agent = &director;
        Message::Ui::FadeEvent.Add(this, &PresentationTasksTest::OnFade);
        Message::Ui::WidescreenToggleEvent.Add(this, &PresentationTasksTest::OnBars);
        Message::DisplayTextInfo.Add(this, &PresentationTasksTest::OnNotice);
    }
    ~PresentationTasksTest() override {
        Message::Ui::FadeEvent.Remove(this, &PresentationTasksTest::OnFade);
        Message::Ui::WidescreenToggleEvent.Remove(this, &PresentationTasksTest::OnBars);
        Message::DisplayTextInfo.Remove(this, &PresentationTasksTest::OnNotice);
    }
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    void OnFade(bool toggle, float time) { fades.push_back({toggle, time}); }
    void OnBars(bool on) { bars.push_back(on); }
    void OnNotice(std::string text, float length) {
        notice = std::move(text);
        noticeLength = length;
    }

    nh::GraphOwner* graph;
    nh::GraphContext context;
    std::vector<std::pair<bool, float>> fades;
    std::vector<bool> bars;
    std::string notice;
    float noticeLength = 0;
};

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
        StepSeconds(c.time - 0.1f, 0.05f);
        EXPECT_EQ(fade->status(), Status::Running);
        StepSeconds(0.15f, 0.05f);
        EXPECT_EQ(fade->status(), Status::Success) << c.time;
        EXPECT_EQ(fades.size(), 1u) << "raised once";
    }
}

TEST_F(PresentationTasksTest, AFadeStoppedDuringItsWaitDoesNotEndLaterByItself) {
    auto fade = Task<GraphTasks::Fade>();
    fade->Time = 1.0f;
    ASSERT_EQ(fade->Tick(), Status::Running);
    StepSeconds(0.5f, 0.05f);
    fade->Interrupt();
    const Status stopped = fade->status();
    StepSeconds(1, 0.05f);
    EXPECT_EQ(fade->status(), stopped);
    EXPECT_NE(fade->status(), Status::Success);
    fade->Tick(); // run again, then dropped while waiting: its wait goes with it
    fade.reset();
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
    EXPECT_EQ(bars, std::vector<bool>{true});
    EXPECT_EQ(notice, "The door is locked");
    EXPECT_EQ(noticeLength, 3.0f);
    EXPECT_FLOAT_EQ(nh::Time::timeScale(), 0.25f);
    nh::Time::SetTimeScale(1);
}

} // namespace
