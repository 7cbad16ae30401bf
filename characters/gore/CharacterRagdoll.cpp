/*
 * Switches a character from animation and navigation to physics, once. GoRagdoll finds the bone
 * map, stops whatever else would move the character, turns the HumanoidParts table into parts for
 * BuildRagdoll, then pushes the pelvis and, if asked, hooks one bone. A rig whose pelvis already
 * has a body takes a short path that only collects the existing bodies.
 */
#include "characters/gore/CharacterRagdoll.h"

#include "characters/CharacterModel.h"
#include "characters/Motor2d.h"
#include "characters/NavigationController.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace Humanoid {

NH_REGISTER(CharacterRagdoll, "CharacterRagdoll")
    .Field("model", &CharacterRagdoll::model)
    .Field("totalMass", &CharacterRagdoll::totalMass)
    .Field("layer", &CharacterRagdoll::layer)
    .Field("fallPush", &CharacterRagdoll::fallPush)
    .Field("ragdollOnStart", &CharacterRagdoll::ragdollOnStart)
    .Field("hang", &CharacterRagdoll::hang)
    .Field("hangFrom", &CharacterRagdoll::hangFrom)
    .Field("hangBone", &CharacterRagdoll::hangBone)
    .Op("GoRagdoll", &CharacterRagdoll::GoRagdoll);

namespace {

// A humanoid's bodies, parents first: the bone, where its shape ends, the part it hangs from, its
// thickness, its share of the mass and how far it twists and swings.
struct HumanoidPart {
    BoneName bone;
    // Empty for the head, which has no further bone to end at.
    std::optional<BoneName> end;
    // Index into HumanoidParts, -1 for the root. Inserting or moving a row means renumbering the
    // parents that point past it.
    int parent;
    float radius, share, twist, swing;
};
// The pelvis must stay in row 0, because GoRagdoll pushes bodies_[0]. For example, lowerarm_l
// names parent 3, the row of upperarm_l.
constexpr HumanoidPart HumanoidParts[] = {
    {BoneName::pelvis, BoneName::spine_02, -1, 0.13f, 0.24f, 0, 0},
    {BoneName::spine_02, BoneName::neck_01, 0, 0.14f, 0.20f, 15, 30},
    {BoneName::head, std::nullopt, 1, 0.1f, 0.08f, 30, 40},
    {BoneName::upperarm_l, BoneName::lowerarm_l, 1, 0.05f, 0.03f, 40, 80},
    {BoneName::lowerarm_l, BoneName::hand_l, 3, 0.045f, 0.025f, 10, 70},
    {BoneName::upperarm_r, BoneName::lowerarm_r, 1, 0.05f, 0.03f, 40, 80},
    {BoneName::lowerarm_r, BoneName::hand_r, 5, 0.045f, 0.025f, 10, 70},
    {BoneName::thigh_l, BoneName::calf_l, 0, 0.07f, 0.10f, 20, 50},
    {BoneName::calf_l, BoneName::foot_l, 7, 0.06f, 0.06f, 5, 60},
    {BoneName::thigh_r, BoneName::calf_r, 0, 0.07f, 0.10f, 20, 50},
    {BoneName::calf_r, BoneName::foot_r, 9, 0.06f, 0.06f, 5, 60},
};

} // namespace

void CharacterRagdoll::Start() {
    if (ragdollOnStart) GoRagdoll();
}

void CharacterRagdoll::GoRagdoll() {
    if (isRagdoll_) return;
    CharacterModel* rig = model.Get() ? model.Get() : gameObject().GetComponent<CharacterModel>();
    // Returns before isRagdoll_ is set, so a later call can still succeed once there is a model.
    if (!rig) {
        nh::Log::Warning("CharacterRagdoll on '", gameObject().name(), "': no bone map to build a ragdoll from");
        return;
    }
    rig->SetReferences();
    isRagdoll_ = true;
    // A copy of a body that already went limp (a cut-off half) has its bodies: it keeps them.
    if (nh::Transform* pelvis = rig->Bone(BoneName::pelvis); pelvis && pelvis->GetComponent<nh::Rigidbody>()) {
        // Bones missing from the map are skipped and a bone without a body adds a null, so users
        // of bodies() must test entries and not count on table positions. This path ends without a
        // push or a hook.
        for (const HumanoidPart& p : HumanoidParts)
            if (nh::Transform* bone = rig->Bone(p.bone)) bodies_.push_back(bone->GetComponent<nh::Rigidbody>());
        return;
    }
    // An animator left running would keep writing the bone poses that physics is about to drive.
    if (nh::Animator* animator = rig->avatar.Get()) animator->SetEnabled(false);
    if (auto* controller = gameObject().GetComponent<Agent::NavigationController>()) controller->SetEnabled(false);
    if (auto* motor = gameObject().GetComponent<Motor2d>()) motor->SetEnabled(false);
    if (auto* agent = gameObject().GetComponent<nh::NavMeshAgent>()) agent->SetEnabled(false);
    // Kinematic, so the character's root no longer falls or reacts to forces while the bones carry
    // the movement.
    if (auto* body = gameObject().GetComponent<nh::Rigidbody>()) body->SetIsKinematic(true);
    // Otherwise the standing character's own colliders would overlap the new ones on the bones and
    // push them away.
    for (nh::Collider* own : gameObject().GetComponents<nh::Collider>()) own->SetEnabled(false);

    std::vector<nh::RagdollPart> parts;
    for (const HumanoidPart& p : HumanoidParts) {
        nh::RagdollPart part;
        // A bone the map lacks still gets its entry, with a null bone. Leaving it out would shift
        // the later rows and make their parent indices point at the wrong part.
        part.bone = rig->Bone(p.bone);
        part.end = p.end ? rig->Bone(*p.end) : nullptr;
        part.parent = p.parent;
        part.radius = p.radius;
        // With the default 70, the pelvis gets 70 * 0.24 = 16.8 and each calf 70 * 0.06 = 4.2.
        part.mass = totalMass * p.share;
        part.twistLimit = p.twist;
        part.swingLimit = p.swing;
        parts.push_back(part);
    }
    const int layerIndex = nh::LayerMask::NameToLayer(layer);
    // An unknown layer name gives a negative index, and the bodies then go on layer 0.
    bodies_ = nh::BuildRagdoll(parts, layerIndex < 0 ? 0 : layerIndex);
    // VelocityChange ignores mass, so the default push gives the pelvis 1.2 m/s backwards whatever
    // totalMass is. TransformDirection turns it into world space: a character facing +x is pushed
    // towards -x.
    if (nh::Rigidbody* pelvis = bodies_.empty() ? nullptr : bodies_[0])
        pelvis->AddForce(transform().TransformDirection(fallPush), nh::ForceMode::VelocityChange);
    if (nh::Transform* held = hang ? rig->Bone(hangBone) : nullptr) {
        // Comes after BuildRagdoll because the joint works on the bone's body. The default
        // hangBone, spine_02, is in the table and so gets one.
        auto& hook = held->gameObject().AddComponent<nh::FixedJoint>();
        hook.SetConnectedBody(hangFrom.Get());
    }
}

} // namespace Humanoid
