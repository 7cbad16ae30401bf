#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/AllocationCounter.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

namespace {

// The shipped input maps with one pad connected, and the device state of a scene.
struct InputScene {
    InputScene() {
        nh::InputConfig config;
        std::string error;
        if (!nh::InputConfig::LoadDirectory(std::string(NH_SOURCE_ASSETS) + "/input", config, error))
            throw std::runtime_error(error);
        nh::InputSystem& input = nh::InputSystem::Of(world);
        input.SetConfig(std::move(config));
        input.injected()->ConnectJoystick(0);
        state = &world.CreateObject("ControllerState").AddComponent<OrsolinClone::ControllerState>();
        world.Step(1.0f / 30.0f);
    }
    nh::World world;
    OrsolinClone::ControllerState* state = nullptr;
};

// What the device state does every frame with nothing changing: the device check and the category
// switch, which runs twice (once in the check, once more while touch is off).
void DeviceStateFrame(benchmark::State& bench) {
    InputScene scene;
    const uint64_t before = nh::bench::AllocationCount();
    for (auto _ : bench) {
        scene.state->ControllerTypeCheck();
        if (!MobileController::isTouchControls) scene.state->DetermineMaps();
        benchmark::ClobberMemory();
    }
    bench.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(nh::bench::AllocationCount() - before) /
                                                        static_cast<double>(bench.iterations()));
}
BENCHMARK(DeviceStateFrame);

// One category switch on its own.
void DefaultMaps(benchmark::State& bench) {
    InputScene scene;
    for (auto _ : bench) {
        scene.state->DefaultMaps();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DefaultMaps);

} // namespace
