/*
 * Tests a light switch that shows one group of objects and hides another, plays a click, keeps an
 * attached state interactable in step and can alert an enemy near the lamp. The fixture wires a
 * switch while its object is inactive, activates it, and records alerts from a static hub event.
 * Tests then let the delayed start state pass before they toggle. There are several ways to
 * switch, and they differ in whether they click and whether enemies are alerted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Light.h"
#include "interactables/LightSwitch.h"
#include "interactables/StateInteractable.h"
#include "tests/interactables/InteractableFixture.h"

namespace nh::test {
namespace {

constexpr int WallLayer = 6;
constexpr int AgentLayer = 11;

// A lamp at the origin with a range of 5 m, its switch a few metres away; enemies are boxes on the
// "Agent" layer tagged "Enemy", walls boxes on the "Wall" layer.
class LightSwitchTest : public InteractableFixture {
protected:
    LightSwitchTest() {
        // One entry per layer, indexed by layer number; layers not named here stay empty. The
        // table is global, which is why the destructor clears it again.
        std::vector<std::string> names(32);
        names[WallLayer] = "Wall", names[7] = "Ground", names[8] = "Ceiling", names[10] = "BlockSight";
        names[AgentLayer] = "Agent", names[12] = "Door";
        LayerMask::SetNames(names);
        Message::AlertLightToggleEvent.Add(this, &LightSwitchTest::Alerted);
    }
    ~LightSwitchTest() override {
        Message::AlertLightToggleEvent.Remove(this, &LightSwitchTest::Alerted);
        LayerMask::SetNames({});
    }
    void Alerted(Transform* enemy, LightSwitch* by) {
        alerted.push_back(enemy->gameObject().name());
        // The event has to name the switch under test, so a test must set the lightSwitch member
        // before anything can raise an alert.
        EXPECT_EQ(by, lightSwitch);
    }

    // The switch wired to one lamp object (on) and one dark object (off); its clicks are recorded.
    LightSwitch& Wire(bool startToggle, bool withStates = false) {
        lampObject = &Make("Lamp");
        lamp = &lampObject->AddComponent<Light>();
        lamp->range = 5;
        dark = &Make("DarkRoom");
        GameObject* object = nullptr;
        // The object stays inactive until the end of this method, so the switch wakes with its
        // groups, sounds and states filled in.
        lightSwitch = &Dormant<LightSwitch>(object, "Switch");
        object->transform().SetPosition({0, 0, -3});
        lightSwitch->StartToggle = startToggle;
        lightSwitch->turnedOn = {lampObject};
        lightSwitch->turnedOff = {dark};
        onClick = &object->AddComponent<AudioSource>();
        onClick->clip = ClipGenerator::Tone("on", 880, 0.05f);
        offClick = &object->AddComponent<AudioSource>();
        offClick->clip = ClipGenerator::Tone("off", 440, 0.05f);
        lightSwitch->turnedOnAudio = onClick;
        lightSwitch->turnedOffAudio = offClick;
        if (withStates) {
            states = &object->AddComponent<OrsolinClone::StateInteractable>();
            // With the start event held back, the counter stays at 0 unless following the switch
            // runs a state's event.
            states->fireEventOnStart = false;
            states->states.resize(2);
            // State 0 belongs to the lit switch and state 1 to the dark one. The literal text is a
            // marker: the prompts the tests expect come from the GUIDs, so seeing "authored" would
            // mean the lookup was skipped.
            states->states[0].InteractionString = "authored";
            states->states[0].InteractionStringGUID = Close;
            states->states[0].OnStartEvent.AddListener([this] { ++stateEventsRun; });
            states->states[1].InteractionString = "authored";
            states->states[1].InteractionStringGUID = Open;
            states->states[1].OnStartEvent.AddListener([this] { ++stateEventsRun; });
        }
        object->SetActive(true);
        return *lightSwitch;
    }
    GameObject& Box(const std::string& name, Vector3 at, int layer, Vector3 size, const char* tag = nullptr) {
        GameObject& box = Make(name);
        box.transform().SetPosition(at);
        box.SetLayer(layer);
        if (tag) box.SetTag(tag);
        // The size goes to the collider and the transform's scale is left alone, so the figures
        // are metres around the given centre.
        box.AddComponent<BoxCollider>().SetSize(size);
        return box;
    }
    GameObject& Enemy(const std::string& name, Vector3 at) {
        return Box(name, at, AgentLayer, {0.6f, 1.8f, 0.6f}, "Enemy");
    }
    bool Clicked() const { return onClick->isPlaying() || offClick->isPlaying(); }

    GameObject* lampObject = nullptr;
    GameObject* dark = nullptr;
    Light* lamp = nullptr;
    LightSwitch* lightSwitch = nullptr;
    AudioSource* onClick = nullptr;
    AudioSource* offClick = nullptr;
    OrsolinClone::StateInteractable* states = nullptr;
    int stateEventsRun = 0;
    std::vector<std::string> alerted;
};

TEST_F(LightSwitchTest, TheStartStateIsShownSilentlyATenthOfASecondAfterStart) {
    LightSwitch& s = Wire(false);
    // Only 0.05 s have passed, which is short of the 0.1 s delay. The three frames that follow
    // bring the total to 0.2 s.
    Step(0.05f);
    EXPECT_TRUE(lampObject->activeSelf()) << "the scene as authored until then";
    EXPECT_TRUE(dark->activeSelf());
    StepFrames(3, 0.05f);
    // StartToggle is false, so the lamp's group is hidden and the dark room stays shown.
    EXPECT_FALSE(lampObject->activeSelf());
    EXPECT_TRUE(dark->activeSelf());
    EXPECT_FALSE(s.Toggle);
    EXPECT_FALSE(Clicked());
    EXPECT_TRUE(alerted.empty());
}

TEST_F(LightSwitchTest, SwitchingShowsOneGroupAndHidesTheOtherAndSetToDefaultClicksOnlyWhenItChangesSomething) {
    LightSwitch& s = Wire(true);
    // Four frames make 0.2 s, enough for the delayed start state to be applied. Toggling earlier
    // would let that state overwrite the toggle.
    StepFrames(4, 0.05f);
    EXPECT_TRUE(s.IsDefault());
    s.SetToDefault();
    EXPECT_FALSE(Clicked()) << "already in its start state";

    s.ToggleLightSwitchAudio(false);
    EXPECT_FALSE(lampObject->activeSelf());
    EXPECT_TRUE(dark->activeSelf());
    EXPECT_TRUE(offClick->isPlaying());
    EXPECT_FALSE(s.IsDefault());
    // The start state was on, so this is a real change: the groups swap back and the on click
    // plays.
    s.SetToDefault();
    EXPECT_TRUE(lampObject->activeSelf());
    EXPECT_FALSE(dark->activeSelf());
    EXPECT_TRUE(onClick->isPlaying());
    EXPECT_TRUE(s.IsDefault());
}

TEST_F(LightSwitchTest, TheStateInteractableFollowsTheSwitchWithoutRunningItsStartEvents) {
    LightSwitch& s = Wire(true, true);
    StepFrames(4, 0.05f);
    s.ToggleLightSwitch(false);
    // Index 1 is the off state, whose GUID resolves to the "Open" text.
    EXPECT_EQ(states->stateIndexCurrent, 1);
    EXPECT_EQ(states->InteractionString, "Open the cabinet");
    s.ToggleLightSwitch(true);
    EXPECT_EQ(states->stateIndexCurrent, 0);
    EXPECT_EQ(states->InteractionString, "Close the cabinet");
    EXPECT_EQ(stateEventsRun, 0);
}

TEST_F(LightSwitchTest, OnlyThePlayersToggleAlertsTheFirstEnemyInRangeWithAClearLineToTheLamp) {
    LightSwitch& s = Wire(true);
    // The lamp reaches 5 m, so 7 m is too far. The next enemy is only 3 m away, but the wall at x
    // = -1.5 cuts the line to the lamp.
    Enemy("OutOfRange", {0, 0, 7});
    Enemy("BehindTheWall", {-3, 0, 0});
    Box("Wall", {-1.5f, 0, 0}, WallLayer, {0.2f, 4, 4});
    // Both this enemy and the next stand 3 m from the lamp in plain view, so the single name
    // expected below shows that the search ends with one alert.
    Enemy("First", {3, 0, 0});
    Enemy("Second", {0, 0, 3});
    StepFrames(4, 0.05f);
    EXPECT_TRUE(alerted.empty()) << "the start state alerts nobody";

    s.ToggleLightSwitch(false);
    // This also puts the switch back on, so the player's toggle below is again a change from lit
    // to dark.
    s.SetToDefault();
    EXPECT_TRUE(alerted.empty()) << "the killer's own switching is silent";

    s.PlayerToggleLightSwitch(false);
    EXPECT_EQ(alerted, std::vector<std::string>{"First"});
}

TEST_F(LightSwitchTest, AnEnemyShieldedByAnotherAgentIsNotAlerted) {
    LightSwitch& s = Wire(true);
    Enemy("Far", {4, 0, 0});
    // The box spans x = 1.7 to 2.3, right on the line from the lamp to the enemy at x = 4. The
    // line therefore meets an agent first, but one without the enemy tag.
    Box("Dog", {2, 0, 0}, AgentLayer, {0.6f, 1.8f, 0.6f}); // an agent, but not an enemy
    StepFrames(4, 0.05f);
    s.PlayerToggleLightSwitch(false);
    EXPECT_TRUE(alerted.empty());
}

TEST_F(LightSwitchTest, ASwitchWithNoLampSwitchesButAlertsNobody) {
    GameObject* object = nullptr;
    // Built without Wire, so the groups, sounds and states all stay at their defaults. The enemy 1
    // m away would be well placed for an alert if there were a lamp to measure from.
    lightSwitch = &Dormant<LightSwitch>(object, "BareSwitch");
    object->SetActive(true);
    Enemy("Near", {1, 0, 0});
    StepFrames(4, 0.05f);
    lightSwitch->PlayerToggleLightSwitch(false);
    EXPECT_FALSE(lightSwitch->Toggle);
    EXPECT_TRUE(alerted.empty());
    // Missing references count as a normal setup and must not be logged as errors.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace nh::test
