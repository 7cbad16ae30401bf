/*
 * Checks what is torn down when a scene is unloaded. A scene built from JSON carries the three
 * clean-up components, routines of several kinds are started, and loading another scene triggers
 * the clean-up. The static listener records whether a routine was still running when the scene
 * event came, which proves the order of the steps as well as their result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/scene/DestroyAllEvents.h"
#include "core/scene/KillSceneCoroutines.h"
#include "core/scene/SceneDestroyCleanup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

// The scene below creates these only from data.

namespace {

// Never ends by itself, so a handle that is no longer running must have been killed.
nh::Routine Forever() {
    for (;;) co_await nh::NextFrame();
}

class SceneCleanupTest : public nh::test::WorldFixture {
protected:
    ~SceneCleanupTest() override {
        // The event and blood levels are static, so a listener or value left here would reach
        // later tests.
        Message::SceneDestroyEvent.Remove(&SceneCleanupTest::OnSceneDestroyed);
        BleedBehavior::BloodAmount = BleedBehavior::BleedAmount = BleedBehavior::minBloodAmount = 0.0f;
    }
    static void OnSceneDestroyed() {
        ++raised;
        runningWhenRaised = nh::Scheduler::IsRunning(watched);
    }
    static inline int raised = 0;
    // Starts true so that a listener that was never called can't be mistaken for routines already
    // gone.
    static inline bool runningWhenRaised = true;
    static inline nh::RoutineHandle watched;
};

TEST_F(SceneCleanupTest, UnloadingASceneKillsRoutinesThenRaisesTheSceneEventAndZeroesTheBloodLevels) {
    raised = 0;
    std::string error;
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
      {"id": "cleanup", "components": [{"type": "KillSceneCoroutines"}, {"type": "DestroyAllEvents"},
                                       {"type": "SceneDestroyCleanup"}]}]})",
                                            &error, "Level"))
        << error;
    // A persistent object's loop goes too: the clean-up kills whatever the scheduler runs.
    nh::GameObject& keeper = Make("Keeper");
    world().DontDestroyOnLoad(keeper);
    const nh::RoutineHandle linked = nh::Scheduler::RunLinked(Forever(), keeper);
    const nh::RoutineHandle tagged = nh::Scheduler::Run(Forever(), "SomeTag");
    watched = nh::Scheduler::Run(Forever());
    // At 100 seconds this can't come due during the test, so only the clean-up can end it.
    const nh::RoutineHandle delayed = nh::Scheduler::CallDelayed(100.0f, [] {});
    Message::SceneDestroyEvent.Add(&SceneCleanupTest::OnSceneDestroyed);
    BleedBehavior::BloodAmount = 0.7f;
    BleedBehavior::BleedAmount = 0.2f;
    BleedBehavior::minBloodAmount = 0.4f;
    Step();

    // Loading "Other" unloads "Level", which sets off the whole clean-up.
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": []})", &error, "Other")) << error;
    for (nh::RoutineHandle h : {linked, tagged, watched, delayed}) EXPECT_FALSE(nh::Scheduler::IsRunning(h));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(runningWhenRaised); // routines went when the clean-up was disabled, before destruction
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 0.0f);
    EXPECT_FLOAT_EQ(BleedBehavior::BleedAmount, 0.0f);
    EXPECT_FLOAT_EQ(BleedBehavior::minBloodAmount, 0.0f);
}

TEST_F(SceneCleanupTest, DisablingKillSceneCoroutinesAloneKillsEveryRoutine) {
    auto* killer = &Make("Killer").AddComponent<KillSceneCoroutines>();
    const nh::RoutineHandle h = nh::Scheduler::Run(Forever(), "Loop");
    Step();
    EXPECT_TRUE(nh::Scheduler::IsRunning(h));
    killer->SetEnabled(false);
    EXPECT_FALSE(nh::Scheduler::IsRunning(h));
}

} // namespace
