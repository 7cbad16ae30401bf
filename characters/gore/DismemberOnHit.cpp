/*
 * Turns weapon hits into losses on a victim's body. Shot and Struck feed Hit, which asks ChopFor
 * what the struck transform means, paints the wound, and applies the chop through
 * VictimDismemberModel, or through a real cut when a ragdoll's head is hit; gibs and spray follow
 * at the hit point. The events are not filtered by victim on arrival: a hit unrelated to this body
 * ends when ChopFor finds no part.
 */
#include "characters/gore/DismemberOnHit.h"

#include <vector>

#include "characters/CharacterModel.h"
#include "characters/gore/CharacterRagdoll.h"
#include "characters/gore/DecalPainterSkinnedMesh.h"
#include "characters/gore/Dismember.h"
#include "characters/gore/GibSpawner.h"
#include "characters/gore/SpawnDecalRaycast.h"
#include "characters/gore/VictimDismemberModel.h"
#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(DismemberOnHit, "DismemberOnHit")
    .Field("model", &DismemberOnHit::model)
    .Field("gibs", &DismemberOnHit::gibs)
    .Field("bloodSpray", &DismemberOnHit::bloodSpray)
    .Field("woundPaint", &DismemberOnHit::woundPaint)
    .Field("headCut", &DismemberOnHit::headCut);

void DismemberOnHit::OnEnable() {
    Message::GunDamageEvent.Add(this, &DismemberOnHit::Shot);
    Message::HumanoidEvents::SpecialDamageEvent.Add(this, &DismemberOnHit::Struck);
}

void DismemberOnHit::OnDisable() {
    Message::GunDamageEvent.Remove(this, &DismemberOnHit::Shot);
    Message::HumanoidEvents::SpecialDamageEvent.Remove(this, &DismemberOnHit::Struck);
}

VictimDismemberModel* DismemberOnHit::Model() const {
    return model.Get() ? model.Get() : gameObject().GetComponent<VictimDismemberModel>();
}

// The walk upwards comes first, and the nearest ancestor listed in `parts` wins. The search
// downwards runs only if nothing from the hit object up to the root is a part.
int DismemberOnHit::ChopFor(const nh::Transform& hit) const {
    const VictimDismemberModel* body = Model();
    if (!body) return -1;
    const auto chopOf = [&](const nh::Transform& t) {
        for (size_t i = 0; i < body->parts.size(); ++i) {
            const nh::GameObject* part = body->parts[i].Get();
            if (!part || &part->transform() != &t) continue;
            const int index = static_cast<int>(i);
            // Segments are listed limb by limb ahead of the head, so integer division gives the
            // limb: with three segments each, index 7 is 7 / 3 = 2.
            if (index < VictimDismemberModel::HeadPart) return index / VictimDismemberModel::SegmentsPerLimb;
            return index == VictimDismemberModel::HeadPart ? 4 : 5;
        }
        return -1;
    };
    // The part itself or something on it.
    for (const nh::Transform* t = &hit; t; t = t->parent())
        if (const int chop = chopOf(*t); chop >= 0) return chop;
    // A bone: the part nearest below it in the rig (a blow to the chest takes an arm).
    std::vector<const nh::Transform*> level{&hit};
    // Going one level at a time means that a part two levels down never beats one directly below.
    // Within a level the part met first wins.
    while (!level.empty()) {
        std::vector<const nh::Transform*> next;
        for (const nh::Transform* t : level)
            for (const nh::Transform* child : t->children()) {
                if (const int chop = chopOf(*child); chop >= 0) return chop;
                next.push_back(child);
            }
        level = std::move(next);
    }
    return -1;
}

void DismemberOnHit::Hit(const nh::Transform& hit, nh::Vector3 point) {
    VictimDismemberModel* body = Model();
    const int chop = ChopFor(hit);
    if (!body || chop < 0) return;
    // Painting comes before chopping, because a chop may deactivate the very part the painter's
    // ray has to hit.
    if (DecalPainterSkinnedMesh* paint = woundPaint.Get()) {
        // Painted from just outside the wound, looking at it.
        nh::Vector3 out = point - hit.position();
        // A hit right on the transform's origin has no direction to normalize, so this object's
        // forward takes its place. With the point 0.2 to the right of the origin, `out` points
        // right with length 1 and the painter stands 0.5 from the origin.
        out = out.sqrMagnitude() > 1e-6f ? out.normalized() : transform().forward();
        paint->transform().SetPositionAndRotation(point + out * 0.3f, nh::Quaternion::LookRotation(-out));
        paint->Paint(&const_cast<nh::Transform&>(hit).gameObject(), 0.12f);
    }
    // ChopLimb acts on the limb selected just before it and only places the blood; the segment
    // itself is hidden by ChopPart further down.
    if (chop < 4) {
        body->SetChopLimb(chop);
        body->ChopLimb();
    }
    if (chop == 4 && headIsCut_) return; // the fallen head is all that is left of this one
    // For a limb or the last part the first test already decides. A head tries the real cut, and
    // ChopPart hides it only if that cut fails.
    if (chop != 4 || !CutHead()) body->ChopPart(chop);
    if (GibSpawner* pieces = gibs.Get()) {
        pieces->transform().SetPosition(point);
        pieces->Play();
    }
    if (SpawnDecalRaycastComponent* spray = bloodSpray.Get()) {
        spray->transform().SetPosition(point);
        spray->Spawn();
    }
}

// Needs a cutter and, on this same object, a character model and a ragdoll that is currently
// active. Otherwise the false result sends Hit back to hiding the head.
bool DismemberOnHit::CutHead() {
    Humanoid::Dismember* cutter = headCut.Get();
    auto* rig = gameObject().GetComponent<Humanoid::CharacterModel>();
    auto* ragdoll = gameObject().GetComponent<Humanoid::CharacterRagdoll>();
    if (!cutter || !rig || !ragdoll || !ragdoll->isRagdoll()) return false;
    // This object becomes the head that falls away; the copy left hanging is the body.
    headIsCut_ = true;
    return cutter->Chop(*rig, Humanoid::BoneName::head) != nullptr;
}

// A segment hidden by an earlier chop is inactive and takes no more shots. The damage amount is
// ignored.
void DismemberOnHit::Shot(nh::Collider* collider, float, nh::Vector3 point) {
    if (collider && collider->gameObject().activeInHierarchy()) Hit(collider->transform(), point);
}

void DismemberOnHit::Struck(nh::Transform* struck, nh::Vector3 point, nh::Vector3, float, DamageType) {
    if (struck) Hit(*struck, point);
}
