/*
 * Checks the player layer, which turns device state into named actions and axes through maps
 * grouped by category. A typical test injects raw events, calls Step() and reads the result
 * through player() or collects it in handlers. Map switches, invert flags and controller
 * assignments decide which bindings count, and some tests save them to a key-value sink and load
 * them again. Connection events, rumble and the last active controller are covered on the same
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

using PlayerTest = InputFixture;

TEST_F(PlayerTest, ButtonIsDownForOneFrameHeldWhilePressedAndUpForOneFrame) {
    inject().KeyDown("Space");
    Step();
    EXPECT_TRUE(player().GetButtonDown("Jump"));
    EXPECT_TRUE(player().GetButton("Jump"));
    Step();
    EXPECT_FALSE(player().GetButtonDown("Jump"));
    EXPECT_TRUE(player().GetButton("Jump"));
    // The release frame is the only one where GetButtonUp is true, and GetButton is already false
    // in it.
    inject().KeyUp("Space");
    Step();
    EXPECT_TRUE(player().GetButtonUp("Jump"));
    EXPECT_FALSE(player().GetButton("Jump"));
    Step();
    EXPECT_FALSE(player().GetButtonUp("Jump"));
}

TEST_F(PlayerTest, OppositeKeysCancelAndTheStrongestControllerWins) {
    inject().KeyDown("W");
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), 1.f);
    inject().KeyDown("S");
    Step();
    // Both keys are held, so +1 and -1 add up to 0.
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), 0.f);
    inject().KeyUp("W");
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), -1.f);
    EXPECT_TRUE(player().GetNegativeButton("Move Vertical"));
    inject().ConnectJoystick(0);
    // Keys and stick are not summed, which would give -0.4. The value with the larger size wins,
    // and 1 beats 0.6 whatever the sign.
    inject().JoystickElement(0, "Left Stick Y", 0.6f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), -1.f); // the key pushes harder than the stick
}

TEST_F(PlayerTest, StickDeadZoneAppliesToTheAxisButNotToTheRawAxis) {
    inject().ConnectJoystick(0);
    inject().JoystickElement(0, "Left Stick Y", 0.1f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), 0.f);
    EXPECT_FLOAT_EQ(player().GetAxisRaw("Move Vertical"), 0.1f);
    inject().JoystickElement(0, "Left Stick Y", 0.6f);
    Step();
    // With a linear rescale this result fits a dead zone of 0.2: (0.6 - 0.2) / (1 - 0.2) = 0.5.
    // The axis therefore starts from 0 at the edge instead of jumping.
    EXPECT_NEAR(player().GetAxis("Move Vertical"), 0.5f, 1e-6f); // rescaled from the dead zone's edge
    // A stick value out of range is clamped, so even the raw axis stops at 1.
    inject().JoystickElement(0, "Left Stick Y", 3.f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxisRaw("Move Vertical"), 1.f);
}

TEST_F(PlayerTest, MouseLookReadsRelativeMotionScaled) {
    inject().MouseMotion({0, 25});
    Step();
    // 25 units of motion read as 2.5, a factor of 0.1. Unlike a stick, the mouse axis may go past
    // 1.
    EXPECT_FLOAT_EQ(player().GetAxis("Look Vertical"), 2.5f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Look Vertical"), 0.f);
}

TEST_F(PlayerTest, CategoriesSwitchWhichBindingsCount) {
    inject().KeyDown("Escape");
    Step();
    // Escape is held, but the "Menu" maps are still off, so its binding doesn't count.
    EXPECT_FALSE(player().GetButton("UICancel"));
    player().SetMapsEnabled(true, "Menu");
    Step();
    EXPECT_TRUE(player().GetButtonDown("UICancel")); // a key already held presses once its map comes on

    // Turning the map off under a held key gives a release edge, although no KeyUp was injected.
    player().SetMapsEnabled(false, ControllerType::Keyboard, "Menu");
    Step();
    EXPECT_TRUE(player().GetButtonUp("UICancel"));

    player().SetAllMapsEnabled(false);
    inject().KeyDown("Space");
    Step();
    EXPECT_FALSE(player().GetButton("Jump"));
    EXPECT_FALSE(player().IsMapEnabled(ControllerType::Keyboard, 0, "Default"));
}

TEST_F(PlayerTest, JoystickCategoryCanBeSetPerJoystickAndNewJoysticksFollowTheType) {
    inject().ConnectJoystick(0);
    inject().ConnectJoystick(1);
    // The joysticks must be connected by a frame before a single one can be addressed by id.
    Step();
    // With an id, the call touches that joystick alone; joystick 1 and the keyboard keep their
    // "Default" maps.
    player().SetMapsEnabled(false, ControllerType::Joystick, 0, "Default");
    EXPECT_FALSE(player().IsMapEnabled(ControllerType::Joystick, 0, "Default"));
    EXPECT_TRUE(player().IsMapEnabled(ControllerType::Joystick, 1, "Default"));
    EXPECT_TRUE(player().IsMapEnabled(ControllerType::Keyboard, 0, "Default"));

    // Without an id, the setting belongs to the controller type and is kept for later, so joystick
    // 2 gets it on connecting.
    player().SetMapsEnabled(true, ControllerType::Joystick, "Menu");
    inject().ConnectJoystick(2);
    Step();
    EXPECT_TRUE(player().IsMapEnabled(ControllerType::Joystick, 2, "Menu"));
    EXPECT_FALSE(player().IsMapEnabled(ControllerType::Keyboard, 0, "Menu"));
}

TEST_F(PlayerTest, UnknownActionOrCategoryLogsOnceAndReadsIdle) {
    EXPECT_FALSE(player().GetButton("Jmup"));
    EXPECT_FLOAT_EQ(player().GetAxis("Jmup"), 0.f);
    player().SetMapsEnabled(true, "Menus");
    player().SetMapsEnabled(true, "Menus");
    // Four calls with bad names give two warnings, one for "Jmup" and one for "Menus", whichever
    // call used the name.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("\"Jmup\""));
    EXPECT_TRUE(log.Contains("\"Menus\""));
}

// One handler run, copied out of the event data so that it can be checked after the frames are
// done.
struct Call {
    std::string what;
    float axis;
    bool negative;
};

TEST_F(PlayerTest, HandlersRunForPressReleaseAndHoldWithTheAxisValue) {
    std::vector<Call> calls;
    auto record = [&](const char* what) {
        // The label is captured by value because the returned handler outlives this call; calls is
        // shared by reference.
        return [&calls, what](const InputActionEventData& e) { calls.push_back({what, e.axis, e.negative}); };
    };
    player().AddInputEventHandler(record("pressed"), InputActionEventType::ButtonJustPressed, "Move Vertical");
    player().AddInputEventHandler(record("held"), InputActionEventType::ButtonPressed, "Move Vertical");
    player().AddInputEventHandler(record("released"), InputActionEventType::ButtonJustReleased, "Move Vertical");
    player().AddInputEventHandler(record("negative"), InputActionEventType::NegativeButtonJustPressed, "Move Vertical");
    inject().KeyDown("W");
    Step();
    Step();
    inject().KeyUp("W");
    inject().KeyDown("S");
    Step();
    // Frame 1 gives pressed and held, frame 2 held. In frame 3 the axis goes from 1 to -1, which
    // gives released and negative; the positive "held" handler doesn't run for a negative push.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "pressed");
    EXPECT_EQ(calls[1].what, "held");
    EXPECT_EQ(calls[2].what, "held");
    EXPECT_EQ(calls[3].what, "released");
    EXPECT_EQ(calls[4].what, "negative");
    EXPECT_FLOAT_EQ(calls[4].axis, -1.f);
    EXPECT_TRUE(calls[4].negative);
    EXPECT_FALSE(calls[0].negative);
}

TEST_F(PlayerTest, HandlersChangedDuringDispatchTakeEffectSafely) {
    std::vector<std::string> calls;
    // Declared before the handlers because the first one captures it by reference and reads the id
    // that is assigned further down.
    int second = 0;
    int added = 0;
    player().AddInputEventHandler(
        [&](const InputActionEventData&) {
            calls.push_back("first");
            player().RemoveInputEventHandler(second); // later in this dispatch: not called
            added = player().AddInputEventHandler([&](const InputActionEventData&) { calls.push_back("added"); },
                                                  InputActionEventType::ButtonPressed, "Jump");
        },
        InputActionEventType::ButtonJustPressed, "Jump");
    second = player().AddInputEventHandler([&](const InputActionEventData&) { calls.push_back("second"); },
                                           InputActionEventType::ButtonPressed, "Jump");
    int self = 0;
    // The handler runs during Step(), after this assignment, so it sees its own id and can remove
    // itself.
    self = player().AddInputEventHandler(
        [&](const InputActionEventData&) {
            calls.push_back("self");
            player().RemoveInputEventHandler(self);
        },
        InputActionEventType::ButtonPressed, "Jump");
    inject().KeyDown("Space");
    Step();
    // The new handler's condition already holds in this frame, yet it is not called until the next
    // one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"added"})); // added during the last dispatch: runs from now on
    // The handlers left are the first one, which waits for a new press, and the added one.
    EXPECT_EQ(player().handlerCount(), 2u);
    EXPECT_NE(added, 0);
}

TEST_F(PlayerTest, BoundElementsFollowControllerOrderStyleAndDisabledMaps) {
    inject().ConnectJoystick(0, "Pad", JoystickStyle::PlayStation4);
    Step();
    auto names = [&](bool skip) {
        std::vector<std::string> out;
        for (const BoundElement& e : player().ElementMapsWithAction("Action", skip))
            out.push_back(Str(ControllerTypeName(e.controllerType), ":", e.elementIdentifierName));
        return out;
    };
    // The order is keyboard, mouse, joystick, and pad names follow the style given at connection,
    // so the A element reads "Cross Button".
    EXPECT_EQ(names(false), (std::vector<std::string>{"Keyboard:E", "Keyboard:Enter", "Mouse:Left Mouse Button",
                                                      "Joystick:R2 Button", "Joystick:Cross Button"}));
    // Skipping disabled maps drops Enter and Cross Button, while the rest keep their order.
    EXPECT_EQ(names(true), (std::vector<std::string>{"Keyboard:E", "Mouse:Left Mouse Button", "Joystick:R2 Button"}));
    player().AssignMouse(false);
    EXPECT_EQ(names(true), (std::vector<std::string>{"Keyboard:E", "Joystick:R2 Button"}));
    EXPECT_TRUE(player().ElementMapsWithAction("Look Vertical", true).size() == 1u);
}

TEST_F(PlayerTest, InvertFlagsArePerControllerTypeAndReachJoysticksConnectedLater) {
    player().SetAxisInvert(ControllerType::Mouse, "Look Vertical", true);
    EXPECT_TRUE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_FALSE(player().GetAxisInvert(ControllerType::Joystick, "Look Vertical"));
    inject().MouseMotion({0, 10});
    Step();
    // The factor of 0.1 makes 10 units into 1, and the invert flag turns that into -1.
    EXPECT_FLOAT_EQ(player().GetAxis("Look Vertical"), -1.f);

    // Set while no joystick is connected; the flag is kept for the type and applied to the maps of
    // the one that connects next.
    player().SetAxisInvert(ControllerType::Joystick, "Look Vertical", true);
    inject().ConnectJoystick(0);
    inject().JoystickElement(0, "Right Stick Y", 1.f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Look Vertical"), -1.f);
    ASSERT_FALSE(player().ElementMapsWithAction("Look Vertical", false).empty());
    // Joystick bindings come after keyboard and mouse ones, so back() is the stick's.
    EXPECT_TRUE(player().ElementMapsWithAction("Look Vertical", false).back().invert);
}

TEST_F(PlayerTest, LastActiveControllerFollowsTheNewestInput) {
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Mouse);
    inject().KeyDown("W");
    Step();
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Keyboard);
    inject().ConnectJoystick(3, "Pad");
    inject().JoystickElement(3, "Left Stick Y", 0.1f); // inside the dead zone: not activity
    Step();
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Keyboard);
    inject().JoystickElement(3, "A", 1.f);
    Step();
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Joystick);
    EXPECT_EQ(input->lastActiveController().id, 3);
    // The numeric values of the controller types are pinned: 2 for joystick here and 20 for the
    // custom controller below.
    EXPECT_EQ(static_cast<int>(input->lastActiveController().type), 2);
    input->SetCustomElement("Jump Button", 1.f);
    Step();
    EXPECT_EQ(static_cast<int>(input->lastActiveController().type), 20);
    inject().MouseMotion({3, 0});
    Step();
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Mouse);
    // A disabled keyboard neither counts as activity nor drives actions.
    input->SetControllerEnabled(ControllerType::Keyboard, false);
    inject().KeyDown("E");
    Step();
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Mouse);
    EXPECT_FALSE(player().GetButton("Action"));
}

TEST_F(PlayerTest, JoysticksConnectAndDisconnectWithEvents) {
    std::vector<std::string> events;
    input->OnControllerConnected([&](const ControllerInfo& c) { events.push_back(Str("+", c.id, " ", c.name)); });
    input->OnControllerDisconnected([&](const ControllerInfo& c) { events.push_back(Str("-", c.id)); });
    inject().ConnectJoystick(0, "Pad One");
    inject().ConnectJoystick(1, "Pad Two", JoystickStyle::PlayStation5);
    Step();
    ASSERT_EQ(input->joystickCount(), 2);
    EXPECT_EQ(input->joysticks()[1].name, "Pad Two");
    EXPECT_TRUE(input->joysticks()[1].assigned);
    inject().JoystickElement(0, "A", 1.f);
    Step();
    EXPECT_TRUE(player().GetButton("Jump"));
    // The A button is still down when the pad goes. The action must end with a normal release
    // edge, or the game would keep a stuck button.
    inject().DisconnectJoystick(0);
    Step();
    EXPECT_FALSE(player().GetButton("Jump"));
    EXPECT_TRUE(player().GetButtonUp("Jump"));
    // The last active pad is gone, so the answer falls back to the mouse, the same as at the
    // start.
    EXPECT_EQ(input->lastActiveController().type, ControllerType::Mouse);
    EXPECT_EQ(events, (std::vector<std::string>{"+0 Pad One", "+1 Pad Two", "-0"}));
}

TEST_F(PlayerTest, RumbleIsClampedTimedInRealSecondsAndStoppable) {
    inject().ConnectJoystick(0);
    Step();
    // A reference, so later calls show up in it without fetching it again.
    auto& calls = inject().rumbleCalls;
    player().SetVibration(0, 1.7f, 0.2f);
    player().SetVibration(3, -1.f);
    player().SetVibration(2, 0.4f);
    ASSERT_EQ(calls.size(), 3u);
    // Each call sends the levels of all four motors at once. Here 1.7 is clamped to 1 and -1 to 0,
    // and 0.4 passes unchanged.
    EXPECT_EQ(calls.back().levels, (std::array<float, 4>{1.f, 0.f, 0.4f, 0.f}));
    world().SetTimeScale(0); // game time stopped: the pulse still ends
    // 5 x 0.035 = 0.175 seconds, still short of the 0.2 second pulse. The next step brings it to
    // 0.225 and ends it.
    StepFrames(5, 0.035f);
    ASSERT_EQ(calls.size(), 3u);
    Step(0.05f);
    ASSERT_EQ(calls.size(), 4u);
    // Only motor 0 had a duration; motor 2 keeps running until it is stopped.
    EXPECT_EQ(calls.back().levels, (std::array<float, 4>{0.f, 0.f, 0.4f, 0.f}));
    // Motors are numbered 0 to 3, so this one is logged.
    player().SetVibration(4, 1.f, 1.f);
    EXPECT_TRUE(log.Contains("motor 4"));
    player().StopVibration();
    EXPECT_EQ(calls.back().levels, (std::array<float, 4>{}));
}

// Keeps saved user data in memory. The map is public so that tests can look at saved keys or plant
// broken values, and Describe() supplies the "Config" prefix expected in error messages.
class MemorySink : public KeyValueSink {
public:
    void SetString(std::string_view key, std::string value) override { values[std::string(key)] = std::move(value); }
    std::optional<std::string> GetString(std::string_view key) const override {
        auto it = values.find(std::string(key));
        // A missing key gives nullopt, which stays distinct from a stored empty string.
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string Describe() const override { return "Config"; }
    std::map<std::string, std::string> values;
};

TEST_F(PlayerTest, UserDataKeepsInvertFlagsAndAssignmentsAcrossRuns) {
    MemorySink sink;
    player().SetAxisInvert(ControllerType::Mouse, "Look Vertical", true);
    player().SetAxisInvert(ControllerType::Joystick, "Look Vertical", true);
    player().AssignKeyboard(false);
    player().SaveUserData(sink);
    EXPECT_TRUE(sink.values.count("Input.Player0.MouseMaps"));

    input->SetConfig(ParseSmallConfig()); // the next run starts from the configured maps
    // Proves that the new config cleared the flag, so a true value below can only come from the
    // load.
    ASSERT_FALSE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(player().LoadUserData(sink));
    EXPECT_TRUE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(player().GetAxisInvert(ControllerType::Joystick, "Look Vertical"));
    EXPECT_FALSE(player().hasKeyboard());
}

TEST_F(PlayerTest, MalformedUserDataIsLoggedWithFileAndKeyAndLeavesMapsAlone) {
    MemorySink sink;
    // Each key fails in its own way: an action that doesn't exist, text that isn't JSON, and a
    // string where a boolean belongs.
    sink.values["Input.Player0.KeyboardMaps"] =
        R"([{"category":"Default","bindings":[{"element":"Space","action":"Nope"}]}])";
    sink.values["Input.Player0.MouseMaps"] = "{not json";
    sink.values["Input.Player0.Assignments"] = R"({"keyboard":"yes"})";
    EXPECT_FALSE(player().LoadUserData(sink));
    // All three keys are reported, so one bad entry doesn't stop the others from being read.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Config: Input.Player0.KeyboardMaps"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Config: Input.Player0.MouseMaps"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Config: Input.Player0.Assignments"));
    EXPECT_TRUE(player().hasKeyboard());
    // The configured maps are still in force: Space drives Jump as before.
    inject().KeyDown("Space");
    Step();
    EXPECT_TRUE(player().GetButton("Jump"));
}

TEST_F(PlayerTest, CustomControllerFeedsActionsFromTheNextFrame) {
    input->SetCustomElement("Move Y", -0.5f);
    // The value is only queued at this point; actions pick it up in the next frame.
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), 0.f);
    Step();
    EXPECT_FLOAT_EQ(player().GetAxis("Move Vertical"), -0.5f);
    EXPECT_FLOAT_EQ(input->customElement("Move Y"), -0.5f);
}

} // namespace
} // namespace nh::test
