#pragma once

#include <map>

#include "characters/BoneName.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace nh {
class Animator;
class MeshRenderer;
class Transform;
} // namespace nh

namespace Humanoid {

// The bone map of a character's rig: which transform under the animated model plays each bone, so that
// code acting on a limb (gore, ragdolls, hit reactions) finds it by name. A rig's parts are meshes
// parented to its bones, so hiding a bone's object hides every part that hangs from it.
class CharacterModel : public nh::Component {
public:
    nh::Ref<nh::GameObject> model; // the object that carries the animator
    nh::Ref<nh::Transform> modelTransform;
    nh::Ref<nh::Animator> avatar; // the animator whose rig is mapped
    std::vector<nh::Ref<nh::MeshRenderer>> SkinnedMeshRenderers;
    std::map<BoneName, nh::Ref<nh::Transform>> Armature;
    bool alreadySet = false;

    // Builds the map once: walks every transform under the animator's (itself and inactive ones
    // included, in hierarchy order) and keeps the first of each bone name. Later calls do nothing.
    void SetReferences();

    nh::Transform* Bone(BoneName bone) const;

protected:
    void Awake() override;
};

} // namespace Humanoid
