/*
 * Compares the chosen difficulty with the current one each time the object is enabled, so
 * activating it again on another difficulty switches it straight off.
 */
#include "core/modes/DifficultyActivateObject.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(DifficultyActivateObject, "DifficultyActivateObject")
    .Field("activateOnDifficulty", &DifficultyActivateObject::activateOnDifficulty);

void DifficultyActivateObject::OnEnable() {
    if (activateOnDifficulty != DifficultyManager::CurrentDifficulty) gameObject().SetActive(false);
}
