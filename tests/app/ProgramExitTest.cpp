#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DataFolderGuard.h"
#include "app/GameData.h"
#include "app/QuitSignals.h"
#include "engine/base/Vector3.h"
#include "engine/store/KeyValueFile.h"
#include "engine/store/StoreFileSystem.h"
#include "engine/store/StoreFormat.h"
#include "tests/support/Xvfb.h"

// The shipped program, run as a player or a system would run it: what it does with signals, with
// damaged authored data, with damaged or oversized files in its data folder and on a full disk.
namespace nh {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One run of the program in a child process, its output (stdout and stderr) read as it comes.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv{const_cast<char*>(NH_NIGHTHOUSE_PROGRAM)};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(NH_NIGHTHOUSE_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ProgramRun() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // Reads output until it holds `text`; false when the program ended or `seconds` passed first.
    bool WaitFor(const std::string& text, double seconds = 120) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (output_.find(text) == std::string::npos) {
            if (Clock::now() > end || !ReadSome(100)) return output_.find(text) != std::string::npos;
        }
        return true;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // Waits for the end (killing the program after `seconds`) and returns the wait status.
    int Finish(double seconds = 120) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (ReadSome(100) || Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                while (ReadSome(0)) {}
                return status_ = status;
            }
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        ADD_FAILURE() << "the program did not end in time:\n" << output_;
        return status_;
    }
    const std::string& output() const { return output_; }

private:
    // False once the output is closed; true after reading or when nothing came in `ms`.
    bool ReadSome(int ms) {
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            return false;
        }
        output_.append(buffer, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string output_;
};

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class ProgramExit : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("nh-exit-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(data());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path data() const { return root / "data"; }
    // A copy of the shipped assets to damage.
    fs::path CopyAssets() {
        const fs::path assets = root / "assets";
        fs::remove_all(assets);
        fs::copy(GameData::AssetsRoot(), assets, fs::copy_options::recursive);
        return assets;
    }
    std::vector<std::string> Headless(int frames, bool keepLog = true) const {
        std::vector<std::string> arguments{"--headless", "--frames", std::to_string(frames), "--data-dir",
                                           data().string()};
        if (keepLog) arguments.push_back("--keep-log");
        return arguments;
    }
    FileSettings Settings(std::string name) const {
        FileSettings settings;
        settings.name = std::move(name);
        settings.folder = data().string();
        return settings;
    }

    fs::path root;
};

// Mid-play, either signal quits as the window's close button does: the frame loop stops, the
// exit-time save of "Config" is written whole, and the program exits 0.
TEST_F(ProgramExit, SigtermAndSigintMidPlayQuitNormallyWithTheExitTimeSave) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(data());
        fs::create_directories(data());
        ProgramRun run(Headless(100000000), {});
        ASSERT_TRUE(run.WaitFor("nighthouse: data folder")) << run.output();
        ::usleep(1500000); // the frame loop runs: some hundreds of frames into the house
        run.Signal(signal);
        const int status = run.Finish();
        EXPECT_EQ(ExitCode(status), 0) << run.output();
        EXPECT_NE(run.output().find(signal == SIGTERM ? "quitting on SIGTERM" : "quitting on SIGINT"),
                  std::string::npos)
            << run.output();
        EXPECT_NE(run.output().find(" s played"), std::string::npos) << "the run ends as it does at its limit";
        KeyValueFile config(Settings("Config"));
        EXPECT_EQ(config.openResult(), StoreOpenResult::Opened) << run.output();
        EXPECT_GT(config.KeyCount(), 0u) << "the input maps were saved";
    }
}

// In a window the same: the signal is a quit, not the end of the process.
TEST_F(ProgramExit, SigtermQuitsAWindowedRunNormallyWithTheExitTimeSave) {
    test::Xvfb display;
    std::string why;
    if (!display.Start(why)) GTEST_SKIP() << why;
    // The GL driver keeps allocations for the life of its process: no leak check in this one.
    ProgramRun run({"--seconds", "120", "--keep-log", "--data-dir", data().string()},
                   {"DISPLAY=" + display.display(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(run.WaitFor("nighthouse: data folder")) << run.output();
    if (run.output().find("running headless") != std::string::npos) GTEST_SKIP() << "no window could be opened";
    ::usleep(1500000);
    run.Signal(SIGTERM);
    EXPECT_EQ(ExitCode(run.Finish()), 0) << run.output();
    EXPECT_NE(run.output().find("quitting on SIGTERM"), std::string::npos) << run.output();
    KeyValueFile config(Settings("Config"));
    EXPECT_EQ(config.openResult(), StoreOpenResult::Opened) << run.output();
    EXPECT_GT(config.KeyCount(), 0u);
}

// A second signal while the game quits (say a save that hangs) ends it at once. Two different
// signals, so the system cannot merge them into one while both are pending.
TEST_F(ProgramExit, ASecondSignalEndsTheProgramAtOnce) {
    ProgramRun run(Headless(100000000), {});
    ASSERT_TRUE(run.WaitFor("nighthouse: data folder")) << run.output();
    run.Signal(SIGTERM);
    run.Signal(SIGINT);
    const int status = run.Finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << run.output();
    // Pending together, the lower-numbered one comes first: the other ends the program.
    EXPECT_TRUE(WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM) << WTERMSIG(status);

    // The handler itself, on its own: the first signal only asks, the second ends the process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const QuitSignals signals;
        ::raise(SIGTERM);
        if (QuitSignals::Received() != SIGTERM) ::_exit(3);
        ::raise(SIGTERM);
        ::_exit(4);
    }
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    ASSERT_TRUE(WIFSIGNALED(childStatus)) << "exit " << ExitCode(childStatus);
    EXPECT_EQ(WTERMSIG(childStatus), SIGTERM);
}

// Authored data the game loads as it plays follows the rule scenes follow: exit 1 and a message
// naming the file (and the key), whether the file is broken or nested past the depth limit.
TEST_F(ProgramExit, DamagedAuthoredDataOfEveryKindEndsTheRunWithALoadErrorNamingTheFile) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"navigation.json", "navigation.json"},
        {"graphs/PauseMenu.json", "PauseMenu.json"},
        {"localization/main.json", "localization/main.json"},
        {"localization/dialogs/carousel.json", "localization/dialogs/carousel.json"},
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const Case& c : cases) {
        for (const std::string& damage : {std::string(R"({"version": 1, "a": [1, 2)"), "{\"a\": " + deep + "}"}) {
            SCOPED_TRACE(std::string(c.file) + (damage.size() > 100 ? ", nested 100,000 deep" : ", cut short"));
            const fs::path assets = CopyAssets();
            std::ofstream(assets / c.file, std::ios::binary | std::ios::trunc) << damage;
            // Without --keep-log: the house switches the log off, and the failure is still said.
            ProgramRun run(Headless(120, false), {"NH_ASSETS=" + assets.string()});
            EXPECT_EQ(ExitCode(run.Finish()), 1) << run.output();
            EXPECT_NE(run.output().find(std::string(c.expected) + ": "), std::string::npos) << run.output();
            EXPECT_NE(run.output().find("the game's data could not be loaded"), std::string::npos) << run.output();
            EXPECT_EQ(run.output().find("120 frames"), std::string::npos) << "the run stops at the failure";
        }
    }
}

// User data is the other side of the rule: what cannot be read is kept aside or left in place, the
// game plays on with defaults and says which file.
TEST_F(ProgramExit, DamagedOrOversizedUserDataIsKeptAndTheGamePlaysOnWithDefaults) {
    // A "Config" holding a value nested past the limit: kept aside, and every exit after is clean.
    {
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');
        std::string bytes, error;
        const std::string document = R"({"Deep":{"t":"string","v":)" + deep + "}}";
        ASSERT_TRUE(store_format::Encode(document, "", bytes, error)) << error;
        std::ofstream(data() / "Config", std::ios::binary | std::ios::trunc) << bytes;
        for (int run = 0; run < 2; ++run) {
            ProgramRun game(Headless(30), {});
            EXPECT_EQ(ExitCode(game.Finish()), 0) << game.output();
            if (run == 0) EXPECT_NE(game.output().find("Key-value file 'Config'"), std::string::npos) << game.output();
        }
        EXPECT_EQ(KeyValueFile(Settings("Config")).openResult(), StoreOpenResult::Opened);
        EXPECT_TRUE(fs::exists(data() / "Config.bak"));
    }
    // An oversized (sparse) one: refused unread, left in place, never copied; defaults are played.
    fs::remove_all(data());
    fs::create_directories(data());
    std::ofstream(data() / "Config") << "x";
    fs::resize_file(data() / "Config", MaxStoreFileBytes + 1);
    ProgramRun game(Headless(30), {});
    EXPECT_EQ(ExitCode(game.Finish()), 0) << game.output();
    EXPECT_NE(game.output().find("Key-value file 'Config' at " + (data() / "Config").string() + " cannot be read"),
              std::string::npos)
        << game.output();
    EXPECT_NE(game.output().find("too large"), std::string::npos) << game.output();
    EXPECT_EQ(fs::file_size(data() / "Config"), MaxStoreFileBytes + 1);
    for (const auto& entry : fs::directory_iterator(data()))
        EXPECT_TRUE(entry.path().filename() == "Config" || !entry.is_regular_file() || entry.file_size() < 1000000)
            << entry.path() << ": nothing is copied beside it";
}

// A full disk is found at start by writing real bytes: an empty file can still be made on one.
TEST_F(ProgramExit, AFullDataFolderIsReportedAtStartNamingTheFolder) {
    const fs::path disk = root / "disk";
    fs::create_directories(disk);
    if (::mount("nh-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno)
                     << "); a full disk is not tried";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path folder = disk / "data";
    fs::create_directories(folder);
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
    }
    std::string why;
    EXPECT_FALSE(DataFolderIsWritable(folder.string(), why));
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;

    ProgramRun game({"--headless", "--keep-log", "--frames", "30", "--data-dir", folder.string()}, {});
    EXPECT_EQ(ExitCode(game.Finish()), 0) << game.output();
    EXPECT_NE(game.output().find("The data folder '" + folder.string() + "' can't be written"), std::string::npos)
        << game.output();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".write-check"), std::string::npos)
            << "the check leaves nothing behind";
}

// The player saves with the hot key and quits a second later, before the save's delayed write; started
// again, the game loads that save with the other hot key: the house comes back as it was saved (saved
// again after the load, the slot holds the same place, and the play time goes on).
TEST_F(ProgramExit, ASaveMadeJustBeforeQuittingIsLoadedByTheNextRun) {
    const auto recording = [&](const char* name, const std::string& lines) {
        const fs::path file = root / name;
        std::ofstream(file) << R"({"format":"nighthouse-input","version":1,"seed":1,"scene":"House"})"
                            << "\n"
                            << R"({"frame":1,"dt":0.0333333})"
                            << "\n"
                            << lines;
        return file.string();
    };
    const auto press = [](int frame, const char* key) {
        return R"({"frame":)" + std::to_string(frame) + R"(,"events":[{"type":"KeyDown","element":")" + key +
               R"("}]})" + "\n" + R"({"frame":)" + std::to_string(frame + 1) +
               R"(,"events":[{"type":"KeyUp","element":")" + key + R"("}]})" + "\n";
    };
    // Walk forward for a second, save, quit a second later.
    const std::string walkAndSave =
        recording("walk-and-save.jsonl", std::string(R"({"frame":5,"events":[{"type":"KeyDown","element":"W"}]})") +
                                             "\n" + R"({"frame":35,"events":[{"type":"KeyUp","element":"W"}]})" + "\n" +
                                             press(45, "F9") + R"({"frames":75})" + "\n");
    ProgramRun first({"--headless", "--keep-log", "--data-dir", data().string(), "--replay", walkAndSave}, {});
    ASSERT_EQ(ExitCode(first.Finish()), 0) << first.output();
    ASSERT_TRUE(fs::exists(data() / "SaveFile")) << "quitting wrote the waiting save\n" << first.output();
    KeyValueFile before(Settings("SaveFile"));
    const Vector3 saved = before.Load("PlayerPosition", Vector3{});
    const double played = before.Load("ElapsedTime", -1.0);
    EXPECT_GT(Vector3::Distance(saved, {0, 0, -1.5f}), 0.5f) << "the player had walked from the spawn";

    // Load, then save again and quit.
    const std::string loadAndSave =
        recording("load-and-save.jsonl", press(10, "F10") + press(70, "F9") + R"({"frames":100})" + "\n");
    ProgramRun second({"--headless", "--keep-log", "--data-dir", data().string(), "--replay", loadAndSave}, {});
    ASSERT_EQ(ExitCode(second.Finish()), 0) << second.output();
    EXPECT_NE(second.output().find("Loading the saved game from 'SaveFile'"), std::string::npos) << second.output();
    KeyValueFile again(Settings("SaveFile"));
    EXPECT_LT(Vector3::Distance(again.Load("PlayerPosition", Vector3{}), saved), 0.1f);
    EXPECT_GE(again.Load("ElapsedTime", 0.0), played) << "play time goes on from the saved time";
}

} // namespace
} // namespace nh
