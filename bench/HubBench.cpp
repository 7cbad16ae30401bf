/*
 * Compares ways of delivering the same position and radius to a number of handlers: direct calls,
 * std::function, an Event, and an Event whose list changes while it is being raised. Each
 * benchmark builds a Scene of hearers first and registers them where needed, so only delivery is
 * timed. Items processed are iterations times the handler count, which makes the rates comparable
 * per handler across sizes.
 */
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "core/hub/Event.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

namespace {

// A typical hearer: a component whose handler reads the arguments and keeps a little state. The
// method is kept out of line so both sides pay a real call.
class Hearer : public nh::Component {
public:
    [[gnu::noinline]] void OnNoise(nh::Vector3 position, float radius) {
        heard += radius;
        last = position;
    }
    float heard = 0;
    nh::Vector3 last;
};

struct Scene {
    explicit Scene(int count) {
        for (int i = 0; i < count; ++i) hearers.push_back(&world.CreateObject("hearer").AddComponent<Hearer>());
    }
    // Owns the hearers; the vector below only points at them, so it must not be used after the
    // world is gone.
    nh::World world;
    std::vector<Hearer*> hearers;
};

void PlainLoop(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const nh::Vector3 position{1, 2, 3};
    for (auto _ : state) {
        for (Hearer* h : scene.hearers) h->OnNoise(position, 20.0f);
        // Makes the compiler treat the handlers' writes as observable, so it cannot drop or merge
        // them between iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What a list of plain callables costs: one indirect call per handler and no lifetime check.
void FunctionLoop(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<std::function<void(nh::Vector3, float)>> handlers;
    // The pointer is captured by value because the loop variable no longer exists when the handler
    // is called.
    for (Hearer* h : scene.hearers) handlers.emplace_back([h](nh::Vector3 p, float r) { h->OnNoise(p, r); });
    const nh::Vector3 position{1, 2, 3};
    for (auto _ : state) {
        for (auto& handler : handlers) handler(position, 20.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void HubRaise(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Event<nh::Vector3, float> event;
    for (Hearer* h : scene.hearers) event.Add(h, &Hearer::OnNoise);
    const nh::Vector3 position{1, 2, 3};
    // Read after the handlers are added, so registration is left out. The counter is a total for
    // the whole loop, not an average.
    const uint64_t allocationsBefore = nh::bench::AllocationCount();
    for (auto _ : state) {
        event.Raise(position, 20.0f);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(nh::bench::AllocationCount() - allocationsBefore);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A raise whose first handler removes and re-adds itself: the one case that copies the list.
class Churner : public nh::Component {
public:
    Event<nh::Vector3, float>* event = nullptr;
    [[gnu::noinline]] void OnNoise(nh::Vector3, float) {
        // Uses the event pointer without a check, so it must be set before the first raise.
        event->Remove(this, &Churner::OnNoise);
        event->Add(this, &Churner::OnNoise);
    }
};

void HubRaiseWithChangeDuringRaise(benchmark::State& state) {
    // The churner takes one of the places: an argument of 10 gives 9 hearers plus the churner,
    // matching the item count below.
    Scene scene(static_cast<int>(state.range(0)) - 1);
    Event<nh::Vector3, float> event;
    Churner& churner = scene.world.CreateObject("churner").AddComponent<Churner>();
    churner.event = &event;
    event.Add(&churner, &Churner::OnNoise);
    for (Hearer* h : scene.hearers) event.Add(h, &Hearer::OnNoise);
    for (auto _ : state) {
        event.Raise({1, 2, 3}, 20.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(PlainLoop)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(FunctionLoop)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(HubRaise)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(HubRaiseWithChangeDuringRaise)->Arg(10)->Arg(100);

} // namespace
