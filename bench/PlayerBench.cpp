#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace nh::bench {
namespace {

// One physics step per frame, so each frame runs the whole player once in each of its loops.
constexpr float FrameDelta = 0.035f;

// The demo house with the whole player (capsule, hub, mode machine, health, body, look, stamina,
// footsteps, camera): 0 with the player switched off (the baseline), 1 walking in circles with the look
// turning, 2 standing still.
void HouseFrame(::benchmark::State& state) {
    const bool withPlayer = state.range(0) != 0;
    const bool walking = state.range(0) == 1;
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    InputSystem& input = InputSystem::Of(world);
    GameObject* player = GameObject::Find("Player");
    if (!player) {
        state.SkipWithError("no Player in the house");
        return;
    }
    if (!withPlayer) player->SetActive(false);
    InjectedInputBackend& keys = *input.injected();
    if (walking) {
        keys.KeyDown("W");
        keys.KeyDown("D");
    }
    const Vector2 turn{walking ? 15.0f : 0.0f, 0}; // three degrees a frame
    for (int i = 0; i < 60; ++i) {
        keys.MouseMotion(turn);
        world.Step(FrameDelta);
    }
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        keys.MouseMotion(turn);
        world.Step(FrameDelta);
    }
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(HouseFrame)->ArgName("player")->Arg(0)->Arg(1)->Arg(2)->Unit(::benchmark::kMicrosecond);

// The house's user interface when nothing in it changes: the draw list rebuilt, and with pointer:1
// the pointer cast at the screen's centre as each frame does (reaching the scene's colliders when no
// graphic is hit). Nothing is laid out again.
void HouseStillUi(::benchmark::State& state) {
    const bool cast = state.range(0) != 0;
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) world.Step(FrameDelta);
    UiSystem& ui = UiSystem::Of(world);
    EventSystem& events = EventSystem::Of(world);
    PointerEventData pointer;
    pointer.position = ui.screenSize() * 0.5f;
    std::vector<RaycastResult> hits;
    ui.Rebuild();
    events.RaycastAll(pointer, hits);
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        ui.Rebuild();
        if (cast) events.RaycastAll(pointer, hits);
        ::benchmark::DoNotOptimize(hits.data());
    }
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
    state.counters["quads"] = double(ui.drawList().vertices.size() / 4);
}
BENCHMARK(HouseStillUi)->ArgName("pointer")->Arg(0)->Arg(1)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
