#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/input/PlayerInputSeams.h"
#include "core/input/TouchTracker.h"
#include "core/platform/PlatformStartUp.h"
#include "core/tables/Tags.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/WorldFixture.h"

namespace input_test {

// The game's categories with a few bindings per controller.
inline const char* GameInputConfig = R"({
  "actions": [
    {"name": "Action"}, {"name": "Jump"}, {"name": "Flashlight"}, {"name": "UICancel"}, {"name": "Unbound"}
  ],
  "categories": [
    {"name": "Default", "enabledAtStart": true},
    {"name": "PhotoMode"}, {"name": "Menu"}, {"name": "Ui"}, {"name": "Dialogue"}, {"name": "Document"}
  ],
  "maps": [
    {"category": "Default", "controller": "Keyboard", "bindings": [
      {"element": "E", "action": "Action"}, {"element": "Space", "action": "Jump"}]},
    {"category": "Default", "controller": "Mouse", "bindings": [
      {"element": "Left Mouse Button", "action": "Action"}]},
    {"category": "Default", "controller": "Joystick", "bindings": [
      {"element": "A", "action": "Jump"}, {"element": "Right Trigger", "action": "Action"}]},
    {"category": "Menu", "controller": "Joystick", "bindings": [
      {"element": "B", "action": "UICancel"}, {"element": "A", "action": "Action"}]},
    {"category": "PhotoMode", "controller": "Keyboard", "bindings": [{"element": "P", "action": "Flashlight"}]},
    {"category": "Ui", "controller": "Keyboard", "bindings": [{"element": "Escape", "action": "UICancel"}]},
    {"category": "Dialogue", "controller": "Keyboard", "bindings": [{"element": "Enter", "action": "Action"}]},
    {"category": "Document", "controller": "Keyboard", "bindings": [{"element": "Q", "action": "Action"}]}
  ]
})";

struct FakeMode : nh::Component, InputPlayerMode {
    OrsolinClone::PlayerMode mode = OrsolinClone::PlayerMode::Normal;
    OrsolinClone::PlayerMode CurrentMode() const override { return mode; }
};

// By default mouse look is allowed and the body neither crouches nor has a jump pending.
struct FakeBody : nh::Component, InputPlayerBody {
    bool mouseLook = true, crouching = false, jump = false;
    int jumpRequests = 0;
    bool MouseLookAllowed() const override { return mouseLook; }
    bool BodyCrouching() const override { return crouching; }
    bool JumpRequested() const override { return jump; }
    // The request stays up until a test clears jump, as nothing here consumes it. The counter
    // tells repeated requests apart, which the flag alone cannot.
    void RequestJump() override {
        jump = true;
        ++jumpRequests;
    }
};

struct FakeHands : nh::Component, InputPlayerHands {
    bool equipped = false, usableSelf = false;
    bool HasEquippedItem() const override { return equipped; }
    bool EquippedItemUsableSelf() const override { return usableSelf; }
};

struct FakeLook : nh::Component, InputPlayerLook {
    bool target = false, movable = false;
    bool HasLookTarget() const override { return target; }
    bool LookTargetMovable() const override { return movable; }
};

// A world with the game's categories on injected input (the fixture puts the input statics back before and
// after each test), with the button swap of a start-up that has not swapped.
class InputTestWorld : public nh::test::WorldFixture {
protected:
    // The base class builds the world first, so the input reference can be bound in the
    // initializer list. The button swap is a static that another test may have changed, hence the
    // reset.
    InputTestWorld() : input(nh::InputSystem::Of(world())) {
        PlatformStartUp::EnterButtonSwap = false;
        nh::InputConfig config;
        std::string error;
        // EXPECT is used because the fatal ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(nh::InputConfig::Parse(GameInputConfig, "test.input.json", config, error)) << error;
        input.SetConfig(std::move(config));
    }

    // Dereferences without a check, so it needs a world whose input system has an injected
    // backend.
    nh::InjectedInputBackend& inject() { return *input.injected(); }
    nh::EventSystem& events() { return nh::EventSystem::Of(world()); }

    // The categories with an enabled map of input player 0, in configuration order.
    std::string Enabled() const {
        // Names are joined with single spaces, and the result is empty when no map is enabled.
        // With only the Default maps on, it gives "Default".
        std::string out;
        const auto& categories = input.config().categories;
        for (size_t c = 0; c < categories.size(); ++c) {
            bool on = false;
            // Maps refer to their category by index. Default has three maps, one per controller,
            // and one enabled map is enough to list the name once.
            for (const nh::ControllerMap& map : input.player().maps())
                on = on || (map.category == static_cast<int>(c) && map.enabled);
            if (on) out += (out.empty() ? "" : " ") + categories[c].name;
        }
        return out;
    }

    // Refers to the input system of this fixture's world and must not be used beyond it.
    nh::InputSystem& input;
};

} // namespace input_test
