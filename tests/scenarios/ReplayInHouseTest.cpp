#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Format.h"
#include "engine/base/Random.h"
#include "engine/input/ReplayInputBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::PlayerStates;

// A run in the house recorded as the game's --record writes it, then played again from the file as --replay
// does: a fresh world, the recorded seed and scene, each frame stepped by its recorded time.
class ReplayInHouseTest : public HouseScenario {
protected:
    ~ReplayInHouseTest() override { std::filesystem::remove(recording); }

    // Where the player stands and what mode it is in, frame by frame.
    void Trace() {
        GameObject* player = GameObject::Find("Player");
        PlayerStates* states = player ? player->GetComponent<PlayerStates>() : nullptr;
        ASSERT_TRUE(player && states);
        const Vector3 at = player->transform().position();
        const Vector3 look = player->transform().forward();
        trace.push_back(
            Str(at.x, ",", at.y, ",", at.z, " ", look.x, ",", look.z, " ", static_cast<int>(states->StateCheck())));
    }
    void Frame(float seconds) {
        Step(seconds);
        Trace();
    }
    void Hold(const char* key, int frames, float seconds) {
        keys().KeyDown(key);
        for (int i = 0; i < frames; ++i) Frame(seconds);
        keys().KeyUp(key);
    }

    std::string recording = (data.parent_path() / (data.filename().string() + ".input.jsonl")).string();
    std::vector<std::string> trace;
};

TEST_F(ReplayInHouseTest, AReplayedRunPlaysFrameForFrameAsItWasRecorded) {
    Random::InitState(2024);
    LoadHouse();
    std::string error;
    ASSERT_TRUE(InputSystem::Of(world()).StartRecording(recording, 2024, error, "House")) << error;
    // Uneven frames, as a window gives them: walking, turning, quick taps that open and close the screens.
    Hold("W", 20, 1.f / 30);
    for (int i = 0; i < 15; ++i) {
        keys().MouseMotion({6, 1});
        Frame(i % 3 ? 1.f / 60 : 1.f / 5);
    }
    Hold("W", 8, 1.f / 5);
    for (const char* key : {"Tab", "D", "Tab", "Escape", "Escape"}) {
        keys().KeyDown(key);
        keys().KeyUp(key);
        for (int i = 0; i < 6; ++i) Frame(1.f / 15);
    }
    Hold("Left Shift", 1, 1.f / 30);
    Hold("S", 10, 1.f / 30);
    InputSystem::Of(world()).StopRecording();
    const std::vector<std::string> recorded = std::move(trace);
    trace.clear();
    ASSERT_EQ(recorded.size(), 20u + 15 + 8 + 30 + 1 + 10);
    EXPECT_NE(recorded.front(), recorded.back()) << "the run went somewhere";
    auto visited = [&](PlayerStates::States mode) {
        const std::string tail = " " + std::to_string(static_cast<int>(mode));
        return std::any_of(recorded.begin(), recorded.end(),
                           [&](const std::string& line) { return line.ends_with(tail); });
    };
    EXPECT_TRUE(visited(PlayerStates::States::Inventory)) << "the quick Tab opened the ring";
    EXPECT_TRUE(visited(PlayerStates::States::Menu)) << "the quick Escape opened the pause menu";

    ResetWorld();
    ResetStatics();
    auto replay = std::make_unique<ReplayInputBackend>();
    ASSERT_TRUE(replay->Load(recording, error)) << error;
    ReplayInputBackend& playing = *replay;
    EXPECT_EQ(playing.scene(), "House");
    Random::InitState(static_cast<uint32_t>(playing.seed()));
    Connect();
    LoadInputMaps();
    InputSystem::Of(world()).SetBackend(std::move(replay));
    LoadScene(playing.scene());
    while (!playing.finished()) Frame(playing.NextDelta(1.f));
    EXPECT_EQ(trace, recorded);
}

} // namespace
} // namespace nh::test
