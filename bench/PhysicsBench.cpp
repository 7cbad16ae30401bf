/*
 * Times the physics on scenes made from fixed seeds: raycasts through the engine and straight on
 * Bullet, trigger volumes crossed by moving bodies, character moves, the removal of colliders and
 * a step in which nothing moves. Setup ends with a world step in each case, so new colliders are
 * taken in before the measured work begins. Where bodies move, their positions are set first and
 * the step then finds the overlaps and tells the listeners. The benchmarks with an argument repeat
 * the same work at growing sizes, to show how its cost scales.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletWorld.h"

namespace nh::bench {
namespace {

constexpr int StaticColliders = 2'000;
constexpr int RaysPerFrame = 10'000;
// The time step handed to each world step here, and the time over which the character's velocity
// is turned into a move.
constexpr float Dt = 0.035f;

// A 100 m square room filled with boxes at fixed random places, and the rays of one frame.
struct StaticScene {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<Vector3> origins, directions;

    // Boxes and rays are drawn from one random sequence, boxes first, so both raycast benchmarks
    // get the same scene. Changing the number of boxes changes the rays as well.
    StaticScene() {
        RandomGenerator random(7);
        for (int i = 0; i < StaticColliders; ++i) {
            GameObject& go = world->CreateObject("Box");
            go.transform().SetPosition(
                {random.Range(-50.0f, 50.0f), random.Range(0.0f, 5.0f), random.Range(-50.0f, 50.0f)});
            go.AddComponent<BoxCollider>().SetSize(
                {random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f)});
        }
        for (int i = 0; i < RaysPerFrame; ++i) {
            origins.push_back({random.Range(-50.0f, 50.0f), 1.5f, random.Range(-50.0f, 50.0f)});
            // The small vertical range keeps the rays nearly level, so from 1.5 m up they run
            // among boxes placed 0 to 5 m high. Unit length makes the 30 passed to the raycast a
            // distance in metres.
            directions.push_back(
                Vector3{random.Range(-1.0f, 1.0f), random.Range(-0.2f, 0.2f), random.Range(-1.0f, 1.0f)}.normalized());
        }
        world->Step(Dt);
    }
};

void BM_Raycast10kWrapper(benchmark::State& state) {
    StaticScene scene;
    for (auto _ : state) {
        // Counted afresh in each pass. As nothing moves, the count is the same every time, and
        // comparing it with the raw Bullet benchmark's counter shows whether both found the same
        // hits.
        int hits = 0;
        RaycastHit hit;
        for (int i = 0; i < RaysPerFrame; ++i)
            hits += Physics::Raycast(scene.origins[size_t(i)], scene.directions[size_t(i)], hit, 30.0f);
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    // An item is one ray, so the reported rate is rays per second.
    state.SetItemsProcessed(state.iterations() * RaysPerFrame);
}
BENCHMARK(BM_Raycast10kWrapper)->Unit(benchmark::kMillisecond);

void BM_Raycast10kRawBullet(benchmark::State& state) {
    StaticScene scene;
    btDiscreteDynamicsWorld& raw = detail::BulletWorld::Of(*scene.world).dynamics();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < RaysPerFrame; ++i) {
            const Vector3 from = scene.origins[size_t(i)];
            // Bullet takes two end points instead of a direction and a length. From (2, 1.5, 0)
            // along x the ray ends at (32, 1.5, 0), the same 30 m the wrapper is given.
            const Vector3 to = from + scene.directions[size_t(i)] * 30.0f;
            // A new callback for each ray, because it stores the closest hit so far: reused, it
            // would make a later ray ignore hits beyond an earlier ray's distance.
            btCollisionWorld::ClosestRayResultCallback cb(btVector3(from.x, from.y, from.z),
                                                          btVector3(to.x, to.y, to.z));
            cb.m_collisionFilterGroup = -1; // every object, as the wrapper's query with all layers
            raw.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
            hits += cb.hasHit();
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * RaysPerFrame);
}
BENCHMARK(BM_Raycast10kRawBullet)->Unit(benchmark::kMillisecond);

// Does as little as possible in its callbacks, so the measured time goes into finding overlaps and
// calling listeners, not into handling them.
class CountingListener : public Component, public ContactListener {
public:
    int calls = 0;
    void OnTriggerEnter(Collider&) override { ++calls; }
    void OnTriggerStay(Collider&) override { ++calls; }
    void OnTriggerExit(Collider&) override { ++calls; }
};

// 200 trigger volumes on a grid and 50 kinematic bodies wandering through them, one fixed step a frame.
void BM_TriggerBookkeeping200x50(benchmark::State& state) {
    World world;
    RandomGenerator random(3);
    for (int i = 0; i < 200; ++i) {
        GameObject& go = world.CreateObject("Volume");
        // Twenty columns and ten rows, 3 m apart with 2 m cubes, which leaves gaps of 1 m. Volume
        // 47 is column 7 of row 2, at (21, 0, 6).
        go.transform().SetPosition({float(i % 20) * 3.0f, 0, float(i / 20) * 3.0f});
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        go.AddComponent<CountingListener>();
    }
    std::vector<Transform*> movers;
    for (int i = 0; i < 50; ++i) {
        GameObject& go = world.CreateObject("Mover");
        go.AddComponent<SphereCollider>().SetRadius(0.4f);
        // Kinematic, as the loop places the bodies itself and no force should move them.
        go.AddComponent<Rigidbody>().SetIsKinematic(true);
        go.transform().SetPosition({random.Range(0.0f, 57.0f), 0, random.Range(0.0f, 27.0f)});
        movers.push_back(&go.transform());
    }
    world.Step(Dt);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position();
            // Bodies advance 0.1, 0.15 or 0.2 m a frame depending on their index and start again
            // at the left edge after 57 m: 56.95 + 0.1 becomes 0.05. The gaps between volumes keep
            // enters and exits coming as well as stays.
            p.x = std::fmod(p.x + 0.1f + float(i % 3) * 0.05f, 57.0f);
            movers[i]->SetPosition(p);
        }
        world.Step(Dt);
    }
    benchmark::DoNotOptimize(frame);
}
BENCHMARK(BM_TriggerBookkeeping200x50)->Unit(benchmark::kMicrosecond);

// Boxes at fixed random places over a square that keeps about 20 boxes per 100 m2.
void AddStatics(World& world, int count, uint32_t seed = 7) {
    RandomGenerator random(seed);
    // Each box gets 5 m2, so the square's side is the root of count * 5: 500 boxes give a half
    // side of 25 m, 2,000 give 50 m and 8,000 give 100 m. With the density constant, a larger
    // count tests the size of the world and not more crowding around one spot.
    const float half = 0.5f * std::sqrt(float(count) * 5.0f);
    for (int i = 0; i < count; ++i) {
        GameObject& go = world.CreateObject("Box");
        go.transform().SetPosition({random.Range(-half, half), random.Range(0.0f, 5.0f), random.Range(-half, half)});
        go.AddComponent<BoxCollider>().SetSize(
            {random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f)});
    }
}

// The player's body walking over a floor among scattered boxes: one capsule move a fixed step.
void BM_CharacterMove(benchmark::State& state) {
    World world;
    AddStatics(world, int(state.range(0)));
    GameObject& floor = world.CreateObject("Floor");
    // The slab is 1 m thick and centred half a metre down, so its top is at y 0. At 1,000 m across
    // it reaches well past the largest field of boxes.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({1000, 1, 1000});
    GameObject& player = world.CreateObject("Player");
    player.transform().SetPosition({0, 0.1f, 0});
    auto& cc = player.AddComponent<CharacterController>();
    cc.SetCenter({0, 1, 0});
    world.Step(Dt);
    int i = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        // The heading turns 0.01 rad a move, so an unhindered walk is a circle of about 10.5 m
        // radius closed in some 628 moves. One move is 0.105 m along the floor and 0.175 m down,
        // the downward part pressing the body onto the floor.
        const float a = float(i++) * 0.01f;
        // The world is not stepped in this loop, so the time is that of the move alone.
        cc.Move(Vector3{std::cos(a) * 3.0f, -5.0f, std::sin(a) * 3.0f} * Dt);
    }
    state.counters["allocs_per_move"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_CharacterMove)->Arg(500)->Arg(2'000)->Arg(8'000)->Unit(benchmark::kMicrosecond);

// Deactivating every object of a world full of static colliders (each leaves the physics world).
void BM_RemoveColliders(benchmark::State& state) {
    const int count = int(state.range(0));
    // An object can be taken out once, so each pass needs a new world. Building and destroying it
    // happen with the clock stopped.
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        std::vector<GameObject*> objects;
        RandomGenerator random(5);
        for (int i = 0; i < count; ++i) {
            GameObject& go = world->CreateObject("Box");
            go.transform().SetPosition({random.Range(-50.0f, 50.0f), 0, random.Range(-50.0f, 50.0f)});
            go.AddComponent<BoxCollider>();
            objects.push_back(&go);
        }
        world->Step(Dt);
        state.ResumeTiming();
        for (GameObject* go : objects) go->SetActive(false);
        // This step is inside the timed part so that any removal work put off until the next step
        // is counted too.
        world->Step(Dt);
        state.PauseTiming();
        // The pointers in the list are dead from here on. Nothing reads them again, as the next
        // pass fills a new list.
        world.reset();
        state.ResumeTiming();
    }
}
// The number of passes is fixed because the untimed setup is long: left to choose, the library
// would add passes until the timed part was long enough, and rebuild the world for each.
BENCHMARK(BM_RemoveColliders)->Arg(1'000)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A world of static colliders where nothing moves: the whole cost of a physics step is bookkeeping.
void BM_StepNothingMoves(benchmark::State& state) {
    World world;
    // No object here has a rigid body.
    AddStatics(world, int(state.range(0)));
    world.Step(Dt);
    for (auto _ : state) world.Step(Dt);
}
BENCHMARK(BM_StepNothingMoves)->Arg(500)->Arg(2'000)->Arg(8'000)->Unit(benchmark::kMicrosecond);

// Trigger volumes with listeners on a grid among 2,000 static boxes, and 8 kinematic bodies wandering
// through them, one fixed step a frame.
void BM_TriggerVolumes(benchmark::State& state) {
    World world;
    // 2,000 boxes cover 50 m to each side of the centre, so the volumes, which start at -40, all
    // stand among them.
    AddStatics(world, 2'000);
    const int volumes = int(state.range(0));
    for (int i = 0; i < volumes; ++i) {
        GameObject& go = world.CreateObject("Volume");
        // Rows of twenty, 4 m apart: 75 volumes fill three rows and part of a fourth, 300 fill
        // fifteen.
        go.transform().SetPosition({float(i % 20) * 4.0f - 40.0f, 1, float(i / 20) * 4.0f - 40.0f});
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        go.AddComponent<CountingListener>();
    }
    RandomGenerator random(3);
    std::vector<Transform*> movers;
    for (int i = 0; i < 8; ++i) {
        GameObject& go = world.CreateObject("Mover");
        go.AddComponent<SphereCollider>().SetRadius(0.4f);
        go.AddComponent<Rigidbody>().SetIsKinematic(true);
        // The depth range follows the number of full rows, so the bodies start where there are
        // volumes: for 75 it is -40 to -28, for 300 it is -40 to 20.
        go.transform().SetPosition(
            {random.Range(-40.0f, 40.0f), 1, random.Range(-40.0f, float(volumes / 20) * 4.0f - 40.0f)});
        movers.push_back(&go.transform());
    }
    world.Step(Dt);
    for (auto _ : state) {
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position();
            // Adding 40 moves the range to 0 to 80 before the remainder is taken, since fmod keeps
            // the sign of a negative value and would not wrap it. The extra 0.1 is the step
            // itself: 39.95 becomes 80.05, then 0.05, then -39.95.
            p.x = std::fmod(p.x + 40.1f + float(i % 3) * 0.05f, 80.0f) - 40.0f;
            movers[i]->SetPosition(p);
        }
        world.Step(Dt);
    }
}
BENCHMARK(BM_TriggerVolumes)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// A trigger sphere 20 m across carried by a moving body among static boxes (a hearing or sight range).
void BM_LargeTriggerSphere(benchmark::State& state) {
    World world;
    AddStatics(world, int(state.range(0)));
    GameObject& go = world.CreateObject("Sense");
    auto& sphere = go.AddComponent<SphereCollider>();
    sphere.SetRadius(10);
    sphere.SetIsTrigger(true);
    go.AddComponent<Rigidbody>().SetIsKinematic(true);
    go.AddComponent<CountingListener>();
    world.Step(Dt);
    int i = 0;
    for (auto _ : state) {
        const float a = float(i++) * 0.01f;
        // The centre circles at 20 m, moving 0.2 m a frame, so the sphere reaches 30 m out. With
        // 500 boxes the field ends at 25 m and part of the sphere is over empty ground; from 2,000
        // boxes on it stays inside the field.
        go.transform().SetPosition({std::cos(a) * 20.0f, 1, std::sin(a) * 20.0f});
        world.Step(Dt);
    }
}
BENCHMARK(BM_LargeTriggerSphere)->Arg(500)->Arg(2'000)->Arg(8'000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
