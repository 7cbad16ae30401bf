/*
 * Gives the maze tests a world in which input, sound and time move only as the test tells them.
 * The constructor sets up input, audio and the physics step before a test makes its objects, then
 * subscribes recording handlers to the static maze events. The makers return objects with their
 * components in place, Steps and Seconds advance the world, and kills, despawns, spawns and Plays
 * tell what came out of it.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/GridAgents.h"
#include "engine/nav/GridGraph.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"
#include "world/maze/Mirel.h"
#include "world/maze/ZuvKiller.h"
#include "world/maze/ZuvSpawnPt.h"

namespace nh::test {

// A maze world built in code: the shipped input maps on injected input, a silent audio device, the
// 0.035 s physics step, and makers for the avatar, the killer, spawn tiles and an open grid.
class MazeFixture : public WorldFixture {
protected:
    // Frames and physics steps have the same length, so one frame moves a body by one step and
    // Steps(10) is 0.35 s of walking.
    static constexpr float Dt = 0.035f;

    MazeFixture() {
        // OpenGrid names its obstacle layer by this string, so the two have to agree.
        LayerMask::SetNames({"Default"});
        InputConfig config;
        std::string error;
        // NH_ASSETS points to the asset root. Without it the path is relative to the working
        // directory of the test run.
        const char* assets = std::getenv("NH_ASSETS");
        EXPECT_TRUE(InputConfig::LoadDirectory(std::string(assets ? assets : "assets") + "/input", config, error))
            << error;
        InputSystem::Of(world()).SetConfig(std::move(config));
        auto backend = std::make_unique<NullAudioBackend>();
        // The plain pointer is taken before the move, which leaves backend empty. The audio system
        // owns the object from then on, and audio only reads its list of calls.
        audio = backend.get();
        AudioSystem::Of(world()).SetBackend(std::move(backend));
        Time::SetFixedDeltaTime(Dt);
        std::string animatorError;
        // One controller serves avatar, killer and door. Its state and parameter names are the
        // ones the tests ask for, such as Death, Alive and DirX, so renaming one here breaks those
        // checks.
        animatorController = AnimatorController::Parse(
            R"({"parameters": [{"name": "DirX", "type": "float"}, {"name": "DirY", "type": "float"}],
                "layers": [{"name": "Base", "states": [{"name": "Alive", "loop": true}, {"name": "Death"},
                                                        {"name": "Open"}]}]})",
            "maze-test.json", animatorError);
        EXPECT_TRUE(animatorController) << animatorError;
        ZuvKiller::KillPlayerEvent.Add(this, &MazeFixture::OnKill);
        ZuvKiller::DespawnEvent.Add(this, &MazeFixture::OnDespawn);
        ZuvSpawnPt::SpawnKillerEvent.Add(this, &MazeFixture::OnSpawn);
    }
    // The events are static and outlive the fixture. Each Add in the constructor needs its
    // matching Remove here, or a later test would raise the event into a destroyed object.
    ~MazeFixture() override {
        ZuvKiller::KillPlayerEvent.Remove(this, &MazeFixture::OnKill);
        ZuvKiller::DespawnEvent.Remove(this, &MazeFixture::OnDespawn);
        ZuvSpawnPt::SpawnKillerEvent.Remove(this, &MazeFixture::OnSpawn);
    }

    InjectedInputBackend& keys() { return *InputSystem::Of(world()).injected(); }

    Animator& Animated(GameObject& go) {
        Animator& animator = go.AddComponent<Animator>();
        animator.SetController(animatorController);
        return animator;
    }

    // Body, collider, animator and sound are added before Mirel, so they are there whenever the
    // script first looks for them. The avatar is returned not yet alive and without input; the
    // test has to switch on both.
    Mirel& Avatar(Vector2 at = {0, 0}) {
        GameObject& go = Make("Mirel");
        go.SetTag("PlayerZuv");
        go.transform().SetPosition({at.x, at.y, 0});
        auto& body = go.AddComponent<Rigidbody2D>();
        // Without gravity the avatar keeps its height unless its own velocity moves it.
        body.SetGravityScale(0);
        body.SetFreezeRotation(true);
        go.AddComponent<CircleCollider2D>().SetRadius(0.3f);
        Animated(go);
        AudioSource& death = go.AddComponent<AudioSource>();
        death.playOnAwake = false;
        // 441 samples at 44100 Hz last 0.01 s. The name "death" is what Plays searches for.
        death.SetClip(AudioClip::Create("death", 1, 44100, std::vector<float>(441, 0.1f)));
        Mirel& mirel = go.AddComponent<Mirel>();
        mirel.deathAudio = &death;
        return mirel;
    }

    // The kinematic body with a trigger collider reports touching the avatar without pushing it
    // away. The path components come before ZuvKiller for the same reason as in Avatar.
    ZuvKiller& Killer(Mirel* avatar) {
        GameObject& go = Make("ZuvKiller");
        auto& body = go.AddComponent<Rigidbody2D>();
        body.SetBodyType(RigidbodyType2D::Kinematic);
        auto& trigger = go.AddComponent<CircleCollider2D>();
        trigger.SetRadius(0.3f);
        trigger.SetIsTrigger(true);
        go.AddComponent<GridSeeker>();
        go.AddComponent<GridDestinationSetter>();
        go.AddComponent<GridPathFollower>();
        Animated(go);
        ZuvKiller& killer = go.AddComponent<ZuvKiller>();
        killer.player = avatar;
        return killer;
    }

    // A walkable grid of 40 x 40 unit cells centred on the origin.
    GridGraph& OpenGrid() {
        GridGraph& graph = Make("Grid").AddComponent<GridGraph>();
        graph.width = 40;
        graph.depth = 40;
        graph.obstacleLayers = {"Default"};
        return graph;
    }

    // The spawn point is an object of its own, so the killer can appear far from the tile. The
    // trigger box is 0.5 wide and reaches 0.25 from the tile's centre on each side.
    ZuvSpawnPt& SpawnTile(Vector2 at, Probability::Type chance, float winddown, Vector2 spawnAt) {
        GameObject& spawn = Make("SpawnAt");
        spawn.transform().SetPosition({spawnAt.x, spawnAt.y, 0});
        GameObject& go = Make("SpawnTile");
        go.transform().SetPosition({at.x, at.y, 0});
        auto& box = go.AddComponent<BoxCollider2D>();
        box.SetSize({0.5f, 0.5f});
        box.SetIsTrigger(true);
        go.AddComponent<SpriteRenderer>();
        ZuvSpawnPt& point = go.AddComponent<ZuvSpawnPt>();
        point.spawnPt = &spawn.transform();
        point.spawnProb = chance;
        point.winddown = winddown;
        return point;
    }

    GameObject& Door(Vector2 at, const std::string& name = "KillerDoor") {
        GameObject& go = Make(name);
        go.SetTag("KillerDoorZuv");
        go.transform().SetPosition({at.x, at.y, 0});
        // The renderer starts switched off, so a door becomes visible only if something enables
        // it.
        go.AddComponent<SpriteRenderer>().SetEnabled(false);
        Animated(go);
        return go;
    }

    void Steps(int n) { StepFrames(n, Dt); }
    void Seconds(float s) { StepSeconds(s, Dt); }
    // Counts calls that begin with "play " and hold the clip name between two spaces. The spaces
    // keep "death" from matching a longer name such as "deathly".
    int Plays(const std::string& clip) const {
        return int(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& call) {
            return call.rfind("play ", 0) == 0 && call.find(" " + clip + " ") != std::string::npos;
        }));
    }

    void OnKill() { ++kills; }
    void OnDespawn(const float& safeTime) { despawns.push_back(safeTime); }
    // Stores the spawn points as plain pointers that the fixture does not own, so they are good
    // only while their objects live.
    void OnSpawn(Transform* const& at) { spawns.push_back(at); }

    NullAudioBackend* audio = nullptr;
    std::shared_ptr<const AnimatorController> animatorController;
    int kills = 0;
    std::vector<float> despawns;
    std::vector<Transform*> spawns;
};

} // namespace nh::test
