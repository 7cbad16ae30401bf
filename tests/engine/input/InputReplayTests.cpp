/*
 * Checks that input can be recorded to a file and played back with the same result. Drive() makes
 * seeded random events, the recording run stores a Snapshot() after each update, and a second
 * world replays the file through ReplayInputBackend and compares its own snapshots. Other tests
 * check that equal seeds write equal files and that broken recordings are refused with a message
 * naming the place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/input/ReplayInputBackend.h"
#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

std::string TempPath(const char* name) {
    // The process id keeps test processes that run at the same time from sharing a file.
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))).string();
}

// What a frame looks like from the game's side, for comparing runs.
std::string Snapshot(InputSystem& input) {
    InputPlayer& p = input.player();
    return Str(p.GetButtonDown("Jump"), p.GetButton("Action"), p.GetAxis("Move Vertical"), ",",
               p.GetAxis("Look Vertical"), ",", input.touchCount(), ",",
               static_cast<int>(input.lastActiveController().type), ",", input.mousePosition().x);
}

// Seeded input: the same seed gives the same events on the same frames.
void Drive(InjectedInputBackend& inject, uint64_t frame, RandomGenerator& random) {
    // The pad connects in the first frame, ahead of any stick event that a roll may pick.
    if (frame == 1) inject.ConnectJoystick(0, "Pad");
    // Each branch draws further numbers from the same generator, so adding, removing or reordering
    // a draw changes every later event of the run.
    int roll = random.Range(0, 6);
    if (roll == 0) inject.KeyDown("Space");
    if (roll == 1) inject.KeyUp("Space");
    if (roll == 2) inject.JoystickElement(0, "Left Stick Y", random.Range(-1.f, 1.f));
    // Braces fix the evaluation order from left to right, so x takes the first draw and y the
    // second.
    if (roll == 3) inject.MouseMotion({random.Range(-20.f, 20.f), random.Range(-20.f, 20.f)});
    // The frame number serves as finger id, so each touch is a new finger. Touches are not lifted
    // here, and their count grows during the run.
    if (roll == 4) inject.TouchDown(static_cast<int>(frame), {random.Range(0.f, 100.f), 3});
    if (roll == 5) inject.MouseButton(0, random.Range(0, 2) == 1);
}

TEST(InputReplay, ReplayReproducesEveryFrameOfARecording) {
    const std::string path = TempPath("nh-replay");
    std::vector<std::string> recorded;
    std::vector<float> deltas;
    {
        World world;
        InputSystem& input = InputSystem::Of(world);
        input.SetConfig(ParseSmallConfig());
        std::string error;
        // The seed passed here is stored in the file and read back below through seed().
        ASSERT_TRUE(input.StartRecording(path, 77, error)) << error;
        RandomGenerator random(77);
        double time = 0;
        for (uint64_t frame = 1; frame <= 120; ++frame) {
            Drive(*input.injected(), frame, random);
            const float delta = frame % 7 == 0 ? 0.05f : 0.035f; // an uneven frame rate
            deltas.push_back(delta);
            time += delta;
            input.Update(time);
            recorded.push_back(Snapshot(input));
        }
        // The recording has to be closed before the file is loaded below.
        input.StopRecording();
    }
    auto replay = std::make_unique<ReplayInputBackend>();
    std::string error;
    ASSERT_TRUE(replay->Load(path, error)) << error;
    EXPECT_EQ(replay->seed(), 77u);
    EXPECT_EQ(replay->frameCount(), 120u);
    // Ownership moves to the input system further down; this pointer stays usable while that
    // system keeps the back end.
    ReplayInputBackend* replaying = replay.get();
    World world;
    InputSystem& input = InputSystem::Of(world);
    input.SetConfig(ParseSmallConfig());
    input.SetBackend(std::move(replay));
    std::vector<std::string> played;
    double time = 0;
    for (uint64_t frame = 1; frame <= 120; ++frame) {
        // Asked for before Update(), because the recorded delta sets the time of the coming frame.
        // The argument 1 matches neither 0.035 nor 0.05, so getting it back would fail the check.
        const float delta = replaying->NextDelta(1.f);
        EXPECT_NEAR(delta, deltas[frame - 1], 1e-6f) << frame;
        time += delta;
        input.Update(time);
        played.push_back(Snapshot(input));
    }
    EXPECT_TRUE(replaying->finished());
    EXPECT_EQ(played, recorded);
    std::filesystem::remove(path);
}

TEST(InputReplay, SameSeedRecordsTheSameFile) {
    auto record = [](const std::string& path) {
        World world;
        InputSystem& input = InputSystem::Of(world);
        input.SetConfig(ParseSmallConfig());
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a string.
        EXPECT_TRUE(input.StartRecording(path, 5, error));
        RandomGenerator random(5);
        for (uint64_t frame = 1; frame <= 60; ++frame) {
            Drive(*input.injected(), frame, random);
            input.Update(frame * 0.035);
        }
        input.StopRecording();
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        std::filesystem::remove(path);
        return text.str();
    };
    std::string first = record(TempPath("nh-rec-a"));
    EXPECT_FALSE(first.empty());
    // The two runs use different paths, so the text may depend on neither the file name nor the
    // wall clock.
    EXPECT_EQ(first, record(TempPath("nh-rec-b")));
}

// A broken recording and a part of the error message it must produce.
struct BadRecording {
    const char* text;
    const char* expected;
};

class MalformedRecording : public ::testing::TestWithParam<BadRecording> {};

TEST_P(MalformedRecording, FailsNamingTheLineAndKey) {
    ReplayInputBackend replay;
    std::string error;
    EXPECT_FALSE(replay.LoadText(GetParam().text, "run.replay", error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRecording,
    ::testing::Values(
        BadRecording{"", "run.replay: format"},
        BadRecording{"{\"format\":\"other\",\"version\":1}\n", "line 1: format: not an input recording"},
        BadRecording{
            "{\"format\":\"nighthouse-input\",\"version\":1}\n{\"frame\":2,\"events\":[{\"type\":\"Jump\"}]}\n",
            "line 2: events[0].type: unknown event type \"Jump\""},
        BadRecording{"{\"format\":\"nighthouse-input\",\"version\":1}\n{\"frame\":3,\"events\":[]}\n{\"frame\":2,"
                     "\"events\":[]}\n",
                     "line 3: frame: frames must increase"},
        BadRecording{"{\"format\":\"nighthouse-input\",\"version\":1}\n{\"frame\":1,\"events\":[{\"type\":\"KeyDown\","
                     "\"x\":\"1\"}]}\n",
                     "line 2: events[0].x: must be a number"},
        BadRecording{"{\"format\":\"nighthouse-input\",\"version\":1}\n{\"frame\":1,\"events\":[]\n",
                     "line 2: invalid JSON at line 1"}));

} // namespace
} // namespace nh::test
