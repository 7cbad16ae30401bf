#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "interactables/BugSprayItem.h"
#include "player/Inventory.h"

namespace nh::bench {
namespace {

// One physics step of the bug spray held in the kitchen, facing the swarm by the north wall with the
// training target (six colliders) in reach: the overlap, the cone and sight tests, the kills and the
// hits. Arg: extra live bugs in the cone (plain tagged colliders, so they stay alive and are tested
// every step).
void SprayStep(::benchmark::State& state) {
    const int extraBugs = int(state.range(0));
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "HouseAtKitchenCounter", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f);
    GameObject* player = GameObject::Find("Player");
    GameObject* can = GameObject::Find("BugSpray");
    auto* spray = can ? can->GetComponent<OrsolinClone::BugSprayItem>() : nullptr;
    if (!player || !spray) {
        state.SkipWithError("no player or bug spray in the kitchen");
        return;
    }
    spray->Interact();
    for (int i = 0; i < 25; ++i) world.Step(1.0f / 30.0f); // into the hand
    player->transform().SetPosition({4.3f, 0, 0.5f});
    player->transform().SetRotation(Quaternion::Euler(0, 0, 0));
    for (int i = 0; i < extraBugs; ++i) {
        GameObject& bug = world.CreateObject("Bug");
        bug.SetTag("Bug");
        const float angle = 6.2831853f * float(i) / float(extraBugs > 0 ? extraBugs : 1);
        bug.transform().SetPosition({4.3f + 0.6f * std::sin(angle), 0.015f, 2.1f + 0.4f * std::cos(angle)});
        bug.transform().SetLocalScale({0.05f, 0.02f, 0.08f});
        bug.AddComponent<BoxCollider>();
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f);
    spray->SprayStep(); // the swarm's own bugs die once
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) spray->SprayStep();
    state.counters["allocs/step"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(SprayStep)->ArgName("bugs")->Arg(0)->Arg(20)->Arg(100)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
