/*
 * Plays whole headless games through RunApp and judges each by its exit code, its log lines and
 * the files it leaves. The fixture gives each test a temporary folder of its own and an AppOptions
 * to fill in; the test runs the game and then reads a LogCapture or the data folder. The data
 * folder, the random generators and several game statics belong to the process, not to one run, so
 * the tests that compare runs call DataFolder::Reset after each run and turn its outcome into one
 * string. Equal strings then mean equal games.
 */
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
#include "engine/store/KeyValueFile.h"
#include "flow/decl/SavingManager.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id together keep the folder apart from those of other
        // tests and of test processes running at the same time, which would otherwise delete each
        // other's files.
        root = fs::temp_directory_path() /
               ("nh-apprun-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // Process ids come round again, so a folder left by an interrupted run may still be here.
        // Removing a path that does not exist is not an error.
        fs::remove_all(root);
        fs::create_directories(root);
        options.headless = true;
        // Only the parent exists at this point: the data folder itself is left for the run to
        // make, which the first test checks.
        options.dataDir = (root / "data").string();
    }
    void TearDown() override {
        // DataFolder is reached through static calls, so its state outlives the fixture. Resetting
        // it before the directory goes keeps this test's path out of the next test.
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
    // The last log line is printed on failure; the empty check comes first because back() on an
    // empty container is undefined.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "3 frames")) << (log.lines().empty() ? "" : log.lines().back().text);
    // No world may remain current once RunApp has returned, or a later run in this process would
    // start beside the old one.
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
}

// What a headless run leaves behind: its log from the first frame on (the start-up before it reads
// state this process keeps between runs), then the next draws of the shared generator and of
// Probability, which carry on from wherever the run left them.
std::string Fingerprint(const LogCapture& log) {
    std::string out;
    bool playing = false;
    for (const LogLine& line : log.lines()) {
        // The flag latches: the marker line and each line after it are kept, whatever they say.
        // Without a marker the result holds the draws alone.
        playing = playing || line.text.starts_with("nighthouse: data folder");
        if (playing) out += line.text + "\n";
    }
    // A run that took one draw more or fewer shifts these values even when its log reads the same.
    // A draw of 417 with a true flip adds "417+", with a false one "417-".
    for (int i = 0; i < 32; ++i) out += std::to_string(Random::Range(0, 1000)) + (Probability::CoinFlip() ? "+" : "-");
    return out;
}

// Seed 7 is played twice and must match itself; seed 8 must differ, which proves that the
// fingerprint depends on the seed and that the first match means something.
TEST_F(AppRun, TheSameSeedRepeatsAHeadlessRunWithItsProbabilityDraws) {
    options.frames = 60;
    auto run = [&](uint32_t seed) {
        options.seed = seed;
        // Each run a first run: the first one writes the fresh settings file, which the others would read.
        fs::remove_all(options.dataDir);
        // A capture local to the run holds this run's lines alone, while the fixture's log gathers
        // those of the whole test.
        LogCapture capture;
        EXPECT_EQ(RunApp(options), ExitOk);
        DataFolder::Reset();
        return Fingerprint(capture);
    };
    const std::string first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

// A file that cannot be opened gives an empty string, so two missing files would compare equal.
// The replay test also looks for the scene key in one of them, which rules that out.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(AppRun, SetWritesSettingsKeysBeforePlayAndRefusesUnknownOnes) {
    options.frames = 3;
    options.settings = {"fovCam=85", "invertY=true"};
    EXPECT_EQ(RunApp(options), ExitOk);
    // Reads back what the run stored. The fallbacks passed to Load (0 and false) differ from the
    // expected values, so a key that was never written fails the check.
    const KeyValueFile config(FileSettings{.name = "Config", .folder = options.dataDir});
    EXPECT_FLOAT_EQ(config.Load<float>("fovCam", 0), 85);
    EXPECT_TRUE(config.Load<bool>("invertY", false));
    EXPECT_FLOAT_EQ(config.Load<float>("masterAudio", 0), -16) << "the fresh values around them";
    // One unknown key, then a wrong value for a flag, a whole number and a number. "gamma=" has an
    // equals sign with nothing after it, while "fovCam" has no equals sign, and the two get
    // different messages.
    struct Case {
        const char* assignment;
        const char* message;
    } bad[] = {{"speed=3", "settings key 'speed' is not one of the game's settings"},
               {"vSync=1", "settings key 'vSync' needs true or false, not '1'"},
               {"quality=high", "settings key 'quality' needs a whole number, not 'high'"},
               {"gamma=", "settings key 'gamma' needs a number, not ''"},
               {"fovCam", "settings key 'fovCam' needs a value"}};
    // The log keeps growing over the loop, but no two expected messages are alike, so an earlier
    // refusal cannot satisfy a later case.
    for (const Case& c : bad) {
        options.settings = {c.assignment};
        EXPECT_EQ(RunApp(options), ExitUsage) << c.assignment;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.assignment;
    }
    // Opened anew after the refused runs, so the check does not rest on values the earlier object
    // may have read before them.
    const KeyValueFile after(FileSettings{.name = "Config", .folder = options.dataDir});
    EXPECT_FLOAT_EQ(after.Load<float>("fovCam", 0), 85) << "a refused option changes nothing";
}

TEST_F(AppRun, AReplayPlaysItsRecordingToItsEndWithItsSeedAndScene) {
    // A walk into the house at uneven frame times, with a tap of Tab shorter than a frame.
    std::ofstream(root / "walk.jsonl")
        << "{\"format\":\"nighthouse-input\",\"version\":1,\"seed\":99,\"scene\":\"House\"}\n"
           "{\"frame\":1,\"dt\":0.2}\n"
           "{\"frame\":3,\"dt\":0.016,\"events\":[{\"type\":\"KeyDown\",\"element\":\"W\"}]}\n"
           "{\"frame\":30,\"events\":[{\"type\":\"KeyUp\",\"element\":\"W\"},"
           "{\"type\":\"KeyDown\",\"element\":\"Tab\"},{\"type\":\"KeyUp\",\"element\":\"Tab\"}]}\n"
           "{\"frames\":45}\n";
    auto run = [&](const fs::path& from, const fs::path& to) {
        options.replay = from.string();
        options.record = to.string();
        // The house's platform controller switches the log off unless this is set, and the checks
        // below need lines from play.
        options.keepLog = true;
        LogCapture capture;
        EXPECT_EQ(RunApp(options), ExitOk);
        DataFolder::Reset();
        // The next replay must also start without stored settings, as this one did.
        fs::remove_all(root / "data");
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "seed 99")) << from;
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "45 frames")) << from;
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "INVENTORY_ENTER")) << "the quick Tab opened the ring";
        // From the line after the one that names the files.
        const std::string played = Fingerprint(capture);
        // If there were no newline, find would give npos, and npos + 1 wraps to 0, so the whole
        // string would be kept.
        return played.substr(played.find('\n') + 1);
    };
    const std::string first = run(root / "walk.jsonl", root / "again.jsonl");
    // Recording the replay gives a recording that replays the same, and records itself unchanged.
    EXPECT_EQ(run(root / "again.jsonl", root / "third.jsonl"), first);
    // Compares the two recordings the program wrote, not the hand-written walk.jsonl, whose layout
    // need not match the recorder's.
    EXPECT_EQ(ReadFile(root / "third.jsonl"), ReadFile(root / "again.jsonl"));
    EXPECT_NE(ReadFile(root / "again.jsonl").find("\"scene\":\"House\""), std::string::npos);
}

TEST_F(AppRun, SecondsEndAReplayByItsRecordedFrameTimes) {
    // Sixty frames of a sixtieth of a second: one second of play.
    std::ofstream(root / "fast.jsonl") << "{\"format\":\"nighthouse-input\",\"version\":1,\"seed\":3}\n"
                                          "{\"frame\":1,\"dt\":0.0166666675}\n{\"frames\":60}\n";
    options.replay = (root / "fast.jsonl").string();
    // 30 frames of 0.0166666675 s come to just over 0.5 s, so the limit falls at frame 30 of 60.
    // Counting in thirtieths, as a run without a replay does, would stop at 15.
    options.seconds = 0.5;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "30 frames, 0.50 s played"));
}

TEST_F(AppRun, AnUnreadableRecordingIsALoadErrorNamingTheFileAndKey) {
    std::ofstream(root / "bad.jsonl") << "{\"format\":\"nighthouse-input\",\"version\":1}\n{\"frame\":0}\n";
    options.replay = (root / "bad.jsonl").string();
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.jsonl: line 2: frame"));
    options.replay = (root / "missing.jsonl").string();
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing.jsonl"));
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
            // The two runs use different folders, so the path is replaced by a fixed mark;
            // otherwise the lines that name it would differ for that reason alone. The first match
            // in a line is the one replaced.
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
    // CheckPoint is not among the values written to the result, so a leftover would show through
    // what the second run logs or draws.
    SavingManagerStatics::CheckPoint = 2;
    EXPECT_EQ(run("second"), first);
}

// The folder is never created, so the recorder cannot open its file. The missing "5 frames" line
// shows that the run ended before play, not after it.
TEST_F(AppRun, ARecordingThatCannotBeWrittenStopsTheRunBeforePlay) {
    options.record = (root / "no-such-folder" / "run.jsonl").string();
    options.frames = 5;
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-folder/run.jsonl: cannot be written"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "5 frames"));
}

TEST_F(AppRun, SecondsBecomeFramesOfAThirtiethOfASecond) {
    options.seconds = 1.0;
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "30 frames"));
}

// The frame limit applies without the headless option too, so the test ends by itself.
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
    // Still the one byte "x": the refused run neither emptied nor replaced the file.
    EXPECT_EQ(fs::file_size(root / "file"), 1u);
}

TEST_F(AppRun, UnknownSceneIsALoadError) {
    options.scene = "NoSuchScene";
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
}

// Here the parent of the data folder is a file, so creating the folder fails. In the earlier case
// the path itself was the file, and the message is another one.
TEST_F(AppRun, UnusableDataFolderIsALoadError) {
    std::ofstream(root / "file") << "x";
    options.dataDir = (root / "file" / "data").string();
    EXPECT_EQ(RunApp(options), ExitLoadError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "couldn't be created"));
}

} // namespace
} // namespace nh
