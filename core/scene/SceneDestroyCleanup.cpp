/*
 * Zeroes three BleedBehavior statics on destruction; being static, they would otherwise outlive
 * the scene's objects.
 */
#include "core/scene/SceneDestroyCleanup.h"

#include "core/effects/BleedBehavior.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(SceneDestroyCleanup, "SceneDestroyCleanup");

void SceneDestroyCleanup::OnDestroy() {
    BleedBehavior::BloodAmount = 0.0f;
    BleedBehavior::BleedAmount = 0.0f;
    BleedBehavior::minBloodAmount = 0.0f;
}
