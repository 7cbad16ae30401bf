/*
 * Times the two sides of being seen: refreshing the targets' light levels, and asking whether the
 * killer notices the player. Both benchmarks start from House::Load, which arranges the scene,
 * steps it and fills the graph context, and they go on only if it succeeds. Both also rely on the
 * player being the first target. The world is not stepped inside the timed loops, so the figures
 * hold the cost of the senses alone.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/KillerSightTasks.h"
#include "characters/LightDetectCast.h"
#include "characters/SightDetectable.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"

// The killer's senses in the demo house as shipped: the light level rebuilt on five sight targets (the
// player and four captive stand-ins with two sight points each) against every lamp of the house, and the
// killer's two sight conditions on the player, evaluated as its graph evaluates them once a frame. The
// killer stands in the lit bedroom looking at the player; the light level is what one frame's routine
// does for all targets.
namespace nh::bench {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// Holds the loaded world together with plain pointers into it, which are valid only as long as the
// world lives and those objects are not destroyed. The conditions keep a pointer to the context,
// so a House has to be declared before them and outlive them.
struct House {
    World world;
    std::vector<Detectable::SightDetectable*> targets;
    GameObject* killer = nullptr;
    GameObject* player = nullptr;
    GraphContext context;
    std::string error;

    // Returns false with the reason in error. After a failure the targets may be empty and the
    // context unset, so callers must not go on. Logging stays off afterwards.
    bool Load() {
        Log::SetEnabled(false);
        if (!LoadShippedScene(world, "House", error)) return false;
        player = GameObject::Find("Player");
        killer = GameObject::Find("Killer");
        // The comma expression stores the message and then yields false as the return value.
        if (!player || !killer) return (error = "no player or killer in the house"), false;
        player->transform().SetPosition({2.4f, 0, 6.6f});
        killer->GetComponent<GraphOwner>()->StopGraph(); // the conditions are evaluated by hand
        // A yaw of 90 degrees faces the killer along +x, towards the player 2.4 - (-1.2) = 3.6
        // away at the same z. That is well inside the sight distance of 20 set below.
        killer->transform().SetPositionAndRotation({-1.2f, 0, 6.6f}, Quaternion::Euler(0, 90, 0));
        // Must be the first entry: the benchmarks take targets[0] as the player.
        targets.push_back(player->GetComponent<Detectable::SightDetectable>());
        const Vector3 captives[] = {{1, 0, 4.5f}, {-2, 0, 0}, {6, 0, 1}, {0.5f, 0, 12}};
        for (const Vector3& at : captives) {
            GameObject& captive = world.CreateObject("Captive");
            captive.SetTag("Victim");
            captive.transform().SetPosition(at);
            auto& sight = captive.AddComponent<Detectable::SightDetectable>();
            // Drops whatever points the component starts with, so that each captive has exactly
            // the two added here.
            sight.SightColliders.clear();
            for (float y : {0.9f, 1.5f}) {
                GameObject& point = world.CreateObject("CaptiveSightPt", &captive.transform());
                point.transform().SetLocalPosition({0, y, 0});
                point.SetLayer(LayerMask::NameToLayer("ScenarioNoCollisionsRaycastOnly"));
                point.AddComponent<SphereCollider>().SetRadius(0.2f);
                sight.SightColliders.emplace_back(&point.transform());
            }
            targets.push_back(&sight);
        }
        // Runs after the captives are placed, so the measurement starts with them already part of
        // a stepped scene.
        for (int i = 0; i < 10; ++i) world.Step(Frame);
        context.owner = killer->GetComponent<GraphOwner>();
        context.agent = killer;
        return true;
    }
};

void LightLevelOfFiveTargets(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    const uint64_t allocations = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        // One iteration covers all five targets; divide the reported time by five for the average
        // cost of one.
        for (Detectable::SightDetectable* target : house.targets) target->RebuildIllumination();
        ++frames;
    }
    state.counters["lamps"] = double(FindObjectsOfType<Detectable::LightDetectCast>().size());
    state.counters["player light"] = house.targets[0]->Illumination;
    state.counters["allocs/frame"] = ::benchmark::Counter(double(AllocationCount() - allocations) / double(frames));
}
BENCHMARK(LightLevelOfFiveTargets)->Unit(::benchmark::kMicrosecond);

void KillerSightOfThePlayer(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    // The inputs are set as literals, so the conditions can be checked without a running graph.
    // Both look at the same target through the same context.
    GraphTasks::CheckIlluminationSightDetectabke lit;
    lit.SetContext(&house.context);
    lit.SightDetectableTarget.SetLiteral(house.targets[0]);
    lit.SightCurve.SetLiteral({Vector2{0, 0.05f}, Vector2{1, 0.6f}});
    lit.SightCurveCrouching.SetLiteral({Vector2{0, 0.1f}, Vector2{1, 1}});
    // The points run from 2 at 0, through 0.8 at 0.5, down to 0.3 at 1.
    lit.SightDelayCurve.SetLiteral({Vector2{0, 2}, Vector2{0.5f, 0.8f}, Vector2{1, 0.3f}});
    lit.SightDistanceMax.SetLiteral(20);
    GraphTasks::CanSeeSightDetectable sees;
    sees.SetContext(&house.context);
    sees.SightDetectableTarget.SetLiteral(house.targets[0]);
    sees.offsetAgent.SetLiteral({0, 1.7f, 0});
    sees.sightLayers.SetLiteral({268224});
    sees.delayToSpot.SetLiteral(0.5f);
    int64_t seen = 0, frames = 0;
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        // The second condition is evaluated only when the first holds, so the time covers both
        // checks only in iterations where the player counts as lit.
        if (lit.Check() && sees.Check()) ++seen;
        ++frames;
    }
    // The share of iterations in which both held: 750 of 1000 gives 0.75. Read it with the time,
    // because a value below 1 can mean that the second check was skipped in some iterations, which
    // makes the average look cheaper.
    state.counters["lit and seen"] = double(seen) / double(frames);
    state.counters["allocs/frame"] = ::benchmark::Counter(double(AllocationCount() - allocations) / double(frames));
}
BENCHMARK(KillerSightOfThePlayer)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
