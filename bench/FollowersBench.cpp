/*
 * Measures how long one FollowerCheck call takes and how many allocations it makes, for two
 * directions of view. Each benchmark builds its own House, lets Load bring the scene to the same
 * state, aims the camera with Look, makes one unmeasured check and hands over to Run. The world is
 * not stepped after Load, so the timed calls see a still scene. Look and Run use pointers that
 * Load fills, so they may follow only a successful Load.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/followers/FollowerSystem.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

// The player's follower check as it runs once a frame in the demo house as shipped, with Ada and Bram let out
// of their cells and following: the player in the study looking at one of its followers (the wait prompt), and
// looking at the floor (the go-there prompt). The prompt keys do not change from frame to frame.
namespace nh::bench {
namespace {

constexpr float Frame = 1.0f / 30.0f;

struct House {
    World world;
    FollowerSystem* followers = nullptr;
    VictimBindData* ada = nullptr;
    Transform* eye = nullptr;
    std::string error;

    bool Load() {
        Log::SetEnabled(false);
        if (!LoadShippedScene(world, "House", error)) return false;
        if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
        GameObject* player = GameObject::Find("Player");
        followers = player ? player->GetComponent<FollowerSystem>() : nullptr;
        // The comma operator stores the reason first and then yields false, so the caller can pass
        // the text on to SkipWithError.
        if (!followers || !Camera::main()) return (error = "no player with followers and a camera"), false;
        eye = &Camera::main()->transform();
        for (int i = 0; i < 10; ++i) world.Step(Frame);
        for (const char* cell : {"CellA", "CellB"})
            if (GameObject* object = GameObject::Find(cell))
                if (Cage* cage = object->GetComponent<Cage>()) cage->VictimFree();
        GameObject* adaObject = GameObject::Find("Victim_Ada");
        GameObject* bramObject = GameObject::Find("Victim_Bram");
        ada = adaObject ? adaObject->GetComponent<VictimBindData>() : nullptr;
        VictimBindData* bram = bramObject ? bramObject->GetComponent<VictimBindData>() : nullptr;
        if (!ada || !bram) return (error = "no Ada and Bram"), false;
        followers->FollowStay(ada);
        followers->FollowStay(bram);
        player->transform().SetPosition({0, 0, 12});
        for (int i = 0; i < 60; ++i) world.Step(Frame);
        // Without this test a run in which a victim did not join would still produce a figure, but
        // for a lighter check.
        if (followers->FollowingVictims().size() != 2) return (error = "not two followers"), false;
        Physics::SyncTransforms();
        return true;
    }
    // The eye must not already be at the given point, as the difference would then have no
    // direction. For the floor benchmark the offset (0, -1, -1.5) has length 1.80 and gives a
    // forward of about (0, -0.55, -0.83), some 34 degrees below level.
    void Look(const Vector3& at) { eye->SetForward((at - eye->position()).normalized()); }
};

void Run(::benchmark::State& state, House& house) {
    int64_t frames = 0;
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        house.followers->FollowerCheck();
        ++frames;
    }
    state.counters["allocs/frame"] = ::benchmark::Counter(double(AllocationCount() - allocations) / double(frames));
}

void FollowerCheckLookingAtAFollower(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    house.Look(house.ada->transform().position() + Vector3{0, 0.5f, 0});
    // Takes the one-time work of the new aim out of the timing, so the measured checks repeat an
    // unchanged result.
    house.followers->FollowerCheck();
    Run(state, house);
}
BENCHMARK(FollowerCheckLookingAtAFollower)->Unit(::benchmark::kMicrosecond);

void FollowerCheckLookingAtTheFloor(::benchmark::State& state) {
    House house;
    if (!house.Load()) {
        state.SkipWithError(house.error.c_str());
        return;
    }
    house.Look(house.eye->position() + Vector3{0, -1.0f, -1.5f});
    house.followers->FollowerCheck();
    Run(state, house);
}
BENCHMARK(FollowerCheckLookingAtTheFloor)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
