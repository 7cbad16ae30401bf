#include "core/hub/Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A graph-task-like hearer: it hears the scene's destroy event and drops all its handlers there.
struct SceneTask {
    int destroyed = 0;
    int noises = 0;
    // There is no matching cleanup method: the destroy event itself takes both handlers off.
    // Adding a task without ever raising that event would leave both behind.
    void Init() {
        Message::SceneDestroyEvent.Add(this, &SceneTask::OnSceneDestroy);
        Message::Detectable::NoiseMadeEvent.Add(this, &SceneTask::OnNoise);
    }
    void OnSceneDestroy() {
        ++destroyed;
        Message::SceneDestroyEvent.Remove(this, &SceneTask::OnSceneDestroy);
        Message::Detectable::NoiseMadeEvent.Remove(this, &SceneTask::OnNoise);
    }
    void OnNoise(nh::Vector3, float) { ++noises; }
};

TEST(MessageTest, SceneDestroyHearersThatRemoveThemselvesLetTheOthersOfThatRaiseRun) {
    SceneTask a, b, c;
    a.Init();
    b.Init();
    c.Init();
    Message::SceneDestroyEvent.Raise();
    // Each handler removes itself while the raise is running, and none of the others may be
    // skipped because of it.
    EXPECT_EQ(a.destroyed + b.destroyed + c.destroyed, 3);
    EXPECT_FALSE(Message::SceneDestroyEvent.HasHandlers());
    EXPECT_FALSE(Message::Detectable::NoiseMadeEvent.HasHandlers());

    SceneTask late;
    late.Init();
    Message::SceneDestroyEvent.Raise();
    // The first three are off the event by now, so a second scene reaches only the task that
    // joined later.
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(late.destroyed, 1);
}

struct FakeInteractionSystem {
    OrsolinClone::ItemInteractable* equipped = nullptr;
    // The answer is given before the raise returns, so the asker needs no waiting.
    void OnHeldItemQuery(const std::function<void(OrsolinClone::ItemInteractable*)>& answer) { answer(equipped); }
};

TEST(MessageTest, HeldItemQueryIsAnsweredAtOnceOnlyWhileSomeoneListens) {
    int answers = 0;
    auto ask = [&] {
        Message::ItemPlayerIsHoldingCallbackEvent.Raise([&](OrsolinClone::ItemInteractable* item) {
            ++answers;
            EXPECT_EQ(item, nullptr);
        });
    };
    ask();
    // With no listener the callback is not run at all, not even with null, so an asker must have
    // its own default for silence.
    EXPECT_EQ(answers, 0);

    FakeInteractionSystem interaction;
    Message::ItemPlayerIsHoldingCallbackEvent.Add(&interaction, &FakeInteractionSystem::OnHeldItemQuery);
    ask();
    EXPECT_EQ(answers, 1);
    Message::ItemPlayerIsHoldingCallbackEvent.Remove(&interaction, &FakeInteractionSystem::OnHeldItemQuery);
    ask();
    EXPECT_EQ(answers, 1);
}

struct FakeCameraCheck {
    // The argument is a reference: what is written to Result is what the raiser reads once Raise()
    // returns. The sign of z stands for a real view test.
    void OnCheck(GameCamera::InCameraView& request) { request.Result = request.Position.z > 0; }
};

TEST(MessageTest, CameraViewHearerWritesItsAnswerIntoTheRequest) {
    FakeCameraCheck check;
    Message::InCameraViewCheckEvent.Add(&check, &FakeCameraCheck::OnCheck);
    GameCamera::InCameraView ahead{{0, 0, 5}};
    GameCamera::InCameraView behind{{0, 0, -5}};
    Message::InCameraViewCheckEvent.Raise(ahead);
    Message::InCameraViewCheckEvent.Raise(behind);
    Message::InCameraViewCheckEvent.Remove(&check, &FakeCameraCheck::OnCheck);
    EXPECT_TRUE(ahead.Result);
    EXPECT_FALSE(behind.Result);
}

struct ModeHearer {
    std::vector<Message::PlayerState> heard;
    void OnMode(Message::PlayerState state) { heard.push_back(state); }
};

TEST(MessageTest, EventsCarryTheGamesOwnTypesByValue) {
    ModeHearer hearer;
    Message::PlayerStateChangeEvent.Add(&hearer, &ModeHearer::OnMode);
    Message::PlayerStateChangeEvent.Raise(OrsolinClone::PlayerMode::LockPick);
    Message::PlayerStateChangeEvent.Remove(&hearer, &ModeHearer::OnMode);
    ASSERT_EQ(hearer.heard.size(), 1u);
    // Ties the enumerator to its number, 19; adding or moving modes ahead of it would change that
    // value and fail here.
    EXPECT_EQ(static_cast<int>(hearer.heard[0]), 19);
}

} // namespace
