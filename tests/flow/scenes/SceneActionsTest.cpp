/*
 * Exercises the graph tasks that load scenes, fade audio and materials, tween fog and fields, and
 * write another graph's variables, each against a live test world. The fixture builds a world with
 * a loaded title scene, an agent object and a graph that never starts itself, so a test drives its
 * task by hand. The first Tick starts a task. After that, world steps advance loads and tweens,
 * and further ticks let a running task notice the result. Tasks made in one test share a single
 * context, so changing its agent redirects the work.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Param.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "flow/scenes/SceneActions.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Scenes of one object each, named after the scene.
class NamedScenes : public SceneSource {
public:
    // "Missing" is in the fixture's build list yet doesn't exist here, which gives the tests a
    // valid index whose load fails.
    bool Exists(std::string_view name) const override { return name != "Missing"; }
    bool Build(std::string_view name, Scene&, std::string&) override {
        // The root object is the visible proof of a load: "Title" produces "TitleRoot", which a
        // later test looks up to show that the title survived.
        World::Current().CreateObject(std::string(name) + "Root");
        return true;
    }
};

// Holds the world, the agent and the context that the tasks point to. The context is a member, so
// it outlives the tasks, which are locals of the test bodies.
class SceneActionsTest : public WorldFixture {
protected:
    static constexpr float Frame = 0.05f;

    SceneActionsTest() {
        world().SetSceneSource(std::make_shared<NamedScenes>());
        // Tests name scenes by their position in this list: 0 is Title, 1 House, 2 Attic and 3
        // Missing. Reordering it changes what the index lists below load.
        world().SetBuildList({"Title", "House", "Attic", "Missing"});
        EXPECT_TRUE(world().LoadSceneNow("Title", LoadSceneMode::Single));
        holder = &Make("Holder");
        graphs = &holder->AddComponent<GraphOwner>();
        // The owner is only there to fill the context; its graph must not run on its own and mix
        // with hand-driven ticks.
        graphs->startOnEnable = false;
        context.owner = graphs;
        context.agent = holder;
    }

    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    // Frames as a graph runs them: the world steps, then the task ticks while it runs.
    void Frames(ActionTask& task, int count) {
        for (int i = 0; i < count; ++i) {
            Step(Frame);
            // The check matters because ticking a finished task starts it again. Surplus frames
            // are therefore harmless, and callers can ask for a few more than the work needs.
            if (task.isRunning()) task.Tick();
        }
    }
    static std::string ActiveName() {
        Scene* active = SceneManager::GetActiveScene();
        // With no active scene this gives an empty string, so a comparison fails with a readable
        // message instead of a crash.
        return active ? active->name() : std::string();
    }

    GameObject* holder = nullptr;
    GraphOwner* graphs = nullptr;
    GraphContext context;
};

TEST_F(SceneActionsTest, LoadingNoScenesMakesTheGameplaySceneActiveAtOnce) {
    ASSERT_TRUE(world().LoadSceneNow("House", LoadSceneMode::Additive));
    // No scene names are set, so there is nothing to wait for and the first tick both finishes and
    // switches the active scene from Title to House.
    auto task = Task<GraphTasks::LoadSceneAsync>();
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_EQ(ActiveName(), "House");
}

TEST_F(SceneActionsTest, BackgroundLoadsActivateTogetherOnceAllAreNearlyReady) {
    auto task = Task<GraphTasks::LoadSceneAsync>();
    // Attic is listed before House, so House ending up active can't come from it being first in
    // the list.
    task->SceneNames.SetLiteral(Value::List{Value(2), Value(1)});
    task->Mode.SetLiteral(LoadSceneMode::Additive);
    EXPECT_EQ(task->Tick(), Status::Running);
    ASSERT_EQ(task->loads.size(), 2u);
    EXPECT_LT(task->loads[1]->progress(), 0.9f);

    // Both build in the next frame and hold at 0.9: neither is in the world yet.
    Step(Frame);
    EXPECT_FLOAT_EQ(task->loads[0]->progress(), 0.9f);
    EXPECT_FLOAT_EQ(task->loads[1]->progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetSceneByName("Attic"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("House"), nullptr);
    // This tick sees both loads at 0.9 and lets them activate. The world only acts on that in its
    // next step, hence one more frame before success.
    task->Tick();
    EXPECT_TRUE(task->isRunning()) << "activation is allowed, but happens in the next frame";
    EXPECT_EQ(ActiveName(), "Title");

    Frames(*task, 1);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_NE(SceneManager::GetSceneByName("Attic"), nullptr);
    EXPECT_EQ(ActiveName(), "House");
    EXPECT_NE(GameObject::Find("TitleRoot"), nullptr) << "additive loads keep the title";
}

TEST_F(SceneActionsTest, ASecondNewGameWaitsOnlyOnItsOwnLoads) {
    auto task = Task<GraphTasks::LoadSceneAsync>();
    task->SceneNames.SetLiteral(Value::List{Value(1)});
    task->Mode.SetLiteral(LoadSceneMode::Additive);
    task->Tick();
    // Two frames are enough: one to reach 0.9 and allow activation, one to activate and finish.
    // The third is slack.
    Frames(*task, 3);
    ASSERT_EQ(task->status(), Status::Success);

    task->SceneNames.SetLiteral(Value::List{Value(2)});
    // Ticking the same task after success begins a new run. Its load list must hold only Attic; a
    // leftover House entry would make the size 2.
    task->Tick();
    EXPECT_EQ(task->loads.size(), 1u);
    Frames(*task, 3);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_NE(SceneManager::GetSceneByName("Attic"), nullptr);
}

TEST_F(SceneActionsTest, AFailedLoadDoesNotHoldTheOthersForever) {
    auto task = Task<GraphTasks::LoadSceneAsync>();
    // Index 3 fails and index 1 is sound. The task must count the failed load as settled, or House
    // would stay held back for good.
    task->SceneNames.SetLiteral(Value::List{Value(3), Value(1)});
    task->Mode.SetLiteral(LoadSceneMode::Additive);
    task->Tick();
    Frames(*task, 3);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_EQ(ActiveName(), "House");
    EXPECT_TRUE(log.Contains("Missing"));
}

TEST_F(SceneActionsTest, FadeAudioStartsFadesStopsAndResetsTheVolume) {
    struct Case {
        bool wait;
        float reset;
        float volumeAfter;
    };
    // A reset of 1 puts the volume back to 1 after the stop, whether or not the task waits. A
    // negative reset leaves it at the end volume, 0.2.
    for (const Case c : {Case{true, 1.0f, 1.0f}, Case{false, 1.0f, 1.0f}, Case{true, -1.0f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << "wait " << c.wait << " reset " << c.reset);
        AudioSource& source = holder->AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.volume = 0.0f;
        // The clip lasts 5 s and the test steps only 0.55 s, so a silent source at the end was
        // stopped by the fade and didn't simply run out.
        source.clip = ClipGenerator::Tone("Hum", 220, 5.0f);
        context.agent = holder;
        auto task = Task<GraphTasks::FadeAudio>();
        task->EndVolume.SetLiteral(0.2f);
        task->Speed.SetLiteral(0.5f);
        task->Play.SetLiteral(true);
        task->Stop.SetLiteral(true);
        task->ResetVolume.SetLiteral(c.reset);
        task->WaitUntilComplete.SetLiteral(c.wait);
        // Without waiting the task succeeds at once, and the world steps inside Frames carry the
        // fade on alone.
        EXPECT_EQ(task->Tick(), c.wait ? Status::Running : Status::Success);
        EXPECT_TRUE(source.isPlaying());
        Frames(*task, 5); // 0.25 s: halfway
        EXPECT_GT(source.volume, 0.0f);
        EXPECT_LT(source.volume, 0.2f);
        EXPECT_TRUE(source.isPlaying());
        Frames(*task, 6);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_FLOAT_EQ(source.volume, c.volumeAfter);
        EXPECT_EQ(task->status(), Status::Success);
        // The next case adds its own source to the same holder, so the old one must be gone before
        // the task looks for it.
        world().DestroyImmediate(source);
        Step(Frame);
    }
}

TEST_F(SceneActionsTest, FadeMaterialFadesTheRenderersOwnCopy) {
    auto shared = std::make_shared<Material>();
    MeshRenderer& renderer = holder->AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    auto task = Task<GraphTasks::FadeMaterial>();
    task->EndValue.SetLiteral(0.25f);
    task->Speed.SetLiteral(0.5f);
    task->WaitUntilComplete.SetLiteral(true);
    EXPECT_EQ(task->Tick(), Status::Running);
    Frames(*task, 11);
    EXPECT_EQ(task->status(), Status::Success);
    // The renderer now holds a different material from the one it was given. Fading the shared one
    // would change every object that uses it.
    EXPECT_FLOAT_EQ(renderer.sharedMaterial()->color().a, 0.25f);
    EXPECT_FLOAT_EQ(shared->color().a, 1.0f);

    GameObject& bare = Make("Bare");
    context.agent = &bare;
    auto lonely = Task<GraphTasks::FadeMaterial>();
    EXPECT_EQ(lonely->Tick(), Status::Success);
    EXPECT_TRUE(log.Contains("No Renderer on Bare"));
}

TEST_F(SceneActionsTest, FogTweenMovesTheMainCamerasFogAndEndsAtOnce) {
    GameObject& view = Make("View");
    view.SetTag("MainCamera");
    Camera& camera = view.AddComponent<Camera>();
    auto task = Task<GraphTasks::FogTween>();
    task->Duration.SetLiteral(0.5f);
    task->EndDistTarget.SetLiteral(40.0f);
    task->TargetFogColor.SetLiteral(Color{1, 0, 0, 1});
    EXPECT_EQ(task->Tick(), Status::Success);
    // The task has already succeeded, so only the world is stepped. After 0.25 s of 0.5 s the
    // distance is still above 40; after 0.55 s it is exactly there.
    StepFrames(5, Frame);
    EXPECT_GT(camera.fogEnd, 40.0f);
    StepFrames(6, Frame);
    EXPECT_FLOAT_EQ(camera.fogEnd, 40.0f);
    EXPECT_FLOAT_EQ(camera.fogColor.r, 1.0f);
    EXPECT_FLOAT_EQ(camera.fogColor.g, 0.0f);
}

TEST_F(SceneActionsTest, TweenFloatFieldSetsOrTweensAFieldByName) {
    Light& lamp = holder->AddComponent<Light>();
    lamp.intensity = 1.0f;
    auto set = Task<GraphTasks::TweenFloatField>();
    set->targetType.SetLiteral("Light");
    set->fieldName.SetLiteral("intensity");
    set->setValue.SetLiteral(3.0f);
    // A long duration makes the point: as Wait isn't set, the value is written within the tick and
    // the 5 s play no part.
    set->Duration.SetLiteral(5.0f);
    EXPECT_EQ(set->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(lamp.intensity, 3.0f) << "changed in the same step";

    auto tween = Task<GraphTasks::TweenFloatField>();
    tween->targetType.SetLiteral("Light");
    tween->fieldName.SetLiteral("intensity");
    tween->setValue.SetLiteral(1.0f);
    tween->Duration.SetLiteral(0.5f);
    tween->Wait.SetLiteral(true);
    EXPECT_EQ(tween->Tick(), Status::Running);
    Frames(*tween, 5);
    EXPECT_LT(lamp.intensity, 3.0f);
    EXPECT_GT(lamp.intensity, 1.0f);
    Frames(*tween, 6);
    EXPECT_EQ(tween->status(), Status::Success);
    EXPECT_FLOAT_EQ(lamp.intensity, 1.0f);

    auto missing = Task<GraphTasks::TweenFloatField>();
    missing->targetType.SetLiteral("Light");
    missing->fieldName.SetLiteral("brightness");
    // An unknown field is refused at initialisation, before any tick, and its name is logged.
    EXPECT_FALSE(missing->EnsureInit());
    EXPECT_TRUE(log.Contains("Missing Field: brightness"));
}

TEST_F(SceneActionsTest, TweenFloatFieldEndsQuietlyWhenItsTargetIsDestroyed) {
    GameObject& lampObject = Make("Lamp");
    Light& lamp = lampObject.AddComponent<Light>();
    context.agent = &lampObject;
    auto tween = Task<GraphTasks::TweenFloatField>();
    tween->targetType.SetLiteral("Light");
    tween->fieldName.SetLiteral("intensity");
    tween->setValue.SetLiteral(4.0f);
    tween->Duration.SetLiteral(0.5f);
    tween->Wait.SetLiteral(true);
    tween->Tick();
    Step(Frame);
    (void)lamp;
    world().Destroy(lampObject);
    // One second passes, twice the tween's length, and nothing ticks the task, so a completion
    // reported for the destroyed light would show up as a finished status.
    StepFrames(20, Frame);
    EXPECT_TRUE(tween->isRunning()) << "no completion for a tween whose target is gone";
}

TEST_F(SceneActionsTest, RemoteSetBBintWritesAnotherGraphsIntegerOrSaysWhatIsMissing) {
    GameObject& remote = Make("Remote");
    GraphOwner& remoteGraph = remote.AddComponent<GraphOwner>();
    remoteGraph.startOnEnable = false;
    Blackboard& board = remote.AddComponent<Blackboard>();
    board.Add("Stage", Param<int>().type(), Value(0));
    board.Add("Speed", Param<float>().type(), Value(1.0f));
    // The context's owner stays the holder's graph while the agent is the remote object, so the
    // write has to reach the agent's blackboard.
    context.agent = &remote;

    auto task = Task<GraphTasks::RemoteSetBBint>();
    task->varName.SetLiteral("Stage");
    task->newValue.SetLiteral(7);
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_EQ(board.Get<int>("Stage"), 7);

    // "Speed" exists but is a float, and "Nothing" doesn't exist. Both get the same log line, and
    // the task still succeeds so that the graph can go on.
    for (const char* name : {"Speed", "Nothing"}) {
        auto wrong = Task<GraphTasks::RemoteSetBBint>();
        wrong->varName.SetLiteral(name);
        EXPECT_EQ(wrong->Tick(), Status::Success);
        EXPECT_TRUE(log.Contains(std::string("Doesn't have ") + name + " var"));
    }
    EXPECT_FLOAT_EQ(board.Get<float>("Speed"), 1.0f);
}

} // namespace
} // namespace nh::test
