/*
 * Swaps an item's prompt for a refusal and back by a timed routine on the item, with small helpers
 * that tolerate a missing rumble manager or camera.
 */
#include "interactables/RestoringItem.h"

#include "core/haptics/VibrationManager.h"
#include "core/language/LanguageController.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"

namespace OrsolinClone::RestoringItem {

namespace {
nh::Routine RestoreAfter(nh::Ref<ItemInteractable> item, std::function<std::string()> restore) {
    co_await nh::WaitSeconds(RefusalSeconds);
    // `restore` runs only after the wait, so the prompt reflects the state at that moment.
    if (ItemInteractable* held = item.Get()) held->UseString = restore();
}
} // namespace

void Refuse(ItemInteractable& item, std::function<std::string()> restore) {
    // Must precede StartRoutine, or it would stop the new routine as well.
    item.StopAllRoutines();
    item.UseString = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(RefusalGUID);
    item.StartRoutine(RestoreAfter(nh::Ref<ItemInteractable>(&item), std::move(restore)));
}

void Rumble(float value, float duration) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(value, duration);
}

nh::Vector3 BelowCamera(const nh::Transform& fallback) {
    const nh::Camera* camera = nh::Camera::main();
    return (camera ? camera->transform().position() : fallback.position()) - nh::Vector3::up();
}

} // namespace OrsolinClone::RestoringItem
