/*
 * Turns holding the use button into sweeping. Use starts a looping tween sequence and a per-frame
 * display routine; the sequence lowers percentDone through EndSweep at the end of each stroke,
 * while the routine only reads it, to update the HUD and report the finished chore. UseStop pauses
 * the first and kills the second.
 */
#include "interactables/BroomInteractable.h"

#include "core/achievements/AchievementLocalTaskTracker.h"
#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"

namespace OrsolinClone {

NH_REGISTER(BroomInteractable, "BroomInteractable")
    .Base<ItemInteractable>()
    .Field("task", &BroomInteractable::task)
    .Field("percentDone", &BroomInteractable::percentDone)
    .Field("audioRandom", &BroomInteractable::audioRandom)
    .Field("complete", &BroomInteractable::complete)
    .Op("EndSweep", &BroomInteractable::EndSweep);

void BroomInteractable::Awake() {
    ItemInteractable::Awake();
    BuildSequence();
    Message::Input::ControllerSwapEvent.Add(this, &BroomInteractable::CheckController);
    currentControl = ControllerState::Controller;
}

void BroomInteractable::BuildSequence() {
    nh::Ref<BroomInteractable> self(this);
    sweepingSequence = nh::Sequence::Create();
    sweepingSequence
        .AppendCallback([self] {
            if (BroomInteractable* broom = self.Get()) broom->audioRandom.PlayRandom();
        })
        .Append(nh::TweenLocalRotate(transform(), {45, 80, 0}, DownSeconds))
        .Append(nh::TweenLocalRotate(transform(), {-30, 80, 0}, UpSeconds))
        .AppendCallback([self] {
            if (BroomInteractable* broom = self.Get()) broom->EndSweep();
        });
    sweepingSequence.SetLoops(-1);
    // Left paused, so that building it in Awake does not start a sweep; Use sets it going.
    sweepingSequence.Pause();
}

void BroomInteractable::OnDestroy() {
    Message::Input::ControllerSwapEvent.Remove(this, &BroomInteractable::CheckController);
    sweepingSequence.Kill();
    if (nh::Scheduler::IsRunning(drainHandle)) nh::Scheduler::Kill(drainHandle);
    ItemInteractable::OnDestroy();
}

void BroomInteractable::Use() {
    ItemInteractable::Use();
    if (isBusyPickingUp) return;
    Message::SliderUiToggleEvent.Raise(true);
    // A repeated Use during a sweep stops here, so the stroke and the display routine are not
    // restarted.
    if (sweepingSequence.IsPlaying()) return;
    // Dropping the broom kills the tweens on it; the next sweep starts a fresh stroke.
    if (!sweepingSequence.IsActive()) BuildSequence();
    // Keeps a single display routine alive, even if an earlier one was not ended by UseStop.
    if (nh::Scheduler::IsRunning(drainHandle)) nh::Scheduler::Kill(drainHandle);
    drainHandle = nh::Scheduler::RunLinked(Draining(), gameObject());
    sweepingSequence.Play();
}

void BroomInteractable::UseStop() {
    if (isBusyPickingUp) return;
    Message::SliderUiToggleEvent.Raise(false);
    Message::InteractionTextUiSetEvent.Raise(std::string());
    if (nh::Scheduler::IsRunning(drainHandle)) nh::Scheduler::Kill(drainHandle);
    drainHandle = {};
    sweepingSequence.Pause();
}

nh::Routine BroomInteractable::Draining() {
    for (;;) {
        ShowProgress();
        co_await nh::NextFrame();
    }
}

void BroomInteractable::ShowProgress() {
    if (percentDone <= 0) {
        Message::InteractionTextUiSetEvent.Raise(std::string(SweptGUID));
        // This branch runs on every frame once the dirt is gone, and the flag limits the report to
        // one. It is set only after a tracker has taken the report, so without one the chore stays
        // open.
        if (!complete)
            if (AchievementLocalTaskTracker* chore = task.Get()) {
                chore->CompletedDuty();
                complete = true;
            }
        return;
    }
    Message::SliderUiSetEvent.Raise(percentDone);
    Message::InteractionTextUiSetEvent.Raise(std::string(SweepingGUID));
}

} // namespace OrsolinClone
