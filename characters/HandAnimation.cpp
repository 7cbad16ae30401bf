#include "characters/HandAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"

namespace Humanoid {

NH_REGISTER_ENUM_AS(HandAnimationStateType, HandAnimation::StateType, "HandAnimation.StateType",
                    {"Bypass", HandAnimation::StateType::Bypass}, {"HoldBoth", HandAnimation::StateType::HoldBoth},
                    {"HoldRight", HandAnimation::StateType::HoldRight},
                    {"HoldLeft", HandAnimation::StateType::HoldLeft});

NH_REGISTER(HandAnimation, "HandAnimation").Op("StateSet", &HandAnimation::StateSet);

namespace {
constexpr float PoseFadeSeconds = 0.5f;
constexpr const char* PoseNames[] = {"Bypass", "HoldBoth", "HoldRight", "HoldLeft"};
} // namespace

void HandAnimation::Start() {
    animator_ = GetComponentInChildren<nh::Animator>(true);
    if (nh::Animator* a = animator_.Get()) handLayer_ = a->GetLayerIndex("Hand");
}

void HandAnimation::SetState(StateType value) {
    if (!animator_) animator_ = GetComponentInChildren<nh::Animator>(true);
    if (nh::Animator* a = animator_.Get()) a->CrossFadeInFixedTime(PoseNames[int(value)], PoseFadeSeconds, -1);
    state_ = value;
}

} // namespace Humanoid
