#include "core/modes/CensoredObjectsController.h"

#include "core/modes/CensoredManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

NH_REGISTER(CensorMaterial, "CensorMaterial")
    .Field("mesh", &CensorMaterial::mesh)
    .Field("skinMesh", &CensorMaterial::skinMesh)
    .Field("censorShader", &CensorMaterial::censorShader)
    .Field("censorColor", &CensorMaterial::censorColor);

NH_REGISTER(CensoredObjectsController, "CensoredObjectsController")
    .Field("objects", &CensoredObjectsController::objects)
    .Field("materialObjects", &CensoredObjectsController::materialObjects)
    .Field("disableObjects", &CensoredObjectsController::disableObjects);

namespace {

void Swap(nh::Renderer& renderer, CensorMaterial& entry) {
    // Without a stand-in material the renderer keeps its own rather than drawing with none.
    if (!entry.censorMaterial) return;
    // The old material has to be read before the next line replaces it on the renderer.
    entry.originalMaterial = renderer.sharedMaterial();
    renderer.SetSharedMaterial(entry.censorMaterial);
}

} // namespace

void CensoredObjectsController::Awake() {
    if (!CensoredManager::globalIsCensored) {
        // Empty references are skipped. Materials and disableObjects stay untouched on this path.
        for (const auto& ref : objects)
            if (nh::GameObject* object = ref.Get()) object->SetActive(false);
        gameObject().SetActive(false);
        return;
    }
    for (const auto& ref : objects)
        if (nh::GameObject* object = ref.Get()) object->SetActive(true);
    for (CensorMaterial& entry : materialObjects) {
        // A material given in code takes precedence over the shader name. With neither,
        // censorMaterial stays null and Swap leaves the renderer alone.
        if (!entry.censorMaterial && !entry.censorShader.empty()) {
            entry.censorMaterial = std::make_shared<nh::Material>(entry.censorShader);
            entry.censorMaterial->SetColor(entry.censorColor);
        }
        if (nh::MeshRenderer* mesh = entry.mesh.Get()) Swap(*mesh, entry);
        if (nh::Renderer* skin = entry.skinMesh.Get()) Swap(*skin, entry);
    }
    // Hiding comes last, so an object listed in both objects and disableObjects ends up hidden.
    for (const auto& ref : disableObjects)
        if (nh::GameObject* object = ref.Get()) object->SetActive(false);
}
