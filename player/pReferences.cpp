/*
 * Flashes the invalid-action markers of a player hub and finds that hub by tag. Raising the static
 * InvalidX reaches InvalidXActive on a hub between its Awake and OnDestroy; that shows the markers
 * and starts a routine that hides them again. The hub's other fields are references that scene
 * data fills by name through the registration.
 */
#include "player/pReferences.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerSeams.h"
#include "player/PlayerStates.h"
#include "player/PoisonGas.h"
#include "player/SurvivalManager.h"
#include "player/fpsHealth.h"

namespace OrsolinClone {

// Scene data finds fields by these strings, and two differ from their members: gameObject fills
// player and transform fills playerTransform. Changing a string cuts the field off from existing
// scenes.
NH_REGISTER(pReferences, "pReferences")
    .Field("invalidX", &pReferences::invalidX)
    .Field("gameObject", &pReferences::player)
    .Field("transform", &pReferences::playerTransform)
    .Field("rigidbody", &pReferences::rigidbody)
    .Field("collider", &pReferences::collider)
    .Field("characterController", &pReferences::characterController)
    .Field("camera", &pReferences::camera)
    .Field("survivalUI", &pReferences::survivalUI)
    .Field("documentViewUI", &pReferences::documentViewUI)
    .Field("tvLook", &pReferences::tvLook)
    .Field("playerStates", &pReferences::playerStates)
    .Field("firstPersonController", &pReferences::firstPersonController)
    .Field("head", &pReferences::head)
    .Field("itemHolder", &pReferences::itemHolder)
    .Field("bulletCountText", &pReferences::bulletCountText)
    .Field("itemAni", &pReferences::itemAni)
    .Field("interactionSystem", &pReferences::interactionSystem)
    .Field("inventory", &pReferences::inventory)
    .Field("followerSystem", &pReferences::followerSystem)
    .Field("fpsHealth", &pReferences::fpsHealth)
    .Field("poisonGas", &pReferences::poisonGas)
    .Field("virtualMouse", &pReferences::virtualMouse)
    .Field("waterAmbience", &pReferences::waterAmbience)
    .Field("swimmingSFX", &pReferences::swimmingSFX)
    .Field("EmergeSFX", &pReferences::EmergeSFX)
    .Field("DiveSFX", &pReferences::DiveSFX)
    .Op("InvalidXActive", &pReferences::InvalidXActive)
    .Op("ChangeVisibility", &pReferences::ChangeVisibility);

namespace {

nh::Routine HideMarkersAfter(pReferences& hub, float seconds) {
    co_await nh::WaitSeconds(seconds);
    // A component routine: it ends with the hub, so the hub is alive here.
    hub.ChangeVisibility(false);
}

} // namespace

void pReferences::Awake() { InvalidX.Add(this, &pReferences::InvalidXActive); }

// InvalidX is static and outlives the hub, so a handler left on it would be called on a destroyed
// object.
void pReferences::OnDestroy() { InvalidX.Remove(this, &pReferences::InvalidXActive); }

// Refusals at 0 s and 0.3 s hide the markers once, at 0.8 s. StopAllRoutines ends every routine of
// this component, so any other routine started on the hub would be cut off by a refusal too.
void pReferences::InvalidXActive() {
    // A flash under way loses its pending hide: the half second starts again from this refusal.
    StopAllRoutines();
    ChangeVisibility(true);
    StartRoutine(HideMarkersAfter(*this, 0.5f));
}

void pReferences::ChangeVisibility(bool visible) {
    for (const nh::Ref<nh::GameObject>& marker : invalidX)
        if (nh::GameObject* go = marker.Get()) go->SetActive(visible);
}

// Null covers both a scene without a tagged object and a tagged object without this component, so
// callers need to test the result.
pReferences* pReferences::FindOnPlayer() {
    nh::GameObject* player = nh::GameObject::FindWithTag("Player");
    return player ? player->GetComponent<pReferences>() : nullptr;
}

} // namespace OrsolinClone
