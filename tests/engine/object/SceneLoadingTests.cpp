/*
 * Exercises loading, unloading and background loading of scenes against a source that builds them
 * in code. The fixture gives the world that source and a build list, and later loads end up in the
 * matching builder, which fills the scene it is handed. Results are read from the recorders'
 * journal, the active scene and object lookups. LoadSceneNow takes effect before it returns,
 * whereas requests for known scenes through SceneManager need the world to be stepped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/time/Scheduler.h"
#include "tests/support/CallRecorder.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Scenes built in code: each name maps to a function that fills the scene.
class CodeScenes : public SceneSource {
public:
    std::map<std::string, std::function<bool(Scene&, std::string&)>, std::less<>> builders;
    bool Exists(std::string_view name) const override { return builders.find(name) != builders.end(); }
    bool Build(std::string_view name, Scene& scene, std::string& error) override {
        // The lookup result is used directly, so Build relies on being called only for names that
        // Exists accepts.
        return builders.find(name)->second(scene, error);
    }
};

class SceneLoading : public WorldFixture {
protected:
    SceneLoading() {
        Journal().clear();
        source = std::make_shared<CodeScenes>();
        world().SetSceneSource(source);
        // The position in this list is the build index: StartUp 0, House 1, Saved 2. Tests load by
        // these numbers.
        world().SetBuildList({"StartUp", "House", "Saved"});
        for (const char* name : {"StartUp", "House", "Saved"})
            source->builders[name] = [this, n = std::string(name)](Scene& scene, std::string&) {
                // Both objects are created in the scene being built, and b is a child of a, which
                // fixes the order a, b in the journals.
                GameObject& a = world().CreateObject(n + "-a", nullptr, &scene);
                a.AddComponent<CallRecorder>().recordFrames = false;
                GameObject& b = world().CreateObject(n + "-b", &a.transform(), &scene);
                b.AddComponent<CallRecorder>().recordFrames = false;
                return true;
            };
    }
    std::shared_ptr<CodeScenes> source;
};

TEST_F(SceneLoading, ObjectsAwakeAndEnableObjectByObjectInSceneOrder) {
    ASSERT_TRUE(world().LoadSceneNow("House", LoadSceneMode::Single));
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"House-a.Awake", "House-a.OnEnable", "House-b.Awake", "House-b.OnEnable"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
}

TEST_F(SceneLoading, UnloadDisablesEverythingThenDestroys) {
    world().LoadSceneNow("House", LoadSceneMode::Single);
    Journal().clear();
    world().LoadSceneNow("Saved", LoadSceneMode::Single);
    // The old scene is taken down in two passes, so no House object is destroyed while the other
    // is still enabled, and Saved wakes only after both passes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"House-a.OnDisable", "House-b.OnDisable", "House-a.OnDestroy",
                                                   "House-b.OnDestroy", "Saved-a.Awake", "Saved-a.OnEnable",
                                                   "Saved-b.Awake", "Saved-b.OnEnable"}));
    EXPECT_EQ(GameObject::Find("House-a"), nullptr);
}

TEST_F(SceneLoading, PersistentObjectsSurviveALoad) {
    GameObject& keeper = Make("keeper");
    world().DontDestroyOnLoad(keeper);
    world().LoadSceneNow("House", LoadSceneMode::Single);
    world().LoadSceneNow("Saved", LoadSceneMode::Single);
    EXPECT_EQ(GameObject::Find("keeper"), &keeper);
    EXPECT_TRUE(keeper.scene() == world().persistentScene());
}

TEST_F(SceneLoading, SceneChangeAskedForInAFrameHappensAtTheStartOfTheNext) {
    world().LoadSceneNow("StartUp", LoadSceneMode::Single);
    // The request is only noted here; code in the rest of the frame still sees StartUp as the
    // active scene.
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "StartUp");
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
}

TEST_F(SceneLoading, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    world().LoadSceneNow("StartUp", LoadSceneMode::Single);
    auto op = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    // With activation held, loading stops at 0.9 and the scene's objects stay out of reach of
    // Find. Once it is allowed, one more step finishes the load.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress(), 0.f);
    StepFrames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("House-a"), nullptr);
    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    ASSERT_NE(GameObject::Find("House-a"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    SceneManager::SetActiveScene(*SceneManager::GetSceneByBuildIndex(1));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
}

TEST_F(SceneLoading, HeldLoadsBehindAHeldLoadBuildTooButActivateInRequestOrder) {
    world().LoadSceneNow("StartUp", LoadSceneMode::Single);
    auto first = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    auto second = SceneManager::LoadSceneAsync(2, LoadSceneMode::Additive);
    first->allowSceneActivation = false;
    second->allowSceneActivation = false;
    StepFrames(2);
    EXPECT_FLOAT_EQ(first->progress(), 0.9f);
    EXPECT_FLOAT_EQ(second->progress(), 0.9f) << "both can be nearly ready together";
    EXPECT_EQ(GameObject::Find("Saved-a"), nullptr);

    // Allowing the second load changes nothing while the first is held. Releasing the first lets
    // both finish in the same step, and House takes place 1 and Saved place 2, after StartUp at 0.
    second->allowSceneActivation = true;
    Step();
    EXPECT_FALSE(second->isDone()) << "the one behind waits for the held one's activation";
    first->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(SceneManager::GetSceneAt(1)->name(), "House");
    EXPECT_EQ(SceneManager::GetSceneAt(2)->name(), "Saved");
}

TEST_F(SceneLoading, LoadedAndUnloadedNotificationsFire) {
    std::vector<std::string> events;
    world().OnSceneLoaded([&](Scene& s, LoadSceneMode) { events.push_back("loaded " + s.name()); });
    world().OnSceneUnloaded([&](Scene& s) { events.push_back("unloaded " + s.name()); });
    world().LoadSceneNow("House", LoadSceneMode::Single);
    world().LoadSceneNow("Saved", LoadSceneMode::Single);
    // The fixture's world starts with a scene called Untitled, so the first Single load unloads
    // that one. The unload is reported before the load.
    EXPECT_EQ(events,
              (std::vector<std::string>{"unloaded Untitled", "loaded House", "unloaded House", "loaded Saved"}));
}

TEST_F(SceneLoading, AFailedBuildLeavesTheLoadedSceneAndNothingOfItsOwn) {
    world().LoadSceneNow("House", LoadSceneMode::Single);
    source->builders["Broken"] = [this](Scene& scene, std::string& error) {
        world().CreateObject("half-built", nullptr, &scene).AddComponent<CallRecorder>();
        error = "Broken.scene.json: object \"x\": key \"y\": bad";
        return false;
    };
    // Counted with House loaded and before the failing build, so an equal count afterwards means
    // the half-built object was removed. The empty journal shows that it never woke and that House
    // was never disabled.
    const size_t live = ObjectTable::LiveCount();
    Journal().clear();
    std::string error;
    EXPECT_FALSE(world().LoadSceneNow("Broken", LoadSceneMode::Single, &error));
    EXPECT_EQ(error, "Broken.scene.json: object \"x\": key \"y\": bad");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(ObjectTable::LiveCount(), live);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
    EXPECT_NE(GameObject::Find("House-a"), nullptr);
    EXPECT_EQ(GameObject::Find("half-built"), nullptr);
}

TEST_F(SceneLoading, UnknownScenesFailWithAMessage) {
    SceneManager::LoadScene("Nowhere");
    EXPECT_TRUE(log.Contains("Nowhere"));
    // Index 7 is beyond the three-entry build list, so the operation comes back finished and
    // failed without a step.
    auto op = SceneManager::LoadSceneAsync(7);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
}

TEST_F(SceneLoading, KillingSchedulerRoutinesLeavesComponentRoutinesRunning) {
    struct Looper : Component {
        int steps = 0;
        // The counter stays a reference inside the coroutine, so it has to outlive the routine.
        // Being static, Loop can run under a component or under the Scheduler.
        static Routine Loop(int& steps) {
            while (true) {
                ++steps;
                co_await NextFrame();
            }
        }
        void Start() override { StartRoutine(Loop(steps)); }
    };
    auto& looper = Make().AddComponent<Looper>();
    int free = 0;
    Scheduler::Run(Looper::Loop(free));
    Step();
    // The free counter has reached 2 by now and must stay there; the component's loop began in the
    // first Step and still gets its second count in the next.
    Scheduler::KillAll();
    Step();
    EXPECT_EQ(free, 2);
    EXPECT_EQ(looper.steps, 2);
}

} // namespace
} // namespace nh::test
