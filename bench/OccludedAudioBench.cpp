/*
 * Measures what occluded sounds cost, both as part of a whole frame and alone. The storey is set
 * up in order: layer names, audio backend, navigation mesh, colliders in the same places as the
 * mesh's walls, player and camera, the distance master, then the sources. During a frame a
 * source's distance record raises its event, which calls the occlusion's update, and the occlusion
 * reads the distance back from that record. The second benchmark skips the world step and calls
 * the occlusion's two methods itself.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/NavStorey.h"
#include "characters/CalculatePathLength.h"
#include "characters/DistancePlayerMaster.h"
#include "characters/DistancePlayerMine.h"
#include "characters/audio/OccludedAudio.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"

// Sounds heard through the rooms: 30 looping sources spread over a storey of walled rooms, each with its
// distance record, its low-pass filter and its occlusion, the player in the middle with the camera in its
// head. The records are measured on every pass of the shared 0.1 s tick (the costliest setting).
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;
constexpr int Sources = 30;

struct Storey {
    World world;
    std::string folder = (std::filesystem::temp_directory_path() / "nh-occluded-audio-bench").string();
    // Borrowed pointers to components the world owns. Filled in mode 1, empty in the other modes.
    std::vector<NavDist::OccludedAudio*> occluded;

    // occlude: 0 plain sources, 1 occluded, 2 with distance records but no occlusion.
    explicit Storey(int occlude) {
        Log::SetEnabled(false);
        // The index is the layer number, and the objects below use the bare numbers 6, 7 and 13,
        // so the names and those numbers have to be changed together.
        std::vector<std::string> names(32);
        names[6] = "Wall", names[7] = "Ground", names[8] = "Ceiling", names[10] = "BlockSight";
        names[12] = "Door", names[13] = "Player";
        LayerMask::SetNames(names);
        // The backend is replaced before any source exists.
        AudioSystem::Of(world).SetBackend(std::make_unique<NullAudioBackend>());
        NavigationSettings s = NavigationSettings::Defaults();
        s.build.cacheFolder = folder;
        NavigationSystem::Of(world).ApplySettings(s);
        const NavBuildSource storey = NavStorey();
        NavigationSystem::Of(world).Build(storey, NavCache::Off);
        // Turns the navigation boxes back into colliders, relying on eight consecutive vertices
        // for each box. The smallest and largest corner give centre and size: the floor runs from
        // (0, -0.5, 0) to (30, 0, 20), so its centre is (15, -0.25, 10). The floor is the first
        // box NavStorey adds, which is why index 0 gets the ground layer.
        for (size_t i = 0; i + 8 <= storey.vertices.size(); i += 8) {
            Vector3 lo = storey.vertices[i], hi = storey.vertices[i];
            for (size_t k = i; k < i + 8; ++k) {
                lo = Vector3::Min(lo, storey.vertices[k]);
                hi = Vector3::Max(hi, storey.vertices[k]);
            }
            GameObject& box = world.CreateObject(i == 0 ? "Floor" : "Wall");
            box.SetLayer(i == 0 ? 7 : 6);
            box.transform().SetPosition((lo + hi) * 0.5f);
            box.AddComponent<BoxCollider>().SetSize(hi - lo);
        }

        GameObject& player = world.CreateObject("Player");
        player.SetTag("Player");
        player.SetLayer(13);
        // The middle of a doorway in the wall at z 10, open from x 14.4 to 15.6. The 1.8 m box is
        // centred at 0.9, so it stands on the floor, and the eye 0.7 above that centre is 1.6 m
        // up.
        player.transform().SetPosition({15, 0.9f, 10});
        player.AddComponent<BoxCollider>().SetSize({0.8f, 1.8f, 0.8f});
        GameObject& eye = world.CreateObject("Eye");
        eye.transform().SetParent(&player.transform(), false);
        eye.transform().SetLocalPosition({0, 0.7f, 0});
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
        world.CreateObject("Ears").AddComponent<AudioListener>();

        GameObject& masterObject = world.CreateObject("Master");
        auto& master = masterObject.AddComponent<NavDist::DistancePlayerMaster>();
        master.calculatePathLength = &world.CreateObject("Probe").AddComponent<NavDist::CalculatePathLength>();

        auto clip = ClipGenerator::Noise("hiss", 2.0f);
        // One position is drawn for a source whatever the mode, so the three modes place their
        // sounds identically and differ just in their components.
        RandomGenerator random(17);
        for (int i = 0; i < Sources; ++i) {
            GameObject& o = world.CreateObject("Sound");
            // The object stays inactive until its components are added and their fields filled in,
            // so that nothing starts up half configured.
            o.SetActive(false);
            o.transform().SetPosition({random.Range(1.0f, 29.0f), 0, random.Range(1.0f, 19.0f)});
            auto& source = o.AddComponent<AudioSource>();
            source.clip = clip;
            source.loop = true;
            source.spatialBlend = 1;
            // The same record as in mode 1, but with no call attached to its event.
            if (occlude == 2) o.AddComponent<NavDist::DistancePlayerMine>().MaxDistance = 40;
            if (occlude == 1) {
                o.AddComponent<AudioLowPassFilter>();
                auto& record = o.AddComponent<NavDist::DistancePlayerMine>();
                record.MaxDistance = 40;
                // The target is bound by component and method name as text, so renaming either one
                // needs a change here that the compiler will not ask for.
                record.UpdateDistance.AddCall({&o, "", "OccludedAudio", "UpdateAudio", {}, false});
                auto& audio = o.AddComponent<NavDist::OccludedAudio>();
                audio.DistanceToPlayerMine = &record;
                NavDist::OccludedAudio::AudioToOcclude entry;
                entry.AudioSourceMine = &source;
                entry.DistanceNavMax = 30;
                // The entry is copied into the list, so its fields have to be set before this
                // point.
                audio.AudioToOccludeMine.push_back(entry);
                occluded.push_back(&audio);
            }
            o.SetActive(true);
        }
        // Ten frames are a third of a second, enough for about three passes of the 0.1 s tick
        // before anything is measured.
        for (int i = 0; i < 10; ++i) world.Step(FrameDelta);
    }
    ~Storey() {
        // Layer names and the log switch are shared by the whole process, so they are reset for
        // the benchmarks that follow. The world is still alive here, as members are destroyed
        // after this body.
        LayerMask::SetNames({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        Log::SetEnabled(true);
    }
};

// A whole frame: 0 with 30 plain looping sources (the baseline), 1 with the same 30 occluded, 2 with their
// distance records measured but nothing occluded (what the occlusion itself adds is 1 less 2).
void BM_OccludedAudioFrame(benchmark::State& state) {
    Storey storey(int(state.range(0)));
    const uint64_t before = AllocationCount();
    for (auto _ : state) storey.world.Step(FrameDelta);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_OccludedAudioFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The occlusion's own work for the 30 sources: one visibility line each and one volume and cut-off update.
void BM_OccludedAudioUpdate(benchmark::State& state) {
    // Mode 1 is required: in the others the list is empty and the loop would time nothing.
    Storey storey(1);
    int visible = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (NavDist::OccludedAudio* audio : storey.occluded) {
            audio->TestVisibility();
            audio->UpdateAudio();
            // Adds one for a source that sees the player. Divided by the passes, this gives how
            // many of the 30 are in view. Nothing moves between passes, since the world is not
            // stepped.
            visible += audio->playerVisible;
        }
    }
    benchmark::DoNotOptimize(visible);
    state.counters["visible"] = double(visible) / double(state.iterations());
    state.counters["allocs_per_pass"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_OccludedAudioUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
