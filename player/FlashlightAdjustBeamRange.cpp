#include "player/FlashlightAdjustBeamRange.h"

#include <algorithm>

#include "core/toolkit/TickUtil.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

NH_REGISTER(FlashlightAdjustBeamRange, "FlashlightAdjustBeamRange")
    .Field("spotlight", &FlashlightAdjustBeamRange::spotlight)
    .Field("layers", &FlashlightAdjustBeamRange::layers)
    .Field("rate", &FlashlightAdjustBeamRange::rate)
    .Field("shineUiCanvas", &FlashlightAdjustBeamRange::shineUiCanvas);

namespace {

constexpr float RayLength = 50;
// The beam reaches well past what it hits: a light fades to nothing at its range, so a beam cut short
// of the surface ahead would light nothing the player can see, and one ending just past it barely.
constexpr float PastHit = 1;
constexpr float HitScale = 1.5f;
constexpr float EaseRate = 5;

} // namespace

float FlashlightAdjustBeamRange::RangeForHit(float distance) { return std::max(0.0f, distance) * HitScale + PastHit; }

void FlashlightAdjustBeamRange::Start() {
    transform_ = &transform();
    if (!spotlight) spotlight = GetComponent<nh::Light>();
    if (nh::Light* beam = spotlight.Get()) maxRange = beam->range;
    currentRange = maxRange;
    nh::Scheduler::Run(TickUtil::Update([this] { Tick(); }, *this));
    nh::Scheduler::RunLinked(CastRays(), *this); // it reads this component: it ends with it
}

nh::Routine FlashlightAdjustBeamRange::CastRays() {
    while (true) {
        if (nh::Transform* own = transform_.Get()) {
            nh::RaycastHit hit;
            // Trigger volumes are invisible: the beam shines through them.
            if (nh::Physics::Raycast(own->position(), own->forward(), hit, RayLength, layers,
                                     nh::QueryTriggerInteraction::Ignore))
                currentRange = RangeForHit(hit.distance);
        }
        co_await nh::WaitSeconds(rate);
        co_await nh::NextFrame();
    }
}

void FlashlightAdjustBeamRange::Tick() {
    nh::Light* beam = spotlight.Get();
    if (!beam) return;
    beam->range += (currentRange - beam->range) * std::clamp(nh::Time::deltaTime() * EaseRate, 0.0f, 1.0f);
}
