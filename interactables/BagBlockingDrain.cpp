/*
 * Lets the player work a stuck object loose by repeated presses. Each press in Interact adds
 * progress and makes sure a pull loop is running; that loop calls PullStep once a frame, which
 * drains the progress, moves the object, feeds the bar and the animator and picks the prompt. When
 * progress gets past OutAt, PullStep calls solved, which frees the body, and the loop ends.
 * isSolved shuts out further presses and steps.
 */
#include "interactables/BagBlockingDrain.h"

#include <algorithm>

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace OrsolinClone {

NH_REGISTER(BagBlockingDrain, "BagBlockingDrain")
    .Base<Interactable>()
    .Field("isSolved", &BagBlockingDrain::isSolved)
    .Field("pulloutPos", &BagBlockingDrain::pulloutPos)
    .Field("drainRate", &BagBlockingDrain::drainRate)
    .Field("fillRate", &BagBlockingDrain::fillRate)
    .Field("solvedEvent", &BagBlockingDrain::solvedEvent)
    .Field("solvedProgress", &BagBlockingDrain::solvedProgress)
    .Field("rigidbody", &BagBlockingDrain::rigidbody)
    .Field("animator", &BagBlockingDrain::animator)
    .Op("solved", &BagBlockingDrain::solved);

namespace {

void Rumble(float level, float seconds) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(level, seconds);
}

nh::Routine PullLoop(nh::Ref<BagBlockingDrain> self) {
    while (true) {
        // Looked up again on each pass, because the bag may have been destroyed while the loop
        // waited for the next frame.
        BagBlockingDrain* bag = self.Get();
        // A bag taken out by a designer event ends the loop at its next step.
        if (!bag || bag->isSolved || !bag->PullStep(nh::Time::deltaTime())) co_return;
        co_await nh::NextFrame();
    }
}

} // namespace

void BagBlockingDrain::Awake() {
    Interactable::Awake();
    if (!rigidbody) rigidbody = GetComponent<nh::Rigidbody>();
    if (!animator) animator = GetComponent<nh::Animator>();
    // Read before any pull, since PullStep overwrites the local position and measures its offset
    // from this point.
    startPos = transform().localPosition();
}

void BagBlockingDrain::ShowPrompt(const char* guid) {
    // The loop asks every frame; the text is looked up only when it changes.
    if (InteractionStringGUID == guid && !InteractionString.empty()) return;
    InteractionStringGUID = guid;
    InteractionString = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}

void BagBlockingDrain::Interact() {
    if (isSolved) return;
    solvedProgress += fillRate;
    Rumble(0.25f, 0.1f);
    Message::SliderUiToggleEvent.Raise(true);
    // A second loop beside the first would drain the same progress twice per frame.
    if (!nh::Scheduler::IsRunning(updateCoroutine))
        updateCoroutine = nh::Scheduler::RunLinked(PullLoop(nh::Ref<BagBlockingDrain>(this)), *this);
}

bool BagBlockingDrain::PullStep(float deltaTime) {
    if (solvedProgress > 0) {
        // Never below nothing: the bar would show a negative pull.
        solvedProgress = std::max(0.0f, solvedProgress - drainRate * deltaTime);
        Message::SliderUiSetEvent.Raise(solvedProgress);
    }
    // Presses add without an upper limit, so the clamp keeps the bag from moving further than
    // pulloutPos.
    transform().SetLocalPosition(startPos + pulloutPos * std::clamp(solvedProgress, 0.0f, 1.0f));
    if (nh::Animator* pull = animator.Get()) pull->SetFloat("PullAnimationPercentage", solvedProgress);
    ShowPrompt(solvedProgress > 0 ? PullingGUID : NoProgressGUID);
    // Tested after the drain: at 60 frames a second a step takes about 0.004 at the default rate,
    // so a press that reaches 0.96 leaves 0.956 and still frees the bag.
    if (solvedProgress > OutAt) {
        solved();
        return false;
    }
    return true;
}

void BagBlockingDrain::solved() {
    isSolved = true;
    Rumble(1.0f, 0.25f);
    Message::SliderUiToggleEvent.Raise(false);
    ShowPrompt(OutGUID);
    if (nh::Rigidbody* body = rigidbody.Get()) {
        // Kinematic mode has to end before the impulse, as forces do not move a kinematic body.
        body->SetIsKinematic(false);
        body->AddForce((nh::Vector3::forward() + nh::Vector3::up()) * 0.1f, nh::ForceMode::Impulse);
    }
    if (nh::Animator* pull = animator.Get()) pull->Play("Floating");
    solvedEvent.Invoke();
}

} // namespace OrsolinClone
