/*
 * Drives ControllerState with injected touches, pad elements, keys and mouse buttons, and checks
 * which device it reports, what it announces on the hub, which hint object it shows and which map
 * categories are enabled. Most tests push input, run one frame and then compare. Menus and photo
 * mode are the two cases where the gameplay categories give way: a menu asks through a hub event,
 * photo mode switches them itself. Which device was used last decides what a menu request does, so
 * tests set it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "tests/core/input/InputTestWorld.h"
#include "tests/support/FakePhotoMode.h"

namespace {

using input_test::FakeBody;
using input_test::FakeMode;
using nh::ControllerType;
using OrsolinClone::ControllerState;
using OrsolinClone::PlayerMode;

// Outside the fixture because the two listeners below are free functions with no object to write
// to.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
// Logs the type as its number: 0 is the keyboard, 1 the mouse, 2 the joystick and 20 custom, which
// stands for touch here.
void OnSwap(const ControllerType& type) { Heard().push_back("swap " + std::to_string(static_cast<int>(type))); }
void OnTouch(const bool& on) { Heard().push_back(on ? "touch on" : "touch off"); }

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

class ControllerStateTest : public input_test::InputTestWorld {
protected:
    // The listeners join before the pad is connected, and the frame makes the pad known before a
    // test pushes anything to it. Joystick 7 is the id the tests must use for pad input.
    ControllerStateTest() {
        Heard().clear();
        Message::Input::ControllerSwapEvent.Add(&OnSwap);
        Message::Input::TouchControls.Add(&OnTouch);
        inject().ConnectJoystick(7);
        Step();
    }
    // The hub events outlive the fixture, so without this each test would add another copy of both
    // listeners and later logs would hold doubles.
    ~ControllerStateTest() override {
        Message::Input::ControllerSwapEvent.Remove(&OnSwap);
        Message::Input::TouchControls.Remove(&OnTouch);
    }

    // A player object named "Player" with a mode machine and a body below it.
    FakeMode& MakePlayer(bool mouseLook) {
        nh::GameObject& player = Make("Player");
        FakeMode& mode = player.AddComponent<FakeMode>();
        Make("Body", &player.transform()).AddComponent<FakeBody>().mouseLook = mouseLook;
        return mode;
    }
    ControllerState& MakeState() {
        nh::GameObject& go = Make("ControllerState");
        // The state wakes here, before its hint objects are set; they only have to be in place by
        // the first frame. The hints are its children, so they go when its object is destroyed.
        ControllerState& state = go.AddComponent<ControllerState>();
        gamepadHints = &Make("GamepadHints", &go.transform());
        keyboardHints = &Make("KeyboardHints", &go.transform());
        state.gamepadControls = gamepadHints;
        state.keyboardControls = keyboardHints;
        return state;
    }
    // One frame's input, then the frame; returns what the hub heard in it.
    std::string Frame(const std::function<void()>& push = {}) {
        // Cleared first, so the result holds only this frame's announcements. An empty push runs a
        // frame with no new input.
        Heard().clear();
        if (push) push();
        Step();
        return Joined(Heard());
    }
    std::string Hints() const {
        // Both hints on would read "padkeys" and both off "", so comparing with one word also
        // checks that the other is hidden.
        return std::string(gamepadHints->activeSelf() ? "pad" : "") + (keyboardHints->activeSelf() ? "keys" : "");
    }

    nh::GameObject* gamepadHints = nullptr;
    nh::GameObject* keyboardHints = nullptr;
};

TEST_F(ControllerStateTest, DeviceFollowsTheLastInputAndEachChangeIsAnnouncedOnce) {
    MakePlayer(/*mouseLook=*/true);
    MakeState();
    Step();
    struct Case {
        const char* input;
        std::function<void(nh::InjectedInputBackend&)> push;
        ControllerType kind;
        const char* heard;
        const char* hints;
    };
    // The rows build on each other, so their order matters. A finger turns touch on and announces
    // 20; the frame in which it lifts still counts as touch. The next frame falls back to the
    // mouse, yet "touch off" waits until the pad is used. A repeat of the same device gives an
    // empty log, since only changes are announced.
    const Case sequence[] = {
        {"a finger on the screen",
         [](auto& in) {
             in.TouchDown(1, {100, 100});
         },
         ControllerType::Custom, "touch on, swap 20", "keys"},
        {"the finger stays",
         [](auto& in) {
             in.TouchMove(1, {120, 100});
         },
         ControllerType::Custom, "", "keys"},
        {"the finger lifts: its last frame still counts",
         [](auto& in) {
             in.TouchUp(1, {120, 100});
         },
         ControllerType::Custom, "", "keys"},
        {"no finger: back to the last controller, the mouse", nullptr, ControllerType::Mouse, "swap 1", "keys"},
        {"a pad button", [](auto& in) { in.JoystickElement(7, "A", 1); }, ControllerType::Joystick, "touch off, swap 2",
         "pad"},
        {"the pad again", [](auto& in) { in.JoystickElement(7, "A", 0); }, ControllerType::Joystick, "", "pad"},
        {"a key", [](auto& in) { in.KeyDown("E"); }, ControllerType::Keyboard, "swap 0", "keys"},
        {"a finger after the keys",
         [](auto& in) {
             in.TouchDown(2, {10, 10});
         },
         ControllerType::Custom, "touch on, swap 20", "keys"},
    };
    for (const Case& step : sequence) {
        // The row without a finger has no push function, so it is tested before the call.
        const std::string heard = Frame([&] {
            if (step.push) step.push(inject());
        });
        EXPECT_EQ(ControllerState::Controller, step.kind) << step.input;
        EXPECT_EQ(heard, step.heard) << step.input;
        EXPECT_EQ(Hints(), step.hints) << step.input;
        // Changing the device alone must not touch the enabled categories.
        EXPECT_EQ(Enabled(), "Default") << step.input;
    }
}

TEST_F(ControllerStateTest, PadAfterTouchLocksAndHidesTheCursor) {
    MakeState();
    // The finger goes down and up in separate frames, so the pad press arrives with no touch left
    // to outrank it.
    Frame([&] { inject().TouchDown(1, {5, 5}); });
    Frame([&] { inject().TouchUp(1, {5, 5}); });
    Frame([&] { inject().JoystickElement(7, "A", 1); });
    EXPECT_EQ(input.cursorLockMode(), nh::CursorLockMode::Locked);
    EXPECT_FALSE(input.cursorVisible());
    EXPECT_EQ(Enabled(), "Default");
}

TEST_F(ControllerStateTest, KeysFreeTheCursorOnlyWhenThePlayerCannotMouseLook) {
    struct Case {
        const char* player;
        bool hasPlayer, mouseLook;
        bool freed;
    } cases[] = {{"no player", false, false, true},
                 {"player may mouse-look", true, true, false},
                 {"player may not mouse-look", true, false, true}};
    // The cases share one world, so each builds its own player and state and takes them down at
    // the end. The player comes first, ready to be found when the state looks for it.
    for (const Case& c : cases) {
        if (c.hasPlayer) MakePlayer(c.mouseLook);
        ControllerState& state = MakeState();
        // The pad makes the key below a real change of device, and is released so that it no
        // longer counts as input.
        Frame([&] { inject().JoystickElement(7, "A", 1); });
        Frame([&] { inject().JoystickElement(7, "A", 0); });
        // Locked and hidden by hand, so a cursor that was freed can be told from one left alone.
        input.SetCursorLockMode(nh::CursorLockMode::Locked);
        input.SetCursorVisible(false);
        Frame([&] { inject().KeyDown("E"); });
        EXPECT_EQ(ControllerState::Controller, ControllerType::Keyboard) << c.player;
        EXPECT_EQ(input.cursorLockMode(), c.freed ? nh::CursorLockMode::None : nh::CursorLockMode::Locked) << c.player;
        EXPECT_EQ(input.cursorVisible(), c.freed) << c.player;
        // The key must be up again, or the next case could not press it anew.
        Frame([&] { inject().KeyUp("E"); });
        world().Destroy(state.gameObject());
        if (nh::GameObject* player = nh::GameObject::Find("Player")) world().Destroy(*player);
        // Destroy() takes effect with the frame, so this keeps the old player and state out of the
        // next case.
        Step();
    }
}

TEST_F(ControllerStateTest, MenuWithAPadTakesOverTheCategoriesOneFrameLater) {
    MakeState();
    Frame([&] { inject().JoystickElement(7, "A", 1); });
    nh::GameObject& button = Make("MenuDefault");
    Message::Input::UiOnSelectDefault.Raise(&button);
    // The request is only noted when raised; categories and selection change in the frame that
    // follows.
    EXPECT_EQ(Enabled(), "Default");
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    Step();
    EXPECT_EQ(Enabled(), "Menu");
    EXPECT_EQ(events().currentSelectedGameObject(), &button);
    // The event system gets action names that exist for a pad, so its buttons can confirm and
    // leave the menu.
    EXPECT_EQ(events().submitButton, "Action");
    EXPECT_EQ(events().cancelButton, "UICancel");
    // It stays while the menu is up.
    StepFrames(3);
    EXPECT_EQ(Enabled(), "Menu");
}

TEST_F(ControllerStateTest, MenuWithKeysAndMouseKeepsTheGameplayCategoryAndSelectsNothing) {
    MakeState();
    Frame([&] { inject().KeyDown("E"); });
    nh::GameObject& button = Make("MenuDefault");
    // Something is selected beforehand, so the null below shows that the selection is taken away
    // and not just left unset.
    events().SetSelectedGameObject(&button);
    Message::Input::UiOnSelectDefault.Raise(&button);
    StepFrames(2);
    EXPECT_EQ(Enabled(), "Default");
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    // Still empty: the pad's button names are not applied for keys and mouse.
    EXPECT_EQ(events().submitButton, "");
}

TEST_F(ControllerStateTest, ModeChangeOrNormalModeEndsTheMenuCategory) {
    FakeMode& mode = MakePlayer(true);
    // A player in Normal would end the menu by itself, so the mode is set to Menu before the
    // request.
    mode.mode = PlayerMode::Menu;
    ControllerState& state = MakeState();
    Frame([&] { inject().JoystickElement(7, "A", 1); });
    Message::Input::UiOnSelectDefault.Raise(&Make("MenuDefault"));
    Step();
    ASSERT_EQ(Enabled(), "Menu");

    Message::PlayerStateHasChangedEvent.Raise(PlayerMode::Inventory);
    // The flag and the selection are cleared within the raise; the categories follow one frame
    // later.
    EXPECT_FALSE(state.uiToggle);
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    Step();
    EXPECT_EQ(Enabled(), "Default");

    // A menu that asks again while the player is in Normal is cleared by the next frame's check.
    mode.mode = PlayerMode::Normal;
    Message::Input::UiOnSelectDefault.Raise(&Make("MenuDefault2"));
    // The first frame can still act on the request, so two are run before the flag is checked.
    StepFrames(2);
    EXPECT_FALSE(state.uiToggle);
    EXPECT_EQ(Enabled(), "Default");
}

TEST_F(ControllerStateTest, ActivePhotoModeOwnsTheCategoriesWhileTouchIsOff) {
    nh::GameObject& photoObject = Make("PhotoMode");
    auto& photo = photoObject.AddComponent<nh::test::FakePhotoMode>();
    MakeState();
    Frame([&] { inject().KeyDown("E"); });
    photo.photoModeActive = true;
    // Photo mode switches the categories itself.
    input.player().SetMapsEnabled(false, "Default");
    input.player().SetMapsEnabled(true, "PhotoMode");
    StepFrames(2);
    EXPECT_EQ(Enabled(), "PhotoMode");
    // Keyboard to mouse and back again gives two changes of device, the moments at which
    // categories would otherwise be set.
    Frame([&] { inject().MouseButton(0, true); });
    Frame([&] { inject().KeyDown("Space"); });
    EXPECT_EQ(Enabled(), "PhotoMode") << "a change of device in photo mode leaves its categories alone";

    photo.photoModeActive = false;
    Step();
    // Nobody else restores the gameplay category here, so the state must do it once photo mode
    // ends.
    EXPECT_EQ(Enabled(), "Default");
}

TEST_F(ControllerStateTest, PromptsNameTheBoundControlsUpperCased) {
    ControllerState& state = MakeState();
    Step();
    // The second argument skips maps that are off. An action with no binding gives an empty
    // string.
    EXPECT_EQ(state.GetInputName("Action", false), "E");
    EXPECT_EQ(state.GetInputName("Unbound", false), "");
    EXPECT_EQ(state.GetInputName("UICancel", false), "ESCAPE");
    // The menu and Ui categories are off: skipping disabled maps leaves nothing for UICancel.
    EXPECT_EQ(state.GetInputName("UICancel", true), "");

    using Names = std::vector<std::string>;
    EXPECT_EQ(state.GetAllInputNames("Action", false, ControllerType::Mouse), (Names{"LEFT MOUSE BUTTON"}));
    // Skipping disabled maps drops "A", so that binding sits in a map that is off now; the next
    // line, which includes such maps, finds both.
    EXPECT_EQ(state.GetAllInputNames("Action", true, ControllerType::Joystick), (Names{"RIGHT TRIGGER"}));
    EXPECT_EQ(state.GetAllInputNames("Action", false, ControllerType::Joystick), (Names{"RIGHT TRIGGER", "A"}));
    // Bound, but not to this kind: an empty list, not none.
    EXPECT_EQ(state.GetAllInputNames("Jump", false, ControllerType::Mouse), Names{});
    // An action with no binding at all gives no list, which callers can tell from the empty list
    // of an action bound only to other devices.
    EXPECT_FALSE(state.GetAllInputNames("Unbound", false, ControllerType::Keyboard).has_value());
}

TEST_F(ControllerStateTest, LastWokenStateIsTheInstance) {
    ControllerState& first = MakeState();
    EXPECT_EQ(ControllerState::instance.Get(), &first);
    ControllerState& second = MakeState();
    EXPECT_EQ(ControllerState::instance.Get(), &second);
    world().Destroy(second.gameObject());
    Step();
    // The first state is still alive but does not take over again: once the latest is destroyed,
    // the instance reads as null until another one wakes.
    EXPECT_EQ(ControllerState::instance.Get(), nullptr);
}

} // namespace
