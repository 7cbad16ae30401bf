#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "interactables/decl/LightSwitch.h"

namespace nh {
class AudioSource;
class Collider;
class GameObject;
class Light;
class Transform;
} // namespace nh
namespace OrsolinClone {
class StateInteractable;
}

// Shows one group of objects while on (lamps, glowing shades) and another while off (the dark version
// of a room), mirrored into the state interactable on the same object (state 0 on, state 1 off).
//
// Rules callers rely on:
// - 0.1 s after start the switch applies its start state silently; before that it shows the scene as
//   authored.
// - Only PlayerToggleLightSwitch alerts an enemy: the first one found within the lamp's range with a
//   clear line to the lamp, at most one per toggle. Set-up, loads and the killer's own switching are
//   silent. A switch with no lamp (no `light` and no `turnedOn` objects) alerts nobody.
class LightSwitch : public nh::Component {
public:
    nh::Ref<nh::Transform> WayPt;
    bool StartToggle = true;
    bool Toggle = true;
    nh::Ref<nh::Light> light;
    std::vector<nh::Ref<nh::GameObject>> turnedOn;
    std::vector<nh::Ref<nh::GameObject>> turnedOff;
    nh::Ref<nh::AudioSource> turnedOnAudio;
    nh::Ref<nh::AudioSource> turnedOffAudio;
    bool debugMode = false;
    nh::Ref<nh::Collider> collider;
    uint32_t alertOverlapSphereLayers = 0;
    uint32_t alertRaycastLayers = 0;
    nh::Ref<OrsolinClone::StateInteractable> stateInteractable;

    void ToggleLightSwitch(bool toggle);
    void ToggleLightSwitchAudio(bool toggle);
    void SetToDefault();
    bool IsDefault() const { return Toggle == StartToggle; }
    void PlayerToggleLightSwitch(bool toggle);

protected:
    void Start() override;

private:
    void AlertEnemyThatSeesTheLamp();
};
