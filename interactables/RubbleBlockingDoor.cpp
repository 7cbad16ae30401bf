/*
 * Turns repeated presses into progress and lets the animation trail behind it. `Interact` raises
 * `solvedProgress` in steps, while a frame loop eases `animationProgress_` towards it and drives
 * the animator and the scraping sound. The press that passes `FallsAbove` stops the loop, plays
 * the fall and invokes `solvedEvent`.
 */
#include "interactables/RubbleBlockingDoor.h"

#include <algorithm>

#include "core/audio/AudioSourceRandom.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace OrsolinClone {

NH_REGISTER(RubbleBlockingDoor, "RubbleBlockingDoor")
    .Base<Interactable>()
    .Field("isStuck", &RubbleBlockingDoor::isStuck)
    .Field("solved", &RubbleBlockingDoor::solved)
    .Field("solveRate", &RubbleBlockingDoor::solveRate)
    .Field("animationSpeed", &RubbleBlockingDoor::animationSpeed)
    .Field("moveString", &RubbleBlockingDoor::moveString)
    .Field("movingAudio", &RubbleBlockingDoor::movingAudio)
    .Field("endAudio", &RubbleBlockingDoor::endAudio)
    .Field("solvedEvent", &RubbleBlockingDoor::solvedEvent)
    .Field("solvedProgress", &RubbleBlockingDoor::solvedProgress)
    .Field("animator", &RubbleBlockingDoor::animator)
    .Op("Stuck", &RubbleBlockingDoor::Stuck)
    .Op("ResetProgress", &RubbleBlockingDoor::ResetProgress);

namespace {

void Rumble(float level, float seconds) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(level, seconds);
}

// Looks the rubble up again after each wait, as it may be gone by then. While it exists the loop
// does not end by itself; `Interact` or `OnDestroy` kills it.
nh::Routine AnimationLoop(nh::Ref<RubbleBlockingDoor> self) {
    while (true) {
        RubbleBlockingDoor* rubble = self.Get();
        if (!rubble) co_return;
        rubble->AnimateStep(nh::Time::deltaTime());
        co_await nh::NextFrame();
    }
}

} // namespace

void RubbleBlockingDoor::Awake() {
    Interactable::Awake();
    if (!animator) animator = GetComponent<nh::Animator>();
    initialInteractionString = InteractionString;
}

void RubbleBlockingDoor::OnDestroy() {
    nh::Scheduler::Kill(animatorUpdateCoroutine);
    nh::Scheduler::Kill(interactionStringResetCoroutine);
    Interactable::OnDestroy();
}

void RubbleBlockingDoor::ShowForAWhile(const char* guid) {
    InteractionString = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
    // The earlier timer would cut the new text short: with presses at 0 s and 1.5 s, the prompt
    // returns at 3.5 s instead of 2 s.
    nh::Scheduler::Kill(interactionStringResetCoroutine);
    nh::Ref<RubbleBlockingDoor> self(this);
    interactionStringResetCoroutine = nh::Scheduler::CallDelayed(PromptSeconds, [self] {
        if (RubbleBlockingDoor* rubble = self.Get()) rubble->InteractionString = rubble->initialInteractionString;
    });
}

void RubbleBlockingDoor::Interact() {
    if (isStuck) {
        ShowForAWhile(StuckGUID);
        return;
    }
    if (solved) {
        ShowForAWhile(FellGUID);
        return;
    }
    solvedProgress += solveRate;
    Rumble(0.5f, 0.1f);
    Message::SliderUiToggleEvent.Raise(true);
    Message::SliderUiSetEvent.Raise(solvedProgress);
    InteractionString = moveString;
    if (!nh::Scheduler::IsRunning(animatorUpdateCoroutine))
        animatorUpdateCoroutine = nh::Scheduler::RunLinked(AnimationLoop(nh::Ref<RubbleBlockingDoor>(this)), *this);
    // At a `solveRate` of 0.1, nine pushes give about 0.9 and the tenth passes 0.95. A limit below
    // 1 keeps rounding in the sum from costing an eleventh push.
    if (solvedProgress <= FallsAbove) return;

    Rumble(1.0f, 0.25f);
    Message::SliderUiToggleEvent.Raise(false);
    // Stopped before the fall, since another step would write the push parameter again and could
    // restart the scrape.
    nh::Scheduler::Kill(animatorUpdateCoroutine);
    if (nh::Animator* fall = animator.Get()) fall->Play("Fall");
    if (AudioSourceRandom* scrape = movingAudio.Get()) scrape->Stop();
    if (AudioSourceRandom* thud = endAudio.Get()) thud->PlayRandom();
    InteractionString = initialInteractionString;
    // Set before the event, so a listener that calls `ResetProgress` keeps its result.
    solved = true;
    solvedEvent.Invoke();
}

// `animationProgress_` is kept, so the animation eases from where it stood once the loop runs.
void RubbleBlockingDoor::ResetProgress() {
    solved = false;
    solvedProgress = 0;
}

void RubbleBlockingDoor::AnimateStep(float deltaTime) {
    // Closes a share of the gap: at speed 2, a 0.1 s frame covers 20 percent. The clamp stops
    // frames longer than 0.5 s from overshooting.
    animationProgress_ += (solvedProgress - animationProgress_) * std::clamp(deltaTime * animationSpeed, 0.0f, 1.0f);
    if (nh::Animator* push = animator.Get()) push->SetFloat("PullAnimationPercentage", animationProgress_);
    AudioSourceRandom* scrape = movingAudio.Get();
    if (!scrape) return;
    // A small gap means the animation has caught up; a negative one, after a reset, silences the
    // scrape too.
    if (solvedProgress - animationProgress_ < 0.01f) {
        if (nh::AudioSource* source = scrape->Audio.AudioSource.Get()) source->Pause();
    } else if (!scrape->Audio.isPlaying()) {
        scrape->PlayRandom();
    }
}

} // namespace OrsolinClone
