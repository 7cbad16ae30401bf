#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "player/pReferences.h"

namespace nh::bench {
namespace {

constexpr int Interactables = 200;

// One pass of the look ray in the demo house with 200 more interactables (state objects with a
// renderer, so reach is measured to their bounds) in a ring around the player's head in the hall:
// 0 aimed at the hall cabinet, 1 sweeping the ring (a new target every pass), 2 aimed at a bare wall.
// The pass runs alone (no frame step), so the figure is the look's own cost.
void LookPass(::benchmark::State& state) {
    const int aim = int(state.range(0));
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "HouseAtCabinet", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameObject* player = GameObject::Find("Player");
    auto* look = player ? player->GetComponent<OrsolinClone::InteractionSystem>() : nullptr;
    auto* refs = player ? player->GetComponent<OrsolinClone::pReferences>() : nullptr;
    Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (!look || !camera) {
        state.SkipWithError("no player with a look-at interaction in the house");
        return;
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f); // settle; the look starts
    const Vector3 eye = camera->transform().position();
    // The ring lies west of the player so the cabinet (east) stays in view for case 0.
    for (int i = 0; i < Interactables; ++i) {
        const float angle = 3.14159265f * (1.1f + 0.8f * float(i) / Interactables); // west: 198 to 342 degrees
        GameObject& object = world.CreateObject("Prop");
        object.SetActive(false);
        object.SetTag("Scenario");
        object.transform().SetPosition(eye + Vector3{std::sin(angle) * 1.2f, 0, std::cos(angle) * 1.2f});
        object.AddComponent<BoxCollider>().SetSize({0.03f, 0.3f, 0.03f});
        object.AddComponent<MeshRenderer>();
        auto& prop = object.AddComponent<OrsolinClone::StateInteractable>();
        OrsolinClone::InteractionState open, close;
        open.NextState = 1;
        close.NextState = 0;
        prop.states = {open, close};
        object.SetActive(true);
    }
    world.Step(1.0f / 30.0f);                                      // the props join the physics world
    if (aim == 2) camera->transform().SetEulerAngles({0, 180, 0}); // the hall's south wall
    const uint64_t allocations = AllocationCount();
    int64_t targeted = 0, frame = 0;
    for (auto _ : state) {
        if (aim == 1) camera->transform().SetEulerAngles({0, 198 + float(frame++ % 144), 0});
        look->InteractionRaycastPass();
        targeted += look->currentlyLookingAt ? 1 : 0;
    }
    state.counters["targeted"] = ::benchmark::Counter(double(targeted) / double(state.iterations()));
    state.counters["allocs/pass"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(LookPass)->ArgName("aim")->Arg(0)->Arg(1)->Arg(2)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
