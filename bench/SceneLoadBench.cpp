#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/GameData.h"
#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

namespace nh::bench {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// A new game from the title menu: its NewGame graph loads the house in the background and
// activates it. The time is from the request to the house being the active scene; the counters give
// the frames that took and the longest of them (the stall a player sees while the house comes in).
void BackgroundLoadOfTheHouse(::benchmark::State& state) {
    Log::SetEnabled(false);
    double framesToActivation = 0, longestFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        std::string error;
        if (!LoadShippedScene(world, "Title", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        world.Step(Frame);
        GameObject* newGame = GameObject::Find("NewGame");
        GraphOwner* graph = newGame ? newGame->GetComponent<GraphOwner>() : nullptr;
        if (!graph) {
            state.SkipWithError("the title scene has no NewGame graph");
            return;
        }
        state.ResumeTiming();
        graph->SendEvent("NewGame");
        int frames = 0;
        double longest = 0;
        while (frames < 300) {
            const auto begin = std::chrono::steady_clock::now();
            world.Step(Frame);
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            ++frames;
            Scene* active = SceneManager::GetActiveScene();
            if (active && active->name() == "House") break;
        }
        state.PauseTiming();
        framesToActivation = frames;
        longestFrameMs = std::max(longestFrameMs, longest);
        state.ResumeTiming();
    }
    state.counters["frames_to_activation"] = framesToActivation;
    state.counters["longest_frame_ms"] = longestFrameMs;
}
BENCHMARK(BackgroundLoadOfTheHouse)->Unit(::benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace
} // namespace nh::bench
