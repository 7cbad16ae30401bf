/*
 * Turns one ray into at most one decal on a chosen character. Paint goes through what the ray hits
 * within 5 units, takes the first hit whose transform is the target or lies below it, and builds
 * the decal object there.
 */
#include "characters/gore/DecalPainterSkinnedMesh.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Decal.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

NH_REGISTER(DecalPainterSkinnedMesh, "DecalPainterSkinnedMesh")
    .Field("damageDecal", &DecalPainterSkinnedMesh::damageDecal)
    .Field("decalColor", &DecalPainterSkinnedMesh::decalColor)
    .Op("PaintTarget", &DecalPainterSkinnedMesh::PaintTarget);

nh::GameObject* DecalPainterSkinnedMesh::Paint(nh::GameObject* target, float size) {
    if (!target) return nullptr;
    const nh::Ray ray(transform().position(), transform().forward());
    for (const nh::RaycastHit& hit : nh::Physics::RaycastAll(ray, 5)) {
        bool onTarget = false;
        // Climbs from the hit transform towards the root, so a collider on a hand still counts
        // when the target is the whole body.
        for (const nh::Transform* t = hit.transform(); t && !onTarget; t = t->parent())
            onTarget = t == &target->transform();
        if (!onTarget) continue;
        nh::GameObject& painted = world().CreateObject("BloodPaint", hit.transform());
        // The negated normal turns the decal's forward into the surface.
        painted.transform().SetPositionAndRotation(hit.point, nh::Quaternion::LookRotation(-hit.normal));
        auto& decal = painted.AddComponent<nh::Decal>();
        decal.size = {size, size};
        decal.color = decalColor;
        // Each decal gets a material of its own, so setting the texture here changes no other
        // decal.
        if (damageDecal) {
            auto material = std::make_shared<nh::Material>();
            material->SetMainTexture(damageDecal);
            decal.material = material;
        }
        return &painted;
    }
    return nullptr;
}
