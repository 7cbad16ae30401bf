/*
 * Checks tasks that change UI: label text from the language table, and fades of a canvas group, an
 * image and the blood effect's floor. A fade starts a tween on its Tick; the task then ends at
 * once or stays Running until the wait is over, while the tween moves on as the world is stepped.
 * The tests therefore follow two things separately, the value on screen and the status of the
 * task. They also cover fades with no duration, with a destroyed target, and stopped and run
 * again.
 */
#include <gtest/gtest.h>

#include "core/effects/BleedBehavior.h"
#include "core/language/LanguageController.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "flow/presentation/UiTasks.h"
#include "tests/flow/presentation/TaskFixture.h"

namespace {

using nh::Status;

class UiTasksTest : public nh::test::TaskFixture {};

TEST_F(UiTasksTest, SetUITextShowsTheTranslationOrTheTextWhereThereIsNone) {
    // The tables have to be set up before the first task looks up a GUID.
    Tessoral::Tools::Language::LanguageController::InitLanguageController();
    nh::Text& label = Make("Label").AddComponent<nh::Text>();
    // A translation found by its GUID wins over the task's own text. Where the lookup finds none,
    // the label gets "fallback" and the task still ends in Success, so a missing translation
    // doesn't stop a graph.
    struct Case {
        const char* guid;
        const char* shown;
    } cases[] = {{"3c1e2a40-9b7d-4e21-8f60-214000000001", "Heavy door"},
                 {"3c1e2a40-0000-0000-0000-000000000000", "fallback"},
                 {"", "fallback"}};
    for (const Case& c : cases) {
        auto set = Task<GraphTasks::SetUIText>();
        set->textUI = nh::Ref<nh::Text>(&label);
        set->text = std::string("fallback");
        set->textGUID = std::string(c.guid);
        EXPECT_EQ(set->Tick(), Status::Success);
        EXPECT_EQ(label.text, c.shown) << c.guid;
    }
}

TEST_F(UiTasksTest, FadesReachTheirEndValuesOnTimeAndEndWhenTheyAreToldToWait) {
    nh::CanvasGroup& group = Make("Group").AddComponent<nh::CanvasGroup>();
    nh::Image& image = Make("Image").AddComponent<nh::Image>();
    BleedBehavior::minBloodAmount = 0;
    struct Case {
        const char* task;
        bool wait;
    } cases[] = {{"CanvasGroupAlphaTween", true},
                 {"CanvasGroupAlphaTween", false},
                 {"ImageUiAlphaTween", true},
                 {"ImageUiAlphaTween", false},
                 {"BleedUi", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task + std::string(c.wait ? " waiting" : ""));
        // Each case starts from the same values. The case before left them at their end values,
        // and a fade starting there would show no movement. The blood floor is a static, so a new
        // fixture wouldn't reset it either.
        group.alpha = 0;
        image.color.a = 1;
        BleedBehavior::minBloodAmount = 0;
        // Holding the task by its base type and reading the value through a function lets the same
        // timing checks below serve all three kinds of fade.
        std::unique_ptr<nh::ActionTask> task;
        std::function<float()> read;
        if (c.task == std::string("CanvasGroupAlphaTween")) {
            auto fade = Task<GraphTasks::CanvasGroupAlphaTween>();
            fade->cg = nh::Ref<nh::CanvasGroup>(&group);
            fade->EndValue = 0.8f;
            fade->Duration = 1.0f;
            fade->WaitUntilComplete = c.wait;
            task = std::move(fade);
            read = [&] { return group.alpha; };
        } else if (c.task == std::string("ImageUiAlphaTween")) {
            auto fade = Task<GraphTasks::ImageUiAlphaTween>();
            fade->Image = nh::Ref<nh::Image>(&image);
            fade->EndValue = 0.0f;
            fade->Duration = 1.0f;
            fade->TweenEase = nh::Ease::Linear;
            fade->WaitUntilComplete = c.wait;
            task = std::move(fade);
            read = [&] { return image.color.a; };
        } else {
            auto bleed = Task<GraphTasks::BleedUi>();
            bleed->Amount = 0.6f;
            bleed->Speed = 1.0f;
            task = std::move(bleed);
            read = [] { return BleedBehavior::minBloodAmount; };
        }
        // Read before the Tick, since the tween may move the value from then on.
        const float start = read();
        EXPECT_EQ(task->Tick(), c.wait ? Status::Running : Status::Success);
        StepSeconds(0.5f, 0.05f);
        const float end = c.task == std::string("CanvasGroupAlphaTween") ? 0.8f
                          : c.task == std::string("ImageUiAlphaTween")   ? 0.0f
                                                                         : 0.6f;
        // The blood floor moves with the tween library's default ease, the others as asked.
        const float halfway = c.task == std::string("BleedUi") ? 0.75f : 0.5f;
        // Halfway the group is expected at 0 + 0.8 * 0.5 = 0.4, the image at 1 - 1 * 0.5 = 0.5 and
        // the blood floor at 0.6 * 0.75 = 0.45. The tolerance of 0.06 allows for about one frame
        // of 0.05 seconds.
        EXPECT_NEAR(read(), start + (end - start) * halfway, 0.06f) << "halfway";
        // A task that doesn't wait has long ended here while its value is still moving, so the
        // tween mustn't depend on the task still running.
        EXPECT_EQ(task->status(), c.wait ? Status::Running : Status::Success);
        // Brings the total to 1.1 seconds, past the one-second fades, so the value must now be
        // exactly at its end.
        StepSeconds(0.6f, 0.05f);
        EXPECT_FLOAT_EQ(read(), end);
        EXPECT_EQ(task->status(), Status::Success);
    }
    EXPECT_FALSE(nh::Tweens::IsTweening(GraphTasks::BleedUi::BleedBehaviorTweenId));
}

// No time is stepped anywhere in this test. A zero or negative duration has to set the alpha and
// end within the Tick, even with WaitUntilComplete set; otherwise the graph would wait for a clock
// that may be standing still.
TEST_F(UiTasksTest, ACanvasGroupFadeOfNoDurationSetsTheAlphaAtOnceEvenWithTimeStopped) {
    nh::CanvasGroup& group = Make("Group").AddComponent<nh::CanvasGroup>();
    for (float duration : {0.0f, -1.0f}) {
        group.alpha = 1;
        auto fade = Task<GraphTasks::CanvasGroupAlphaTween>();
        fade->cg = nh::Ref<nh::CanvasGroup>(&group);
        fade->EndValue = 0.25f;
        fade->Duration = duration;
        fade->WaitUntilComplete = true;
        EXPECT_EQ(fade->Tick(), Status::Success) << duration;
        EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    }
}

TEST_F(UiTasksTest, AFadeWhoseTargetIsDestroyedEndsQuietly) {
    nh::GameObject& holder = Make("Group");
    nh::CanvasGroup& group = holder.AddComponent<nh::CanvasGroup>();
    nh::Image& image = Make("Image").AddComponent<nh::Image>();
    auto groupFade = Task<GraphTasks::CanvasGroupAlphaTween>();
    groupFade->cg = nh::Ref<nh::CanvasGroup>(&group);
    groupFade->EndValue = 0.0f;
    groupFade->Duration = 1.0f;
    auto imageFade = Task<GraphTasks::ImageUiAlphaTween>();
    // The image fade keeps its default duration, so the 1.7 seconds stepped in all have to be
    // enough for it.
    imageFade->Image = nh::Ref<nh::Image>(&image);
    imageFade->EndValue = 0.0f;
    imageFade->WaitUntilComplete = true;
    // Drops what was logged during setup, so that the last check looks only at messages from the
    // fades and the destruction.
    log.Clear();
    groupFade->WaitUntilComplete = true;
    EXPECT_EQ(groupFade->Tick(), Status::Running);
    EXPECT_EQ(imageFade->Tick(), Status::Running);
    StepSeconds(0.2f, 0.05f);
    // Both fades have been running for 0.2 seconds, so their targets vanish in mid-tween. A
    // waiting task must still end, or the graph behind it would hang.
    world().Destroy(holder);
    world().Destroy(image.gameObject());
    StepSeconds(1.5f, 0.05f);
    EXPECT_EQ(groupFade->status(), Status::Success) << "a fade that lost its group ends";
    EXPECT_EQ(imageFade->status(), Status::Success) << "the wait still ends the task";
    EXPECT_FALSE(log.Contains(nh::LogLevel::Error, ""));
}

TEST_F(UiTasksTest, AStoppedWaitingFadeNeverEndsByItselfAndARunAgainRestartsIt) {
    nh::CanvasGroup& group = Make("Group").AddComponent<nh::CanvasGroup>();
    group.alpha = 0;
    auto fade = Task<GraphTasks::CanvasGroupAlphaTween>();
    fade->cg = nh::Ref<nh::CanvasGroup>(&group);
    fade->EndValue = 1.0f;
    fade->Duration = 1.0f;
    fade->WaitUntilComplete = true;
    ASSERT_EQ(fade->Tick(), Status::Running);
    StepSeconds(0.4f, 0.05f);
    fade->Interrupt();
    ASSERT_EQ(fade->Tick(), Status::Running) << "a second run";
    // The first run would have ended 0.6 seconds into the second, since 0.4 of its second had
    // passed when it was stopped. At 0.8 the second run must still be going, and at 1.1 it must be
    // done.
    StepSeconds(0.8f, 0.05f);
    EXPECT_EQ(fade->status(), Status::Running) << "the first run's fade does not end the second";
    StepSeconds(0.3f, 0.05f);
    EXPECT_EQ(fade->status(), Status::Success);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

} // namespace
