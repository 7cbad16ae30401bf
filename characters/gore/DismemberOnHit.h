#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/decl/DamageType.h"

namespace nh {
class Collider;
class Transform;
} // namespace nh

namespace Humanoid {
class Dismember;
}

class DecalPainterSkinnedMesh;
class GibSpawner;
class SpawnDecalRaycastComponent;
class VictimDismemberModel;

// Lets weapons take a dead captive's body apart: a shot or a blade on one of its parts chops the limb
// that part belongs to (its outermost segment left, as the killer chops), the head or the last part, and
// the wound bleeds, throws gibs and sprays blood around it.
class DismemberOnHit : public nh::Component {
public:
    nh::Ref<VictimDismemberModel> model; // the own one when empty
    nh::Ref<GibSpawner> gibs;
    nh::Ref<SpawnDecalRaycastComponent> bloodSpray;
    nh::Ref<DecalPainterSkinnedMesh> woundPaint; // paints the wound onto the part that was hit
    // A body that is a ragdoll loses its head to this cut (the head falls away) instead of hiding it.
    nh::Ref<Humanoid::Dismember> headCut;

    // Which chop a hit on this object means: 0-3 a limb, 4 the head, 5 the last part; -1 none of its parts.
    int ChopFor(const nh::Transform& hit) const;
    void Hit(const nh::Transform& hit, nh::Vector3 point);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    VictimDismemberModel* Model() const;
    void Shot(nh::Collider* collider, float amount, nh::Vector3 point);
    void Struck(nh::Transform* body, nh::Vector3 point, nh::Vector3 normal, float amount, DamageType type);
    bool CutHead();
    bool headIsCut_ = false;
};
