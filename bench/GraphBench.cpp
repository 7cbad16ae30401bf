/*
 * Times a tree tick, a state machine tick, an event that switches states, and blackboard reads and
 * writes by name against by handle. The graph cases generate JSON text, let Scene load it into an
 * owner inside a fresh world, then call that owner directly, so no world step falls inside the
 * timed loop. They read the allocation count once setup is done and report its growth per
 * iteration. The blackboard cases need no world and work on a local board of 32 floats.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/World.h"

namespace nh::bench {
namespace {

// A tree of 201 nodes: a sequence of 40 sequences of 4 true conditions, all evaluated every tick.
std::string TreeOf200() {
    std::string groups;
    for (int g = 0; g < 40; ++g) {
        std::string leaves;
        for (int i = 0; i < 4; ++i)
            leaves += Str(i ? "," : "",
                          R"({"node": "Condition", "task": "CheckBool", "params": {"a": {"var": "ok"}, "b": true}})");
        groups += Str(g ? "," : "", R"({"node": "Sequence", "children": [)", leaves, "]}");
    }
    return Str(R"({"version": 1, "type": "Tree", "variables": [{"name": "ok", "type": "Bool", "value": true}],
                  "root": {"node": "Sequence", "children": [)",
               groups, "]}}");
}

// 30 states in a ring: each waits, watches a condition that stays false and moves on at "Next".
std::string MachineOf30() {
    std::string states;
    // The modulo closes the ring: S0 leads to S1 and S29 leads back to S0, so "Next" has a target
    // in every state however many events are sent.
    for (int s = 0; s < 30; ++s)
        states +=
            Str(s ? "," : "", R"({"name": "S)", s, R"(", "actions": [{"task": "Wait", "params": {"seconds": 1000}}],
            "transitions": [{"to": "S)",
                (s + 1) % 30, R"(", "event": "Next"},
                            {"to": "S0", "condition": {"task": "CheckBool", "params": {"a": {"var": "alarm"}, "b": true}}}]})");
    return Str(
        R"({"version": 1, "type": "StateMachine", "variables": [{"name": "alarm", "type": "Bool", "value": false}],
                  "states": [)",
        states, "]}");
}

struct Scene {
    std::unique_ptr<World> world = std::make_unique<World>();
    // Not owned here: the component belongs to the object in world, so the pointer is good for as
    // long as the Scene lives.
    GraphOwner* owner = nullptr;

    explicit Scene(const std::string& graph) {
        Log::SetEnabled(false);
        GameObject& go = world->CreateObject("Agent");
        // The object stays inactive while the owner gets its update mode and graph, so activation
        // finds both in place. The single step afterwards keeps first-frame work out of the
        // timing.
        go.SetActive(false);
        owner = &go.AddComponent<GraphOwner>();
        owner->updateMode = UpdateMode::Manual;
        owner->SetGraph(LoadGraphText(graph, "bench.json").graph);
        go.SetActive(true);
        world->Step(1.0f / 30.0f);
    }
};

void ReportAllocations(benchmark::State& state, uint64_t before) {
    // kAvgIterations divides by the iteration count: 500 allocations over 1000 iterations show as
    // 0.5. The starting count must be read after setup, or loading the graph would be included.
    state.counters["allocs/iter"] =
        benchmark::Counter(double(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_TickTreeOf200Nodes(benchmark::State& state) {
    Scene scene(TreeOf200());
    const uint64_t before = AllocationCount();
    for (auto _ : state) scene.owner->Tick();
    ReportAllocations(state, before);
}
BENCHMARK(BM_TickTreeOf200Nodes);

void BM_TickMachineOf30States(benchmark::State& state) {
    Scene scene(MachineOf30());
    const uint64_t before = AllocationCount();
    for (auto _ : state) scene.owner->Tick();
    ReportAllocations(state, before);
}
BENCHMARK(BM_TickMachineOf30States);

void BM_SendEventSwitchesState(benchmark::State& state) {
    Scene scene(MachineOf30());
    const uint64_t before = AllocationCount();
    // No tick runs between events, so the figure is the cost of SendEvent alone.
    for (auto _ : state) benchmark::DoNotOptimize(scene.owner->SendEvent("Next"));
    ReportAllocations(state, before);
}
BENCHMARK(BM_SendEventSwitchesState);

void BlackboardWithVariables(Blackboard& board) {
    for (int i = 0; i < 32; ++i) board.Add(Str("var", i), {VarKind::Float}, float(i));
}

void BM_BlackboardGetByName(benchmark::State& state) {
    Blackboard board;
    BlackboardWithVariables(board);
    for (auto _ : state) benchmark::DoNotOptimize(board.Get<float>("var31"));
}
BENCHMARK(BM_BlackboardGetByName);

void BM_BlackboardGetByHandle(benchmark::State& state) {
    Blackboard board;
    BlackboardWithVariables(board);
    // Built once before the loop, so making a handle from the name is not timed.
    const VarHandle handle("var31");
    for (auto _ : state) benchmark::DoNotOptimize(board.Get<float>(handle));
}
BENCHMARK(BM_BlackboardGetByHandle);

void BM_BlackboardSetByName(benchmark::State& state) {
    Blackboard board;
    BlackboardWithVariables(board);
    float v = 0;
    for (auto _ : state) board.Set("var31", v += 1.0f);
}
BENCHMARK(BM_BlackboardSetByName);

void BM_BlackboardSetByHandle(benchmark::State& state) {
    Blackboard board;
    BlackboardWithVariables(board);
    const VarHandle handle("var31");
    float v = 0;
    for (auto _ : state) board.Set(handle, v += 1.0f);
}
BENCHMARK(BM_BlackboardSetByHandle);

} // namespace
} // namespace nh::bench
