/*
 * Reads the static performance flag once, at start, and if it is set cheapens whichever of the
 * motion, light and animator its object has. Nothing here undoes this if the flag is cleared
 * later.
 */
#include "core/platform/ObjectPerformanceMode.h"

#include "core/platform/PlatformSceneController.h"
#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"

NH_REGISTER(ObjectPerformanceMode, "ObjectPerformanceMode")
    .Field("skinnedMeshDynamicOcclusion", &ObjectPerformanceMode::skinnedMeshDynamicOcclusion)
    .Field("DisableShadows", &ObjectPerformanceMode::DisableShadows);

void ObjectPerformanceMode::Start() {
    if (!PlatformSceneController::PerformanceMode) return;
    // The lookup is by interface, so this code needs no knowledge of the concrete motion.
    if (auto* motion = GetComponent<PerformanceModeMotion>()) motion->StopForPerformanceMode();
    // The engine has no skinned meshes or occlusion flags yet: only what it has is switched.
    if (DisableShadows)
        if (auto* light = GetComponent<nh::Light>()) light->shadows = nh::LightShadows::None;
    if (auto* animator = GetComponent<nh::Animator>()) animator->cullingMode = nh::AnimatorCullingMode::CullCompletely;
}
