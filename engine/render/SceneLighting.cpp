/*
 * Saves the current world's ambient light on enable, puts the component's own in its place and
 * writes the saved one back on disable.
 */
#include "engine/render/SceneLighting.h"

#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace nh {

NH_REGISTER(SceneLighting, "SceneLighting").Field("ambientLight", &SceneLighting::ambientLight);

void SceneLighting::OnEnable() {
    RenderSystem& render = RenderSystem::Of(World::Current());
    // Must be read before the next line overwrites it.
    previous_ = render.ambientLight;
    render.ambientLight = ambientLight;
}

void SceneLighting::OnDisable() {
    // With no current world there is nothing to restore.
    if (World* world = World::CurrentOrNull()) RenderSystem::Of(*world).ambientLight = previous_;
}

} // namespace nh
