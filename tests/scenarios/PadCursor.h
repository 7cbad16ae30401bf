#pragma once

#include <cmath>
#include <functional>

#include "engine/input/InjectedInputBackend.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "flow/menus/VirtualMouse.h"
#include "player/pReferences.h"

namespace nh::test {

// Plays the close-up puzzles with a gamepad: steers the player's virtual cursor with the left stick onto
// a point on screen, as a person watching the pointer would, and holds or lets go of the pad's buttons.
struct PadCursor {
    InjectedInputBackend& pad;
    std::function<void()> frame; // one frame of the scenario
    Global::VirtualMouse* cursor = nullptr;

    // The player's cursor, when its object is shown.
    static Global::VirtualMouse* Of(GameObject& player) {
        auto* refs = player.GetComponent<OrsolinClone::pReferences>();
        GameObject* object = refs ? refs->virtualMouse.Get() : nullptr;
        return object && object->activeInHierarchy() ? object->GetComponent<Global::VirtualMouse>() : nullptr;
    }
    Vector2 OnScreen() const { return cursor->rect->LocalToScreen(Vector2::zero()); }
    // Steers onto where `target` says the point is now (a swaying gun moves its pieces); false when the
    // pointer never got there.
    bool SteerTo(const std::function<Vector2()>& target, float within = 3) {
        bool there = false;
        for (int i = 0; i < 400 && !there; ++i) {
            const Vector2 d = target() - OnScreen();
            there = std::fabs(d.x) < within && std::fabs(d.y) < within;
            pad.JoystickElement(0, "Left Stick X", there || std::fabs(d.x) < within ? 0.0f : Deflection(d.x));
            pad.JoystickElement(0, "Left Stick Y", there || std::fabs(d.y) < within ? 0.0f : Deflection(d.y));
            frame();
        }
        pad.JoystickElement(0, "Left Stick X", 0);
        pad.JoystickElement(0, "Left Stick Y", 0);
        frame();
        return there;
    }
    void Hold(const char* button, bool down) { pad.JoystickElement(0, button, down ? 1.0f : 0.0f); }
    void Press(const char* button) {
        Hold(button, true);
        frame();
        Hold(button, false);
        frame();
    }

private:
    // Full deflection far away, gentler near the point, so that the pointer settles on it.
    static float Deflection(float distance) {
        const float magnitude = std::fabs(distance) > 40 ? 1.0f : std::fabs(distance) > 12 ? 0.5f : 0.3f;
        return distance > 0 ? magnitude : -magnitude;
    }
};

} // namespace nh::test
