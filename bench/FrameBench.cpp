#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace nh::bench {
namespace {

constexpr int ObjectCount = 10'000;
constexpr float FrameDelta = 1.0f / 30.0f;

class Spinner : public Component {
public:
    float angle = 0;

protected:
    void Update() override { angle += 0.5f; }
};

Routine TickEveryFrame(int* ticks) {
    while (true) {
        ++*ticks;
        co_await NextFrame();
    }
}

class Ticker : public Component {
public:
    int ticks = 0;

protected:
    void Start() override { StartRoutine(TickEveryFrame(&ticks)); }
};

// The baseline a routine resume is compared with: one virtual call per object, no engine involved.
class PlainBase {
public:
    virtual ~PlainBase() = default;
    virtual void Tick() = 0;
};
// Two implementations, interleaved, so the compiler cannot guess the target and inline it.
class PlainTicker final : public PlainBase {
public:
    void Tick() override { ++ticks; }
    int ticks = 0;
};
class PlainSpinner final : public PlainBase {
public:
    void Tick() override { angle += 0.5f; }
    float angle = 0;
};

template <class T>
void Populate(World& world, int count) {
    for (int i = 0; i < count; ++i) world.CreateObject("Object").AddComponent<T>();
    world.Step(FrameDelta); // starts run before the measured frames
}

void ReportPerObject(benchmark::State& state, uint64_t allocationsBefore, const char* allocationCounter) {
    const auto perObjectCalls = static_cast<double>(state.iterations()) * ObjectCount;
    state.SetItemsProcessed(static_cast<int64_t>(perObjectCalls));
    state.counters[allocationCounter] = static_cast<double>(AllocationCount() - allocationsBefore) / perObjectCalls;
}

void BM_FrameUpdateDispatch(benchmark::State& state) {
    World world;
    Populate<Spinner>(world, ObjectCount);
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    ReportPerObject(state, before, "allocs_per_update");
}
BENCHMARK(BM_FrameUpdateDispatch);

void BM_PlainVirtualCallPerObject(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < ObjectCount; ++i) {
        if (i % 2) {
            objects.push_back(std::make_unique<PlainTicker>());
        } else {
            objects.push_back(std::make_unique<PlainSpinner>());
        }
    }
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (auto& object : objects) object->Tick();
        benchmark::ClobberMemory();
    }
    ReportPerObject(state, before, "allocs_per_call");
}
BENCHMARK(BM_PlainVirtualCallPerObject);

void BM_ComponentRoutineResume(benchmark::State& state) {
    World world;
    Populate<Ticker>(world, ObjectCount);
    world.Step(FrameDelta); // every routine is now suspended in its steady wait
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    ReportPerObject(state, before, "allocs_per_resume");
}
BENCHMARK(BM_ComponentRoutineResume);

void BM_SchedulerRoutineResume(benchmark::State& state) {
    World world;
    std::vector<int> ticks(ObjectCount);
    for (int& t : ticks) Scheduler::Run(TickEveryFrame(&t));
    world.Step(FrameDelta);
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    ReportPerObject(state, before, "allocs_per_resume");
}
BENCHMARK(BM_SchedulerRoutineResume);

void BM_CreateDestroyObjects(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    std::vector<GameObject*> made;
    made.reserve(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            GameObject& go = world.CreateObject("Spawned");
            go.AddComponent<Spinner>();
            made.push_back(&go);
        }
        for (GameObject* go : made) world.Destroy(*go);
        made.clear();
        world.Step(FrameDelta); // frees them
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateDestroyObjects)->Arg(1'000)->Arg(ObjectCount);

} // namespace
} // namespace nh::bench
