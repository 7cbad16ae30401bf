#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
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

using namespace OrsolinClone;

GameObject& Part(World& world, const char* name, GameObject& parent, bool active = true) {
    GameObject& object = world.CreateObject(name, &parent.transform());
    object.AddComponent<MeshRenderer>();
    object.SetActive(active);
    return object;
}

// The front every lock has in the house: a collider the player aims at and a state interactable.
GameObject& LockFront(World& world, const char* name, int index) {
    GameObject& root = world.CreateObject(name);
    root.SetActive(false);
    root.SetTag("Scenario");
    root.transform().SetPosition({float(index % 5) * 1.5f, 1, float(index / 5) * 1.5f});
    root.AddComponent<BoxCollider>().SetSize({0.5f, 0.3f, 0.5f});
    auto& front = root.AddComponent<StateInteractable>();
    InteractionState use;
    front.states = {use};
    front.fireEventOnStart = false;
    return root;
}

void AddCombinationLock(World& world, int index) {
    GameObject& root = LockFront(world, "CombinationLock", index);
    auto& lock = root.AddComponent<CombinationLock>();
    auto& graph = root.AddComponent<GraphOwner>();
    graph.updateMode = UpdateMode::Manual;
    graph.startOnEnable = false;
    for (int i = 0; i < 3; ++i) {
        GameObject& wheel = Part(world, "Wheel", root);
        wheel.AddComponent<BoxCollider>();
        lock.cylinder.push_back(&wheel.AddComponent<CombinationLockCylinder>());
    }
    lock.combination = {3, 1, 4};
    lock.arrow = &Part(world, "Arrow", root, false);
    root.SetActive(true);
}

void AddKeypad(World& world, int index) {
    GameObject& root = LockFront(world, "Keypad", index);
    auto& keypad = root.AddComponent<KeypadLock>();
    keypad.solution = "2144";
    for (int key = 0; key < 10; ++key) {
        GameObject& button = Part(world, "Key", root);
        button.SetTag("Scenario");
        button.AddComponent<BoxCollider>();
        auto& press = button.AddComponent<StateInteractable>();
        press.states = {InteractionState{}};
        press.fireEventOnStart = false;
    }
    root.SetActive(true);
}

void AddPickLock(World& world, int index) {
    GameObject& root = LockFront(world, "PickLockCabinet", index);
    GameObject& padlock = Part(world, "PadLock", root, false);
    auto& lock = padlock.AddComponent<PickLock>();
    lock.lockpick = &Part(world, "Pick", padlock, false).transform();
    lock.lockCylinder = &Part(world, "Cylinder", padlock).transform();
    GameObject& broken = Part(world, "Broken", padlock, false);
    Rigidbody& body = broken.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    lock.lockpickBroken = &body;
    lock.placeLockpickPt = &world.CreateObject("Inserted", &padlock.transform()).transform();
    lock.resetLockpickPt = &world.CreateObject("Withdrawn", &padlock.transform()).transform();
    GameObject& view = world.CreateObject("View", &padlock.transform());
    lock.uiCanvas = &view;
    lock.lockpickCountUiText = &world.CreateObject("Count", &view.transform()).AddComponent<Text>();
    lock.lockpickHealthUiText = &world.CreateObject("Health", &view.transform()).AddComponent<Text>();
    lock.failureUiText = &world.CreateObject("Failure", &view.transform()).AddComponent<Text>();
    padlock.SetActive(true);
    root.SetActive(true);
}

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
    for (int i = 0; i < locks; ++i) {
        switch (i % 3) {
        case 0: AddCombinationLock(world, i); break;
        case 1: AddKeypad(world, i); break;
        default: AddPickLock(world, i); break;
        }
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30.0f);
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) world.Step(1.0f / 30.0f);
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(LocksIdleFrame)->ArgName("locks")->Arg(0)->Arg(20)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
