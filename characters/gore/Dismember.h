#pragma once

#include <string>
#include <vector>

#include "characters/BoneName.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

namespace Humanoid {

class CharacterModel;

// Cuts a ragdoll in two at a bone. The model itself becomes the cut-off part (only the bone's subtree
// keeps its bodies and its size; the rest shrinks to nothing and rides along under it), and a copy made
// at the same pose becomes the body without it; each cut end gets its gore cap.
class Dismember : public nh::Component {
public:
    // A piece of flesh grown on a cut end: made under the cut bone at a local pose, at a tenth of its
    // size, and grown to `scale` over a second. No template: nothing.
    struct GoreCap {
        std::string capTemplate;
        nh::Vector3 posOffset;
        nh::Vector3 rotOffset; // Euler degrees
        float scale = 1;
        nh::GameObject* Spawn(nh::Transform& parent) const;
    };

    GoreCap aboveCutCap;
    GoreCap belowCutCap;
    std::vector<nh::Ref<nh::GameObject>> spawnedRagdolls;

    // Returns the copy: the body left behind (null when the model has no such bone).
    nh::GameObject* Chop(CharacterModel& model, BoneName bone);
    void ChopByName(const std::string& bone);

protected:
    void OnDestroy() override;
};

} // namespace Humanoid
