/*
 * Moves a door or drawer between its resting pose and an opened pose, and keeps the prompt in step
 * with it. Interact is the gate: it starts the busy time, then either shows the locked text for a
 * while or hands over to Open or Close. Awake has to run first, because it records the pose that
 * Close returns to.
 */
#include "interactables/CabinetsInteractable.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/language/LanguageController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER(CabinetsInteractable, "CabinetsInteractable")
    .Base<Interactable>()
    .Field("isOpen", &CabinetsInteractable::isOpen)
    .Field("isLocked", &CabinetsInteractable::isLocked)
    .Field("openLocalPos", &CabinetsInteractable::openLocalPos)
    .Field("openLocalRot", &CabinetsInteractable::openLocalRot)
    .Field("duration", &CabinetsInteractable::duration)
    .Field("openAudioSource", &CabinetsInteractable::openAudioSource)
    .Field("closeAudioSource", &CabinetsInteractable::closeAudioSource)
    .Field("openStr", &CabinetsInteractable::openStr)
    .Field("closeStr", &CabinetsInteractable::closeStr)
    .Field("openStrGUID", &CabinetsInteractable::openStrGUID)
    .Field("closeStrGUID", &CabinetsInteractable::closeStrGUID)
    .Field("returnStrGUID", &CabinetsInteractable::returnStrGUID)
    .Field("returnStr", &CabinetsInteractable::returnStr)
    .Field("canClose", &CabinetsInteractable::canClose)
    .Field("isBusy", &CabinetsInteractable::isBusy)
    .Op("unlock", &CabinetsInteractable::unlock);

namespace {
std::string Translate(const std::string& guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}
} // namespace

void CabinetsInteractable::Awake() {
    Interactable::Awake();
    movingPart = &transform();
    // The position is kept in local space and the rotation in world space; Close has to use the
    // matching tween for each.
    originalPos = transform().localPosition();
    originalRot = transform().rotation();
    SetPrompt(openStrGUID);
}

void CabinetsInteractable::SetPrompt(const std::string& guid) {
    InteractionStringGUID = guid;
    // returnStr gets the same text as the prompt, so the locked text can overwrite
    // InteractionString and still be undone.
    InteractionString = returnStr = Translate(guid);
}

void CabinetsInteractable::UpdateTranslation() { SetPrompt(isOpen ? closeStrGUID : openStrGUID); }

bool CabinetsInteractable::HasGUID() const {
    // A GUID is missing only where there is a text to translate: openStr "Open" with an empty
    // openStrGUID gives false, while an empty openStr needs no GUID.
    return (openStr.empty() || !openStrGUID.empty()) && (closeStr.empty() || !closeStrGUID.empty());
}

void CabinetsInteractable::Interact() {
    if (isBusy) return;
    isBusy = true;
    nh::Ref<CabinetsInteractable> self(this);
    // Scheduled ahead of the branches below, so a refusal by the lock takes up the busy time as
    // well. The callback looks the cabinet up again because it may be gone by then.
    nh::Scheduler::CallDelayed(duration, [self] {
        if (CabinetsInteractable* cabinet = self.Get()) cabinet->isBusy = false;
    });
    if (isLocked) {
        InteractionString = Translate(LockedGUID);
        nh::Scheduler::CallDelayed(duration, [self] {
            // returnStr is read when the delay ends, not when it starts, so a change of language
            // in between shows up in the restored prompt.
            if (CabinetsInteractable* cabinet = self.Get()) cabinet->InteractionString = cabinet->returnStr;
        });
        return;
    }
    if (!isOpen)
        Open();
    else if (canClose)
        Close();
}

void CabinetsInteractable::unlock() {
    isLocked = false;
    Interact();
}

void CabinetsInteractable::Open() {
    isOpen = true;
    SetPrompt(closeStrGUID);
    nh::Transform& part = movingPart ? *movingPart.Get() : transform();
    nh::Tweens::KillTarget(part);
    // The target is relative to where the part stands now: from (1, 0, 0) with openLocalPos (0, 0,
    // 0.4) it goes to (1, 0, 0.4). Opening twice without closing would add the offset twice; the
    // isOpen test in Interact prevents that.
    nh::TweenLocalMove(part, part.localPosition() + openLocalPos, duration);
    nh::TweenLocalRotateQuaternion(part, part.localRotation() * nh::Quaternion::Euler(openLocalRot), duration);
    if (AudioSourceRandom* sound = openAudioSource.Get()) sound->PlayRandom();
}

void CabinetsInteractable::Close() {
    isOpen = false;
    SetPrompt(openStrGUID);
    nh::Transform& part = movingPart ? *movingPart.Get() : transform();
    nh::Tweens::KillTarget(part);
    // Closing aims at the recorded pose instead of subtracting the offset, so repeated use does
    // not make the part drift.
    nh::TweenLocalMove(part, originalPos, duration);
    nh::TweenRotateQuaternion(part, originalRot, duration);
    if (AudioSourceRandom* sound = closeAudioSource.Get()) sound->PlayRandom();
}

} // namespace OrsolinClone
