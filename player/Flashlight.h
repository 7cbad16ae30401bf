#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace nh {
class AudioSource;
class GameObject;
class Transform;
} // namespace nh

namespace OrsolinClone {
class PlayerStates;
}

// The hand-held flashlight on the player. Found through the special item "Flashlight"; the input action
// "Flashlight" raises it (0.25 s, then the light comes on) or lowers it (the light goes out at once).
//
// Rules callers rely on:
// - `flashlightOn` changes when a raise or lower starts; Message::FlashlightToggleEvent is raised when it ends.
// - Presses during a raise or lower are ignored. A raise or lower started any other way (death, a load)
//   first stops the one running, so a death during the raise leaves the light off.
// - Enabling always starts lowered and dark, whatever the flags say; a raise or lower cut short by
//   disabling does not finish later.
class Flashlight : public nh::Component {
public:
    nh::Ref<nh::GameObject> flashlightModel;
    nh::Ref<nh::GameObject> _light;
    nh::Ref<nh::Transform> OnPt;
    nh::Ref<nh::Transform> OffPt;
    nh::Ref<nh::AudioSource> flashlightClickAudio;
    nh::Ref<OrsolinClone::PlayerStates> pStates; // may be empty: then every mode allows the flashlight
    bool flashlightOn = false;
    bool flashlightCollected = false;
    bool switching = false;

    void PickUp(std::string id);
    void FlashlightPressed();
    void ToggleFlashlight();
    void FlashLightOn();
    void FlashLightOff();
    void Load(bool isOn, bool isCollected);
    bool GetIsOn() const { return flashlightOn; }
    bool GetIsCollected() const { return flashlightCollected; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Moves the model to `pose`, then runs `done`; stops the raise or lower already running.
    void Swing(nh::Transform* pose, void (Flashlight::*done)());
    void Raised();
    void Lowered();
    void OnPlayerDied() { FlashLightOff(); }

    nh::Tween swing_;
    int pressHandler_ = -1;
};
