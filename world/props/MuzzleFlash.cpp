/*
 * Starts a timer on each enabling that switches the object off, while Update picks a new yaw every
 * frame.
 */
#include "world/props/MuzzleFlash.h"

#include "engine/base/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "world/props/PropRandom.h"

NH_REGISTER(muzzle_flash, "muzzle_flash").Field("lifeTime", &muzzle_flash::lifeTime);

void muzzle_flash::OnEnable() { StartRoutine(Expire()); }

nh::Routine muzzle_flash::Expire() {
    co_await nh::WaitSeconds(lifeTime);
    gameObject().SetActive(false);
}

void muzzle_flash::Update() {
    // Sets the whole local rotation, so any x or z tilt becomes 0.
    transform().SetLocalRotation(nh::Quaternion::Euler(0, static_cast<float>(PropRandom().Range(0, 359)), 0));
}
