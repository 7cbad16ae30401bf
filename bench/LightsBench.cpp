// Frame time of the house at night drawn by the OpenGL back end in a window on a private Xvfb server
// (Mesa's software renderer there): the house as shipped, and lit by 20 lamps, each with the player's
// flashlight raised and lit or put away. Information only: the numbers depend on the machine's CPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/GameData.h"
#include "bench/XvfbWindow.h"
#include "core/hub/Message.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/ui/UiSystem.h"
#include "player/Flashlight.h"
#include "tests/support/Xvfb.h"

namespace nh::bench {
namespace {

constexpr int Width = 1280, Height = 720;
constexpr float Dt = 1.0f / 60.0f;

int LampsLit() {
    int lamps = 0;
    for (const Light* light : RenderSystem::Of(World::Current()).lights())
        if (light->gameObject().name().starts_with("Lamp")) ++lamps;
    return lamps;
}

// Adds lamps under the ceilings of the hall, kitchen and bedroom, row by row, until `wanted` are lit.
void LightUp(int wanted) {
    static constexpr float Rooms[][2] = {{0, 0}, {6, 0}, {0, 6}};
    for (int i = 0; LampsLit() < wanted && i < 27; ++i) {
        const auto& room = Rooms[i % 3];
        const float x = room[0] - 2 + 2 * float((i / 3) % 3), z = room[1] - 2 + 2 * float(i / 9);
        InstantiateTemplate("Lamp", nullptr, {x, 2.7f, z}, Quaternion::identity());
    }
}

// args: lamps (0 = the house as shipped), flashlight raised (1) or put away (0).
void BM_HouseAtNightInXvfbWindow(benchmark::State& state) {
    test::Xvfb xvfb;
    auto window = OpenXvfbWindow(state, xvfb, Width, Height);
    if (!window) return;
    std::string why;
    {
        World world;
        UiSystem::Of(World::Current());
        std::string startScene;
        if (!GameData::Connect(world, GameData::AssetsRoot(), startScene, why) ||
            !world.LoadSceneNow("House", LoadSceneMode::Single, &why)) {
            state.SkipWithError(("The house did not load: " + why).c_str());
            return;
        }
        auto backend = window->CreateBackend(why);
        if (!backend) {
            state.SkipWithError(("No OpenGL back end: " + why).c_str());
            return;
        }
        RenderSystem::Of(World::Current()).SetBackend(std::move(backend));
        RenderSystem::Of(World::Current()).SetScreenSize(Width, Height);
        if (state.range(0) > 0) LightUp(int(state.range(0)));
        if (state.range(1)) Message::PickUpSpecialItemEvent.Raise("Flashlight");
        for (int i = 0; i < 30; ++i) world.Step(Dt); // the raise ends, the beam settles, meshes reach the GPU
        const GameObject* player = GameObject::Find("Player");
        const auto* flashlight = player ? player->GetComponent<Flashlight>() : nullptr;
        if (state.range(1) && !(flashlight && flashlight->_light && flashlight->_light->activeInHierarchy())) {
            state.SkipWithError("The flashlight did not light");
            return;
        }
        double totalMs = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(Dt);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            totalMs += took.count();
            state.SetIterationTime(took.count() / 1000.0);
        }
        state.counters["ms_per_frame"] = totalMs / double(std::max<int64_t>(1, state.iterations()));
        state.counters["lamps"] = LampsLit();
        state.counters["lights"] = double(RenderSystem::Of(World::Current()).lights().size());
        RenderSystem::Of(World::Current()).SetBackend(nullptr);
    }
}

BENCHMARK(BM_HouseAtNightInXvfbWindow)
    ->ArgsProduct({{0, 20}, {0, 1}})
    ->ArgNames({"lamps", "flashlight"})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
