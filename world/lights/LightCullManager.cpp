/*
 * Holds the lists of lamps and casts now in use and switches them together. Rooms reach it through
 * the static instance, replace the lists and call SetLights around the change. Renderers are a
 * separate list that lamp switching does not touch.
 */
#include "world/lights/LightCullManager.h"

#include "characters/LightDetectCast.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "world/lights/LightRoom.h"

NH_REGISTER(LightCullManager, "LightCullManager")
    .Field("AllRooms", &LightCullManager::AllRooms)
    .Field("ManualRooms", &LightCullManager::ManualRooms)
    .Field("ManualRoomsHolder", &LightCullManager::ManualRoomsHolder)
    .Field("exceptionList", &LightCullManager::exceptionList)
    .Field("doors", &LightCullManager::doors)
    .Field("renderers", &LightCullManager::renderers)
    .Field("fsms", &LightCullManager::fsms)
    .Op("SetLights", &LightCullManager::SetLights)
    .Op("SetRenderers", &LightCullManager::SetRenderers);

// The static instance is not tied to any one object's life, so it is also cleared by the session
// reset.
NH_STATIC_RESET(LightCullManager, Session, LightCullManager::instance = nullptr);

void LightCullManager::Awake() {
    if (!instance) instance = this;
}

void LightCullManager::OnDestroy() {
    // Only the manager that holds the slot clears it; a later one being destroyed must not unhook
    // the first.
    if (instance.Get() == this) instance = nullptr;
}

void LightCullManager::SetLights(bool value) {
    if (activeLights.empty()) return;
    // Neighbouring rooms may list the same lamp twice, which is harmless because each pass sets
    // one value rather than toggling.
    for (const nh::Ref<nh::Light>& lamp : activeLights)
        if (nh::Light* light = lamp.Get()) light->SetEnabled(value);
    for (const nh::Ref<Detectable::LightDetectCast>& cast : lightCast)
        if (Detectable::LightDetectCast* c = cast.Get()) c->SetEnabled(value);
}

void LightCullManager::SetRenderers(bool value) {
    for (const nh::Ref<nh::MeshRenderer>& renderer : renderers)
        if (nh::MeshRenderer* r = renderer.Get()) r->SetEnabled(value);
}
