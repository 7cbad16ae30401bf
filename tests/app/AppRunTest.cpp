#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/App.h"
#include "core/effects/BleedBehavior.h"
#include "core/input/MobileController.h"
#include "core/modes/DifficultyManager.h"
#include "core/util/Probability.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/World.h"
#include "engine/store/DataFolder.h"
#include "flow/decl/SavingManager.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("nh-apprun-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        options.headless = true;
        options.dataDir = (root / "data").string();
    }
    void TearDown() override {
        DataFolder::Reset();
        fs::remove_all(root);
    }

    fs::path root;
    AppOptions options;
    LogCapture log;
};

TEST_F(AppRun, HeadlessRunStopsAtTheFrameLimitAndMakesTheDataFolder) {
    options.frames = 3;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(fs::is_directory(root / "data"));
    EXPECT_EQ(fs::path(DataFolder::Path()), root / "data");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "3 frames")) << (log.lines().empty() ? "" : log.lines().back().text);
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
}

// What a headless run leaves behind: its log from the first frame on (the start-up before it reads
// state this process keeps between runs), then the next draws of the shared generator and of
// Probability, which carry on from wherever the run left them.
std::string Fingerprint(const LogCapture& log) {
    std::string out;
    bool playing = false;
    for (const LogLine& line : log.lines()) {
        playing = playing || line.text.starts_with("nighthouse: data folder");
        if (playing) out += line.text + "\n";
    }
    for (int i = 0; i < 32; ++i) out += std::to_string(Random::Range(0, 1000)) + (Probability::CoinFlip() ? "+" : "-");
    return out;
}

TEST_F(AppRun, TheSameSeedRepeatsAHeadlessRunWithItsProbabilityDraws) {
    options.frames = 60;
    auto run = [&](uint32_t seed) {
        options.seed = seed;
        LogCapture capture;
        EXPECT_EQ(RunApp(options), ExitOk);
        DataFolder::Reset();
        return Fingerprint(capture);
    };
    const std::string first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(AppRun, ASecondGameInOneProcessStartsExactlyLikeTheFirst) {
    options.frames = 60;
    options.seed = 7;
    auto run = [&](const std::string& folder) {
        options.dataDir = (root / folder).string();
        LogCapture capture;
        EXPECT_EQ(RunApp(options), ExitOk);
        DataFolder::Reset();
        std::string out;
        for (const LogLine& line : capture.lines()) {
            std::string text = line.text;
            if (const size_t at = text.find(options.dataDir); at != std::string::npos)
                text.replace(at, options.dataDir.size(), "<data>");
            out += text + "\n";
        }
        // What the run leaves in the game's statics, then the generators' next draws.
        out += Str(BulletReserve::Bullets, " ", LockpickItem::lockpickCount, " ", BleedBehavior::minBloodAmount, " ",
                   int(DifficultyManager::CurrentDifficulty), " ", MobileController::isTouchControls, "\n");
        for (int i = 0; i < 8; ++i) out += std::to_string(Random::Range(0, 1000)) + " ";
        return out;
    };
    const std::string first = run("first");
    // What a game played before leaves behind: carried rounds and picks, a wound, Hard, the touch overlay.
    BulletReserve::Bullets = 12;
    LockpickItem::lockpickCount = 3;
    BleedBehavior::minBloodAmount = 0.5f;
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    MobileController::isTouchControls = true;
    SavingManager::CheckPoint = 2;
    EXPECT_EQ(run("second"), first);
}

TEST_F(AppRun, SecondsBecomeFramesOfAThirtiethOfASecond) {
    options.seconds = 1.0;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "30 frames"));
}

TEST_F(AppRun, WithoutHeadlessItSaysItRunsHeadlessAndStillHonoursTheLimit) {
    options.headless = false;
    options.frames = 2;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "running headless"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "2 frames"));
}

TEST_F(AppRun, DataFolderThatIsAFileIsALoadErrorAndTheFileIsKept) {
    std::ofstream(root / "file") << "x";
    options.dataDir = (root / "file").string();
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a folder"));
    EXPECT_EQ(fs::file_size(root / "file"), 1u);
}

TEST_F(AppRun, UnknownSceneIsALoadError) {
    options.scene = "NoSuchScene";
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
}

TEST_F(AppRun, UnusableDataFolderIsALoadError) {
    std::ofstream(root / "file") << "x";
    options.dataDir = (root / "file" / "data").string();
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "couldn't be created"));
}

} // namespace
} // namespace nh
