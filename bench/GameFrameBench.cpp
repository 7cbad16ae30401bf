// The whole game's frame: the shipped house with everything in it running at once. The killer hunts the
// player across the house (the player keeps moving out of its reach to the room farthest from it, and is
// kept alive), the dog is off its chain, the captives are out of their cages and making for the hall,
// the lamps, the sounds, the physics, the graphs and the HUD all run. Headless with the null back ends
// and, under Xvfb, drawn in a window by the OpenGL back end (Mesa's software renderer there: the numbers
// depend on the machine's CPU). Per-frame times give the median and the spread; marks at the start and
// end of each phase of the frame split it into where the time goes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "bench/ShippedScene.h"
#include "bench/XvfbWindow.h"
#include "characters/SightDetectable.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "player/fpsHealth.h"
#include "tests/support/Xvfb.h"

namespace nh::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float FrameDelta = 1.0f / 30.0f; // the game's own frame
constexpr int WarmUpFrames = 90;
constexpr int Width = 1280, Height = 720;

// Where a frame's time goes: a mark at the start and one at the end of every phase the world runs, each
// closing the stretch before it. What lies between the phases (the fixed and the per-frame updates, the
// routines, the late updates) is a stretch of its own.
class PhaseClock {
public:
    enum Stretch {
        Scenes,       // scene requests, before the input phase
        Input,        // input and the hooks of its phase
        FixedUpdates, // starts and fixed updates before a physics step
        Physics,      // the physics step
        Contacts,     // triggers and contact callbacks
        Updates,      // per-frame updates and routines (and the fixed updates of later steps)
        Navigation,
        Tweens,
        Animation,
        LateUpdates,
        Render,
        Visibility,
        EndOfFrame, // end-of-frame routines and destroyed objects
        Count
    };
    static constexpr std::array<const char*, Count> Names = {
        "scenes_ms",  "input_ms",      "fixed_updates_ms", "physics_ms",   "contacts_ms",
        "updates_ms", "navigation_ms", "tweens_ms",        "animation_ms", "late_updates_ms",
        "render_ms",  "visibility_ms", "end_of_frame_ms"};

    void Attach(World& world) {
        auto at = [&](FramePhase phase, Stretch starts, Stretch after) {
            world.AddHook(
                phase, [this, starts] { Mark(starts); }, INT_MIN);
            world.AddHook(
                phase, [this, after] { Mark(after); }, INT_MAX);
        };
        at(FramePhase::Input, Input, FixedUpdates);
        at(FramePhase::PhysicsSimulate, Physics, Physics);
        at(FramePhase::PhysicsCallbacks, Contacts, Updates);
        at(FramePhase::Navigation, Navigation, Tweens);
        at(FramePhase::Tweens, Tweens, Animation);
        at(FramePhase::Animation, Animation, LateUpdates);
        at(FramePhase::Render, Render, Visibility);
        at(FramePhase::Visibility, Visibility, EndOfFrame);
    }
    void BeginFrame() {
        open_ = Scenes;
        last_ = Clock::now();
    }
    void EndFrame() { Mark(Scenes); }
    void Reset() { totals_.fill(0); }
    double Total(int stretch) const { return totals_[size_t(stretch)]; }

private:
    void Mark(Stretch next) {
        const Clock::time_point now = Clock::now();
        if (counting) totals_[size_t(open_)] += std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        open_ = next;
    }

public:
    bool counting = false;

private:
    Stretch open_ = Scenes;
    Clock::time_point last_;
    std::array<double, Count> totals_{};
};

// The hunt set going: the dog unchained, every captive out of its cage, the killer told it sees the player.
bool StartTheHunt(World& world, std::string& error) {
    GameObject* player = GameObject::Find("Player");
    GameObject* killer = GameObject::Find("Killer");
    GameObject* dog = GameObject::Find("Dog");
    if (!player || !killer || !dog) return error = "the house has no Player, Killer or Dog", false;
    for (int i = 0; i < 10; ++i) world.Step(FrameDelta);
    dog->GetComponent<GraphOwner>()->SendEvent("Unchain");
    int freed = 0;
    for (::VictimBindData* captive : FindObjectsOfType<::VictimBindData>())
        if (::Cage* cage = captive->originalCage.Get()) {
            cage->VictimFree();
            ++freed;
        }
    if (freed == 0) return error = "no captive in a cage", false;
    killer->GetComponent<GraphOwner>()->SendEvent("PlayerSeen");
    return true;
}

// When the killer closes to within 2.5 m the player steps to the room farthest from it, and the player stays
// alive: the killer keeps hunting across the house instead of standing over a body.
class Quarry {
public:
    Quarry()
        : player_(GameObject::Find("Player")), killer_(GameObject::Find("Killer")),
          health_(player_->GetComponent<OrsolinClone::fpsHealth>()) {}
    void Frame() {
        if (health_) health_->healthMeter = 100;
        const Vector3 hunter = killer_->transform().position();
        if ((hunter - player_->transform().position()).sqrMagnitude() > 2.5f * 2.5f) return;
        const Vector3* farthest = &Rooms[0];
        for (const Vector3& room : Rooms)
            if ((room - hunter).sqrMagnitude() > (*farthest - hunter).sqrMagnitude()) farthest = &room;
        player_->transform().SetPosition(*farthest);
        ++escapes;
    }
    int escapes = 0;

private:
    // The hall, the kitchen, the bedroom, the study of locks, the pantry, the utility room.
    static constexpr std::array<Vector3, 6> Rooms = {Vector3{0, 0, -1},     Vector3{7, 0, -1.5f}, Vector3{1.5f, 0, 5},
                                                     Vector3{-1.5f, 0, 11}, Vector3{6, 0, 7},     Vector3{6, 0, -6}};
    GameObject* player_;
    GameObject* killer_;
    OrsolinClone::fpsHealth* health_;
};

// Plays the measured frames and reports the median frame, its spread and the split by phase.
void MeasureFrames(benchmark::State& state, World& world) {
    PhaseClock phases;
    phases.Attach(world);
    Quarry quarry;
    for (int i = 0; i < WarmUpFrames; ++i) {
        quarry.Frame();
        world.Step(FrameDelta);
    }
    std::vector<double> frameMs;
    phases.counting = true;
    GraphOwner* hunt = GameObject::Find("Killer")->GetComponent<GraphOwner>();
    int chasing = 0;
    quarry.escapes = 0;
    for (auto _ : state) {
        quarry.Frame();
        const std::string& mode = hunt->currentStateName();
        if (mode == "Chase" || mode == "Lunge" || mode == "Attack") ++chasing;
        const Clock::time_point start = Clock::now();
        phases.BeginFrame();
        world.Step(FrameDelta);
        phases.EndFrame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        frameMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (frameMs.empty()) return;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p10_ms"] = at(0.1);
    state.counters["p90_ms"] = at(0.9);
    state.counters["max_ms"] = sorted.back();
    const double frames = double(frameMs.size());
    for (int i = 0; i < PhaseClock::Count; ++i) state.counters[PhaseClock::Names[size_t(i)]] = phases.Total(i) / frames;
    // How much of the time the killer had the player in its sights, and how often it nearly caught them.
    state.counters["killer_chasing_share"] = double(chasing) / frames;
    state.counters["escapes"] = quarry.escapes;
}

void BM_GameFrameHeadless(benchmark::State& state) {
    Log::SetEnabled(false);
    Random::InitState(41);
    {
        World world;
        std::string error;
        if (!LoadShippedScene(world, "House", error) || !StartTheHunt(world, error)) {
            state.SkipWithError(error.c_str());
            Log::SetEnabled(true);
            return;
        }
        MeasureFrames(state, world);
    }
    Log::SetEnabled(true);
}
BENCHMARK(BM_GameFrameHeadless)->Iterations(600)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GameFrameInXvfbWindow(benchmark::State& state) {
    test::Xvfb xvfb;
    auto window = OpenXvfbWindow(state, xvfb, Width, Height);
    if (!window) return;
    Log::SetEnabled(false);
    Random::InitState(41);
    {
        World world;
        UiSystem::Of(world).SetScreenSize({Width, Height});
        std::string error;
        if (!LoadShippedScene(world, "House", error)) {
            state.SkipWithError(error.c_str());
            Log::SetEnabled(true);
            return;
        }
        auto backend = window->CreateBackend(error);
        if (!backend) {
            state.SkipWithError(("No OpenGL back end: " + error).c_str());
            Log::SetEnabled(true);
            return;
        }
        RenderSystem::Of(world).SetBackend(std::move(backend));
        RenderSystem::Of(world).SetScreenSize(Width, Height);
        if (!StartTheHunt(world, error)) {
            state.SkipWithError(error.c_str());
            RenderSystem::Of(world).SetBackend(nullptr);
            Log::SetEnabled(true);
            return;
        }
        MeasureFrames(state, world);
        RenderSystem::Of(world).SetBackend(nullptr);
    }
    Log::SetEnabled(true);
}
BENCHMARK(BM_GameFrameInXvfbWindow)->Iterations(150)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
