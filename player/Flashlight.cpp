/*
 * Raises and lowers a hand-held light model by chaining a timed swing to a finishing step. A press
 * passes the switching guard, then the collected and player-mode checks, and ends in FlashLightOn
 * or FlashLightOff, which hand Swing a pose and the method to run on arrival. PickUp, Load and a
 * player death join that chain further down, so neither the guard nor the mode check applies to
 * them. swing_ holds the running sequence, and switching stays true until Raised, Lowered or
 * OnEnable clears it.
 */
#include "player/Flashlight.h"

#include "core/hub/Message.h"
#include "core/tables/InputNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "player/PlayerStates.h"

NH_REGISTER(Flashlight, "Flashlight")
    .Field("flashlightModel", &Flashlight::flashlightModel)
    .Field("_light", &Flashlight::_light)
    .Field("OnPt", &Flashlight::OnPt)
    .Field("OffPt", &Flashlight::OffPt)
    .Field("flashlightClickAudio", &Flashlight::flashlightClickAudio)
    .Field("pStates", &Flashlight::pStates)
    .Field("flashlightOn", &Flashlight::flashlightOn)
    .Field("flashlightCollected", &Flashlight::flashlightCollected)
    .Op("PickUp", &Flashlight::PickUp)
    .Op("ToggleFlashlight", &Flashlight::ToggleFlashlight)
    .Op("FlashLightOn", &Flashlight::FlashLightOn)
    .Op("FlashLightOff", &Flashlight::FlashLightOff);

namespace {

using States = OrsolinClone::PlayerStates::States;

constexpr float SwingSeconds = 0.25f;

void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* o = object.Get()) o->SetActive(active);
}

// Modes not listed refuse the flashlight, so a new mode blocks it until it is added here.
// ToggleFlashlight alone asks this.
bool AllowsFlashlight(States mode) {
    switch (mode) {
    case States::Normal:
    case States::Swimming:
    case States::Ladder:
    case States::Hiding:
    case States::MousePuzzle: return true;
    default: return false;
    }
}

} // namespace

void Flashlight::OnEnable() {
    swing_.Kill(false);
    // A swing cut short by disabling never reaches Raised or Lowered, so the flag is cleared here;
    // left true, it would make FlashlightPressed ignore every press.
    switching = false;
    if (nh::GameObject* model = flashlightModel.Get())
        if (nh::Transform* down = OffPt.Get()) model->transform().SetLocalPosition(down->localPosition());
    SetActive(flashlightModel, false);
    SetActive(_light, false);
    // The handler captures a bare `this`, so the id is kept for OnDisable to remove it.
    pressHandler_ = nh::InputSystem::Of(world()).player().AddInputEventHandler(
        [this](const auto&) { FlashlightPressed(); }, nh::InputActionEventType::ButtonJustPressed,
        InputNames::Flashlight);
    Message::PickUpSpecialItemEvent.Add(this, &Flashlight::PickUp);
    Message::PlayerDied.Add(this, &Flashlight::OnPlayerDied);
}

void Flashlight::OnDisable() {
    if (nh::World* world = &gameObject().world())
        nh::InputSystem::Of(*world).player().RemoveInputEventHandler(pressHandler_);
    pressHandler_ = -1;
    Message::PickUpSpecialItemEvent.Remove(this, &Flashlight::PickUp);
    Message::PlayerDied.Remove(this, &Flashlight::OnPlayerDied);
}

void Flashlight::OnDestroy() { swing_.Kill(false); }

void Flashlight::PickUp(std::string id) {
    nh::Log::Info("Call PickUp");
    if (id != "Flashlight") return;
    // Must be set before FlashLightOn, which returns at once while the flashlight is not
    // collected.
    flashlightCollected = true;
    Message::FlashlightCollected.Raise(true);
    FlashLightOn();
}

void Flashlight::FlashlightPressed() {
    if (!switching) ToggleFlashlight();
}

void Flashlight::ToggleFlashlight() {
    if (!flashlightCollected) return;
    if (const OrsolinClone::PlayerStates* states = pStates.Get(); states && !AllowsFlashlight(states->StateCheck()))
        return;
    if (flashlightOn)
        FlashLightOff();
    else
        FlashLightOn();
}

void Flashlight::FlashLightOn() {
    if (!flashlightCollected) return;
    switching = true;
    if (nh::AudioSource* click = flashlightClickAudio.Get()) click->Play();
    SetActive(flashlightModel, true);
    flashlightOn = true;
    Swing(OnPt.Get(), &Flashlight::Raised);
}

void Flashlight::FlashLightOff() {
    if (!flashlightCollected) return;
    switching = true;
    if (nh::AudioSource* click = flashlightClickAudio.Get()) click->Play();
    flashlightOn = false;
    // The model stays visible while it swings down; Lowered hides it.
    SetActive(_light, false);
    Swing(OffPt.Get(), &Flashlight::Lowered);
}

void Flashlight::Swing(nh::Transform* pose, void (Flashlight::*done)()) {
    // A raise must never finish after a lower has begun (a death during the raise would light it again).
    swing_.Kill(false);
    nh::Sequence sequence = nh::Sequence::Create();
    nh::GameObject* model = flashlightModel.Get();
    if (model && pose)
        sequence.Append(nh::TweenLocalMove(model->transform(), pose->localPosition(), SwingSeconds));
    else
        sequence.AppendInterval(SwingSeconds);
    // The callback holds a Ref, not `this`, so it does nothing once the component is gone.
    sequence.AppendCallback([self = nh::Ref<Flashlight>(this), done] {
        if (Flashlight* f = self.Get()) (f->*done)();
    });
    swing_ = sequence;
}

void Flashlight::Raised() {
    SetActive(_light, true);
    Message::FlashlightToggleEvent.Raise(true);
    switching = false;
}

void Flashlight::Lowered() {
    SetActive(flashlightModel, false);
    Message::FlashlightToggleEvent.Raise(false);
    switching = false;
}

void Flashlight::Load(bool isOn, bool isCollected) {
    flashlightOn = isOn;
    flashlightCollected = isCollected;
    Message::FlashlightCollected.Raise(isCollected);
    // A saved lit flashlight is replayed as an ordinary raise, click included, so the light itself
    // follows 0.25 s later.
    if (isOn && isCollected) FlashLightOn();
}
