#include "flow/presentation/UiTasks.h"

#include "core/effects/BleedBehavior.h"
#include "core/language/LanguageController.h"
#include "engine/base/Format.h"
#include "engine/base/Mathf.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"

namespace GraphTasks {

using Tessoral::Tools::Language::LanguageController;

void SetUIText::OnExecute() {
    if (nh::Text* label = textUI.value().Get()) {
        std::string shown = LanguageController::GetStringForEntryByGUID(textGUID.value());
        // The lookup answers "" for a missing entry; the old marker is still honoured for files that carry it.
        if (shown.empty() || shown == "DIALOG MISSING") shown = text.value();
        label->SetText(std::move(shown));
    } else {
        LogError("has no label to set");
    }
    EndAction(true);
}

void BleedUi::OnExecute() {
    nh::Tween::To([] { return BleedBehavior::minBloodAmount; }, [](float v) { BleedBehavior::minBloodAmount = v; },
                  Amount.value(), Speed.value())
        .SetId(BleedBehaviorTweenId);
    EndAction(true);
}

std::string BleedUi::Summary() const {
    return nh::Str("<b>Bleed Ui Fade:</b> ", Amount.value(), " , Speed: ", Speed.value());
}

namespace {

// Straight-line alpha over game time, written once a frame after the frame's own updates.
nh::Routine CanvasGroupFade(nh::Ref<nh::CanvasGroup> group, float end, float duration, std::function<void()> done) {
    const float start = group->alpha;
    float t = 0;
    while (t <= duration) {
        t += nh::Time::deltaTime();
        nh::CanvasGroup* live = group.Get();
        if (!live) break; // the group went with its object: nothing is left to fade, and a waiting task ends
        live->alpha = start + (end - start) * nh::Mathf::Clamp01(t / duration);
        co_await nh::EndOfFrame();
    }
    if (nh::CanvasGroup* live = group.Get()) live->alpha = end;
    if (done) done();
}

} // namespace

CanvasGroupAlphaTween::~CanvasGroupAlphaTween() { StopRoutine(); }

void CanvasGroupAlphaTween::StopRoutine() {
    if (!routine_) return;
    if (nh::World* world = nh::World::CurrentOrNull()) world->routines().Kill(routine_);
    routine_ = {};
}

void CanvasGroupAlphaTween::OnExecute() {
    nh::CanvasGroup* group = cg.value().Get();
    if (!group) {
        LogError("has no canvas group to fade");
        EndAction(true);
        return;
    }
    const bool wait = WaitUntilComplete.value();
    // A duration of 0 or less has no steps to spread the change over.
    if (Duration.value() <= 0) {
        group->alpha = EndValue.value();
        EndAction(true);
        return;
    }
    // A later run takes the group over; an earlier run's fade that is still going ends no later run.
    StopRoutine();
    const unsigned run = ++run_;
    std::function<void()> done;
    if (wait)
        done = [this, run] {
            routine_ = {};
            if (run == run_) EndAction(true);
        };
    routine_ = StartRoutine(
        CanvasGroupFade(nh::Ref<nh::CanvasGroup>(group), EndValue.value(), Duration.value(), std::move(done)));
    if (!wait) {
        // The fade runs on by itself and outlives this run.
        routine_ = {};
        EndAction(true);
    }
}

void ImageUiAlphaTween::OnExecute() {
    nh::Image* image = Image.value().Get();
    if (image)
        nh::TweenFade(*image, EndValue.value(), Duration.value()).SetEase(TweenEase.value());
    else
        LogError("has no image to fade");
    if (!image || !WaitUntilComplete.value()) {
        EndAction(true);
        return;
    }
    wait_.Start(*this, Duration.value());
}

void ImageUiAlphaTween::OnStop(bool) { wait_.Cancel(); }

std::string ImageUiAlphaTween::Summary() const {
    const nh::Image* image = Image.value().Get();
    return nh::Str("<b>", image ? image->gameObject().name() : std::string("null"), "</b> Tween <b>", EndValue.value(),
                   "</b> Speed <b>", Duration.value(), "</b>");
}

NH_REGISTER_TASKS(PresentationUi) {
    using nh::TaskRegistry;
    TaskRegistry::Action<SetUIText>("SetUIText")
        .Param("textUI", &SetUIText::textUI)
        .Param("text", &SetUIText::text)
        .Param("textGUID", &SetUIText::textGUID);
    TaskRegistry::Action<BleedUi>("BleedUi").Param("Amount", &BleedUi::Amount).Param("Speed", &BleedUi::Speed);
    TaskRegistry::Action<CanvasGroupAlphaTween>("CanvasGroupAlphaTween")
        .Param("cg", &CanvasGroupAlphaTween::cg)
        .Param("EndValue", &CanvasGroupAlphaTween::EndValue)
        .Param("Duration", &CanvasGroupAlphaTween::Duration)
        .Param("WaitUntilComplete", &CanvasGroupAlphaTween::WaitUntilComplete);
    TaskRegistry::Action<ImageUiAlphaTween>("ImageUiAlphaTween")
        .Param("Image", &ImageUiAlphaTween::Image)
        .Param("EndValue", &ImageUiAlphaTween::EndValue)
        .Param("Duration", &ImageUiAlphaTween::Duration)
        .Param("TweenEase", &ImageUiAlphaTween::TweenEase)
        .Param("WaitUntilComplete", &ImageUiAlphaTween::WaitUntilComplete);
}

} // namespace GraphTasks
