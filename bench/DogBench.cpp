#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/dog/DogTasks.h"
#include "characters/graphupdate/FSMManualUpdate.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

// The dog's cost in a frame of the shipped house, and the manual updating of interactive objects' graphs.
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// A frame of the house without the killer: 0 with the dog taken out (the baseline), 1 with the dog on its
// chain listening, 2 with the dog freed and walking its patrol.
void BM_DogFrame(benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
    GameObject* dog = GameObject::Find("Dog");
    if (!dog) {
        state.SkipWithError("no dog in the house");
        return;
    }
    if (state.range(0) == 0) dog->SetActive(false);
    for (int i = 0; i < 30; ++i) world.Step(FrameDelta);
    if (state.range(0) == 2) dog->GetComponent<GraphOwner>()->SendEvent("Unchain");
    for (int i = 0; i < 30; ++i) world.Step(FrameDelta);
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
    Log::SetEnabled(true);
}
BENCHMARK(BM_DogFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One check of the dog's touch condition in a world of 3000 objects (about the house's count) without a
// victim creator: 0 with the task's lookup of the victim list kept between checks, 1 with a task made afresh for
// every check, which searches the whole scene as each check did before the lookup was kept.
void BM_DogTouchCheck(benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    for (int i = 0; i < 3000; ++i)
        world.CreateObject("Prop").transform().SetPosition({float(i % 50), 0, float(i / 50)});
    GameObject& dog = world.CreateObject("Dog");
    GameObject& player = world.CreateObject("Player");
    player.transform().SetPosition({10, 0, 10});
    GraphContext context;
    context.owner = &dog.AddComponent<GraphOwner>();
    context.agent = &dog;
    world.Step(FrameDelta);
    const auto make = [&] {
        auto task = std::make_unique<GraphTasks::DogTouch>();
        task->SetContext(&context);
        task->Player.SetLiteral(&player.transform());
        return task;
    };
    auto kept = make();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(kept->Check());
        } else {
            auto fresh = make();
            benchmark::DoNotOptimize(fresh->Check());
        }
    }
    Log::SetEnabled(true);
}
BENCHMARK(BM_DogTouchCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A drawer's graph: a few states that wait and count, as an interactive object's graph does.
const char* DrawerGraph = R"({"version": 1, "type": "StateMachine",
  "variables": [{"name": "opened", "type": "Int", "value": 0}],
  "states": [
    {"name": "Shut", "actions": [{"task": "Wait", "params": {"seconds": 0.5}}], "transitions": [{"to": "Open"}]},
    {"name": "Open", "actions": [{"task": "AddInt", "params": {"variable": {"var": "opened"}, "value": 1}},
                                 {"task": "Wait", "params": {"seconds": 0.5}}], "transitions": [{"to": "Shut"}]}]})";

// A frame of 50 interactive objects with their own graphs 1 m apart in a row: 0 in the normal update mode
// (every graph ticks every frame), 1 on manual updating with the player far away (all frozen), 2 on manual
// updating with all of them ticking (the player stands among them after using each, or a load asked for
// the five seconds).
void BM_ManualUpdate50(benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    GameObject& player = world.CreateObject("Player");
    player.transform().SetPosition({25, 0, state.range(0) == 1 ? 50.0f : 0.0f});
    std::vector<FSMManualUpdate*> updates;
    for (int i = 0; i < 50; ++i) {
        GameObject& drawer = world.CreateObject("Drawer");
        drawer.SetActive(false);
        drawer.transform().SetPosition({float(i), 0, 0});
        auto& owner = drawer.AddComponent<GraphOwner>();
        owner.SetGraph(LoadGraphText(DrawerGraph, "Drawer.json").graph);
        if (state.range(0) > 0) updates.push_back(&drawer.AddComponent<FSMManualUpdate>());
        drawer.SetActive(true);
    }
    world.Step(FrameDelta);
    for (FSMManualUpdate* update : updates) update->TempManualUpdate();
    for (int i = 0; i < 200; ++i) world.Step(FrameDelta); // the timed ticking is over
    if (state.range(0) == 2)
        for (FSMManualUpdate* update : updates) update->TempManualUpdate();
    const uint64_t before = AllocationCount();
    int frames = 0;
    for (auto _ : state) {
        world.Step(FrameDelta);
        // Keep the timed requests going for the whole run.
        if (state.range(0) == 2 && ++frames % 100 == 0)
            for (FSMManualUpdate* update : updates) update->TempManualUpdate();
    }
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
    Log::SetEnabled(true);
}
BENCHMARK(BM_ManualUpdate50)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
