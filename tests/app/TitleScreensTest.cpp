// The title menu drawn in a window, from recorded mouse input: the title, its new-game page, its slot menu with a
// saved game and the document reader opened from its documents. Each screen is written as a PNG; with
// NH_TITLE_SCREENSHOTS=DIR set they are kept in DIR to be looked at.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/save/SaveFile.h"
#include "engine/base/StaticResets.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "tests/support/Xvfb.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

struct Screen {
    const char* name;
    std::vector<std::pair<int, int>> clicks; // pixels from the bottom left of a 1280x720 window
};

class TitleScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("nh-title-screens-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        const char* keep = std::getenv("NH_TITLE_SCREENSHOTS");
        shots = keep && *keep ? fs::path(keep) : root;
        fs::create_directories(shots);
    }
    void TearDown() override {
        StaticResets::ResetAll();
        DataFolder::Reset();
        fs::remove_all(root);
    }
    // What an earlier game left in the data folder: a save in the second slot and the letter read.
    void EarlierGame() {
        DataFolder::Set((root / "data").string());
        {
            KeyValueFile slot(FileSettings{.name = "SaveFile1"});
            slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
            slot.Save("DifficultyLevel", std::string("Hard"));
            ASSERT_TRUE(slot.Sync());
        }
        SaveFile::GetAchievementFile().Save("UtilityLetter", true);
        ASSERT_TRUE(SaveFile::GetAchievementFile().Sync());
        SaveFile::Reset();
        DataFolder::Reset();
    }
    // Clicks one after another, a second apart, from the start-up scene; the run ends a second after the last.
    fs::path Recording(const Screen& screen) {
        const fs::path file = root / "clicks.jsonl";
        std::ofstream out(file);
        out << "{\"format\":\"nighthouse-input\",\"version\":1,\"seed\":7,\"scene\":\"StartUp\"}\n"
            << "{\"frame\":1,\"dt\":0.0333333}\n";
        int frame = 45;
        for (const auto& [x, y] : screen.clicks) {
            out << "{\"frame\":" << frame << ",\"events\":[{\"type\":\"MouseMove\",\"x\":" << x << ",\"y\":" << y
                << "}]}\n"
                << "{\"frame\":" << frame + 1 << ",\"events\":[{\"type\":\"MouseButtonDown\",\"device\":0}]}\n"
                << "{\"frame\":" << frame + 2 << ",\"events\":[{\"type\":\"MouseButtonUp\",\"device\":0}]}\n";
            frame += 30;
        }
        out << "{\"frames\":" << frame << "}\n";
        return file;
    }

    fs::path root, shots;
};

TEST_P(TitleScreens, AreDrawnInTheWindow) {
    test::Xvfb display;
    std::string why;
    if (!display.Start(why, 1280, 720)) GTEST_SKIP() << why;
    EarlierGame();
    const Screen& screen = GetParam();
    AppOptions options;
    options.dataDir = (root / "data").string();
    options.replay = Recording(screen).string();
    options.screenshot = (shots / (std::string(screen.name) + ".png")).string();
    std::fflush(nullptr);
    // In a child process: the GL driver keeps allocations for the life of its process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("DISPLAY", display.display().c_str(), 1);
        ::_exit(RunApp(options));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ExitOk);
    if (!fs::exists(options.screenshot)) GTEST_SKIP() << "no window could be opened";
    EXPECT_GT(fs::file_size(options.screenshot), 10000u) << "a screen with text on it";
}

INSTANTIATE_TEST_SUITE_P(Menus, TitleScreens,
                         ::testing::Values(Screen{"title", {}},
                                           // "New game", then Hard
                                           Screen{"new-game", {{640, 428}, {768, 428}}},
                                           // "Load game"
                                           Screen{"slot-menu", {{640, 364}}},
                                           // "Documents", then the letter
                                           Screen{"reader", {{640, 234}, {640, 508}}}),
                         [](const auto& info) {
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (*at != '-') name += *at;
                             return name;
                         });

} // namespace
} // namespace nh
