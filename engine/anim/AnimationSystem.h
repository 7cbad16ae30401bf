#pragma once

#include <memory>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

class Animator;
class Animation;
class LookAtIK;

// Steps every animator and clip player in the animation phase of the frame (and, for animators that
// animate with physics, in each physics step), then solves the look-at IKs over the posed rigs; at the
// start of the next frame, before any physics step, the IKs put their bones back. Components register
// themselves when they wake (an IK when it starts).
class AnimationSystem final : public WorldService {
public:
    // The current world's system.
    static AnimationSystem& Of(World& world) { return world.Service<AnimationSystem>(); }
    void Register(Animator& animator);
    void Register(Animation& player);
    void Register(LookAtIK& ik);

private:
    friend class World;
    explicit AnimationSystem(World& world);
    void Run(bool physics);
    void RestoreIKs();

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> players_;
    std::vector<Ref<LookAtIK>> iks_;
};

} // namespace nh
