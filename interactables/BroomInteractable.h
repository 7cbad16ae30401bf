#pragma once

#include "core/audio/AudioSourceRandomClip.h"
#include "engine/input/InputTypes.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"
#include "interactables/ItemInteractable.h"

class AchievementLocalTaskTracker;

namespace OrsolinClone {

// A broom that sweeps while "Action" is held: an endless stroke sequence (swing down 0.5 s, back
// 1 s), each finished stroke removing 0.015 of the dirt. The interaction HUD shows the dirt left on
// its slider; once it is gone the chore is reported to the task tracker, once.
//
// Rules callers rely on:
// - Letting go pauses the stroke where it is; the next use continues it. Only finished strokes count.
// - percentDone only falls (below 0 too, when sweeping goes on) and is not saved.
class BroomInteractable : public ItemInteractable {
public:
    static constexpr float StrokeDirt = 0.015f;
    static constexpr float DownSeconds = 0.5f;
    static constexpr float UpSeconds = 1.0f;
    static constexpr const char* SweptGUID = "cd016c85-658d-4187-9068-00f51a0a0d5b";
    static constexpr const char* SweepingGUID = "455460d6-88c3-448d-be60-c89f17e1dc8f";

    nh::Ref<AchievementLocalTaskTracker> task;
    float percentDone = 1; // dirt left: 1 untouched, 0 or less swept
    AudioSourceRandomClip audioRandom;
    bool complete = false;
    nh::Sequence sweepingSequence;
    nh::RoutineHandle drainHandle;
    nh::ControllerType currentControl = nh::ControllerType::Mouse;

    void Use() override;
    void UseStop() override;
    void EndSweep() { percentDone -= StrokeDirt; }
    void CheckController(nh::ControllerType type) { currentControl = type; }
    // One frame of the progress display; reports the chore the first time the dirt is gone.
    void ShowProgress();

    void Awake() override;
    void OnDestroy() override;

private:
    void BuildSequence();
    nh::Routine Draining();
};

} // namespace OrsolinClone
