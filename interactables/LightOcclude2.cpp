/*
 * Eases a lamp's intensity towards full or zero according to how far the player is, both straight
 * and along the walkable path. Awake finds the distance record and can place a floor point to
 * measure from; Start remembers the lamp's authored intensity and, after a delay, starts the
 * repeated Tick. Tick asks Goal for a target and closes part of the gap.
 */
#include "interactables/LightOcclude2.h"

#include <algorithm>
#include <string>

#include "core/toolkit/TickUtil.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTweens.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "interactables/PlayerDistanceReading.h"

NH_REGISTER(LightOcclude2, "LightOcclude2")
    .Field("occludeDist", &LightOcclude2::occludeDist)
    .Field("NavDistDifference", &LightOcclude2::NavDistDifference)
    .Field("autoSetup", &LightOcclude2::autoSetup)
    .Op("lightToggle", &LightOcclude2::lightToggle);

namespace {

constexpr float FadeRate = 3;
constexpr float ToggleSeconds = 1;
constexpr float TickDelay = 1;

} // namespace

float LightOcclude2::Goal(float straight, float path, float occludeDistance, float navDistDifference,
                          float fullIntensity) {
    // With the defaults, 4 straight and 6 by path differ by 2, more than 1, so the lamp goes dark;
    // 4 and 4.5 keep it lit, and 8 straight is beyond 7 and dark.
    const bool wallBetween = path - straight > navDistDifference;
    return wallBetween || straight > occludeDistance ? 0.0f : fullIntensity;
}

NavDist::PlayerDistanceReading* LightOcclude2::distances() const {
    return dynamic_cast<NavDist::PlayerDistanceReading*>(distPlayer.Get());
}

void LightOcclude2::Awake() {
    if (auto* record = GetComponent<NavDist::PlayerDistanceReading>())
        distPlayer = dynamic_cast<nh::Component*>(record);
    if (!autoSetup) return;
    // The distance is measured from the floor under the lamp, where the player walks.
    nh::GameObject& floor = nh::World::Current().CreateObject("FloorPt " + gameObject().name(), &transform());
    // Undoes the lamp's own height: at local y 2.5 the point sits 2.5 below it, level with the
    // parent's origin if the lamp is neither turned nor scaled.
    floor.transform().SetLocalPosition({0, -transform().localPosition().y, 0});
    if (NavDist::PlayerDistanceReading* record = distances()) record->MonitorFrom(floor.transform());
}

void LightOcclude2::Start() {
    if (!distPlayer)
        if (auto* record = GetComponent<NavDist::PlayerDistanceReading>())
            distPlayer = dynamic_cast<nh::Component*>(record);
    light = GetComponent<nh::Light>();
    // Must be read before any fading, as this is the level that later counts as fully lit.
    if (nh::Light* lamp = light.Get()) fullIntensity = lamp->intensity;
    goal = fullIntensity;
    // The lamp may be destroyed during the delay, so the callback checks a reference first.
    nh::Scheduler::CallDelayed(TickDelay, [self = nh::Ref<LightOcclude2>(this)] {
        if (LightOcclude2* occlude = self.Get())
            nh::Scheduler::Run(TickUtil::Update([occlude] { occlude->Tick(); }, *occlude));
    });
}

void LightOcclude2::Tick() {
    nh::Light* lamp = light.Get();
    const NavDist::PlayerDistanceReading* record = distances();
    if (!lamp || !record) return;
    goal = Goal(record->StraightDistanceToPlayer(), record->PathDistanceToPlayer(), occludeDist, NavDistDifference,
                fullIntensity);
    // At 60 frames a second each frame closes 5% of the gap. The clamp stops a long frame from
    // overshooting: 0.5 s would give 1.5.
    lamp->intensity += (goal - lamp->intensity) * std::clamp(nh::Time::deltaTime() * FadeRate, 0.0f, 1.0f);
}

void LightOcclude2::lightToggle(bool on) {
    toggle = on;
    nh::Light* lamp = light.Get();
    if (!lamp) return;
    // Ends an earlier fade first, so two tweens do not pull at the same intensity.
    nh::Tweens::KillTarget(*lamp, false);
    nh::TweenIntensity(*lamp, on ? fullIntensity : 0.0f, ToggleSeconds);
}
