/*
 * Measures what fifty running scene scripts add to a world step. ScriptWorld builds the whole
 * scene under one switched-off root and sets that root's active state last, so both variants hold
 * the same objects and differ in whether the scripts run. Frames steps the world until it has
 * settled, then times further steps and averages the allocations. The random generator and the
 * performance flag are global state, which is why the constructor sets them before it creates
 * anything.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "world/scripts/FlickerScripts.h"
#include "world/scripts/SpriteSheetScripts.h"
#include "world/scripts/TweenOperationList.h"
#include "world/scripts/TweenScripts.h"

namespace {

using Op = TweenOperationList::tweenOperation;
using OpType = TweenOperationList::tweenOperation::OperationType;

// Fifty scene scripts, five of each of ten kinds, set as the house sets them (a looping step list, random
// turns, a flickering light, a scrolling material, a failing lamp, a flickering glow, a blinking light, a
// trembling item, a rattling frame, a sprite sheet), out of performance mode so that every one runs, seen by
// one camera: one frame of the whole world, against the same world with the scripts' objects switched off.
struct ScriptWorld {
    explicit ScriptWorld(bool active) {
        // Both variants start from the same random sequence, and so does each repeated run of one
        // variant, since the world is rebuilt every time.
        nh::Random::InitState(11);
        PlatformSceneController::PerformanceMode = false;
        nh::Camera& camera = world.CreateObject("Camera").AddComponent<nh::Camera>();
        camera.transform().SetPosition({0, 2, -6});
        root = &world.CreateObject("Scripts");
        // Objects made under an inactive root stay inactive, so fields such as playOnEnable and
        // playOnAwake have their values before the scripts are switched on.
        root->SetActive(false);
        // The five flames share this one material, while each Rain pane below gets its own.
        sheet = std::make_shared<nh::Material>("Unlit/Texture");
        for (int i = 0; i < 5; ++i) {
            // Spreads the rounds along x from -2 to 2; the ten scripts of one round stand at the
            // same point.
            const nh::Vector3 at{float(i) - 2.0f, 1.0f, 0.0f};
            {
                auto& list = Make("Steps", at).AddComponent<TweenOperationList>();
                list.loop = true;
                list.playOnEnable = true;
                // The two moves are equal and opposite, 0.5 up and 0.5 down, while the 45 degree
                // turn has no step that undoes it.
                list.operations = {Op{OpType::Postion, {0, 0.5f, 0}, 0.1f, 0.8f, nh::Ease::Unset, true},
                                   Op{OpType::Rotation, {0, 45, 0}, 0, 0.5f, nh::Ease::Unset, true},
                                   Op{OpType::Postion, {0, -0.5f, 0}, 0.1f, 0.8f, nh::Ease::Unset, true}};
            }
            {
                auto& turn = Make("Turn", at).AddComponent<TweenRotate>();
                turn.rotY = {30, 120};
                turn.duration = 90;
            }
            {
                nh::GameObject& lamp = Make("Candle", at);
                lamp.AddComponent<nh::Light>().range = 2;
                auto& flicker = lamp.AddComponent<LightFlickerTween>();
                flicker.flickerRange = {0.3f, 0.6f};
                flicker.rate = 0.09f;
            }
            {
                nh::GameObject& glass = Make("Rain", at);
                auto& pane = glass.AddComponent<nh::MeshRenderer>();
                pane.primitive = nh::PrimitiveType::Quad;
                pane.SetSharedMaterial(std::make_shared<nh::Material>("Unlit/Texture"));
                auto& scroll = glass.AddComponent<MaterialScrollOffset>();
                scroll.endOffset = {0.1f, -1};
                scroll.speed = 1.6f;
            }
            {
                nh::GameObject& lamp = Make("FailingLamp", at);
                auto& toggle = lamp.AddComponent<FlickerObjectToggle>();
                // Both targets are children of the lamp, so they follow the root's switch along
                // with it and are not left active in the baseline.
                toggle.target1 = nh::Ref<nh::GameObject>(Make("Lit", at, &lamp));
                toggle.target2 = nh::Ref<nh::GameObject>(Make("Dark", at, &lamp));
                toggle.rate = {0.08f, 1.2f};
            }
            {
                nh::GameObject& lamp = Make("FlickeringLamp", at);
                auto& flicker = lamp.AddComponent<FlickerObject>();
                // The target is a child and not the lamp itself, so switching it off leaves the
                // object that carries the script active.
                flicker.target = nh::Ref<nh::GameObject>(Make("Glow", at, &lamp));
                flicker.rate = {0.06f, 0.5f};
            }
            Make("Led", at).AddComponent<BlinkObject>().rate = 0.6f;
            {
                auto& jitter = Make("Bottle", at).AddComponent<Jitter>();
                jitter.rate = 0.05f;
                jitter.xJitter = {-0.006f, 0.006f};
                jitter.zJitter = {-0.006f, 0.006f};
            }
            {
                auto& rattle = Make("Frame", at).AddComponent<JitterRot>();
                rattle.rate = 0.07f;
                rattle.zJitter = {-3, 3};
                rattle.playOnAwake = true;
            }
            {
                nh::GameObject& flame = Make("Flame", at);
                auto& quad = flame.AddComponent<nh::MeshRenderer>();
                quad.primitive = nh::PrimitiveType::Quad;
                quad.SetSharedMaterial(sheet);
                auto& tiles = flame.AddComponent<AnimateTiledTextureSpecific>();
                // The script gets the very material its quad draws with, so a change it makes
                // there shows on the quad, and on the other four flames too.
                tiles.Material = sheet;
                tiles.framesPerSecond = 9;
            }
        }
        // Has to stay after the loop: activating earlier would start scripts whose fields and
        // targets are still unset.
        root->SetActive(active);
    }
    ~ScriptWorld() { PlatformSceneController::PerformanceMode = false; }
    // Without a parent the object goes under root, so root must be assigned before the first call.
    // The position is set after parenting, and a child given its parent's point stands at the same
    // place.
    nh::GameObject& Make(std::string name, nh::Vector3 at, nh::GameObject* parent = nullptr) {
        nh::GameObject& object = world.CreateObject(std::move(name), &(parent ? parent : root)->transform());
        object.transform().SetPosition(at);
        return object;
    }
    void Frame() { world.Step(1.0f / 30); }

    nh::World world;
    // Points at an object that belongs to the world, so nothing here deletes it.
    nh::GameObject* root = nullptr;
    std::shared_ptr<nh::Material> sheet;
};

void Frames(benchmark::State& state, bool active) {
    ScriptWorld scripts(active);
    // Ninety steps of 1/30 s play three seconds before counting starts, which keeps the scripts'
    // start-up out of the figures.
    for (int warm = 0; warm < 90; ++warm) scripts.Frame();
    const uint64_t allocations = nh::bench::AllocationCount();
    for (auto _ : state) scripts.Frame();
    // The lower bound of 1 avoids a division by zero when no iteration ran. 180 allocations over
    // 60 frames report as 3.
    state.counters["allocs/frame"] =
        double(nh::bench::AllocationCount() - allocations) / double(std::max<int64_t>(1, state.iterations()));
}

// The baseline still pays for the camera and for holding the inactive objects, so subtracting its
// time from the other's leaves the cost of the active scripts and the objects they drive.
void BM_FrameWithoutSceneScripts(benchmark::State& state) { Frames(state, false); }
void BM_FrameWith50SceneScripts(benchmark::State& state) { Frames(state, true); }

} // namespace

BENCHMARK(BM_FrameWithoutSceneScripts);
BENCHMARK(BM_FrameWith50SceneScripts);
