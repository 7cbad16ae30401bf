/*
 * Maps the transforms of a character's rig to bone names so that other code can ask for a limb.
 * Awake builds the map through SetReferences, which finds the animator and walks the hierarchy
 * below it; Bone then only looks up the result. Bone gives null until the map is built.
 */
#include "characters/CharacterModel.h"

#include "engine/anim/Animator.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace Humanoid {

// Bone names as the rig's transforms spell them, for fields that name a bone.
NH_REGISTER_ENUM(BoneName, {"pelvis", BoneName::pelvis}, {"spine_01", BoneName::spine_01},
                 {"spine_02", BoneName::spine_02}, {"spine_03", BoneName::spine_03},
                 {"clavicle_l", BoneName::clavicle_l}, {"upperarm_r", BoneName::upperarm_r},
                 {"lowerarm_r", BoneName::lowerarm_r}, {"hand_r", BoneName::hand_r},
                 {"clavicle_r", BoneName::clavicle_r}, {"upperarm_l", BoneName::upperarm_l},
                 {"lowerarm_l", BoneName::lowerarm_l}, {"hand_l", BoneName::hand_l}, {"neck_01", BoneName::neck_01},
                 {"head", BoneName::head}, {"thigh_l", BoneName::thigh_l}, {"calf_l", BoneName::calf_l},
                 {"foot_l", BoneName::foot_l}, {"thigh_r", BoneName::thigh_r}, {"calf_r", BoneName::calf_r},
                 {"foot_r", BoneName::foot_r});

// Only the renderer list is registered as a field; the model, the avatar and the bone map are
// filled at run time by SetReferences.
NH_REGISTER(CharacterModel, "CharacterModel")
    .Field("SkinnedMeshRenderers", &CharacterModel::SkinnedMeshRenderers)
    .Op("SetReferences", &CharacterModel::SetReferences);

void CharacterModel::Awake() { SetReferences(); }

namespace {

// Visits a node before its children. try_emplace leaves an existing entry alone, so a second
// transform with the same bone name is ignored.
void MapBones(nh::Transform& node, std::map<BoneName, nh::Ref<nh::Transform>>& armature) {
    if (const auto bone = BoneFromName(node.gameObject().name()))
        armature.try_emplace(*bone, nh::Ref<nh::Transform>(&node));
    for (nh::Transform* child : node.children()) MapBones(*child, armature);
}

} // namespace

void CharacterModel::SetReferences() {
    if (alreadySet) return;
    nh::Animator* animator = GetComponentInChildren<nh::Animator>(true);
    if (!animator) return; // a model without an animator has no rig to map yet
    // Set only once an animator is found, so a call made too early can be repeated later.
    alreadySet = true;
    avatar = animator;
    model = &animator->gameObject();
    modelTransform = &animator->transform();
    MapBones(animator->transform(), Armature);
}

// Null means either that the rig has no such bone or that its transform has since been destroyed.
nh::Transform* CharacterModel::Bone(BoneName bone) const {
    const auto found = Armature.find(bone);
    return found == Armature.end() ? nullptr : found->second.Get();
}

} // namespace Humanoid
