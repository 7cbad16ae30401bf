/*
 * Two separate entry points fit a scene to DifficultyManager::CurrentDifficulty. SetupDifficulty
 * offers all four modes to AssignDifficulty, which acts where the mode's stored level matches,
 * while UpdateInventorySize picks a mode through GetMode and passes its two sizes to the
 * inventory. Both read the static when called, so a later change of difficulty reaches the scene
 * only when they are called again.
 */
#include "core/modes/DifficultySceneController.h"

#include "core/modes/DifficultyInventory.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(DifficultyObject, "DifficultyObject")
    .Field("effectedObject", &DifficultyObject::effectedObject)
    .Field("newPosition", &DifficultyObject::newPosition)
    .Field("isEnabled", &DifficultyObject::isEnabled);

NH_REGISTER(DifficultyMode, "DifficultyMode")
    .Field("level", &DifficultyMode::level)
    .Field("events", &DifficultyMode::events)
    .Field("objects", &DifficultyMode::objects)
    .Field("invDefaultSize", &DifficultyMode::invDefaultSize)
    .Field("invUpgradeAmount", &DifficultyMode::invUpgradeAmount);

NH_REGISTER(DifficultySceneController, "DifficultySceneController")
    .Field("easyMode", &DifficultySceneController::easyMode)
    .Field("mediumMode", &DifficultySceneController::mediumMode)
    .Field("hardMode", &DifficultySceneController::hardMode)
    .Field("exploreMode", &DifficultySceneController::exploreMode)
    .Field("inventory", &DifficultySceneController::inventory)
    .Op("SetupDifficulty", &DifficultySceneController::SetupDifficulty)
    .Op("UpdateInventorySize", &DifficultySceneController::UpdateInventorySize);

void DifficultySceneController::SetupDifficulty() {
    AssignDifficulty(easyMode);
    AssignDifficulty(mediumMode);
    AssignDifficulty(hardMode);
    AssignDifficulty(exploreMode);
}

void DifficultySceneController::AssignDifficulty(DifficultyMode& mode) {
    // The match is on the mode's own level, not on which member it is. Level defaults to Easy, so
    // a hardMode left at the default applies on Easy, after easyMode.
    if (mode.level != DifficultyManager::CurrentDifficulty) return;
    // Events go first, so an entry below overrides what a listener does to the same object during
    // this call.
    mode.events.Invoke();
    for (const DifficultyObject& entry : mode.objects) {
        nh::GameObject* object = entry.effectedObject.Get();
        if (object) object->SetActive(entry.isEnabled);
        nh::Transform* marker = entry.newPosition.Get();
        // An entry without a marker is only switched on or off.
        if (!marker || !object) continue;
        object->transform().SetPosition(marker->position());
        // Scenes are tuned to this rule: a marker turned about fewer than three axes (a plain yaw,
        // say) moves the object but leaves its rotation alone. w is not looked at.
        const nh::Quaternion rotation = marker->rotation();
        if (rotation.x != 0.0f && rotation.y != 0.0f && rotation.z != 0.0f) object->transform().SetRotation(rotation);
    }
}

DifficultyMode& DifficultySceneController::GetMode(DifficultyLevel level) {
    switch (level) {
    case DifficultyLevel::Easy: nh::Log::Info("Easy"); return easyMode;
    case DifficultyLevel::Medium: nh::Log::Info("Med"); return mediumMode;
    case DifficultyLevel::Hard: nh::Log::Info("Hard"); return hardMode;
    case DifficultyLevel::Explore: nh::Log::Info("Explore"); return exploreMode;
    }
    // Reached only by a number outside the enum, such as 7.
    nh::Log::Info("else, Med");
    return mediumMode;
}

void DifficultySceneController::UpdateInventorySize() {
    const DifficultyMode& mode = GetMode(DifficultyManager::CurrentDifficulty);
    // An empty reference and a component that is not a DifficultyInventory both give null here,
    // and the sizes are then left alone.
    auto* target = dynamic_cast<DifficultyInventory*>(inventory.Get());
    if (!target) return;
    target->SetDifficultySize(mode.invDefaultSize, mode.invUpgradeAmount);
}
