// Frame time of the demo house drawn by the OpenGL back end in a window on a private Xvfb server
// (Mesa's software renderer there): information only, the numbers depend on the machine's CPU.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/effects/Gamma.h"
#include "core/modes/CensoredManager.h"
#include "core/modes/CensoredObjectsController.h"
#include "core/modes/DifficultyActivateObject.h"
#include "core/modes/DifficultyChanger.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "core/platform/PlatformSceneController.h"
#include "core/scene/DestroyAllEvents.h"
#include "core/scene/KillSceneCoroutines.h"
#include "core/scene/SceneDestroyCleanup.h"
#include "core/util/InstanceParent.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/ui/UiSystem.h"

// The game types the house's templates name; scenes make them from data only.
NH_REQUIRE_TYPE(BleedBehavior);
NH_REQUIRE_TYPE(Gamma);
NH_REQUIRE_TYPE(CensoredManager);
NH_REQUIRE_TYPE(CensoredObjectsController);
NH_REQUIRE_TYPE(DifficultyActivateObject);
NH_REQUIRE_TYPE(DifficultyChanger);
NH_REQUIRE_TYPE(DifficultyManager);
NH_REQUIRE_TYPE(DifficultySceneController);
NH_REQUIRE_TYPE(PlatformSceneController);
NH_REQUIRE_TYPE(DestroyAllEvents);
NH_REQUIRE_TYPE(KillSceneCoroutines);
NH_REQUIRE_TYPE(SceneDestroyCleanup);
NH_REQUIRE_TYPE(InstanceParent);

namespace nh {
NH_REQUIRE_TYPE(Camera);
NH_REQUIRE_TYPE(Light);
NH_REQUIRE_TYPE(MeshRenderer);
NH_REQUIRE_TYPE(BoxCollider);
} // namespace nh

namespace nh::bench {
namespace {

constexpr int Width = 1280, Height = 720;
constexpr int Frames = 100;

// An X server on a display of its own, stopped when this goes.
class Xvfb {
public:
    bool Start(std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) return why = "no pipe", false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) return close(fds[0]), why = "fork failed", false;
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return why = "Xvfb did not start (is it installed?)", false;
        display_ = ":" + number;
        return true;
    }
    const std::string& display() const { return display_; }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

std::string AssetsRoot() {
    if (const char* root = std::getenv("NH_ASSETS"); root && *root) return root;
    // Built from the source tree: the assets sit beside this folder.
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

// The data connected as the game connects it: layer names, physics settings, scene files and the
// build list.
bool ConnectData(World& world, std::string& error) {
    const std::string root = AssetsRoot();
    Resources::SetRoot(root);
    std::vector<std::string> layers;
    if (!LoadLayerNames(root, layers, error)) return false;
    LayerMask::SetNames(layers);
    if (!Physics::LoadSettings(root + "/physics.json", &error)) return false;
    world.SetSceneSource(std::make_shared<FileSceneSource>(root));
    std::string startScene;
    return LoadBuildList(world, root, startScene, error);
}

// What the cameras drew in the frame before, to show the house was really on screen.
size_t DrawsOfLastFrame() {
    size_t draws = 0;
    for (const CameraView& view : RenderSystem::Get().BuildFrame().cameras) draws += view.draws.size();
    return draws;
}

void BM_HouseFrameInXvfbWindow(benchmark::State& state) {
    Xvfb xvfb;
    std::string why;
    if (!xvfb.Start(why)) {
        state.SkipWithError(("Skipped: " + why).c_str());
        return;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    RenderWindow::Options options;
    options.width = Width;
    options.height = Height;
    options.vSyncCount = 0;
    auto window = RenderWindow::Open(options, why);
    if (!window) {
        state.SkipWithError(("Skipped: no OpenGL window on Xvfb: " + why).c_str());
        return;
    }
    {
        World world;
        UiSystem::Get();
        if (!ConnectData(world, why) || !world.LoadSceneNow("House", LoadSceneMode::Single, &why)) {
            state.SkipWithError(("The house did not load: " + why).c_str());
            return;
        }
        auto backend = window->CreateBackend(why);
        if (!backend) {
            state.SkipWithError(("No OpenGL back end: " + why).c_str());
            return;
        }
        RenderSystem::Get().SetBackend(std::move(backend));
        RenderSystem::Get().SetScreenSize(Width, Height);
        constexpr float Dt = 1.0f / 60.0f;
        world.Step(Dt); // first frame: shaders, meshes and textures go to the GPU
        double totalMs = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(Dt);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            totalMs += took.count();
            state.SetIterationTime(took.count() / 1000.0);
        }
        state.counters["ms_per_frame"] = totalMs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["renderers_drawn"] = static_cast<double>(DrawsOfLastFrame());
        RenderSystem::Get().SetBackend(nullptr);
    }
}

BENCHMARK(BM_HouseFrameInXvfbWindow)->Iterations(Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
