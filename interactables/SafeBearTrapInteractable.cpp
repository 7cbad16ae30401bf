#include "interactables/SafeBearTrapInteractable.h"

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "player/Inventory.h"
#include "player/pReferences.h"

namespace OrsolinClone {

NH_REGISTER(SafeBearTrapKillerTrigger, "SafeBearTrapKillerTrigger")
    .Field("trapTime", &SafeBearTrapKillerTrigger::trapTime)
    .Field("closedDegrees", &SafeBearTrapKillerTrigger::closedDegrees)
    .Field("trapClosedAudio", &SafeBearTrapKillerTrigger::trapClosedAudio)
    .Field("trapOpeningAudio", &SafeBearTrapKillerTrigger::trapOpeningAudio)
    .Field("trapRight", &SafeBearTrapKillerTrigger::trapRight)
    .Field("trapLeft", &SafeBearTrapKillerTrigger::trapLeft)
    .Field("renderers", &SafeBearTrapKillerTrigger::renderers)
    .Field("isOpen", &SafeBearTrapKillerTrigger::isOpen)
    .Field("safeTrapItem", &SafeBearTrapKillerTrigger::safeTrapItem)
    .Op("TrapOpenAnimation", &SafeBearTrapKillerTrigger::TrapOpenAnimation)
    .Op("TrapCloseAnimation", &SafeBearTrapKillerTrigger::TrapCloseAnimation);

NH_REGISTER(SafeBearTrapInteractable, "SafeBearTrapInteractable")
    .Base<ItemInteractable>()
    .Field("isSetUp", &SafeBearTrapInteractable::isSetUp)
    .Field("safeBearTrap", &SafeBearTrapInteractable::safeBearTrap)
    .Field("caughtKiller", &SafeBearTrapInteractable::caughtKiller)
    .Field("IgnoreTrapCollector", &SafeBearTrapInteractable::IgnoreTrapCollector)
    .Op("SetUp", &SafeBearTrapInteractable::SetUp)
    .Op("LoadSetup", &SafeBearTrapInteractable::LoadSetup);

namespace {
constexpr float JawSeconds = 0.1f;
}

void SafeBearTrapKillerTrigger::Awake() {
    if (!safeTrapItem) safeTrapItem = gameObject().GetComponentInParent<SafeBearTrapInteractable>(true);
}

SafeBearTrapInteractable* SafeBearTrapKillerTrigger::Item() {
    if (!safeTrapItem) safeTrapItem = gameObject().GetComponentInParent<SafeBearTrapInteractable>(true);
    return safeTrapItem.Get();
}

void SafeBearTrapKillerTrigger::TrapOpenAnimation() {
    if (SafeBearTrapInteractable* item = Item()) item->isSetUp = true;
    isOpen = true;
    if (nh::AudioSource* ticks = trapOpeningAudio.Get()) ticks->Stop();
    if (nh::Transform* right = trapRight.Get()) nh::TweenLocalRotate(*right, nh::Vector3::zero(), JawSeconds);
    if (nh::Transform* left = trapLeft.Get()) nh::TweenLocalRotate(*left, nh::Vector3::zero(), JawSeconds);
}

void SafeBearTrapKillerTrigger::TrapCloseAnimation() {
    if (!isOpen) return;
    if (SafeBearTrapInteractable* item = Item()) item->isSetUp = false;
    isOpen = false;
    if (nh::AudioSource* snap = trapClosedAudio.Get()) snap->Play();
    if (nh::Transform* right = trapRight.Get()) nh::TweenLocalRotate(*right, {0, 0, closedDegrees}, JawSeconds);
    if (nh::Transform* left = trapLeft.Get()) nh::TweenLocalRotate(*left, {0, 0, -closedDegrees}, JawSeconds);
    gameObject().SetActive(false);
}

void SafeBearTrapInteractable::Awake() {
    ItemInteractable::Awake();
    Message::SaveBearTrap.Raise(&gameObject());
}

void SafeBearTrapInteractable::OnEnable() {
    if (pReferences* refs = pReferences::FindOnPlayer()) inventoryRef = refs->inventory;
}

void SafeBearTrapInteractable::Interact() {
    if (caughtKiller) return;
    ItemInteractable::Interact();
}

void SafeBearTrapInteractable::Equip() {
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get(); jaws && jaws->gameObject().activeSelf())
        jaws->TrapCloseAnimation();
    ItemInteractable::Equip();
}

void SafeBearTrapInteractable::Use() {
    ItemInteractable::Use();
    SetUp();
}

void SafeBearTrapInteractable::SetUp() {
    nh::Log::Info("Set up trap");
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get()) {
        jaws->gameObject().SetActive(true);
        jaws->TrapOpenAnimation();
    }
    // A trap made before the player (earlier in the scene) found no inventory when it was enabled.
    if (!inventoryRef) OnEnable();
    if (Inventory* inventory = inventoryRef.Get()) inventory->DropItem();
}

void SafeBearTrapInteractable::LoadSetup() {
    isSetUp = true;
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get()) {
        jaws->gameObject().SetActive(true);
        jaws->TrapOpenAnimation();
    }
}

} // namespace OrsolinClone
