#include "characters/CharacterModel.h"

#include "engine/anim/Animator.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace Humanoid {

NH_REGISTER(CharacterModel, "CharacterModel")
    .Field("SkinnedMeshRenderers", &CharacterModel::SkinnedMeshRenderers)
    .Op("SetReferences", &CharacterModel::SetReferences);

void CharacterModel::Awake() { SetReferences(); }

namespace {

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
    alreadySet = true;
    avatar = animator;
    model = &animator->gameObject();
    modelTransform = &animator->transform();
    MapBones(animator->transform(), Armature);
}

nh::Transform* CharacterModel::Bone(BoneName bone) const {
    const auto found = Armature.find(bone);
    return found == Armature.end() ? nullptr : found->second.Get();
}

} // namespace Humanoid
