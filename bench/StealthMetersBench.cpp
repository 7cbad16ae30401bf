#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/AllocationCounter.h"
#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "flow/hud/MetersStealth.h"

namespace {

// The stealth HUD alone in a world: the per-frame step (sound needle easing back, the light needle's
// tween started afresh, the ambient blend) with a light level that changes every frame, against the
// same world without the HUD.
struct Hud {
    explicit Hud(bool withMeters) {
        nh::GameObject& player = world.CreateObject("Player");
        sight = &player.AddComponent<Detectable::SightDetectable>();
        sight->SetEnabled(false); // the light level is set by the benchmark
        if (!withMeters) return;
        nh::GameObject& hud = world.CreateObject("StealthHud");
        hud.SetActive(false);
        meters = &hud.AddComponent<Global::Ui::MetersStealth>();
        hud.AddComponent<nh::CanvasGroup>();
        meters->lightNeedle = &world.CreateObject("LightNeedle", &hud.transform()).transform();
        meters->soundNeedle = &world.CreateObject("SoundNeedle", &hud.transform()).transform();
        meters->sightDetectablePlayer = sight;
        hud.SetActive(true);
        world.Step(1.0f / 30);
    }
    void Frame(int i) {
        sight->Illumination = 0.5f + 0.5f * std::sin(float(i) * 0.05f);
        if (i % 30 == 0) Message::Detectable::NoiseAlertEvent.Raise(nullptr, nh::Vector3(), float(i % 12));
        world.Step(1.0f / 30);
    }
    nh::World world;
    Detectable::SightDetectable* sight = nullptr;
    Global::Ui::MetersStealth* meters = nullptr;
};

void Frames(benchmark::State& state, bool withMeters) {
    Hud hud(withMeters);
    int i = 0;
    for (int warm = 0; warm < 60; ++warm) hud.Frame(i++);
    const uint64_t allocations = nh::bench::AllocationCount();
    int most = 0;
    for (auto _ : state) {
        hud.Frame(i++);
        most = std::max(most, nh::Tweens::activeCount());
    }
    state.counters["allocs/frame"] =
        double(nh::bench::AllocationCount() - allocations) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["live tweens"] = most;
}

void BM_FrameWithoutStealthMeters(benchmark::State& state) { Frames(state, false); }
void BM_FrameWithStealthMeters(benchmark::State& state) { Frames(state, true); }

} // namespace

BENCHMARK(BM_FrameWithoutStealthMeters);
BENCHMARK(BM_FrameWithStealthMeters);
