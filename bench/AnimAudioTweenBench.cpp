/*
 * Measures the per-frame cost of tweens, animators, look-at and the audio mixer. Each benchmark
 * builds its world first, reads the allocation count, then runs one simulated frame per iteration,
 * so the setup counts neither in the time nor in allocs_per_frame. The items processed are the
 * tweens, characters or sources handled, which makes the reported rate one per item and not per
 * frame.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/tween/Tween.h"

namespace nh::bench {
namespace {

// A fixed step, so the simulated work per iteration does not depend on how fast the machine runs.
constexpr float FrameDelta = 1.0f / 30.0f;

void BM_TweensLive5000(benchmark::State& state) {
    World world;
    std::vector<float> values(5000);
    // The tweens keep references to the elements of `values`, so the vector gets its full size
    // first and must not grow afterwards. Endless loops keep the tweens live however many
    // iterations are run.
    for (float& v : values)
        Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 2.0f).SetLoops(-1, LoopType::Yoyo);
    // Done before the count is read, so first-update work is left out of the figures.
    Tweens::Update(TweenUpdate::Normal, FrameDelta, FrameDelta); // every tween has started
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        Tweens::Update(TweenUpdate::Normal, FrameDelta, FrameDelta);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
    // The tweens are not owned by this function, while the floats they write to are: they have to
    // be gone before `values` is destroyed. It also leaves none behind for the next run, as the
    // library may call this function several times.
    Tweens::KillAll();
}
BENCHMARK(BM_TweensLive5000);

// The bone names here match the Spine and Hand objects that the animator benchmark creates under
// each character. The base layer blends two motions by Forward and can go to Attack and back; the
// upper layer has weight 0.5 and keys only Spine, and the last has weight 1 and keys only Hand.
const char* ThreeLayers =
    R"({"parameters": [{"name": "Forward", "type": "float"}, {"name": "Attack", "type": "trigger"}],
  "layers": [
    {"name": "Base", "states": [
      {"name": "Move", "loop": true, "blend": {"type": "1d", "parameter": "Forward", "children": [
        {"threshold": 0, "length": 1}, {"threshold": 1, "length": 0.7, "velocity": [0, 0, 2]}]},
       "events": [{"time": 0.5, "op": "Footstep"}],
       "transitions": [{"to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.1}]},
      {"name": "Attack", "length": 1.2, "transitions": [{"to": "Move", "exitTime": 0.9, "duration": 0.2}]}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "Aim", "loop": true, "length": 2, "bones": [
      {"bone": "Spine", "keys": [{"time": 0, "rotation": [0, -10, 0]}, {"time": 1, "rotation": [0, 10, 0]}]}]}]},
    {"name": "Hand", "weight": 1, "states": [{"name": "Hold", "loop": true, "length": 1, "bones": [
      {"bone": "Hand", "keys": [{"time": 0, "position": [0, 1, 0]}, {"time": 1, "position": [0, 1.1, 0]}]}]}]}
  ]})";

void BM_Animators20x3Layers(benchmark::State& state) {
    World world;
    Log::SetEnabled(false);
    std::string error;
    auto controller = AnimatorController::Parse(ThreeLayers, "bench.json", error);
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i) {
        GameObject& go = world.CreateObject("Character");
        GameObject& spine = world.CreateObject("Spine", &go.transform());
        world.CreateObject("Hand", &spine.transform());
        Animator& a = go.AddComponent<Animator>();
        a.callEventOperations = false;
        a.SetController(controller);
        // Spreads the starting blends from 0 to 0.95, so the characters do not all begin at the
        // same point.
        a.SetFloat("Forward", float(i) / 20.0f);
        animators.push_back(&a);
    }
    int frame = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (Animator* a : animators) {
            a->SetFloat("Forward", 0.7f, 0.1f, FrameDelta);
            // `frame` counts animator steps, 20 to an iteration. As 97 and 20 share no factor, the
            // trigger wanders over the characters: step 97 falls on animator 16, step 194 on 13,
            // step 291 on 10. Each one is therefore triggered once in 97 iterations, about 3.2
            // simulated seconds.
            if (++frame % 97 == 0) a->SetTrigger("Attack");
            a->Step(FrameDelta);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 20);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
    // Logging is a global switch, so it is turned on again for whatever runs next.
    Log::SetEnabled(true);
}
BENCHMARK(BM_Animators20x3Layers);

// One character's look-at per frame, as the killer's rig has it: four spine bones, a head and two eyes,
// a target circling it so that the clamp and its smoothing are in play, and the bones put back first.
void BM_LookAtIKSolvePerCharacter(benchmark::State& state) {
    World world;
    GameObject& rig = world.CreateObject("Rig");
    LookAtIK& ik = rig.AddComponent<LookAtIK>();
    Transform* parent = &rig.transform();
    for (const char* bone : {"spine_01", "spine_02", "spine_03", "neck_01"}) {
        // `parent` moves to the bone just made, so the four form a chain and not four children of
        // the rig. At 0.3 each, the neck ends at height 1.2, the head at 1.3 and the eyes at 1.45.
        parent = &world.CreateObject(bone, parent).transform();
        parent->SetLocalPosition({0, 0.3f, 0});
        ik.spine.push_back(parent);
    }
    Transform& head = world.CreateObject("head", parent).transform();
    head.SetLocalPosition({0, 0.1f, 0});
    ik.head = &head;
    for (float side : {-0.045f, 0.045f}) {
        Transform& eye = world.CreateObject("eye", &head).transform();
        eye.SetLocalPosition({side, 0.15f, 0.14f});
        ik.eyes.push_back(&eye);
    }
    Transform& target = world.CreateObject("Target").transform();
    ik.target = &target;
    ik.bodyWeight = 0.5f;
    ik.headWeight = 0.8f;
    ik.eyesWeight = 0.6f;
    ik.SetUp();
    float angle = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        angle += 0.05f;
        // A circle of radius 3 at height 1.6, slightly above the eyes. At 0.05 radians a frame one
        // turn takes about 126 iterations, so the target passes in front of, beside and behind the
        // character.
        target.SetPosition({3 * std::sin(angle), 1.6f, 3 * std::cos(angle)});
        ik.Restore();
        ik.Solve();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_LookAtIKSolvePerCharacter);

// With `compressing`, the master's compressor measures the 64 sources every frame and sets their gain.
void NullMixer64Sources(benchmark::State& state, bool compressing) {
    World world;
    AudioSystem::Of(World::Current()).SetBackend(std::make_unique<NullAudioBackend>());
    auto mixer = AudioMixer::Create("Main");
    AudioMixerGroup& sfx = mixer->AddGroup("SFX");
    mixer->ExposeVolume("fxAudio", sfx);
    // The flag changes only this value. Clips, routing and positions are the same in both
    // benchmarks, so the gap between their results is the cost of compressing.
    mixer->ExposeCompressor("Compressor", compressing ? 0.0f : -80.0f);
    AudioMixerSnapshot& quiet = mixer->AddSnapshot("Quiet");
    quiet.Set("fxAudio", -20);
    world.CreateObject("Ears").AddComponent<AudioListener>();
    auto clip = ClipGenerator::Tone("hum", 110, 2.0f);
    for (int i = 0; i < 64; ++i) {
        GameObject& go = world.CreateObject("Speaker");
        // Lays the sources out on an 8 by 8 grid one unit apart, which gives them different
        // distances from the listener: number 13 stands at x 5, z 1.
        go.transform().SetPosition({float(i % 8), 0, float(i / 8)});
        AudioSource& s = go.AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.clip = clip;
        s.loop = true;
        s.spatialBlend = 1;
        s.SetOutput(&sfx);
        s.Play();
    }
    // At 1/30 a frame a length of 1000 takes 30000 updates, so the mixer is still blending between
    // snapshots during those measured frames.
    quiet.TransitionTo(1000);
    AudioSystem::Of(World::Current()).Update(FrameDelta); // every source has reached the back end
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        AudioSystem::Of(World::Current()).Update(FrameDelta);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
void BM_NullMixer64Sources(benchmark::State& state) { NullMixer64Sources(state, false); }
void BM_NullMixer64SourcesCompressing(benchmark::State& state) { NullMixer64Sources(state, true); }
BENCHMARK(BM_NullMixer64Sources);
BENCHMARK(BM_NullMixer64SourcesCompressing);

} // namespace
} // namespace nh::bench
