#pragma once

#include <string>
#include <vector>

#include "core/audio/AudioSourceRandomClip.h"
#include "core/tables/Tags.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/RoutineHandle.h"
#include "player/decl/DamageType.h"

namespace nh {
class Routine;
class Transform;
} // namespace nh

namespace Humanoid {

// A blade carried by a character. While the damage window is open (the attack animation's state
// behaviours open and close it through the hub, matched by the state's tag), a line between the two
// weapon points is tested every physics step; the first hit on a collider with one of `attackTags`
// plays the stab, paints a decal and raises the shared damage event, then the window closes.
//
// Rules callers rely on:
// - One swing hurts at most once: a hit closes the window, and the animation's own closing event then
//   finds it closed.
// - Opening an open window changes nothing: one line test runs per open window, so the blade can
//   never hurt outside its swing.
// - The first thing the line meets decides the step: a wall in front of the target blocks it; a
//   collider with an unlisted tag is skipped for that step and the test goes on in the next. When the
//   blade meets nothing, the path its tip swept since the last step is tested the same way.
// - The blade never strikes its bearer: colliders in the weapon's own hierarchy are passed through.
class MeleeWeapon : public nh::Component {
public:
    ~MeleeWeapon() override;

    bool testMe = false;
    bool paintGore = true;
    std::vector<Tags::Type> attackTags;
    nh::Ref<nh::Transform> startRay;
    nh::Ref<nh::Transform> endRay;
    float damageAmount = 20;
    std::string animatorTag;
    // The decal template laid where the blade strikes a surface with a visible mesh.
    std::string damageDecal;
    AudioSourceRandomClip stabAudio;
    AudioSourceRandomClip swingAudio;
    uint32_t hitLayers = nh::LayerMask::DefaultRaycastLayers;
    bool causeDamageLoopStart = false;
    DamageType damageType = DamageType::NormalHit;

    bool CauseDamage() const { return causeDamage_; }
    void SetCauseDamage(bool open);
    void CauseDamageToggle(int tagHash, bool open);
    void SwingAudioPlay(int tagHash);
    void DamageAmountSet(float amount) { damageAmount = amount; }

    // One physics step of the line test; true when it struck (and closed the window).
    bool TestLine();
    int hits() const { return hits_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    nh::Routine LineTest();
    bool Strike(const nh::RaycastHit& hit);
    // The first thing on the line that is not the blade's bearer (the hierarchy the weapon is in).
    bool FirstHit(nh::Vector3 from, nh::Vector3 to, nh::RaycastHit& first) const;
    bool causeDamage_ = false;
    bool hasLastTip_ = false;
    nh::Vector3 lastTip_;
    nh::RoutineHandle lineTest_;
    int hits_ = 0;
};

} // namespace Humanoid
