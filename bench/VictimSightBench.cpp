#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/killer/VictimSightTasks.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "engine/base/Log.h"
#include "engine/data/Instantiate.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"

// The killer's sight of captives in the demo house as shipped, with six free captives (the three of the
// house let out of their cages and three more made from the same template) standing within 15 m in front
// of the killer, in the bedroom and the study beyond its doorway: the victim condition as the killer's graph
// evaluates it once a frame, and the easiest-target choice over what it saw.
namespace nh::bench {
namespace {

constexpr float Frame = 1.0f / 30.0f;

struct House {
    World world;
    GameObject* killer = nullptr;
    GraphContext context;
    std::vector<VictimBindData*> captives;
    std::string error;

    bool Load() {
        Log::SetEnabled(false);
        if (!LoadShippedScene(world, "House", error)) return false;
        killer = GameObject::Find("Killer");
        VictimCreator* creator = VictimCreator::Instance.Get();
        if (!killer || !creator) return (error = "no killer or captives in the house"), false;
        killer->GetComponent<GraphOwner>()->StopGraph(); // the conditions are evaluated by hand
        killer->transform().SetPositionAndRotation({0, 0, 4}, Quaternion::identity());
        for (int i = 0; i < 10; ++i) world.Step(Frame);
        for (Cage* cage : FindObjectsOfType<Cage>()) cage->VictimFree();
        for (int i = 0; i < 3; ++i) {
            GameObject* extra = InstantiateTemplate(creator->victimTemplate, &creator->transform());
            VictimBindData* captive = extra ? extra->GetComponent<VictimBindData>() : nullptr;
            if (!captive) return (error = "the captive template makes no captive"), false;
            extra->SetName("Victim_Extra" + std::to_string(i));
            VictimData data;
            data.victimName = "Extra" + std::to_string(i);
            captive->CreateVictim(data);
            captive->StartVictimBehavior();
            captive->TryToChangeState(VictimStates::Idle);
            creator->AddActiveVictim(captive);
        }
        const Vector3 spots[] = {{-1.5f, 0, 7}, {0, 0, 7.5f}, {1.5f, 0, 7}, {-1, 0, 11}, {0.4f, 0, 12}, {1.2f, 0, 13}};
        for (size_t i = 0; i < creator->activeVictims.size() && i < 6; ++i) {
            VictimBindData* captive = creator->activeVictims[i].Get();
            captive->victimFsm->StopGraph(); // they stand where they are put
            captive->transform().SetPosition(spots[i]);
            captives.push_back(captive);
        }
        if (captives.size() != 6) return (error = "not six free captives"), false;
        Physics::SyncTransforms();
        world.Step(Frame);
        context.owner = killer->GetComponent<GraphOwner>();
        context.agent = killer;
        return true;
    }
};

void KillerSightOfSixCaptives(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    GraphTasks::CanSeeVictimSightDetectable sees;
    sees.SetContext(&house.context);
    sees.offsetAgent.SetLiteral({0, 1.7f, 0});
    sees.sightLayers.SetLiteral({268224});
    sees.viewAngle.SetLiteral(80);
    sees.delayToSpot.SetLiteral(1e9f); // never spotted: every evaluation does the whole test
    sees.SightCurve.SetLiteral({Vector2{0, -0.01f}, Vector2{1, 0.05f}});
    sees.SightCurveCrouching.SetLiteral({Vector2{0, -0.01f}, Vector2{1, 0.1f}});
    sees.SightDelayCurve.SetLiteral({Vector2{0, 2}, Vector2{1, 0.3f}});
    sees.SightDistanceMax.SetLiteral(15);
    int64_t frames = 0;
    size_t points = 0;
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        ::benchmark::DoNotOptimize(sees.Check());
        points += sees.allDetectedVictims.view().size(); // read in place: the readout allocates nothing
        ++frames;
    }
    state.counters["captives"] = double(house.captives.size());
    state.counters["points seen"] = double(points) / double(frames);
    state.counters["allocs/frame"] = ::benchmark::Counter(double(AllocationCount() - allocations) / double(frames));
}
BENCHMARK(KillerSightOfSixCaptives)->Unit(::benchmark::kMicrosecond);

void EasiestOfSixCaptivesAndThePlayer(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    GameObject* player = GameObject::Find("Player");
    Value::List seen;
    for (VictimBindData* captive : house.captives) seen.emplace_back(Ref<GameObject>(&captive->gameObject()));
    GraphTasks::CheckForEasiestTarget easiest;
    easiest.SetContext(&house.context);
    easiest.PlayerSeen.SetLiteral(true);
    easiest.Player.SetLiteral(&player->transform());
    easiest.allSeenVictims.SetLiteral(seen);
    int64_t frames = 0;
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        easiest.CurrentTarget.SetLiteral({}); // a new choice every time
        ::benchmark::DoNotOptimize(easiest.Check());
        ++frames;
    }
    state.counters["allocs/frame"] = ::benchmark::Counter(double(AllocationCount() - allocations) / double(frames));
}
BENCHMARK(EasiestOfSixCaptivesAndThePlayer)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
