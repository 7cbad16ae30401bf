// Room light culling: what entering a room costs (switching the lit set), in the demo house and in a large
// house of 200 lamps in 40 rooms, and what it saves: the frame of the 40 rooms built headless with every
// lamp on and with the culled set, and the demo house drawn by the OpenGL back end in a window on a private
// Xvfb server (Mesa's software renderer) with every room's lamps on, as before the culling, and culled.
// The window figures are information only: they depend on the machine's CPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "bench/XvfbWindow.h"
#include "characters/LightDetectCast.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Xvfb.h"
#include "world/lights/LightCullManager.h"
#include "world/lights/LightRoom.h"

namespace nh::bench {
namespace {

constexpr int GridColumns = 8, GridRows = 5, LampsPerRoom = 5;
constexpr float RoomSize = 6;

// The rooms of the scene's culling, in the order its manager lists them.
std::vector<LightRoom*> Rooms() {
    std::vector<LightRoom*> rooms;
    if (const LightCullManager* manager = LightCullManager::instance.Get())
        for (const Ref<LightRoom>& room : manager->AllRooms)
            if (LightRoom* r = room.Get()) rooms.push_back(r);
    return rooms;
}

int LampsOn() {
    const LightCullManager* manager = LightCullManager::instance.Get();
    return manager ? static_cast<int>(manager->activeLights.size()) : 0;
}

// Every room's lamps and casts on, as the house was lit before the culling.
void LightEveryRoom() {
    for (LightRoom* room : Rooms()) {
        for (const Ref<Light>& lamp : room->lights)
            if (Light* light = lamp.Get()) light->SetEnabled(true);
        for (const Ref<Detectable::LightDetectCast>& cast : room->detectLight)
            if (Detectable::LightDetectCast* c = cast.Get()) c->SetEnabled(true);
    }
}

// 40 rooms on an 8 x 5 grid, each a floor, a ceiling and four walls with five lamps (a shadowed ceiling
// lamp and four corner lamps, each with a light-detect cast), connected to the rooms beside it, and a
// camera in the first room.
void BuildLargeHouse(World& world) {
    world.CreateObject("Culling").AddComponent<LightCullManager>();
    std::vector<LightRoom*> rooms;
    for (int row = 0; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column) {
            const Vector3 centre{RoomSize * float(column), 0, RoomSize * float(row)};
            GameObject& volume = world.CreateObject("Room");
            volume.SetActive(false);
            volume.transform().SetPosition(centre + Vector3{0, 1.5f, 0});
            LightRoom& room = volume.AddComponent<LightRoom>();
            for (const auto& [offset, scale] :
                 {std::pair{Vector3{0, -0.1f, 0}, Vector3{RoomSize, 0.2f, RoomSize}},
                  std::pair{Vector3{0, 3.1f, 0}, Vector3{RoomSize, 0.2f, RoomSize}},
                  std::pair{Vector3{RoomSize / 2, 1.5f, 0}, Vector3{0.2f, 3, RoomSize}},
                  std::pair{Vector3{-RoomSize / 2, 1.5f, 0}, Vector3{0.2f, 3, RoomSize}},
                  std::pair{Vector3{0, 1.5f, RoomSize / 2}, Vector3{RoomSize, 3, 0.2f}},
                  std::pair{Vector3{0, 1.5f, -RoomSize / 2}, Vector3{RoomSize, 3, 0.2f}}}) {
                GameObject& surface = world.CreateObject("Surface");
                surface.transform().SetPosition(centre + offset);
                surface.transform().SetLocalScale(scale);
                surface.AddComponent<MeshRenderer>();
            }
            for (int i = 0; i < LampsPerRoom; ++i) {
                GameObject& lamp = world.CreateObject("Lamp");
                const float x = i == 0 ? 0 : (i % 2 ? -2.0f : 2.0f), z = i == 0 ? 0 : (i < 3 ? -2.0f : 2.0f);
                lamp.transform().SetPosition(centre + Vector3{x, 2.8f, z});
                Light& light = lamp.AddComponent<Light>();
                light.range = 7;
                if (i == 0) light.shadows = LightShadows::Soft;
                lamp.AddComponent<Detectable::LightDetectCast>();
                room.lights.emplace_back(&light);
            }
            rooms.push_back(&room);
        }
    for (int index = 0; index < int(rooms.size()); ++index) {
        const int row = index / GridColumns, column = index % GridColumns;
        for (const auto& [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            const int r = row + dr, c = column + dc;
            if (r >= 0 && r < GridRows && c >= 0 && c < GridColumns)
                rooms[size_t(index)]->connectedRooms.emplace_back(rooms[size_t(r * GridColumns + c)]);
        }
    }
    LightCullManager::instance.Get()->AllRooms.assign(rooms.begin(), rooms.end());
    for (LightRoom* room : rooms) room->gameObject().SetActive(true);
    GameObject& camera = world.CreateObject("Camera");
    camera.transform().SetPosition({0, 1.6f, -2});
    camera.AddComponent<Camera>().farClipPlane = 100;
}

// Walks through the rooms one after another: one iteration is one room entered.
void EnterRoomsInTurn(benchmark::State& state, const std::vector<LightRoom*>& rooms) {
    if (rooms.empty()) {
        state.SkipWithError("No rooms in the culling");
        return;
    }
    size_t next = 0;
    double lamps = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        rooms[next]->ActivateLightRoom();
        lamps += LampsOn();
        next = (next + 1) % rooms.size();
    }
    const double iterations = double(std::max<int64_t>(1, state.iterations()));
    state.counters["rooms"] = double(rooms.size());
    state.counters["lamps_lit_per_room"] = lamps / iterations;
    state.counters["allocs_per_entry"] = double(AllocationCount() - before) / iterations;
}

void BM_EnterRoomInTheHouse(benchmark::State& state) {
    World world;
    std::string why;
    if (!LoadShippedScene(world, "House", why)) {
        state.SkipWithError(("The house did not load: " + why).c_str());
        return;
    }
    world.Step(1.0f / 30.0f);
    EnterRoomsInTurn(state, Rooms());
}
BENCHMARK(BM_EnterRoomInTheHouse)->Unit(benchmark::kMicrosecond);

void BM_EnterRoomIn200LampsIn40Rooms(benchmark::State& state) {
    World world;
    BuildLargeHouse(world);
    world.Step(1.0f / 30.0f);
    EnterRoomsInTurn(state, Rooms());
}
BENCHMARK(BM_EnterRoomIn200LampsIn40Rooms)->Unit(benchmark::kMicrosecond);

// The headless frame of the 40 rooms seen from the first one: arg 0 with every lamp on, 1 culled to the
// first room and the rooms beside it.
void BM_HeadlessFrameOf40Rooms(benchmark::State& state) {
    World world;
    BuildLargeHouse(world);
    RenderSystem& render = world.Service<RenderSystem>();
    render.nullBackend()->keepFrames = false;
    world.Step(1.0f / 30.0f);
    if (state.range(0))
        Rooms().front()->ActivateLightRoom();
    else
        LightEveryRoom();
    world.Step(1.0f / 30.0f);
    for (auto _ : state) {
        render.Render();
        render.UpdateVisibility();
        benchmark::ClobberMemory();
    }
    state.counters["lights"] = double(render.lights().size());
}
BENCHMARK(BM_HeadlessFrameOf40Rooms)->ArgName("culled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Frames drawn by the OpenGL back end in a 1280 x 720 window with shadows on, of the world `make` builds
// (false with a reason to skip); `switchLamps` then switches the lamps to the case measured.
template <class Make, class SwitchLamps>
void FramesInXvfbWindow(benchmark::State& state, Make make, SwitchLamps switchLamps) {
    constexpr int Width = 1280, Height = 720;
    constexpr float Dt = 1.0f / 60.0f;
    test::Xvfb xvfb;
    auto window = OpenXvfbWindow(state, xvfb, Width, Height);
    if (!window) return;
    std::string why;
    {
        World world;
        UiSystem::Of(World::Current());
        if (!make(world, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        auto backend = window->CreateBackend(why);
        if (!backend) {
            state.SkipWithError(("No OpenGL back end: " + why).c_str());
            return;
        }
        GlRenderBackend* gl = backend.get();
        RenderSystem& render = RenderSystem::Of(World::Current());
        render.SetBackend(std::move(backend));
        render.SetScreenSize(Width, Height);
        render.SetQualityLevel(3);
        for (int i = 0; i < 20; ++i) world.Step(Dt); // the player's room is lit, the switches settle
        switchLamps();
        world.Step(Dt);
        gl->measurePasses = true;
        double totalMs = 0;
        GlRenderBackend::PassTimes passes;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(Dt);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            totalMs += took.count();
            state.SetIterationTime(took.count() / 1000.0);
            for (int k = 0; k < GlRenderBackend::PassTimes::Kinds; ++k) passes.ms[k] += gl->lastPassTimes.ms[k];
        }
        const double frames = double(std::max<int64_t>(1, state.iterations()));
        state.counters["ms_per_frame"] = totalMs / frames;
        state.counters["shadow_ms"] = passes.ms[GlRenderBackend::PassTimes::Shadows] / frames;
        state.counters["scene_ms"] = passes.ms[GlRenderBackend::PassTimes::Scene] / frames;
        state.counters["lights"] = double(render.lights().size());
        render.SetBackend(nullptr);
    }
}

// The demo house from the player's start in the hall: arg 0 with every room's lamps on, 1 culled as the
// game plays it. Lamps whose wall switch starts off stay dark either way.
void BM_HouseFrameCulledInXvfbWindow(benchmark::State& state) {
    const bool culled = state.range(0) != 0;
    FramesInXvfbWindow(
        state,
        [](World& world, std::string& why) {
            std::string startScene;
            if (GameData::Connect(world, GameData::AssetsRoot(), startScene, why) &&
                world.LoadSceneNow("House", LoadSceneMode::Single, &why))
                return true;
            why = "The house did not load: " + why;
            return false;
        },
        [culled] {
            if (!culled) LightEveryRoom();
        });
}
BENCHMARK(BM_HouseFrameCulledInXvfbWindow)
    ->ArgName("culled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The 40 rooms seen from the first: arg 0 with all 200 lamps on, 1 culled to that room and its neighbours.
void BM_FrameOf40RoomsInXvfbWindow(benchmark::State& state) {
    const bool culled = state.range(0) != 0;
    FramesInXvfbWindow(
        state,
        [](World& world, std::string&) {
            BuildLargeHouse(world);
            return true;
        },
        [culled] {
            if (culled)
                Rooms().front()->ActivateLightRoom();
            else
                LightEveryRoom();
        });
}
BENCHMARK(BM_FrameOf40RoomsInXvfbWindow)
    ->ArgName("culled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
