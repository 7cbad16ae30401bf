/*
 * Times three pieces of work on one small 2D maze: a whole frame with a chase going on, a rescan
 * of the grid, and a single path search. Each benchmark builds its own room, and the room steps
 * its world once before any timing starts. In the frame benchmark the avatar's velocity is set
 * first and the world step follows, so the chase, the physics and the camera all work from that
 * frame's walk. The rescan and path benchmarks leave the world standing still after that first
 * step.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/AllocationCounter.h"
#include "engine/nav/GridAgents.h"
#include "engine/nav/GridGraph.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "world/maze/Mirel.h"
#include "world/maze/ZuvKiller.h"

namespace nh::bench {
namespace {

// One room of the arcade maze as the cabinet shows it: 24 x 14 floor tiles, walls round the edge and
// three wall runs inside, the avatar walking, the killer chasing it along the grid, and the room's
// camera drawing into the cabinet's screen texture.
struct MazeRoom {
    // Tiles are one unit wide, so these counts are also the room's size in world units and the
    // size given to the grid.
    static constexpr int Width = 24, Depth = 14;
    World world;
    GridGraph* graph = nullptr;
    Rigidbody2D* avatar = nullptr;
    GridPathFollower* killer = nullptr;

    MazeRoom() {
        Time::SetFixedDeltaTime(0.035f);
        // A name's place in this list is its layer number. The last name has to sit at 17, the
        // layer the wall tiles are put on, or the grid's obstacle layer would not match them.
        LayerMask::SetNames(
            {"Default", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "ScenarioCollision"});
        auto texture = std::make_shared<Texture2D>(16, 16);
        auto tile = Sprite::Create(texture, 16);
        // The run at x 6 leaves y 9 to 12 open and the run at x 12 leaves y 1 to 4 open, so a way
        // from left to right has to go up and then down again. The third run covers x 16 to 20 at
        // y 7.
        auto wallAt = [&](int x, int y) {
            return x == 0 || y == 0 || x == Width - 1 || y == Depth - 1 || (x == 6 && y < 9) || (x == 12 && y > 4) ||
                   (y == 7 && x > 15 && x < 21);
        };
        for (int y = 0; y < Depth; ++y)
            for (int x = 0; x < Width; ++x) {
                GameObject& go = world.CreateObject(wallAt(x, y) ? "Wall" : "Floor");
                go.transform().SetPosition({x + 0.5f, y + 0.5f, 0});
                auto& sprite = go.AddComponent<SpriteRenderer>();
                sprite.sprite = tile;
                if (wallAt(x, y)) {
                    go.SetLayer(17);
                    go.AddComponent<BoxCollider2D>();
                    sprite.sortingOrder = 1;
                }
            }
        GameObject& grid = world.CreateObject("Grid");
        // Tiles are laid from the origin, so the middle of the room is (12, 7).
        grid.transform().SetPosition({Width * 0.5f, Depth * 0.5f, 0});
        graph = &grid.AddComponent<GridGraph>();
        graph->width = Width;
        graph->depth = Depth;
        graph->obstacleLayers = {"ScenarioCollision"};

        GameObject& mirel = world.CreateObject("Mirel");
        mirel.SetTag("PlayerZuv");
        mirel.transform().SetPosition({3, 3, 0});
        avatar = &mirel.AddComponent<Rigidbody2D>();
        // Without gravity nothing drags the body towards low y between the velocities that Walk
        // sets.
        avatar->SetGravityScale(0);
        mirel.AddComponent<CircleCollider2D>().SetRadius(0.3f);
        mirel.AddComponent<SpriteRenderer>().sprite = tile;
        mirel.AddComponent<Mirel>();

        GameObject& chaser = world.CreateObject("ZuvKiller");
        chaser.transform().SetPosition({20, 11, 0});
        chaser.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
        auto& trigger = chaser.AddComponent<CircleCollider2D>();
        trigger.SetRadius(0.3f);
        trigger.SetIsTrigger(true);
        chaser.AddComponent<SpriteRenderer>().sprite = tile;
        chaser.AddComponent<GridSeeker>();
        chaser.AddComponent<GridDestinationSetter>().target = &mirel.transform();
        killer = &chaser.AddComponent<GridPathFollower>();
        killer->speed = 3;
        killer->repathRate = 0.25f;

        GameObject& eye = world.CreateObject("MazeCamera");
        eye.transform().SetPosition({Width * 0.5f, Depth * 0.5f, -10});
        auto& camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = Depth * 0.5f;
        camera.targetTexture = std::make_shared<RenderTexture>(256, 192, 16);
        world.Service<RenderSystem>().nullBackend()->keepFrames = false;
        // The first step of the new objects is taken here, outside the measured loops.
        world.Step(1.0f / 30.0f);
    }

    // The avatar walks round the room's left half so the killer keeps finding new paths.
    void Walk(int frame) {
        // A leg lasts 60 frames, 2 s at this step, and four legs close a round of 240 frames:
        // frame 130 gives leg 2, towards low x.
        const int leg = (frame / 60) % 4;
        const Vector2 ways[] = {{2.8f, 0}, {0, 2.8f}, {-2.8f, 0}, {0, -2.8f}};
        avatar->SetVelocity(ways[leg]);
        // Every second round, and on frame 0, both return to their starting places. A leg cut
        // short by a wall is not made up by the opposite one, so the walk would otherwise drift
        // from its start.
        if (frame % 480 == 0) {
            avatar->transform().SetPosition({3, 3, 0});
            killer->Teleport({20, 11});
        }
    }
};

// The allocation count is read after the room is built, so the counter holds what Walk and the
// step allocate, averaged over the frames.
void BM_MazeFrame(benchmark::State& state) {
    MazeRoom room;
    int frame = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        room.Walk(frame++);
        room.world.Step(1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_MazeFrame)->Unit(benchmark::kMicrosecond);

// The rescan a room change asks for: every cell tested against the room's walls.
void BM_MazeRescan(benchmark::State& state) {
    MazeRoom room;
    for (auto _ : state) {
        GridPathfinding::Of(room.world).Scan();
        benchmark::ClobberMemory();
    }
    // One scan counts as 24 x 14 = 336 items, which makes the reported rate cells per second.
    state.SetItemsProcessed(state.iterations() * MazeRoom::Width * MazeRoom::Depth);
}
BENCHMARK(BM_MazeRescan)->Unit(benchmark::kMicrosecond);

// A path from corner to corner round all three inner walls.
void BM_MazePath(benchmark::State& state) {
    MazeRoom room;
    // Both ends are centres of cells just inside the border, (1, 1) and (22, 12).
    for (auto _ : state) benchmark::DoNotOptimize(room.graph->FindPath({1.5f, 1.5f}, {22.5f, 12.5f}));
}
BENCHMARK(BM_MazePath)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
