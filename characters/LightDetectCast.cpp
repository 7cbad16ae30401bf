/*
 * Adds one lamp's share of light to a target whenever a scan event names it. While enabled, the
 * component answers each scan by testing cone, distance and a ray to the target's sight points,
 * and the first point reached settles the result. Several lamps can add to the same Illumination,
 * which is never reset here.
 */
#include "characters/LightDetectCast.h"

#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"

namespace Detectable {

namespace {
// With range 6, points farther than 8 are skipped. One at 7 is still tried, since the target's
// body may lie within 6.
constexpr float ReachMargin = 2.0f;
}

NH_REGISTER(LightDetectCast, "LightDetectCast")
    .Field("disableDistance", &LightDetectCast::disableDistance)
    .Field("spotlightAngle", &LightDetectCast::spotlightAngle)
    .Field("testMe", &LightDetectCast::testMe)
    .Field("light", &LightDetectCast::light)
    .Field("layers", &LightDetectCast::layers)
    .Field("lightLayers", &LightDetectCast::lightLayers)
    .Field("IgnorePerformanceMode", &LightDetectCast::IgnorePerformanceMode)
    .Field("range", &LightDetectCast::range);

void LightDetectCast::OnEnable() {
    Message::Detectable::IlluminationScanEvent.Add(this, &LightDetectCast::IlluminationScan);
}

void LightDetectCast::OnDisable() {
    Message::Detectable::IlluminationScanEvent.Remove(this, &LightDetectCast::IlluminationScan);
}

void LightDetectCast::Start() {
    if (!light) light = GetComponent<nh::Light>();
    const nh::Light* lamp = light.Get();
    const float lampRange = lamp ? lamp->range : 0.0f;
    // A missing lamp or one with range below 5 gets 6, so the division in IlluminationScan has a
    // positive divisor. This replaces any value loaded into the field.
    range = lampRange < 5 ? 6.0f : lampRange;
}

void LightDetectCast::IlluminationScan(SightDetectable* detectable) {
    if (!detectable) return;
    const nh::Vector3 from = transform().position();
    const nh::Vector3 toTarget = detectable->transform().position() - from;
    // The cone is tested against the target's position, so either every point counts or none.
    if (spotlightAngle > 0 && nh::Vector3::Angle(transform().forward(), toTarget) > spotlightAngle) return;
    const std::string& targetTag = detectable->gameObject().tag();
    for (const nh::Ref<nh::Transform>& pointRef : detectable->SightColliders) {
        const nh::Transform* point = pointRef.Get();
        if (!point) continue;
        // A ray `range` long cannot reach a point much farther off: skip the cast. The margin keeps the
        // target's other colliders (its body around the point) within reach, as the ray would find them.
        if ((point->position() - from).sqrMagnitude() > (range + ReachMargin) * (range + ReachMargin)) continue;
        nh::RaycastHit hit;
        if (!nh::Physics::Raycast(from, point->position() - from, hit, range, layers)) continue;
        // Any collider with the target's tag counts, so a body part in front of the point does not
        // shade it.
        const bool reached = hit.collider->gameObject().tag() == targetTag || hit.transform() == point;
        if (testMe)
            nh::Log::Info("LightDetectCast ", gameObject().name(), ": ", hit.collider->gameObject().name(),
                          reached ? " (lit)" : "");
        if (!reached) continue;
        // Added once per scan, however many points are lit. The curve input uses the target's
        // position, not the point's: range 10 and distance 5 read it at 0.5. It can pass 1 when
        // only the point is within range.
        detectable->Illumination += detectable->IlluminationCurve.Evaluate(toTarget.magnitude() / range);
        return;
    }
}

} // namespace Detectable
