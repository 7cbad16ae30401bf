/*
 * Supplies a JSON input configuration and a world fixture whose input system runs on it. The
 * constructor parses the text and hands the result to the input system, so a derived fixture can
 * already use both in its own constructor. Tests push device events in through the injected
 * backend, step the world, and then read actions from the player or raw state from the input
 * system.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A small configuration: gameplay and menu categories, keys, mouse, pad and touch bindings.
inline const char* SmallInputConfig = R"({
  "joystickDeadZone": 0.2,
  "mouseAxisScale": 0.1,
  "actions": [
    {"name": "Jump"},
    {"name": "Action"},
    {"name": "UICancel"},
    {"name": "Move Vertical", "type": "Axis", "positiveName": "Forward", "negativeName": "Backward"},
    {"name": "Look Vertical", "type": "Axis"}
  ],
  "categories": [
    {"name": "Default", "enabledAtStart": true},
    {"name": "Menu"}
  ],
  "maps": [
    {"category": "Default", "controller": "Keyboard", "bindings": [
      {"element": "Space", "action": "Jump"},
      {"element": "E", "action": "Action"},
      {"element": "W", "action": "Move Vertical"},
      {"element": "S", "action": "Move Vertical", "direction": "Negative"}
    ]},
    {"category": "Default", "controller": "Mouse", "bindings": [
      {"element": "Mouse Vertical", "action": "Look Vertical"},
      {"element": "Left Mouse Button", "action": "Action"}
    ]},
    {"category": "Default", "controller": "Joystick", "bindings": [
      {"element": "A", "action": "Jump"},
      {"element": "Left Stick Y", "action": "Move Vertical"},
      {"element": "Right Stick Y", "action": "Look Vertical"},
      {"element": "Right Trigger", "action": "Action"}
    ]},
    {"category": "Default", "controller": "Custom", "bindings": [
      {"element": "Jump Button", "action": "Jump"},
      {"element": "Move Y", "action": "Move Vertical"}
    ]},
    {"category": "Menu", "controller": "Keyboard", "bindings": [
      {"element": "Escape", "action": "UICancel"},
      {"element": "Enter", "action": "Action"}
    ]},
    {"category": "Menu", "controller": "Joystick", "bindings": [
      {"element": "Circle Button", "action": "UICancel"},
      {"element": "Cross Button", "action": "Action"}
    ]}
  ]
})";

// A bad text records a test failure with the parser's message and the config is still returned.
// EXPECT is needed here because the ASSERT macros return without a value, which a function
// returning InputConfig cannot do.
inline InputConfig ParseSmallConfig() {
    InputConfig config;
    std::string error;
    EXPECT_TRUE(InputConfig::Parse(SmallInputConfig, "small.input.json", config, error)) << error;
    return config;
}

// A world whose input system has the small maps and is fed by injected events.
class InputFixture : public WorldFixture {
protected:
    InputFixture() : input(&InputSystem::Of(world())) { input->SetConfig(ParseSmallConfig()); }

    // Dereferences the pointer straight away, so the input system must have an injected backend
    // whenever a test calls this.
    InjectedInputBackend& inject() { return *input->injected(); }
    InputPlayer& player() { return input->player(); }

    // Not owned: it points at the system that InputSystem::Of gave for this fixture's world.
    InputSystem* input;
};

} // namespace nh::test
