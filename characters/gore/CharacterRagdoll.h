#pragma once

#include <string>
#include <vector>

#include "characters/BoneName.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Rigidbody;
}

namespace Humanoid {

class CharacterModel;

// Turns a walking character into a ragdoll of its rig when it dies: the animator, the navigation and
// the motor stop, the character's own body and colliders step aside, and the bones of its bone map get
// one body each (pelvis, chest, head, upper and lower arms and legs), joined with limited joints, their
// mass shared out of `totalMass`. Bones the map lacks are left out. Going ragdoll twice does nothing.
class CharacterRagdoll : public nh::Component {
public:
    nh::Ref<CharacterModel> model; // the bone map; the character's own when empty
    float totalMass = 70;
    std::string layer = "Ragdoll";
    // A velocity given to the pelvis as it goes limp, in the character's own frame: a body does not fall
    // straight down on its own feet.
    nh::Vector3 fallPush{0, 0, -1.2f};
    // A body already dead when the scene starts goes limp at once.
    bool ragdollOnStart = false;
    // A body on a hook: this bone's body is held to `hangFrom` (or to the world where it is, when the
    // reference is empty and hang is set).
    bool hang = false;
    nh::Ref<nh::Rigidbody> hangFrom;
    BoneName hangBone = BoneName::spine_02;

    void GoRagdoll();
    bool isRagdoll() const { return isRagdoll_; }
    const std::vector<nh::Rigidbody*>& bodies() const { return bodies_; }

protected:
    void Start() override;

private:
    bool isRagdoll_ = false;
    std::vector<nh::Rigidbody*> bodies_;
};

} // namespace Humanoid
