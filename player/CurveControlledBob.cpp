#include "player/CurveControlledBob.h"

#include "engine/object/Component.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace OrsolinClone {

NH_REGISTER(CurveControlledBob, "CurveControlledBob")
    .Field("HorizontalBobRange", &CurveControlledBob::HorizontalBobRange)
    .Field("VerticalBobRange", &CurveControlledBob::VerticalBobRange)
    .Field("Bobcurve", &CurveControlledBob::Bobcurve)
    .Field("VerticaltoHorizontalRatio", &CurveControlledBob::VerticaltoHorizontalRatio);

NH_REGISTER(LandingDip, "LandingDip")
    .Field("BobDuration", &LandingDip::BobDuration)
    .Field("BobAmount", &LandingDip::BobAmount);

void CurveControlledBob::Setup(const nh::Transform& transform, float bobBaseInterval) {
    m_BobBaseInterval = bobBaseInterval;
    Bobcurve.SortKeys(); // scene data may list the keys in any order
    m_OriginalCameraPosition = transform.localPosition();
    m_Time = Bobcurve.lastKeyTime();
}

nh::Vector3 CurveControlledBob::DoHeadBob(float speed) {
    const float x = m_OriginalCameraPosition.x + Bobcurve.Evaluate(m_CyclePositionX) * HorizontalBobRange;
    const float y = m_OriginalCameraPosition.y + Bobcurve.Evaluate(m_CyclePositionY) * VerticalBobRange;
    // An interval of 0 (a bob never set up) would run the cycle away: it stands still instead.
    const float advance = m_BobBaseInterval > 0 ? speed * nh::Time::fixedDeltaTime() / m_BobBaseInterval : 0.0f;
    m_CyclePositionX += advance;
    m_CyclePositionY += advance * VerticaltoHorizontalRatio;
    if (m_CyclePositionX > m_Time) m_CyclePositionX -= m_Time;
    if (m_CyclePositionY > m_Time) m_CyclePositionY -= m_Time;
    return {x, y, 0};
}

void LandingDip::Start(nh::Component& owner) {
    if (running_) owner.StopRoutine(running_);
    running_ = owner.StartRoutine(DoBobCycle());
}

nh::Routine LandingDip::DoBobCycle() {
    // Steps once per physics step by the frame time, which inside a physics step is the fixed step.
    float t = 0;
    while (t < BobDuration) {
        offset_ = BobDuration > 0 ? BobAmount * (t / BobDuration) : 0.0f;
        t += nh::Time::deltaTime();
        co_await nh::NextFixedStep();
    }
    t = 0;
    while (t < BobDuration) {
        offset_ = BobAmount - BobAmount * (t / BobDuration);
        t += nh::Time::deltaTime();
        co_await nh::NextFixedStep();
    }
    offset_ = 0;
}

} // namespace OrsolinClone
