#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/KillerRig.h"
#include "bench/NavStorey.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/Component.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"

// A generated house at the size the finished game reaches, played headless frame by frame: static
// colliders, trigger volumes, a few moving bodies, renderers seen by three cameras, crowd agents
// chasing a moving target, and interactables' components running routines.
namespace nh::bench {
namespace {

// One fixed step a frame, so every measured frame carries a physics step.
constexpr float FrameDelta = 0.035f;
constexpr int StaticColliders = 2'000;
constexpr int TriggerVolumes = 300;
constexpr int MovingBodies = 8;
constexpr int Renderers = 1'500;
constexpr int CrowdAgents = 20;
constexpr int Interactables = 200;

class VolumeListener : public Component, public ContactListener {
public:
    int calls = 0;
    void OnTriggerEnter(Collider&) override { ++calls; }
    void OnTriggerStay(Collider&) override { ++calls; }
    void OnTriggerExit(Collider&) override { ++calls; }
};

// A kinematic body walking a line back and forth through the trigger grid.
class Wanderer : public Component {
public:
    float speed = 3.0f;
    float reach = 40.0f; // walks x from -reach to reach

protected:
    void Update() override {
        Vector3 p = transform().position();
        p.x = std::fmod(p.x + reach + speed * FrameDelta, 2 * reach) - reach;
        transform().SetPosition(p);
    }
};

// What an interactable typically runs: a prompt check each frame, a blinking light on a timer and a
// wait for the player to come near.
class InteractableRoutines : public Component {
public:
    Transform* player = nullptr;
    int prompts = 0, blinks = 0, approaches = 0;

protected:
    void Start() override {
        StartRoutine(PromptEachFrame());
        StartRoutine(Blink());
        StartRoutine(WaitForApproach());
    }

private:
    Routine PromptEachFrame() {
        while (true) {
            if ((player->position() - transform().position()).sqrMagnitude() < 4.0f) ++prompts;
            co_await NextFrame();
        }
    }
    Routine Blink() {
        while (true) {
            co_await WaitSeconds(0.5f);
            ++blinks;
        }
    }
    Routine WaitForApproach() {
        while (true) {
            co_await WaitUntil([this] { return (player->position() - transform().position()).sqrMagnitude() < 1.0f; });
            ++approaches;
            co_await WaitSeconds(1.0f);
        }
    }
};

// Wall-clock time and heap allocations per part of the frame, read through the frame's hooks: the
// physics steps, the crowd, and drawing with visibility; the rest is per-frame callbacks, routines,
// tweens and animation.
struct FrameParts {
    using Clock = std::chrono::steady_clock;
    struct Part {
        Clock::time_point start;
        uint64_t allocationsAtStart = 0;
        double micros = 0;
        uint64_t allocations = 0;
        void Begin() {
            start = Clock::now();
            allocationsAtStart = AllocationCount();
        }
        void End() {
            micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            allocations += AllocationCount() - allocationsAtStart;
        }
    };
    Part physics, navigation, render;

    void Hook(World& world) {
        constexpr int First = -1'000'000, Last = 1'000'000;
        world.AddHook(
            FramePhase::PhysicsSimulate, [this] { physics.Begin(); }, First);
        world.AddHook(
            FramePhase::PhysicsCallbacks, [this] { physics.End(); }, Last);
        world.AddHook(
            FramePhase::Navigation, [this] { navigation.Begin(); }, First);
        world.AddHook(
            FramePhase::Navigation, [this] { navigation.End(); }, Last);
        world.AddHook(
            FramePhase::Render, [this] { render.Begin(); }, First);
        world.AddHook(
            FramePhase::Visibility, [this] { render.End(); }, Last);
    }
    void Report(benchmark::State& state) const {
        const double frames = double(state.iterations());
        for (const auto& [name, part] :
             {std::pair{"physics", &physics}, std::pair{"navigation", &navigation}, std::pair{"render", &render}}) {
            state.counters[std::string(name) + "_us"] = part->micros / frames;
            state.counters[std::string(name) + "_allocs"] = double(part->allocations) / frames;
        }
    }
};

// The house at `scale` times every count. In the same area the objects crowd one 100 m square and one
// storey; in a grown area the square, the storey and the trigger grid grow with the counts, so the
// density stays that of the x1 house. Each 20 agents chase their own target around a room of their own.
struct StressHouse {
    World world;
    std::string folder =
        (std::filesystem::temp_directory_path() / ("nh-stress-house-bench-" + std::to_string(::getpid()))).string();
    std::vector<Transform*> targets;
    std::vector<Vector3> rooms; // the centre of each target's room
    std::vector<NavMeshAgent*> agents;
    Humanoid::Agent::NavigationController* killer = nullptr;

    StressHouse(int scale, bool grown, bool withKiller) {
        Log::SetEnabled(false);
        RandomGenerator random(7);
        const float side = grown ? std::sqrt(float(scale)) : 1.0f;
        const float half = 50.0f * side;
        // Whole rooms of 6 x 5 m.
        const int storeyWidth = grown ? int(std::lround(30.0f * side / 6.0f)) * 6 : 30;
        const int storeyDepth = grown ? int(std::lround(20.0f * side / 5.0f)) * 5 : 20;
        // Static boxes over the whole square, the first ones drawn.
        for (int i = 0; i < StaticColliders * scale; ++i) {
            GameObject& go = world.CreateObject("Box");
            go.transform().SetPosition(
                {random.Range(-half, half), random.Range(0.0f, 5.0f), random.Range(-half, half)});
            go.AddComponent<BoxCollider>().SetSize(
                {random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f)});
            if (i < Renderers * scale) go.AddComponent<MeshRenderer>();
        }
        // A 20-wide grid 4 m apart; grown, the grid keeps its spacing and gains rows and columns.
        const int columns = grown ? int(std::lround(20.0f * side)) : 20;
        const float spacing = grown ? 4.0f : 4.0f / std::sqrt(float(scale));
        for (int i = 0; i < TriggerVolumes * scale; ++i) {
            GameObject& go = world.CreateObject("Volume");
            go.transform().SetPosition(
                {float(i % columns) * spacing - 40.0f * side, 1, float(i / columns) * spacing - 40.0f * side});
            auto& box = go.AddComponent<BoxCollider>();
            box.SetSize({2, 2, 2});
            box.SetIsTrigger(true);
            go.AddComponent<VolumeListener>();
        }
        for (int i = 0; i < MovingBodies * scale; ++i) {
            GameObject& go = world.CreateObject("Mover");
            go.AddComponent<SphereCollider>().SetRadius(0.4f);
            go.AddComponent<Rigidbody>().SetIsKinematic(true);
            auto& wanderer = go.AddComponent<Wanderer>();
            wanderer.speed = 2.0f + float(i % 3);
            wanderer.reach = 40.0f * side;
            go.transform().SetPosition(
                {random.Range(-40.0f * side, 40.0f * side), 1, random.Range(-40.0f * side, 20.0f * side)});
        }
        for (float yaw : {0.0f, 120.0f, 240.0f}) {
            GameObject& go = world.CreateObject("Camera");
            go.transform().SetPosition({0, 1.6f, 0});
            go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
            go.AddComponent<Camera>().farClipPlane = 40;
        }
        RenderSystem::Of(world).nullBackend()->keepFrames = false;

        NavigationSettings settings = NavigationSettings::Defaults();
        settings.build.cacheFolder = folder;
        settings.build.maxAgents = std::max(settings.build.maxAgents, CrowdAgents * scale);
        NavigationSystem::Of(world).ApplySettings(settings);
        NavigationSystem::Of(world).Build(NavStorey(storeyWidth, storeyDepth), NavCache::Off);
        // The targets circle the ring of doorways on an inner wall: the middle one first, then others
        // spread over the storey.
        const int roomsX = storeyWidth / 6, roomsZ = storeyDepth / 5;
        for (int t = 0; t < scale; ++t) {
            const int rx = (roomsX / 2 + t * 2) % roomsX, rz = 1 + (roomsZ / 2 - 1 + t) % (roomsZ - 1);
            rooms.push_back({float(rx) * 6 + 3, 0, float(rz) * 5});
            GameObject& player = world.CreateObject("Player");
            player.transform().SetPosition(rooms.back());
            targets.push_back(&player.transform());
        }
        for (int i = 0; i < CrowdAgents * scale; ++i) {
            GameObject& go = world.CreateObject("Agent");
            go.transform().SetPosition(
                {random.Range(0.5f, float(storeyWidth) - 0.5f), 0, random.Range(0.5f, float(storeyDepth) - 0.5f)});
            auto& agent = go.AddComponent<NavMeshAgent>();
            agent.radius = 0.26f;
            agent.stoppingDistance = 0.5f;
            agents.push_back(&agent);
        }
        for (int i = 0; i < Interactables * scale; ++i) {
            GameObject& go = world.CreateObject("Interactable");
            go.transform().SetPosition(
                {random.Range(0.5f, float(storeyWidth) - 0.5f), 1, random.Range(0.5f, float(storeyDepth) - 0.5f)});
            go.AddComponent<InteractableRoutines>().player = targets[size_t(i) % targets.size()];
        }
        if (withKiller) {
            // The killer walks the storey's floor, which then has a physics box too.
            GameObject& floor = world.CreateObject("Floor");
            floor.transform().SetPosition({15, -0.25f, 10});
            floor.AddComponent<BoxCollider>().SetSize({30, 0.5f, 20});
            killer = &MakeKiller(world, {3, 0, 2.5f});
        }
        world.Step(FrameDelta); // starts everything
        if (killer) killer->StartFollow(*targets.front(), Humanoid::Agent::NavigationController::SpeedNav::Run, 1.0f);
    }
    ~StressHouse() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        Log::SetEnabled(true);
    }

    // Each target walks around its room's ring of doorways; its agents chase it.
    void Frame(int frame) {
        const float a = float(frame) * 0.02f;
        for (size_t t = 0; t < targets.size(); ++t)
            targets[t]->SetPosition(rooms[t] + Vector3{std::cos(a) * 3.5f, 0, std::sin(a) * 2.5f});
        for (size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetDestination(targets[(i / CrowdAgents) % targets.size()]->position());
        world.Step(FrameDelta);
        float remaining = 0;
        for (NavMeshAgent* agent : agents) remaining += agent->remainingDistance();
        benchmark::DoNotOptimize(remaining);
    }
};

// scale: every count times 1, 2 or 4; grown: 0 keeps the area, 1 grows it with the counts; killer: 1 adds the
// killer chasing the first target.
void BM_StressHouseFrame(benchmark::State& state) {
    StressHouse house(int(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    FrameParts parts;
    parts.Hook(house.world);
    int frame = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) house.Frame(++frame);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
    parts.Report(state);
}
BENCHMARK(BM_StressHouseFrame)
    ->ArgNames({"scale", "grown", "killer"})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({2, 0, 0})
    ->Args({4, 0, 0})
    ->Args({2, 1, 0})
    ->Args({4, 1, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
