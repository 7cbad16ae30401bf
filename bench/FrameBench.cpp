/*
 * Times what the engine spends per object on updates, routine resumes, creation, destruction,
 * deactivation and component lookups, with a bare virtual call as a yardstick. The update and
 * routine benchmarks fill a World, step it unmeasured until starts have run, and then time whole
 * World::Step calls, so their per-object figures also carry a share of the step's fixed cost. The
 * creation and deactivation benchmarks make their objects anew in every iteration and end it with
 * a step that frees them.
 */
#include <benchmark/benchmark.h>

#include <chrono>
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

// The update does a single addition, so the time measured is nearly all the engine's dispatch and
// not the work of the component.
class Spinner : public Component {
public:
    float angle = 0;

protected:
    void Update() override { angle += 0.5f; }
};

// Never finishes: each resume adds one and suspends until the next frame. The routine holds only
// the pointer, so the counter must stay valid and in place for as long as the routine can be
// resumed.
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
    // The routine begins with the component's start, not with AddComponent, so a world step is
    // needed after creation before there is a routine to resume or stop.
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

// Must be called after the timing loop, when iterations() is final, and with the number of objects
// really present. With 200 iterations over 10,000 objects the divisor is 2,000,000, so 1,000
// allocations are reported as 0.0005 per call.
void ReportPerObject(benchmark::State& state, uint64_t allocationsBefore, const char* allocationCounter,
                     int objects = ObjectCount) {
    const auto perObjectCalls = static_cast<double>(state.iterations()) * objects;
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
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < count; ++i) {
        if (i % 2) {
            objects.push_back(std::make_unique<PlainTicker>());
        } else {
            objects.push_back(std::make_unique<PlainSpinner>());
        }
    }
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (auto& object : objects) object->Tick();
        // Makes the compiler treat the counters in memory as read here, so it cannot drop the
        // writes or merge them across iterations.
        benchmark::ClobberMemory();
    }
    ReportPerObject(state, before, "allocs_per_call", count);
}
BENCHMARK(BM_PlainVirtualCallPerObject)->Arg(1'000)->Arg(ObjectCount)->Arg(40'000);

void BM_ComponentRoutineResume(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    Populate<Ticker>(world, count);
    world.Step(FrameDelta); // every routine is now suspended in its steady wait
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    ReportPerObject(state, before, "allocs_per_resume", count);
}
BENCHMARK(BM_ComponentRoutineResume)->Arg(1'000)->Arg(ObjectCount)->Arg(40'000);

void BM_SchedulerRoutineResume(benchmark::State& state) {
    World world;
    std::vector<int> ticks(ObjectCount);
    // The vector has its full size before the first address is taken and is not resized later, so
    // the pointers held by the routines stay good.
    for (int& t : ticks) Scheduler::Run(TickEveryFrame(&t));
    world.Step(FrameDelta);
    const uint64_t before = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    ReportPerObject(state, before, "allocs_per_resume");
}
BENCHMARK(BM_SchedulerRoutineResume);

// The timed iteration covers an object's whole life: creation, adding a component, the destroy
// request and the step that frees it. The item rate therefore counts complete lives.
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
        // Drops the pointers before the step below makes them dangle. The capacity reserved above
        // is kept, so the list does not allocate in later iterations.
        made.clear();
        world.Step(FrameDelta); // frees them
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateDestroyObjects)->Arg(1'000)->Arg(ObjectCount);

// Objects whose components run routines, all deactivated (or destroyed) in one frame, as a scene
// unload or a large room switching off does. Only the deactivation or destruction is timed.
template <bool Destroy>
void DeactivateObjectsWithRoutines(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    std::vector<GameObject*> made;
    made.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            GameObject& go = world.CreateObject("Spawned");
            go.AddComponent<Ticker>();
            made.push_back(&go);
        }
        world.Step(FrameDelta); // starts the routines
        // Only the span between the two clock readings reaches SetIterationTime. The registrations
        // need UseManualTime for it to count; otherwise creation and the freeing step would be
        // timed as well.
        const auto start = std::chrono::steady_clock::now();
        for (GameObject* go : made) {
            if (Destroy)
                world.DestroyImmediate(*go);
            else
                world.SetActive(*go, false);
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Deactivated objects still exist, so they are destroyed here, outside the timed span.
        // Otherwise they would pile up and each iteration would run in a larger world than the
        // last.
        if (!Destroy)
            for (GameObject* go : made) world.Destroy(*go);
        made.clear();
        world.Step(FrameDelta); // frees them
    }
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_DeactivateObjectsWithRoutines(benchmark::State& state) { DeactivateObjectsWithRoutines<false>(state); }
void BM_DestroyObjectsWithRoutines(benchmark::State& state) { DeactivateObjectsWithRoutines<true>(state); }
BENCHMARK(BM_DeactivateObjectsWithRoutines)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(16'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyObjectsWithRoutines)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(16'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Component lookups on an object with eight components, as a UI element or an interactable has: the
// last one by its class, one by a base class, and one by an interface it implements, and a miss.
class LookupInterface {
public:
    // Not derived from Component, so a lookup by this type cannot be an ordinary upcast from
    // Component and has to find the interface through the object's actual class.
    virtual ~LookupInterface() = default;
    virtual int Value() const = 0;
};
// Each N makes a separate class, so the fillers are distinct components and none of them matches a
// type being looked up.
template <int N>
class Filler : public Component {};
class LookupBase : public Component {};
class LookupTarget : public LookupBase, public LookupInterface {
public:
    int Value() const override { return 1; }
};
// Never added to the object, so looking it up gives the cost of a search that finds nothing.
class LookupMissing : public Component {};

void BM_GetComponent(benchmark::State& state) {
    World world;
    GameObject& go = world.CreateObject("Looked up");
    go.AddComponent<Filler<0>>();
    go.AddComponent<Filler<1>>();
    go.AddComponent<Filler<2>>();
    go.AddComponent<Filler<3>>();
    go.AddComponent<Filler<4>>();
    go.AddComponent<Filler<5>>();
    // Added after all the fillers, so a search in order of adding passes them before it reaches
    // the match.
    go.AddComponent<LookupTarget>();
    const int kind = int(state.range(0));
    for (auto _ : state) {
        const void* found = nullptr;
        switch (kind) {
        case 0: found = go.GetComponent<LookupTarget>(); break;
        case 1: found = go.GetComponent<LookupBase>(); break;
        case 2: found = go.GetComponent<LookupInterface>(); break;
        default: found = go.GetComponent<LookupMissing>(); break;
        }
        // Keeps the result in use, so the compiler cannot remove a lookup whose answer nobody
        // reads.
        benchmark::DoNotOptimize(found);
    }
}
// 0: by class, 1: by base class, 2: by interface, 3: not there
BENCHMARK(BM_GetComponent)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

} // namespace
} // namespace nh::bench
