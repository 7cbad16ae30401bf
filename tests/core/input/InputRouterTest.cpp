/*
 * Drives an InputRouter with injected pad, key and mouse input and with raised Message events,
 * then checks which map is enabled, how the cursor is set, what is selected and which events come
 * out. Handlers hooked up by the fixture write into one shared log, so a test reads the
 * announcements as an ordered list of strings. A test first creates the router, which takes two
 * frames to start and run its check, then makes a device the active one, and only then raises the
 * event under test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/input/InputRouter.h"
#include "tests/core/input/InputTestWorld.h"

namespace {

using Manager::InputRouter;
using nh::ControllerType;
using nh::CursorLockMode;
using Maps = InputNames::Maps;

// The log is a function-local static because the handlers are plain functions with no access to
// the fixture. It outlives each test, so the fixture constructor empties it.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
// Logs the number of the controller type, so the tests below expect "swap 1" for the mouse and
// "swap 2" for the pad.
void OnSwap(const ControllerType& type) { Heard().push_back("swap " + std::to_string(static_cast<int>(type))); }
void OnVideo() { Heard().push_back("video"); }
void OnCrt() { Heard().push_back("crt"); }

class InputRouterTest : public input_test::InputTestWorld {
protected:
    // The handlers are added before any router exists, so even the swap announced in a router's
    // first frames is logged. The pad gets id 3, which Use() relies on when it presses an element.
    InputRouterTest() {
        Heard().clear();
        Message::Input::ControllerSwapEvent.Add(&OnSwap);
        Message::Config::VideoFormatNext.Add(&OnVideo);
        Message::Config::CrtToggleEvent.Add(&OnCrt);
        inject().ConnectJoystick(3);
        Step();
    }
    // Each Add in the constructor needs its Remove here, or the handler would stay registered and
    // log twice in the next test.
    ~InputRouterTest() override {
        Message::Input::ControllerSwapEvent.Remove(&OnSwap);
        Message::Config::VideoFormatNext.Remove(&OnVideo);
        Message::Config::CrtToggleEvent.Remove(&OnCrt);
    }

    // The world owns the router; a test that wants it gone destroys its game object.
    InputRouter& MakeRouter() {
        InputRouter& router = Make("InputRouter").AddComponent<InputRouter>();
        // Started in the first frame; its per-frame check runs from the next one.
        StepFrames(2);
        return router;
    }
    // Makes the device the last active one and lets the router's per-frame check see it.
    void Use(ControllerType type) {
        switch (type) {
        case ControllerType::Joystick: inject().JoystickElement(3, "A", 1); break;
        case ControllerType::Keyboard: inject().KeyDown("E"); break;
        default: inject().MouseMotion({4, 0}); break;
        }
        StepFrames(2);
        // Both releases run whichever device was used, so nothing stays held and the next call
        // produces a new press.
        inject().JoystickElement(3, "A", 0);
        inject().KeyUp("E");
        Step();
    }
};

TEST_F(InputRouterTest, SwapMapKeepsOneCategoryAndPutsCursorAndSelectionInLineWithTheDevice) {
    // The rows follow two rules. The cursor is free only with the mouse and locked with pad or
    // keys. The element is selected with pad or keys, except in Default, where nothing is.
    struct Case {
        const char* name;
        Maps map;
        ControllerType device;
        const char* enabled;
        CursorLockMode lock;
        bool elementSelected;
    } cases[] = {
        {"Off with a pad", Maps::Off, ControllerType::Joystick, "", CursorLockMode::Locked, true},
        {"Off with the mouse", Maps::Off, ControllerType::Mouse, "", CursorLockMode::None, false},
        {"Ui with a pad", Maps::Ui, ControllerType::Joystick, "Ui", CursorLockMode::Locked, true},
        {"Ui with the mouse", Maps::Ui, ControllerType::Mouse, "Ui", CursorLockMode::None, false},
        {"Dialogue with the keys", Maps::Dialogue, ControllerType::Keyboard, "Dialogue", CursorLockMode::Locked, true},
        {"Document with a pad", Maps::Document, ControllerType::Joystick, "Document", CursorLockMode::Locked, true},
        {"Default with a pad", Maps::Default, ControllerType::Joystick, "Default", CursorLockMode::Locked, false},
    };
    for (const Case& c : cases) {
        InputRouter& router = MakeRouter();
        Use(c.device);
        // Stops the test if the device did not become current, since the expectations that follow
        // depend on it.
        ASSERT_EQ(router.controllerCurrent, c.device) << c.name;
        nh::GameObject& element = Make("Element");
        // A selection is already in place, so an expected null proves that the router cleared it.
        events().SetSelectedGameObject(&Make("Stale"));
        Message::Input::SwapMapEvent.Raise(c.map, &element);
        EXPECT_EQ(Enabled(), c.enabled) << c.name;
        EXPECT_EQ(router.currentMap, c.map) << c.name;
        EXPECT_EQ(input.cursorLockMode(), c.lock) << c.name;
        EXPECT_EQ(input.cursorVisible(), c.lock != CursorLockMode::Locked) << c.name;
        EXPECT_EQ(events().currentSelectedGameObject(), c.elementSelected ? &element : nullptr) << c.name;
        // The button is remembered even when it is not selected: Ui with the mouse leaves the
        // selection null but still stores the element. Only Default stores null.
        EXPECT_EQ(router.selectButton.Get(), c.map == Maps::Default ? nullptr : &element) << c.name;
        // Each case makes its own router, so the old one must go before the next SwapMapEvent or
        // two would answer it.
        world().Destroy(router.gameObject());
        Step();
    }
}

TEST_F(InputRouterTest, DeviceChangeIsAnnouncedButLeavesTheCursorAloneInGameplay) {
    InputRouter& router = MakeRouter();
    // The first frame announces the mouse: the router starts believing in the keyboard.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"swap 1"}));
    // Locked and hidden by hand, the opposite of what the mouse gets outside gameplay, so a router
    // that touched the cursor here would be noticed.
    input.SetCursorLockMode(CursorLockMode::Locked);
    input.SetCursorVisible(false);
    Heard().clear();
    Use(ControllerType::Joystick);
    Use(ControllerType::Mouse);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"swap 2", "swap 1"}));
    EXPECT_EQ(input.cursorLockMode(), CursorLockMode::Locked);

    // Out of gameplay the same change frees the cursor and clears the selection.
    Use(ControllerType::Joystick);
    Message::Input::SwapMapEvent.Raise(Maps::Ui, &Make("Element"));
    // No second SwapMapEvent is raised: the device change alone has to update cursor and
    // selection.
    Use(ControllerType::Mouse);
    EXPECT_EQ(router.controllerCurrent, ControllerType::Mouse);
    EXPECT_EQ(input.cursorLockMode(), CursorLockMode::None);
    EXPECT_TRUE(input.cursorVisible());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
}

TEST_F(InputRouterTest, SelectButtonEventSelectsExceptForTheMouse) {
    MakeRouter();
    nh::GameObject& button = Make("Button");
    // The router is on the mouse after its first frames, so this first event must leave the
    // selection empty.
    Message::Input::SelectButtonSetEvent.Raise(&button);
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    Use(ControllerType::Joystick);
    Message::Input::SelectButtonSetEvent.Raise(&button);
    EXPECT_EQ(events().currentSelectedGameObject(), &button);
}

TEST_F(InputRouterTest, F5RaisesVideoFormatOnlyWhenAllowedAndF6AlwaysRaisesCrt) {
    InputRouter& router = MakeRouter();
    Use(ControllerType::Keyboard);
    // Switching to the keyboard logs a swap of its own, which has to be dropped before the keys
    // are tested.
    Heard().clear();
    inject().KeyDown("F5");
    inject().KeyDown("F6");
    Step();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"video", "crt"}));
    // The keys must come up for a frame so that the second KeyDown counts as a new press.
    inject().KeyUp("F5");
    inject().KeyUp("F6");
    Step();
    router.canToggleVideoFormat = false;
    Heard().clear();
    inject().KeyDown("F5");
    inject().KeyDown("F6");
    Step();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"crt"}));
}

TEST_F(InputRouterTest, CursorIsShownExactlyWhenNotLocked) {
    InputRouter& router = MakeRouter();
    const std::pair<CursorLockMode, bool> cases[] = {
        {CursorLockMode::Locked, false}, {CursorLockMode::Confined, true}, {CursorLockMode::None, true}};
    for (const auto& [mode, visible] : cases) {
        router.SetCursorState(mode);
        EXPECT_EQ(router.cursorState(), mode);
        EXPECT_EQ(input.cursorVisible(), visible) << static_cast<int>(mode);
    }
}

} // namespace
