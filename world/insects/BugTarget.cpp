/*
 * Two loops share x and z: the Wander routine draws them at intervals, and Update writes them to
 * the object's local position each frame.
 */
#include "world/insects/BugTarget.h"

#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(BugTarget, "BugTarget")
    .Field("TargetIntervalRange", &BugTarget::TargetIntervalRange)
    .Field("smoothing", &BugTarget::smoothing)
    .Field("speed", &BugTarget::speed)
    .Field("x", &BugTarget::x)
    .Field("z", &BugTarget::z)
    .Field("xRegionSize", &BugTarget::xRegionSize)
    .Field("yRegionSize", &BugTarget::yRegionSize);

// Drawn once, so the pace stays the same for every move.
void BugTarget::Awake() { TargetInterval = TargetIntervalRange.RandomValue(); }

void BugTarget::Start() { StartRoutine(Wander()); }

void BugTarget::Update() { placenewtarget(); }

// Height is written as zero too, so a local y set elsewhere lasts only until the next update.
void BugTarget::placenewtarget() { transform().SetLocalPosition({x, 0.0f, z}); }

nh::Routine BugTarget::Wander() {
    for (;;) {
        x = xRegionSize.RandomValue();
        z = yRegionSize.RandomValue();
        co_await nh::WaitSeconds(TargetInterval);
    }
}
