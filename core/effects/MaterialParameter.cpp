/*
 * Polls two keys and writes a stretch flag straight into the matching shared materials, so it
 * stays set in them after the call.
 */
#include "core/effects/MaterialParameter.h"

#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

NH_REGISTER(MaterialParameter, "MaterialParameter")
    .Field("ps1Shader", &MaterialParameter::ps1Shader)
    .Field("Stretching", &MaterialParameter::Stretching)
    .Op("ToggleStretching", &MaterialParameter::ToggleStretching);

void MaterialParameter::Update() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    // If both keys go down in one frame, "m" is handled last and stretching ends up off.
    if (input.GetKeyDown("n")) ToggleStretching(true);
    if (input.GetKeyDown("m")) ToggleStretching(false);
}

// Shader names must match exactly, and empty material slots are skipped. A material used by
// several renderers is simply written again with the same value.
void MaterialParameter::ToggleStretching(bool textureStretching) {
    // Shared materials: every renderer drawing with one shows the change in the same frame.
    for (nh::MeshRenderer* renderer : nh::FindObjectsOfType<nh::MeshRenderer>(true))
        for (const auto& material : renderer->sharedMaterials())
            if (material && material->shaderName() == ps1Shader)
                material->SetFloat("_Stretch", textureStretching ? 1 : 0);
}
