#include "app/App.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/DataFolderGuard.h"
#include "app/GameData.h"
#include "app/QuitSignals.h"
#include "app/Window.h"
#include "core/platform/PlatformSceneController.h"
#include "core/save/InputUserDataStore.h"
#include "core/save/SaveFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ReplayInputBackend.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "flow/menus/TitleMenu.h"
#include "flow/settings/ConfigDefaults.h"

namespace nh {

namespace {

int64_t HeadlessFrameLimit(const AppOptions& options, const ReplayInputBackend* replay) {
    // A replay ends with its recording; --frames may end it sooner, and --seconds counts its recorded frame
    // times (RunHeadless).
    if (replay) return options.frames.value_or(static_cast<int64_t>(replay->frameCount()));
    if (!options.frames && !options.seconds) return HeadlessDefaultFrames;
    int64_t limit = options.frames.value_or(std::numeric_limits<int64_t>::max());
    if (options.seconds) {
        // The small tolerance keeps 10 s at 30 frames a second from becoming 301 frames.
        const double frames = std::ceil(*options.seconds / HeadlessDeltaSeconds - 1e-6);
        limit = std::min(limit, static_cast<int64_t>(std::max(1.0, frames)));
    }
    return limit;
}

// Authored data that could not be loaded: a scene the game moves to, or data a part of the game
// loads as it plays (navigation settings, a graph, a text file). Either ends the run as a load error.
struct LoadFailures {
    std::string scene;
    std::string data;
    bool any() const { return !scene.empty() || !data.empty(); }
    const std::string& first() const { return scene.empty() ? data : scene; }
};

// A headless run has no one to show a failure to: it stops at the first one. A replay steps each frame
// by the time its recorded frame took, so the run plays as the recorded one did.
void RunHeadless(World& world, int64_t frames, const LoadFailures& failures, const ReplayInputBackend* replay,
                 std::optional<double> seconds) {
    for (int64_t i = 0; i < frames && !failures.any() && !QuitSignals::Received() && !world.quitRequested; ++i) {
        if (replay && replay->finished()) return;
        if (replay && seconds && world.clocks().unscaledTime >= *seconds - 1e-6) return;
        world.Step(replay ? replay->NextDelta(HeadlessDeltaSeconds) : HeadlessDeltaSeconds);
    }
}

void SaveScreenshot(const std::string& path) {
    std::string error;
    if (RenderSystem::Of(World::Current()).SaveScreenshot(path, error))
        Log::Info("Screenshot saved to ", path);
    else
        Log::Error(error);
}

// F12 screenshots go to the data folder, named by the wall clock so none is overwritten.
std::string NextScreenshotPath(const std::string& dataDir) {
    const std::filesystem::path folder = std::filesystem::path(dataDir) / "screenshots";
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    const auto stamp = WallClock::NowMilliseconds();
    for (int n = 0;; ++n) {
        const auto path =
            folder / ("nighthouse-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "") + ".png");
        if (!std::filesystem::exists(path, code)) return path.string();
    }
}

void RunRealTime(World& world, const AppOptions& options, AppWindow& window, const std::string& dataDir,
                 const LoadFailures& failures, const ReplayInputBackend* replay) {
    const double start = RealClock::Seconds();
    double last = start;
    bool failureShown = false;
    for (int64_t frame = 0;; ++frame) {
        if (options.frames && frame >= *options.frames) return;
        const double now = RealClock::Seconds();
        if (options.seconds && now - start >= *options.seconds) return;
        if (replay && replay->finished()) return;
        // A replay keeps the recorded frame times; the pacing below holds it near the recorded speed.
        world.Step(replay ? replay->NextDelta(static_cast<float>(now - last)) : static_cast<float>(now - last));
        last = now;
        // The player sees why the game cannot go on, rather than an empty scene.
        if (failures.any() && !failureShown) {
            window.ShowError(failures.first());
            failureShown = true;
        }
        if (window.TakeScreenshotRequest()) SaveScreenshot(NextScreenshotPath(dataDir));
        if (window.quitRequested() || QuitSignals::Received() || world.quitRequested) return;
        window.Pace(world, now);
    }
}

// Made at start-up so that a data folder that can never be written is reported before play, not at
// the first save.
bool EnsureFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(folder, code)) return true;
    if (std::filesystem::exists(folder, code)) {
        error = "The data folder '" + folder.string() + "' exists but is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder, code)) {
        error = "The data folder '" + folder.string() +
                "' couldn't be created: " + (code ? code.message() : std::string("unknown error"));
        return false;
    }
    return true;
}

int CheckGraph(const std::string& path) {
    const std::vector<GraphError> errors = CheckGraphFile(path);
    for (const GraphError& e : errors) std::cerr << e.ToString() << '\n';
    if (errors.empty()) std::cout << path << ": no errors\n";
    return errors.empty() ? 0 : ExitLoadError;
}

// One line a type, "component NAME", "record NAME" or "task NAME", sorted: what scene and graph files can name.
int ListTypes() {
    std::vector<std::string> lines;
    for (const TypeInfo* type : TypeRegistry::All())
        lines.push_back((type->isComponent() ? "component " : "record ") + type->name());
    for (const auto& task : TaskRegistry::All()) lines.push_back("task " + task->name);
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) std::cout << line << '\n';
    return ExitOk;
}

int Run(const AppOptions& options) {
    if (!options.checkGraph.empty()) return CheckGraph(options.checkGraph);
    if (options.listTypes) return ListTypes();
    // Each run is a new game: it starts from the statics a fresh process has, whatever a run before it in this
    // process left behind.
    StaticResets::ResetAll();
    PlatformSceneController::KeepEngineLog = options.keepLog;
    // From here on SIGTERM and SIGINT quit as the window's close button does.
    const QuitSignals quitSignals;
    std::string error;
    if (!options.dataDir.empty()) DataFolder::Set(options.dataDir);
    const std::string dataDir = DataFolder::Path();
    if (!EnsureFolder(dataDir, error)) {
        Log::Error(error);
        return ExitLoadError;
    }
    const auto folderLock = DataFolderLock::Take(dataDir, error);
    if (!folderLock) {
        Log::Error(error);
        return ExitLoadError;
    }
    RemoveLeftoverTemporaries(dataDir);
    if (!DataFolderIsWritable(dataDir, error))
        Log::Warning("The data folder '", dataDir, "' can't be written (", error,
                     "): the game plays on, but settings and progress won't be saved");
    if (!options.settings.empty()) {
        // A first run gets the fresh values around the keys given, as the game would have written them.
        KeyValueFile& config = SaveFile::GetConfig();
        if (config.openResult() != StoreOpenResult::Opened) GraphTasks::WriteFreshSettings(config);
        for (const std::string& assignment : options.settings)
            if (!GraphTasks::SetConfigFromText(config, assignment, error)) {
                Log::Error("--set: ", error);
                SaveFile::Reset();
                return ExitUsage;
            }
        config.Sync();
        // The game opens the file afresh when it starts, as it would without the option.
        SaveFile::Reset();
    }

    bool headless = options.headless;
    // Declared before the world: the world's renderer draws into it until the world is gone.
    std::unique_ptr<AppWindow> window;
    if (!headless) {
        window = AppWindow::Open(error);
        if (!window) {
            Log::Info(error, ": running headless");
            headless = true;
        }
    }
    if (headless && !options.screenshot.empty()) {
        Log::Error("--screenshot needs a window, and this run is headless");
        return ExitLoadError;
    }

    std::unique_ptr<ReplayInputBackend> replay;
    if (!options.replay.empty()) {
        replay = std::make_unique<ReplayInputBackend>();
        if (!replay->Load(options.replay, error)) {
            Log::Error("The input recording could not be read: ", error);
            return ExitLoadError;
        }
        if (replay->seed() > std::numeric_limits<uint32_t>::max()) {
            Log::Error("The input recording could not be read: ", options.replay, ": seed: ", replay->seed(),
                       " is larger than 4294967295");
            return ExitLoadError;
        }
    }
    const uint32_t seed = options.seed.value_or(replay     ? static_cast<uint32_t>(replay->seed())
                                                : headless ? HeadlessDefaultSeed
                                                           : static_cast<uint32_t>(WallClock::NowMilliseconds()));
    Random::InitState(seed);

    // A recorded or replayed run keeps its real-time clock as the sum of its frame steps, so that the
    // real-time waits of one run fall on the same frames in the other.
    const bool recordedClock = !options.record.empty() || replay;
    World world(World::Options{.realClockFromSystem = !headless && !recordedClock});
    // The scene the game moves to that fails to load, or authored data that fails as it is used,
    // ends the run as a load error.
    LoadFailures failures;
    world.OnSceneLoadFailed([&failures](std::string_view, LoadSceneMode mode, const std::string& failure) {
        if (mode == LoadSceneMode::Single && failures.scene.empty()) failures.scene = failure;
    });
    world.OnDataFailed([&failures](const std::string& failure) {
        if (failures.data.empty()) failures.data = failure;
    });

    std::string startScene;
    const std::filesystem::path assets = GameData::AssetsRoot();
    if (!GameData::Connect(world, assets, startScene, error)) {
        Log::Error(error);
        return ExitLoadError;
    }
    if (window && !window->Attach(world, error)) {
        Log::Error(error);
        return ExitLoadError;
    }
    if (window) {
        // Sound plays through the first output device; without one the game plays on, silent.
        if (auto device = OpenALBackend::Open(error))
            AudioSystem::Of(world).SetBackend(std::move(device));
        else
            Log::Info(error, ": no sound");
    }
    InputConfig inputConfig;
    if (!InputConfig::LoadDirectory((assets / "input").string(), inputConfig, error)) {
        Log::Error(error);
        return ExitLoadError;
    }
    InputSystem& input = InputSystem::Of(world);
    input.SetConfig(std::move(inputConfig));
    if (window) {
        auto device = window->CreateInputBackend((assets / "input" / "gamecontrollerdb.txt").string());
        // Under a replay the window's own events (closing it, resizing) still arrive; its input does not.
        if (replay)
            replay->SetDevice(std::move(device));
        else
            input.SetBackend(std::move(device));
    }
    ReplayInputBackend* replaying = replay.get();
    // With no one to press "New game", a headless run goes past the title into the house; a replay plays the
    // menus as they were recorded.
    TitleMenu::NewGameAtOnce = options.newGame || (headless && !replaying);
    if (replay) input.SetBackend(std::move(replay));
    InputUserDataStore::Load(world);

    const std::string scene = !options.scene.empty()                     ? options.scene
                              : replaying && !replaying->scene().empty() ? replaying->scene()
                                                                         : startScene;
    if (!options.record.empty() && !input.StartRecording(options.record, seed, error, scene)) {
        Log::Error("The input recording could not be started: ", error);
        return ExitLoadError;
    }
    if (!scene.empty() && !world.LoadSceneNow(scene, LoadSceneMode::Single, &error)) return ExitLoadError;

    Log::Info("nighthouse: data folder ", dataDir, ", game data ", assets.string(), ", seed ", seed,
              headless ? ", headless" : "", replaying ? ", replaying " + options.replay : std::string(),
              options.record.empty() ? std::string() : ", recording to " + options.record);
    if (headless) {
        RunHeadless(world, HeadlessFrameLimit(options, replaying), failures, replaying, options.seconds);
    } else {
        RunRealTime(world, options, *window, dataDir, failures, replaying);
        if (window->measuredFrameRate() > 0) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.1f", window->measuredFrameRate());
            Log::Info("nighthouse: ", rate, " frames a second in the window");
        }
        if (!options.screenshot.empty()) SaveScreenshot(options.screenshot);
    }
    input.StopRecording();
    if (const int signal = QuitSignals::Received())
        Log::Info("nighthouse: quitting on ", signal == SIGINT ? "SIGINT" : "SIGTERM");
    // The player's maps (invert flags, assignments) outlive the run.
    InputUserDataStore::Save(world);
    char played[32];
    std::snprintf(played, sizeof played, "%.2f", world.clocks().unscaledTime);
    Log::Info("nighthouse: ", world.clocks().frameCount, " frames, ", played, " s played");
    // Why the run failed is said whatever the game did with its log (the house switches it off).
    if (failures.any()) Log::SetEnabled(true);
    if (!failures.scene.empty()) {
        Log::Error("nighthouse: the scene to play could not be loaded: ", failures.scene);
        return ExitLoadError;
    }
    if (!failures.data.empty()) {
        Log::Error("nighthouse: the game's data could not be loaded: ", failures.data);
        return ExitLoadError;
    }
    return ExitOk;
}

} // namespace

int RunApp(const AppOptions& options) {
    try {
        return Run(options);
    } catch (const std::exception& e) {
        Log::Error("nighthouse stopped: ", e.what());
        return ExitLoadError;
    }
}

} // namespace nh
