#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "bench/IdleObjects.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "interactables/CombinationLock.h"
#include "interactables/KeypadLock.h"
#include "interactables/PickLock.h"
#include "interactables/StateInteractable.h"

namespace nh::bench {
namespace {

// One frame of a world holding `locks` locks at rest (a third each combination boxes of three wheels,
// keypads of ten keys and pick-lock cabinets with their close-up view), against the same world without
// them: what locks cost a frame while nobody uses them.
void LocksIdleFrame(::benchmark::State& state) {
    const int locks = int(state.range(0));
    Log::SetEnabled(false);
    World world;
    GameObject& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    AddLocks(world, locks, Vector3::zero());
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f);
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) world.Step(1.0f / 30.0f);
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(LocksIdleFrame)->ArgName("locks")->Arg(0)->Arg(20)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
