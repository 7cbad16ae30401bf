#include "world/props/PistolBreathing.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"

NH_REGISTER(PistolBreathing, "PistolBreathing").Op("breathing", &PistolBreathing::breathing);

PistolBreathing::~PistolBreathing() {
    if (sway_.IsActive()) sway_.Kill();
}

void PistolBreathing::Start() {
    nh::Transform& t = transform();
    // Down one degree and back, eased both ways: the two relative turns of the sway as one tween that plays
    // forwards and backwards, so each breath starts from the rest pose and no rounding creeps in.
    const nh::Vector3 rest = t.localEulerAngles();
    sway_ = nh::TweenLocalRotate(t, rest + nh::Vector3{-1, 0, 0}, 1.0f, nh::RotateMode::FastBeyond360)
                .SetEase(nh::Ease::InOutSine)
                .SetLoops(-1, nh::LoopType::Yoyo);
}
