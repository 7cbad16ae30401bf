#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Transform;
class Component;
class Routine;
} // namespace nh

namespace OrsolinClone {

// Bobs a transform along one curve period while its owner walks: sideways and up-down, each with its
// own position on the curve. The cycle positions keep running across walks; they are never reset.
class CurveControlledBob {
public:
    float HorizontalBobRange = 0.33f;
    float VerticalBobRange = 0.33f;
    // One bob period, values -1..1. The keys' tangents are smooth (auto): each inner key takes the mean
    // slope of its neighbours and the ends the slope to theirs, so the peaks are flat and the period
    // joins itself without a kink when it wraps.
    nh::AnimationCurve Bobcurve =
        nh::AnimationCurve::Smooth({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}});
    float VerticaltoHorizontalRatio = 1;

    float m_CyclePositionX = 0;
    float m_CyclePositionY = 0;
    float m_BobBaseInterval = 0;
    nh::Vector3 m_OriginalCameraPosition;
    float m_Time = 0;

    // Remembers the transform's local position as the rest position, the interval and the period.
    void Setup(const nh::Transform& transform, float bobBaseInterval);
    // The bobbed local position for this physics step at bob speed `speed`; advances the cycle.
    nh::Vector3 DoHeadBob(float speed);
};

// The dip of the head on landing: the offset rises linearly to `BobAmount` over `BobDuration`, then
// falls back to 0 over the same time, advancing by the step time once per physics step. The body
// subtracts `Offset()` from the head's height.
class LandingDip {
public:
    float BobDuration = 0.15f;
    float BobAmount = 0.1f;

    float Offset() const { return offset_; }
    // Runs one dip as a component routine of `owner`; a dip already under way is replaced.
    void Start(nh::Component& owner);
    // The routine Start runs (exposed for tests that step it by hand).
    nh::Routine DoBobCycle();

private:
    float offset_ = 0;
    nh::RoutineHandle running_;
};

} // namespace OrsolinClone
