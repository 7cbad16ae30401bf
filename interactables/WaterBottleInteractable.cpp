/*
 * Runs a refillable bottle whose fill level drives its use prompt, its examine text and whether it
 * can be used. Changes made here go through SetFilledAmount, which keeps those three in step. A
 * sip gives hydration and lowers the fill at once, then plays a movement during which further uses
 * and throws are ignored.
 */
#include "interactables/WaterBottleInteractable.h"

#include <algorithm>
#include <cmath>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/RestoringItem.h"
#include "player/SurvivalManager.h"

namespace OrsolinClone {

NH_REGISTER(WaterBottleInteractable, "WaterBottleInteractable")
    .Base<ItemInteractable>()
    .Field("HydrationRecoverAmount", &WaterBottleInteractable::HydrationRecoverAmount)
    .Field("drinkAudio", &WaterBottleInteractable::drinkAudio)
    .Field("_filledAmount", &WaterBottleInteractable::_filledAmount)
    .Op("SetFilledAmount", &WaterBottleInteractable::SetFilledAmount)
    .Op("FillBottle", &WaterBottleInteractable::FillBottle);

namespace {
std::string Text(const char* guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}
} // namespace

void WaterBottleInteractable::Awake() {
    ItemInteractable::Awake();
    DetermineBottleMaterial();
    // The bottle stays in play on Hard only.
    if (DifficultyManager::CurrentDifficulty != DifficultyLevel::Hard) gameObject().SetActive(false);
}

void WaterBottleInteractable::UpdateTranslation() {
    ItemInteractable::UpdateTranslation();
    DetermineBottleMaterial();
    UpdateExamineDescription();
}

void WaterBottleInteractable::DetermineBottleMaterial() {
    // Rounded half to even, the way the fill has always been shown.
    const long whole = std::lrint(_filledAmount);
    // Despite the name, this builds the prompt text. For example, 62.5 shows as 62 and 63.5 as 64.
    UseString = Text(PromptBeforeGUID) + std::to_string(whole) + Text(PromptAfterGUID);
}

void WaterBottleInteractable::UpdateExamineDescription() {
    // Tests the unrounded fill, so 0.4 is not empty although the prompt shows 0.
    const char* guid = _filledAmount >= FullFill ? FullGUID : _filledAmount <= 0 ? EmptyGUID : PartlyFullGUID;
    ExamineStringGUID = guid;
    ExamineString = Text(guid);
}

// Stores the value as given; the callers here do the limiting, FillBottle at the top and Use at
// zero.
void WaterBottleInteractable::SetFilledAmount(float value) {
    _filledAmount = value;
    isUsableSelf = value > 0;
    DetermineBottleMaterial();
    UpdateExamineDescription();
}

void WaterBottleInteractable::FillBottle(float amount) {
    SetFilledAmount(std::min(FullFill, _filledAmount + amount));
    RestoringItem::Rumble(0.1f, 0.1f);
}

void WaterBottleInteractable::Throw(nh::Vector3 direction) {
    // A throw during a sip would compete with the tween that is moving the bottle.
    if (drinking || isBusy) return;
    ItemInteractable::Throw(direction);
}

void WaterBottleInteractable::Use() {
    if (drinking || isBusy) return;
    if (_filledAmount <= 0) {
        isUsableSelf = false;
        return;
    }
    const SurvivalManager* survival = SurvivalManager::instance.Get();
    // Without a SurvivalManager nothing is refused and the sip goes ahead.
    if (survival && survival->hydration.currentAmount() >= FullAt) {
        nh::Ref<WaterBottleInteractable> self(this);
        // The prompt is rebuilt when the callback runs, so it shows the fill of that moment; a
        // bottle gone by then yields an empty text.
        RestoringItem::Refuse(*this, [self] {
            WaterBottleInteractable* bottle = self.Get();
            if (!bottle) return std::string();
            bottle->DetermineBottleMaterial();
            return bottle->UseString;
        });
        return;
    }
    ItemInteractable::Use();
    Message::SetHydrationPlayer.Raise(HydrationRecoverAmount);
    RestoringItem::Rumble(0.1f, 0.1f);
    // A fixed 25 a sip whatever the hydration given, but never below empty: a negative fill would show
    // as a negative percentage and eat into the next refill.
    SetFilledAmount(std::max(0.0f, _filledAmount - SipAmount));
    // Both flags are cleared in the sequence's last callback, so the bottle stays locked until the
    // return move has finished.
    drinking = true;
    isBusy = true;

    nh::Ref<WaterBottleInteractable> self(this);
    // Taken before the first move, as the place to return to. Being local, it stays right if the
    // parent moves during the sip.
    const nh::Vector3 rest = transform().localPosition();
    nh::Sequence sip = nh::Sequence::Create();
    sip.Append(nh::TweenMove(transform(), RestoringItem::BelowCamera(transform()), RestoringItem::UseMoveSeconds));
    sip.AppendCallback([self] {
        if (WaterBottleInteractable* bottle = self.Get()) bottle->DetermineBottleMaterial();
    });
    sip.Append(nh::TweenLocalMove(transform(), rest, ReturnSeconds));
    sip.AppendCallback([self] {
        if (WaterBottleInteractable* bottle = self.Get()) {
            bottle->drinking = false;
            bottle->isBusy = false;
        }
    });
}

} // namespace OrsolinClone
