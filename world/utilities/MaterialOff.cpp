/*
 * Switches one renderer off in Start and stops shadow casting on the object's own mesh renderer.
 */
#include "world/utilities/MaterialOff.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

NH_REGISTER(MaterialOff, "MaterialOff").Field("render", &MaterialOff::render);

void MaterialOff::Start() {
    if (!render) render = nh::Ref<nh::Renderer>(GetComponent<nh::Renderer>());
    if (nh::Renderer* renderer = render.Get()) renderer->SetEnabled(false);
    // Looked up on this object even when `render` points to a renderer elsewhere.
    if (auto* mesh = GetComponent<nh::MeshRenderer>()) mesh->shadowCastingMode = nh::ShadowCastingMode::Off;
}
