/*
 * Resets the main camera's local position to zero after a quiet second. The static reference
 * belongs to the copy that registered first.
 */
#include "player/CameraShakeFixer.h"

#include "engine/base/StaticResets.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "player/PlayerStates.h"

NH_STATIC_RESTORE(CameraShakeFixer, Session, OrsolinClone::CameraShakeFixer::instance);

namespace OrsolinClone {

NH_REGISTER(CameraShakeFixer, "CameraShakeFixer")
    .Field("pStates", &CameraShakeFixer::pStates)
    .Op("StartCameraFix", &CameraShakeFixer::StartCameraFix);

void CameraShakeFixer::Start() {
    if (instance && instance.Get() != this) {
        world().Destroy(gameObject());
        return;
    }
    instance = this;
}

void CameraShakeFixer::OnDestroy() {
    // A surplus copy also passes here when destroyed and must not clear the survivor's entry.
    if (instance.Get() == this) instance = nullptr;
}

void CameraShakeFixer::StartCameraFix() {
    StopAllRoutines();
    StartRoutine(ShakeFix());
}

nh::Routine CameraShakeFixer::ShakeFix() {
    // Real time, so the wait also runs out while game time is slowed or stopped.
    co_await nh::WaitRealSeconds(1.0f);
    // Only in Normal: a cut-scene or the menu may hold the camera somewhere on purpose.
    PlayerStates* states = pStates.Get();
    // Checked after the wait because the state can change during that second.
    if (!states || states->StateCheck() != PlayerStates::States::Normal) co_return;
    if (nh::Camera* camera = nh::Camera::main()) camera->transform().SetLocalPosition(nh::Vector3::zero());
}

} // namespace OrsolinClone
