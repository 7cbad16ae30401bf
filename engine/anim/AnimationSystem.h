#pragma once

#include <memory>
#include <vector>

#include "engine/object/Ref.h"

namespace nh {

class Animator;
class Animation;

// Steps every animator and clip player in the animation phase of the frame (and, for animators that
// animate with physics, in each physics step). Components register themselves when they wake.
class AnimationSystem {
public:
    static AnimationSystem& Get();
    void Register(Animator& animator);
    void Register(Animation& player);

private:
    AnimationSystem() = default;
    void Run(bool physics);
    void EnsureHooked();

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> players_;
    void* hooked_ = nullptr;
    std::weak_ptr<void> token_;
};

} // namespace nh
