#pragma once

#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

class DynamicResolution;
namespace nh {
class BoxCollider;
class Collider;
class GameObject;
class Light;
class MeshRenderer;
} // namespace nh
namespace Detectable {
class LightDetectCast;
}

// A lighting room of the house: a trigger volume around the room. Every room starts dark; the player's
// body (collider tagged "Player") entering the volume makes it the lit room of the scene's
// LightCullManager: this room's lamps and the lamps of its connected rooms go on, every other lamp goes
// off, and only this room's lamps count for the light level the killer sees the player by.
//
// Entering also sets the camera's resolution scaler: a room marked low-resolution drops to 0.5
// (returnResolution 0.5) while performance mode is on, and leaves it alone outside it; other rooms go
// back to 1 (returnResolution 1).
class LightRoom : public nh::Component, public nh::ContactListener {
public:
    std::string roomName;
    nh::Ref<nh::GameObject> mesh; // kept for scene data
    std::vector<nh::Ref<nh::Light>> lights;
    // The light-detect casts on the room's lamps, found at wake.
    std::vector<nh::Ref<Detectable::LightDetectCast>> detectLight;
    std::vector<nh::Ref<LightRoom>> connectedRooms;
    std::vector<nh::Ref<nh::BoxCollider>> doors; // kept for scene data
    std::vector<nh::Ref<nh::MeshRenderer>> renderers;
    bool LowRezRoom = false;
    nh::Ref<DynamicResolution> resolution; // the camera's resolution scaler; may be empty

    // Makes this room the lit room (the player entered it).
    void ActivateLightRoom();
    // For scene events: switch the room's renderers, or add one to them.
    void ActivateRenderers(bool value);
    void AddRenderers(nh::MeshRenderer* newMesh);

    void OnTriggerEnter(nh::Collider& other) override;

protected:
    void Awake() override;

private:
    void SetResolution();
};
