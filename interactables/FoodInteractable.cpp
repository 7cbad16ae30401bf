/*
 * Lets the player eat a held food item. Use turns the food down when energy is nearly full;
 * otherwise it raises the energy and hand-clearing messages at once, then moves the food out of
 * view and destroys it at the end of that move.
 */
#include "interactables/FoodInteractable.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/RestoringItem.h"
#include "player/SurvivalManager.h"

namespace OrsolinClone {

NH_REGISTER(FoodInteractable, "FoodInteractable")
    .Base<ItemInteractable>()
    .Field("EnergyRecoverAmount", &FoodInteractable::EnergyRecoverAmount)
    .Field("eatAudio", &FoodInteractable::eatAudio);

void FoodInteractable::Awake() {
    ItemInteractable::Awake();
    // The difficulty is read once, at creation. The base Awake has already run, so switched-off
    // food is still set up like other items.
    if (DifficultyManager::CurrentDifficulty != DifficultyLevel::Hard) gameObject().SetActive(false);
}

void FoodInteractable::Use() {
    const SurvivalManager* survival = SurvivalManager::instance.Get();
    // Energy of 99.4 still lets the food be eaten; 99.5 refuses it.
    if (survival && survival->energy.currentAmount() >= FullAt) {
        RestoringItem::Refuse(
            *this, [] { return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(PromptGUID); });
        return;
    }
    ItemInteractable::Use();
    Message::SetEnergyPlayer.Raise(EnergyRecoverAmount);
    Message::ClearHoldingItemPlayerEvent.Raise();
    RestoringItem::Rumble(0.1f, 0.1f);
    nh::Ref<FoodInteractable> self(this);
    nh::Sequence eat = nh::Sequence::Create();
    eat.Append(nh::TweenMove(transform(), RestoringItem::BelowCamera(transform()), RestoringItem::UseMoveSeconds));
    eat.AppendCallback([self] {
        if (FoodInteractable* food = self.Get()) food->world().Destroy(food->gameObject());
    });
}

} // namespace OrsolinClone
