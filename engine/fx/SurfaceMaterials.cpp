/*
 * Gives materials to mesh renderers that have none, using tag and layer rules. For each such
 * renderer, Apply climbs from its object up to this component's own object, and the first match
 * found by FirstMatch wins.
 */
#include "engine/fx/SurfaceMaterials.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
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

namespace {

const Material* FirstMatch(const std::vector<SurfaceMaterialRule>& rules, const GameObject& object,
                           const std::string& layerName, std::shared_ptr<Material>& found) {
    for (const SurfaceMaterialRule& rule : rules) {
        if (!rule.material) continue;
        // A rule with a tag ignores its layer even when the tag does not match. A rule with
        // neither matches nothing.
        const bool matches =
            rule.tag.empty() ? !rule.layer.empty() && rule.layer == layerName : object.tag() == rule.tag;
        if (matches) return (found = rule.material).get();
    }
    return nullptr;
}

} // namespace

int SurfaceMaterials::Apply() {
    int dressed = 0;
    for (MeshRenderer* renderer : gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        // Skipping renderers that have a material also makes a repeated Apply leave earlier
        // results alone and not count them again.
        if (renderer->sharedMaterial()) continue;
        const GameObject& object = renderer->gameObject();
        const std::string& layerName = LayerMask::LayerToName(object.layer());
        // The rules of a dressing nearer the renderer (a kitchen's inside a house's) come first.
        std::shared_ptr<Material> found;
        // Nearer rules win even when the outer component runs first, so the order in which nested
        // ones start does not change the result.
        for (const Transform* at = &renderer->transform(); at && !found; at = at->parent()) {
            for (const SurfaceMaterials* dressing : at->gameObject().GetComponents<SurfaceMaterials>())
                if (FirstMatch(dressing->rules, object, layerName, found)) break;
            // The climb includes this object but goes no higher; rules further up are left to
            // their own component's Apply.
            if (at == &transform()) break;
        }
        if (!found) continue;
        renderer->SetSharedMaterial(std::move(found));
        ++dressed;
    }
    return dressed;
}

} // namespace nh
