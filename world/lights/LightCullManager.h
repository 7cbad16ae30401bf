#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class LightRoom;
namespace nh {
class BoxCollider;
class GameObject;
class GraphOwner;
class Light;
class MeshRenderer;
class Transform;
} // namespace nh
namespace Detectable {
class LightDetectCast;
}

// The scene's record of what is lit: the lamps of the room the player is in and of the rooms connected
// to it, and the light-detect casts of the player's own room. The rooms (LightRoom) switch it as the
// player walks in; everything else in the house stays dark, which spares the renderer every lamp and
// shadow of the rooms out of reach.
class LightCullManager : public nh::Component {
public:
    // The first manager that wakes; a later one leaves it alone. Cleared when that manager goes.
    static inline nh::Ref<LightCullManager> instance;

    std::vector<nh::Ref<LightRoom>> AllRooms; // scene data: the house's rooms, for its authors
    std::vector<nh::Ref<LightRoom>> ManualRooms;
    nh::Ref<nh::Transform> ManualRoomsHolder;
    std::vector<nh::Ref<nh::GameObject>> exceptionList;
    std::vector<nh::Ref<nh::BoxCollider>> doors;
    std::vector<nh::Ref<nh::Light>> activeLights;                // the lamps on now
    std::vector<nh::Ref<Detectable::LightDetectCast>> lightCast; // the casts counting now
    std::vector<nh::Ref<nh::MeshRenderer>> renderers;            // switched by SetRenderers
    std::vector<nh::Ref<nh::GraphOwner>> fsms;

    // Switches the lamps on now, then their casts; with no lamps on it leaves the casts alone too.
    void SetLights(bool value);
    void SetRenderers(bool value);

protected:
    void Awake() override;
    void OnDestroy() override;
};
