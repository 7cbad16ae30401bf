#pragma once

#include <memory>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

class Animator;
class Animation;

// Steps every animator and clip player in the animation phase of the frame (and, for animators that
// animate with physics, in each physics step). Components register themselves when they wake.
class AnimationSystem final : public WorldService {
public:
    // The current world's system.
    static AnimationSystem& Of(World& world) { return world.Service<AnimationSystem>(); }
    void Register(Animator& animator);
    void Register(Animation& player);

private:
    friend class World;
    explicit AnimationSystem(World& world);
    void Run(bool physics);

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> players_;
};

} // namespace nh
