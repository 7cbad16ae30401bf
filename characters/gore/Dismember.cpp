/*
 * Splits one ragdoll into two objects. Chop clones the model while it is still whole, then strips
 * the source down to the cut bone's subtree and the clone down to everything else, so each side
 * simulates only its own half. The order matters: clone before stripping, free the cut bone before
 * hanging the source under it, and ignore collisions once the surplus colliders are gone. Clones
 * are recorded in spawnedRagdolls and destroyed along with this component.
 */
#include "characters/gore/Dismember.h"

#include "characters/CharacterModel.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/data/Instantiate.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"

namespace Humanoid {

using GoreCap = Dismember::GoreCap;
NH_REGISTER(GoreCap, "Dismember.GoreCap")
    .Field("capTemplate", &Dismember::GoreCap::capTemplate)
    .Field("posOffset", &Dismember::GoreCap::posOffset)
    .Field("rotOffset", &Dismember::GoreCap::rotOffset)
    .Field("scale", &Dismember::GoreCap::scale);

NH_REGISTER(Dismember, "Dismember")
    .Field("aboveCutCap", &Dismember::aboveCutCap)
    .Field("belowCutCap", &Dismember::belowCutCap)
    .Op("ChopByName", &Dismember::ChopByName);

namespace {

// Joints go before the body they are attached to. Removal is immediate because Chop goes on to ask
// the cut bone's joints for their connected body and to collect the remaining colliders, and both
// steps must see the result.
void StripPhysics(nh::GameObject& object) {
    nh::World& world = object.transform().gameObject().world();
    for (nh::Joint* joint : object.GetComponents<nh::Joint>()) world.DestroyImmediate(*joint);
    for (nh::Collider* collider : object.GetComponents<nh::Collider>()) world.DestroyImmediate(*collider);
    if (nh::Rigidbody* body = object.GetComponent<nh::Rigidbody>()) world.DestroyImmediate(*body);
}

// Every object under `root` except `keep` and what hangs from it.
void StripAllBut(nh::Transform& root, const nh::Transform& keep) {
    // Returning here leaves the whole kept subtree untouched, since the recursion never gets below
    // it.
    if (&root == &keep) return;
    StripPhysics(root.gameObject());
    for (int i = 0; i < root.childCount(); ++i) StripAllBut(*root.GetChild(i), keep);
}

// The cut-off part starts inside the body it came from and falls through it: its bodies and the
// body's never meet.
void KeepApart(const nh::GameObject& part, const nh::GameObject& body) {
    // Called after stripping, so the lists hold just the surviving colliders. Every pair needs its
    // own call: 3 active colliders on the part and 10 on the body make 30.
    const std::vector<nh::Collider*> ours = part.GetComponentsInChildren<nh::Collider>();
    const std::vector<nh::Collider*> theirs = body.GetComponentsInChildren<nh::Collider>();
    for (nh::Collider* a : ours)
        for (nh::Collider* b : theirs)
            if (a->isActiveAndEnabled() && b->isActiveAndEnabled()) nh::Physics::IgnoreCollision(*a, *b);
}

// Local scales multiply down the hierarchy: measured against the cut bone's parent, the cut bone
// ends at 0.01 and its child at 0.0001, so the limb collapses towards the joint.
void StripAndShrink(nh::Transform& root) {
    StripPhysics(root.gameObject());
    root.SetLocalScale(nh::Vector3::one() * 0.01f);
    for (int i = 0; i < root.childCount(); ++i) StripAndShrink(*root.GetChild(i));
}

} // namespace

nh::GameObject* Dismember::GoreCap::Spawn(nh::Transform& parent) const {
    if (capTemplate.empty()) return nullptr;
    nh::GameObject* cap = nh::InstantiateTemplate(capTemplate, &parent);
    if (!cap) return nullptr;
    cap->transform().SetLocalPosition(posOffset);
    cap->transform().SetLocalRotation(nh::Quaternion::Euler(rotOffset));
    // The start is a fixed 0.1 whatever `scale` is: with a scale of 2 the cap grows from 0.1 to 2.
    cap->transform().SetLocalScale(nh::Vector3::one() * 0.1f);
    nh::TweenScale(cap->transform(), scale, 1.0f);
    return cap;
}

nh::GameObject* Dismember::Chop(CharacterModel& model, BoneName bone) {
    model.SetReferences();
    nh::Transform* cut = model.Bone(bone);
    if (!cut) {
        nh::Log::Warning("Dismember on '", gameObject().name(), "': the model has no bone ", ToString(bone));
        return nullptr;
    }
    // An animator left on would go on posing bones that are about to be torn apart. The clone is
    // made after this, from a source that is no longer animated.
    if (nh::Animator* animator = model.avatar.Get()) animator->SetEnabled(false);
    nh::Transform& source = model.transform();
    nh::GameObject* copy = nh::Instantiate(model.gameObject(), source.position(), source.rotation(), source.parent());
    if (!copy) return nullptr;
    auto* copyModel = copy->GetComponent<CharacterModel>();
    if (copyModel) {
        // Drops the state carried over from the source before the references are set again, so
        // that Bone() below can answer with the clone's own bones.
        copyModel->alreadySet = false;
        copyModel->Armature.clear();
        copyModel->SetReferences();
    }
    spawnedRagdolls.push_back(copy);

    // The source keeps only the cut-off part, and hides the rest under it.
    StripAllBut(source, *cut);
    // The cut bone's own joint held it to a body just taken away: left alone it would pin the part to
    // the world where it hangs.
    for (nh::Joint* joint : cut->gameObject().GetComponents<nh::Joint>())
        if (!joint->connectedBody()) world().DestroyImmediate(*joint);
    // The cut bone leaves the source first, keeping its world pose. Only then can the source go
    // under it, because a parent cannot hang from its own descendant.
    cut->SetParent(source.parent(), true);
    source.SetParent(cut, false);
    source.SetLocalPosition(nh::Vector3::zero());
    source.SetLocalScale(nh::Vector3::one() * 0.01f);

    // The copy keeps the body and hides the cut-off part.
    nh::Transform* copyCut = copyModel ? copyModel->Bone(bone) : nullptr;
    if (copyCut) StripAndShrink(*copyCut);
    KeepApart(cut->gameObject(), *copy);
    // The cut-off part wears its cap on the cut bone itself. The body wears its cap on the bone
    // above, since anything placed under the clone's shrunken cut bone would shrink with it.
    aboveCutCap.Spawn(*cut);
    if (copyCut && copyCut->parent()) belowCutCap.Spawn(*copyCut->parent());
    return copy;
}

// Works on the CharacterModel of this same object. An unknown bone name and a missing model end in
// the same warning. The clone is not returned, but it stays reachable through spawnedRagdolls.
void Dismember::ChopByName(const std::string& bone) {
    const std::optional<BoneName> which = BoneFromName(bone);
    CharacterModel* model = gameObject().GetComponent<CharacterModel>();
    if (!which || !model) {
        nh::Log::Warning("Dismember on '", gameObject().name(), "': cannot chop at '", bone, "'");
        return;
    }
    Chop(*model, *which);
}

void Dismember::OnDestroy() {
    // A clone may already be gone by now; its reference then gives null and is passed over.
    for (const nh::Ref<nh::GameObject>& copy : spawnedRagdolls)
        if (nh::GameObject* c = copy.Get()) world().Destroy(*c);
    spawnedRagdolls.clear();
}

} // namespace Humanoid
