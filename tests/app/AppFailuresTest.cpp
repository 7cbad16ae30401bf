/*
 * Runs the app against trouble at start-up and scene loading: a data folder in use or not
 * writable, leftover temporary files and damaged scenes. The fixture gives each test a fresh
 * folder tree and headless options; the test changes what it needs, calls RunApp and checks the
 * exit code, usually with the captured log. The window test does this in a forked child and reads
 * the outcome from the exit status.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/DataFolderGuard.h"
#include "app/GameData.h"
#include "engine/base/Log.h"
#include "engine/store/DataFolder.h"
#include "tests/support/Xvfb.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class AppFailures : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep parallel runs out of each other's folders; remove_all
        // clears what an earlier run with the same id left behind.
        root = fs::temp_directory_path() /
               ("nh-appfail-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        options.headless = true;
        options.dataDir = (root / "data").string();
        if (const char* assets = std::getenv("NH_ASSETS")) oldAssets = assets;
    }
    void TearDown() override {
        DataFolder::Reset();
        // An NH_ASSETS that was unset and one that was empty both leave oldAssets empty, so either
        // ends up unset.
        if (oldAssets.empty())
            ::unsetenv("NH_ASSETS");
        else
            ::setenv("NH_ASSETS", oldAssets.c_str(), 1);
        fs::remove_all(root);
    }

    std::string oldAssets;
    fs::path root;
    AppOptions options;
    LogCapture log;
};

TEST_F(AppFailures, ASecondGameOnTheSameDataFolderStopsAndNamesTheFolder) {
    std::string error;
    // The lock lives as long as firstGame, so it is still held when RunApp tries to take the same
    // folder from this process.
    const auto firstGame = DataFolderLock::Take((root / "data").string(), error);
    ASSERT_TRUE(firstGame) << error;
    options.frames = 3;
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Another nighthouse is running on the data folder '" + (root / "data").string() + "'"));
}

TEST_F(AppFailures, TheDataFolderIsFreeAgainOnceAGameEnds) {
    options.frames = 2;
    EXPECT_EQ(RunApp(options), ExitOk);
    std::string error;
    EXPECT_TRUE(DataFolderLock::Take((root / "data").string(), error)) << error;
}

// The window runs in a child process, as the window tests do: the GL driver keeps allocations for
// the life of its process, which would fail this program's leak check.
TEST_F(AppFailures, ADamagedSceneTheGameMovesToIsShownInTheWindowAndEndsTheRunAsALoadError) {
    test::Xvfb display;
    std::string why;
    if (!display.Start(why)) GTEST_SKIP() << why;
    // The damage goes into a private copy, so the real assets stay intact for the other tests.
    fs::copy(GameData::AssetsRoot(), root / "assets", fs::copy_options::recursive);
    // In a window the start-up moves on to the title menu.
    std::ofstream(root / "assets" / "scenes" / "Title.scene.json", std::ios::trunc) << "[1, 2";
    options.headless = false;
    options.seconds = 1.5;
    options.screenshot = (root / "shown.png").string();
    // fork copies unflushed output buffers, and text left in them could be printed by both
    // processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("DISPLAY", display.display().c_str(), 1);
        ::setenv("NH_ASSETS", (root / "assets").c_str(), 1);
        // The parent cannot see the child's log capture, so the findings are packed into the exit
        // status: an exit code of 1 with both flags gives 1 * 4 + 2 + 1 = 7, which the parent
        // splits again. A status holds 8 bits, so exit codes above 63 would not fit.
        const int exit = RunApp(options);
        const bool named = log.Contains(LogLevel::Error, "Title.scene.json");
        const bool windowed = !log.Contains(LogLevel::Info, "running headless");
        ::_exit(exit * 4 + (named ? 2 : 0) + (windowed ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (!(code & 1)) GTEST_SKIP() << "no window could be opened";
    EXPECT_EQ(code / 4, ExitLoadError);
    EXPECT_TRUE(code & 2) << "the error names the file";
    EXPECT_TRUE(fs::exists(root / "shown.png")) << "the window played on to the end, showing the error";
}

// The names to be removed end in .tmp- and 16 hex digits; notes.tmp-mine lacks the digits and must
// stay.
TEST_F(AppFailures, TemporaryFilesLeftByAKilledGameAreRemovedAtStart) {
    const fs::path data = root / "data";
    std::ofstream(data / "SaveFile.tmp-0123456789abcdef") << "half a save";
    std::ofstream(data / "SaveFile") << "the slot";
    std::ofstream(data / "notes.tmp-mine") << "not ours";
    fs::create_directories(data / "navcache");
    std::ofstream(data / "navcache" / "00ff.navcache.tmp-fedcba9876543210") << "half a cache";
    std::ofstream(root / "outside") << "the user's own file";
    fs::create_symlink(root / "outside", data / "Config.tmp-00000000000000aa");
    options.frames = 1;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_FALSE(fs::exists(data / "SaveFile.tmp-0123456789abcdef"));
    EXPECT_FALSE(fs::exists(data / "navcache" / "00ff.navcache.tmp-fedcba9876543210"));
    // is_symlink looks at the link itself, while exists would follow it to the target.
    EXPECT_FALSE(fs::is_symlink(data / "Config.tmp-00000000000000aa"));
    EXPECT_TRUE(fs::exists(root / "outside")) << "a link is removed, not what it points at";
    EXPECT_TRUE(fs::exists(data / "SaveFile"));
    EXPECT_TRUE(fs::exists(data / "notes.tmp-mine"));
}

TEST_F(AppFailures, AReadOnlyDataFolderIsReportedAtStartAndPlayGoesOn) {
    // Root writes through permission bits, so as root a folder of a file system that takes no files is used.
    std::string folder = "/proc/self";
    if (::geteuid() != 0) {
        folder = (root / "readonly").string();
        fs::create_directories(folder);
        // Read and execute permission let the folder be listed and entered, but no file be created
        // in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    options.dataDir = folder;
    options.frames = 30;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The data folder '" + folder + "' can't be written"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "30 frames"));
    // Write permission comes back so that TearDown can delete the folder with anything in it.
    if (::geteuid() != 0) fs::permissions(folder, fs::perms::owner_all);
}

// A headless run ends at the bad scene instead of showing the error, so this needs no display or
// child process. TearDown restores the NH_ASSETS set here.
TEST_F(AppFailures, ADamagedSceneTheGameMovesToStopsAHeadlessRunNamingTheFile) {
    fs::copy(GameData::AssetsRoot(), root / "assets", fs::copy_options::recursive);
    std::ofstream(root / "assets" / "scenes" / "House.scene.json", std::ios::trunc)
        << "{\"version\": 1, \"objects\": [";
    ::setenv("NH_ASSETS", (root / "assets").c_str(), 1);
    options.frames = 90; // the start-up scene moves on to the house after 0.6 s
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "House.scene.json"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "90 frames")) << "the run stops at the failure";
}

} // namespace
} // namespace nh
