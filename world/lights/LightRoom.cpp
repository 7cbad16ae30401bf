/*
 * Switches the house's lighting to this room when the player enters its trigger. Awake turns the
 * room's lamps off and collects their detect casts; ActivateLightRoom later hands both lists to
 * the shared LightCullManager and adds the connected rooms' lamps. There is no handler for
 * leaving, so a room stays lit until another one is activated.
 */
#include "world/lights/LightRoom.h"

#include "characters/LightDetectCast.h"
#include "core/platform/DynamicResolution.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "world/lights/LightCullManager.h"

NH_REGISTER(LightRoom, "LightRoom")
    .Field("roomName", &LightRoom::roomName)
    .Field("mesh", &LightRoom::mesh)
    .Field("lights", &LightRoom::lights)
    .Field("connectedRooms", &LightRoom::connectedRooms)
    .Field("doors", &LightRoom::doors)
    .Field("renderers", &LightRoom::renderers)
    .Field("LowRezRoom", &LightRoom::LowRezRoom)
    .Field("resolution", &LightRoom::resolution)
    .Op("ActivateLightRoom", &LightRoom::ActivateLightRoom)
    .Op("ActivateRenderers", &LightRoom::ActivateRenderers)
    .Op("AddRenderers", &LightRoom::AddRenderers);

// Every room starts dark: its lamps off and their casts out of the light level.
void LightRoom::Awake() {
    detectLight.clear();
    for (const nh::Ref<nh::Light>& lamp : lights) {
        nh::Light* light = lamp.Get();
        if (!light) continue;
        // A lamp without a cast is still switched off but adds nothing here, so detectLight can be
        // shorter than lights.
        if (auto* cast = light->GetComponent<Detectable::LightDetectCast>()) {
            detectLight.emplace_back(cast);
            cast->SetEnabled(false);
        }
        light->SetEnabled(false);
    }
}

void LightRoom::OnTriggerEnter(nh::Collider& other) {
    if (other.gameObject().CompareTag("Player")) ActivateLightRoom();
}

void LightRoom::ActivateLightRoom() {
    LightCullManager* manager = LightCullManager::instance.Get();
    if (manager) {
        // The old lamps must go off before the lists are replaced; afterwards the manager no
        // longer knows them and they would stay lit.
        manager->SetLights(false);
        manager->lightCast = detectLight;
        // This is a copy, so the lamps appended below do not end up in the room's own list.
        manager->activeLights = lights;
    }
    // Runs even without a manager, so the resolution still follows the room.
    SetResolution();
    if (!manager) return;
    // The connected rooms' lamps light the way, but only this room's count for the killer's view.
    for (const nh::Ref<LightRoom>& connected : connectedRooms)
        if (const LightRoom* room = connected.Get())
            manager->activeLights.insert(manager->activeLights.end(), room->lights.begin(), room->lights.end());
    // Connections are followed one step only: if A connects to B and B to C, entering A lights A
    // and B while C stays dark. Switching on waits until the list is complete.
    manager->SetLights(true);
}

void LightRoom::SetResolution() {
    DynamicResolution* scaler = resolution.Get();
    if (!scaler) return;
    // A low-resolution room outside performance mode leaves the resolution alone.
    float scale;
    // In performance mode a low-resolution room gives 0.5; an ordinary room gives 1.0 in either
    // mode, which undoes an earlier 0.5.
    if (LowRezRoom) {
        if (!PlatformSceneController::PerformanceMode) return;
        scale = 0.5f;
    } else {
        scale = 1.0f;
    }
    // When the scale already matches, returnResolution is left as it was too.
    if (scaler->CurrentResolution() == scale) return;
    scaler->ChangeResolution(scale);
    scaler->returnResolution = scale;
}

// Works on the room's own renderers, independently of the manager's list and of the lamps.
void LightRoom::ActivateRenderers(bool value) {
    for (const nh::Ref<nh::MeshRenderer>& renderer : renderers)
        if (nh::MeshRenderer* r = renderer.Get()) r->SetEnabled(value);
}

void LightRoom::AddRenderers(nh::MeshRenderer* newMesh) {
    // Null is ignored, but a mesh added twice is stored twice; ActivateRenderers then just sets it
    // to the same value again.
    if (newMesh) renderers.emplace_back(newMesh);
}
