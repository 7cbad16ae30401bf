/*
 * Checks the two static switches, PerformanceMode and isConsole, and the components that read
 * them. PlatformSceneController turns both on when it starts, applies the matching platform
 * entries and changes time, physics and log settings; other components then make their objects
 * cheaper, hide them or move them. Some tests load a scene from JSON and step a frame to run the
 * controller, while others set a switch by hand before creating the component under test. The
 * switches are static, so they stay on across a scene change.
 */
#include <gtest/gtest.h>

#include "core/platform/ConsoleDevTest.h"
#include "core/platform/ConsoleUIPosition.h"
#include "core/platform/DynamicResolution.h"
#include "core/platform/ObjectPerformanceMode.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/StoreAndConsoleManagers.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

// Scenes below create these only from data.

namespace {

using nh::GameObject;

class PlatformSceneControllerTest : public nh::test::WorldFixture {
protected:
    // Reports a parse or load error as a test failure together with its message; the returned
    // value lets the caller stop before it steps a scene that is not there.
    bool Load(std::string_view json) {
        std::string error;
        const bool ok = nh::test::LoadSceneFromJson(world(), json, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

TEST_F(PlatformSceneControllerTest, StartAppliesTheFirstAndroidEntryThenMobileAndTurnsTheSwitchesOn) {
    // Every listed object starts in the opposite state to what its entry would do, so each change,
    // and each change that must not happen, can be seen. Object d appears in the PC entry and in
    // the second Android entry, and neither may apply.
    ASSERT_TRUE(Load(R"({"version": 1, "objects": [
      {"id": "a", "active": false}, {"id": "b"}, {"id": "c", "active": false}, {"id": "d", "active": false},
      {"id": "controller", "components": [{"type": "PlatformSceneController", "PlatformChanges": [
        {"platform": "PC", "EnableObjects": ["d"]},
        {"platform": "Android", "EnableObjects": ["a", null], "DisableObjects": [null, "b"]},
        {"platform": "Android", "EnableObjects": ["d"]},
        {"platform": "Mobile", "EnableObjects": ["c"]}]}]}]})"));
    // Known starting values, different from the expected 0.035 and 0.1, so the later checks prove
    // that the controller wrote them.
    world().SetTimeScale(1.0f);
    nh::Time::SetFixedDeltaTime(0.02f);
    nh::Time::SetMaximumDeltaTime(0.3333f);
    Step(0.02f);

    // GameObject::Find skips inactive objects, and two of these four are expected to be inactive,
    // so the scene's roots are searched by name instead.
    auto find = [&](const char* name) {
        for (GameObject* root : world().activeScene()->roots())
            if (root->name() == name) return root;
        return static_cast<GameObject*>(nullptr);
    };
    EXPECT_TRUE(find("a")->activeSelf());
    EXPECT_FALSE(find("b")->activeSelf());
    EXPECT_TRUE(find("c")->activeSelf());
    EXPECT_FALSE(find("d")->activeSelf());        // only the first Android entry, never the PC one
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 2); // the two missing entries, the rest still handled
    EXPECT_TRUE(PlatformSceneController::PerformanceMode);
    EXPECT_TRUE(PlatformSceneController::isConsole);
    EXPECT_FLOAT_EQ(nh::Time::fixedDeltaTime(), 0.035f);
    EXPECT_FLOAT_EQ(nh::Time::maximumDeltaTime(), 0.1f);
    EXPECT_EQ(nh::PhysicsWorld::Of(world()).settings().solverIterations, 6);
    EXPECT_FALSE(nh::Log::Enabled());
}

TEST_F(PlatformSceneControllerTest, TheDeveloperSwitchKeepsTheLogOnAndTheSwitchesOutliveTheScene) {
    // Must be set before the first step, because the controller decides about the log when it
    // starts.
    PlatformSceneController::KeepEngineLog = true;
    ASSERT_TRUE(
        Load(R"({"version": 1, "objects": [{"id": "c", "components": [{"type": "PlatformSceneController"}]}]})"));
    Step();
    EXPECT_TRUE(nh::Log::Enabled());
    // This scene has no controller that could turn the switches on again, so they hold only if
    // they survive the change.
    ASSERT_TRUE(Load(R"({"version": 1, "objects": [{"id": "plain"}]})"));
    Step();
    EXPECT_TRUE(PlatformSceneController::PerformanceMode);
    EXPECT_TRUE(PlatformSceneController::isConsole);
}

TEST_F(PlatformSceneControllerTest, ObjectsListedBeforeTheControllerStillSeePerformanceModeOnWhenTheyStart) {
    ASSERT_TRUE(Load(R"({"version": 1, "objects": [
      {"id": "dev", "components": [{"type": "ConsoleDevTest"}]},
      {"id": "controller", "components": [{"type": "PlatformSceneController"}]}]})"));
    Step();
    // ConsoleDevTest deactivates its object when performance mode is on, and Find then no longer
    // sees it. A null result means the switch was already on when dev started, although dev comes
    // first in the list.
    EXPECT_EQ(GameObject::Find("dev"), nullptr);
}

// A spinner as the world builds them: performance mode switches it off.
class Spinner : public nh::Component, public PerformanceModeMotion {
public:
    // ObjectPerformanceMode on the same object reaches the spinner through this interface and
    // needs no knowledge of its class.
    void StopForPerformanceMode() override { SetEnabled(false); }
};

TEST_F(PlatformSceneControllerTest, PerformanceModeMakesObjectsCheaperOnlyWhenOn) {
    // New objects are made on each pass, since the changes are made once at start and are not
    // undone. The switch is set before the step that starts them.
    for (const bool on : {false, true}) {
        PlatformSceneController::PerformanceMode = on;
        GameObject& spinner = Make("Spinner");
        auto* rotate = &spinner.AddComponent<Spinner>();
        auto* light = &spinner.AddComponent<nh::Light>();
        light->shadows = nh::LightShadows::Soft;
        spinner.AddComponent<ObjectPerformanceMode>().DisableShadows = true;
        GameObject& dev = Make("DevOnly");
        dev.AddComponent<ConsoleDevTest>();
        Step();
        EXPECT_EQ(rotate->enabled(), !on);
        // With the switch off the light must keep its soft shadows, even though DisableShadows is
        // set.
        EXPECT_EQ(light->shadows == nh::LightShadows::None, on);
        EXPECT_EQ(dev.activeSelf(), !on);
    }
}

TEST_F(PlatformSceneControllerTest, ConsoleUIPositionMovesItsRectangleOnlyWithTheConsoleFlag) {
    for (const bool console : {false, true}) {
        PlatformSceneController::isConsole = console;
        GameObject& panel = Make("Panel");
        // Held inactive until consolePosition is filled in, because the move happens on activation
        // and no frame is stepped afterwards.
        panel.SetActive(false);
        auto& rect = panel.AddComponent<nh::RectTransform>();
        rect.anchoredPosition = {1, 2};
        // Only x and y end up in anchoredPosition, which has two parts; the 99 for z has no
        // effect.
        panel.AddComponent<ConsoleUIPosition>().consolePosition = {30, -40, 99};
        panel.SetActive(true);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.x, console ? 30.0f : 1.0f);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, console ? -40.0f : 2.0f);
    }
}

TEST_F(PlatformSceneControllerTest, ChangeResolutionFloorsEachAxisAtItsMinimum) {
    auto& resolution = Make("Resolution").AddComponent<DynamicResolution>();
    resolution.minResolutionHeightScale = 0.6f;
    // The request of 0.4 is stored as it is, then each axis is raised to its own minimum: width to
    // the default 0.5, height to the 0.6 set above. The renderer has one scale for both axes and
    // gets the larger, 0.6.
    resolution.ChangeResolution(0.4f);
    EXPECT_FLOAT_EQ(resolution.CurrentResolution(), 0.4f);
    EXPECT_FLOAT_EQ(resolution.m_widthScale, 0.5f);
    EXPECT_FLOAT_EQ(resolution.m_heightScale, 0.6f);
    EXPECT_FLOAT_EQ(nh::RenderSystem::Of(nh::World::Current()).renderScale(), 0.6f);
    resolution.ChangeResolution(1.0f);
    EXPECT_FLOAT_EQ(nh::RenderSystem::Of(nh::World::Current()).renderScale(), 1.0f);
}

TEST_F(PlatformSceneControllerTest, StoreAndConsoleManagersDoNothing) {
    EXPECT_FALSE(SteamManager::Initialized());
    EXPECT_FALSE(GamePadPS5::IsConnected());
    GameObject& sony = Make("Sony");
    sony.AddComponent<SonySetup>();
    GameObject& debugger = Make("Debugger");
    debugger.AddComponent<DisableDebugger>();
    debugger.SetActive(false);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Boop"));
    Step();
    // The object disappears only once a frame has been stepped.
    EXPECT_EQ(GameObject::Find("Sony"), nullptr);
}

} // namespace
