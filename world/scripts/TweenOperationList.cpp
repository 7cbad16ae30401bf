/*
 * Plays a list of timed transform tweens from one routine. Play starts RunSteps, which waits a
 * random start delay, then takes the steps in order, handing each to StartStep and waiting out its
 * duration before the next. The waits alone keep the steps in sequence, since nothing listens for
 * a tween to finish.
 */
#include "world/scripts/TweenOperationList.h"

#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "world/scripts/ScriptRandom.h"

using TweenOperation = TweenOperationList::tweenOperation;
using TweenOperationType = TweenOperationList::tweenOperation::OperationType;

NH_REGISTER_ENUM_AS(TweenOperationType, TweenOperationType, "TweenOperationList.tweenOperation.OperationType",
                    {"Postion", TweenOperationType::Postion}, {"Rotation", TweenOperationType::Rotation},
                    {"Scale", TweenOperationType::Scale});

NH_REGISTER(TweenOperation, "TweenOperationList.tweenOperation")
    .Field("Type", &TweenOperation::Type)
    .Field("Rotate", &TweenOperation::Rotate)
    .Field("Delay", &TweenOperation::Delay)
    .Field("Duration", &TweenOperation::Duration)
    .Field("EaseType", &TweenOperation::EaseType)
    .Field("Reletive", &TweenOperation::Reletive);

NH_REGISTER(TweenOperationList, "TweenOperationList")
    .Field("loop", &TweenOperationList::loop)
    .Field("playOnEnable", &TweenOperationList::playOnEnable)
    .Field("startDelay", &TweenOperationList::startDelay)
    .Field("operations", &TweenOperationList::operations)
    .Op("Play", &TweenOperationList::Play);

namespace {

// Rotate holds the target for all three kinds. With Reletive set, a move of 2 from a height of 5
// ends at 7; without it, at 2.
void StartStep(nh::Transform& transform, const TweenOperation& step) {
    nh::Tween tween;
    switch (step.Type) {
    case TweenOperationType::Postion: tween = nh::TweenMove(transform, step.Rotate, step.Duration); break;
    case TweenOperationType::Rotation: tween = nh::TweenRotate(transform, step.Rotate, step.Duration); break;
    case TweenOperationType::Scale: tween = nh::TweenScale(transform, step.Rotate, step.Duration); break;
    }
    tween.SetRelative(step.Reletive);
}

nh::Routine RunSteps(nh::Ref<TweenOperationList> list) {
    if (!list) co_return;
    co_await nh::WaitSeconds(ScriptRandom(list->startDelay));
    while (list) {
        // By index, read afresh after every wait: the list is scene data and may be edited between steps.
        for (size_t i = 0; list && i < list->operations.size(); ++i) {
            // A copy, since an edit to the vector during a wait could move or drop the element
            // under a reference.
            const TweenOperation step = list->operations[i];
            co_await nh::WaitSeconds(step.Delay);
            if (!list) co_return;
            StartStep(list->transform(), step);
            co_await nh::WaitSeconds(step.Duration);
        }
        // This wait keeps a looping list with no steps from spinning without end.
        co_await nh::NextFrame();
        if (!list || !list->loop) co_return;
    }
}

} // namespace

void TweenOperationList::OnEnable() {
    if (playOnEnable) Play();
}

// No handle is kept, so this class has no means to stop a run once begun.
void TweenOperationList::Play() { nh::Scheduler::RunLinked(RunSteps(nh::Ref<TweenOperationList>(this)), *this); }
