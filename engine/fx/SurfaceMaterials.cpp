#include "engine/fx/SurfaceMaterials.h"

#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace nh {

NH_REGISTER(SurfaceMaterialRule, "SurfaceMaterialRule")
    .Field("tag", &SurfaceMaterialRule::tag)
    .Field("layer", &SurfaceMaterialRule::layer)
    .Field("material", &SurfaceMaterialRule::material);

NH_REGISTER(SurfaceMaterials, "SurfaceMaterials").Field("rules", &SurfaceMaterials::rules);

int SurfaceMaterials::Apply() {
    int dressed = 0;
    for (MeshRenderer* renderer : gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (renderer->sharedMaterial()) continue;
        const GameObject& object = renderer->gameObject();
        const std::string& layerName = LayerMask::LayerToName(object.layer());
        for (const SurfaceMaterialRule& rule : rules) {
            if (!rule.material) continue;
            const bool matches =
                rule.tag.empty() ? !rule.layer.empty() && rule.layer == layerName : object.tag() == rule.tag;
            if (!matches) continue;
            renderer->SetSharedMaterial(rule.material);
            ++dressed;
            break;
        }
    }
    return dressed;
}

} // namespace nh
