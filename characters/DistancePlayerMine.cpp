#include "characters/DistancePlayerMine.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

namespace NavDist {

NH_REGISTER(DistancePlayerMine, "DistancePlayerMine")
    .Field("TransformToMonitor", &DistancePlayerMine::TransformToMonitor)
    .Field("UpdateRate", &DistancePlayerMine::UpdateRate)
    .Field("MaxDistance", &DistancePlayerMine::MaxDistance)
    .Field("UpdateDistance", &DistancePlayerMine::UpdateDistance);

namespace {

nh::Routine RegisterAfterTwoFrames(nh::Ref<DistancePlayerMine> record, void (*done)(DistancePlayerMine&)) {
    co_await nh::EndOfFrame();
    co_await nh::EndOfFrame();
    if (DistancePlayerMine* r = record.Get()) done(*r);
}

} // namespace

void DistancePlayerMine::OnEnable() {
    if (pending_) StopRoutine(pending_);
    pending_ = StartRoutine(
        RegisterAfterTwoFrames(nh::Ref<DistancePlayerMine>(this), [](DistancePlayerMine& r) { r.Register(); }));
}

void DistancePlayerMine::OnDisable() {
    // Component routines outlive a disabled component: a registration still waiting would go through.
    if (pending_) StopRoutine(pending_);
    pending_ = {};
    RegisterEvent.Raise(this, false);
}

void DistancePlayerMine::Register() {
    pending_ = {};
    if (!TransformToMonitor) TransformToMonitor = &transform();
    DistanceVector3 = DistanceNavMesh = MaxDistance;
    RegisterEvent.Raise(this, true);
}

void DistancePlayerMine::Updated() {
    UpdateDistance.Invoke();
    UpdatedEvent.Raise(this);
}

} // namespace NavDist
