/*
 * Drives the gamepad cursor through a small world: injected stick and button values pass through
 * the input system, the cursor looks for a collider in front of its camera, and a recording piece
 * counts the calls it receives. The fixture wires the scene once and makes the pad the active
 * device. Each test then injects input, steps the world and reads the piece's counts, the cursor's
 * target and the pointer's scale. Input takes effect only in a later step, so a check made between
 * injecting and stepping would read the old state.
 */
#include "flow/menus/VirtualMouse.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "interactables/ClickableObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Global::VirtualMouse;

// The gamepad and mouse bindings the cursor reads, as the shipped maps have them.
constexpr const char* PadConfig = R"({
  "actions": [{"name": "Strafe", "type": "Axis"}, {"name": "Move Vertical", "type": "Axis"},
              {"name": "Jump"}, {"name": "Action"}],
  "categories": [{"name": "Default", "enabledAtStart": true}],
  "maps": [
    {"category": "Default", "controller": "Mouse", "bindings": [{"element": "Left Mouse Button", "action": "Action"}]},
    {"category": "Default", "controller": "Joystick", "bindings": [
      {"element": "Left Stick X", "action": "Strafe"}, {"element": "Left Stick Y", "action": "Move Vertical"},
      {"element": "A", "action": "Jump"}, {"element": "Right Trigger", "action": "Action"}]}]
})";

struct RecordingPiece : OrsolinClone::ClickableObject {
    int downs = 0, drags = 0, ups = 0;
    Vector2 lastPoint;
    // Only the counts go back to zero; lastPoint keeps the point of the last call.
    void Clear() { downs = drags = ups = 0; }
    void MouseDown(Vector2 mouse) override {
        ++downs;
        lastPoint = mouse;
    }
    void MouseDrag(Vector2 mouse, bool) override {
        ++drags;
        lastPoint = mouse;
    }
    void MouseUp(Vector2 mouse) override {
        ++ups;
        lastPoint = mouse;
    }
};

// A camera at the origin looking down +z at a puzzle piece 3 m away, and the cursor on an overlay canvas of a
// 1280x720 screen, starting at the screen's centre, in front of the piece.
class VirtualMouseTest : public WorldFixture {
protected:
    // At speed 600 a full stick moves the pointer 600 / 30 = 20 units in each frame.
    static constexpr float Frame = 1.0f / 30.0f;

    VirtualMouseTest() {
        InputConfig config;
        std::string error;
        EXPECT_TRUE(InputConfig::Parse(PadConfig, "pad.input.json", config, error)) << error;
        InputSystem::Of(world()).SetConfig(std::move(config));
        UiSystem::Of(world()).SetScreenSize({1280, 720});
        camera = &Make("Camera").AddComponent<Camera>();

        // The tag makes the collider a target, and the box gives the cast something to hit. The
        // piece component receives the calls.
        GameObject& pieceObject = Make("Piece");
        pieceObject.SetTag("ScenarioPuzzle");
        pieceObject.transform().SetPosition({0, 0, 3});
        pieceObject.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        piece = &pieceObject.AddComponent<RecordingPiece>();

        GameObject& canvas = Make("Canvas");
        canvas.AddComponent<RectTransform>().Stretch();
        canvas.AddComponent<Canvas>();
        GameObject& cursorObject = Make("VirtualMouse", &canvas.transform());
        // The object stays inactive while its fields are filled in, so that the cursor does not
        // come to life with a null pointer image or camera.
        cursorObject.SetActive(false);
        cursorObject.AddComponent<RectTransform>().sizeDelta = {24, 24};
        GameObject& pointerObject = Make("Pointer", &cursorObject.transform());
        pointerObject.AddComponent<RectTransform>();
        cursor = &cursorObject.AddComponent<VirtualMouse>();
        cursor->pointer = &pointerObject.AddComponent<Image>();
        cursor->cam = camera;
        cursor->speed = 600;
        cursorObject.SetActive(true);
        // The joystick has to exist before UsePad sends values for its stick.
        pad().ConnectJoystick(0);
        UsePad();
    }

    InjectedInputBackend& pad() { return *InputSystem::Of(world()).injected(); }
    // A small stick nudge below the dead zone's effect: it makes the gamepad the active device.
    void UsePad() {
        pad().JoystickElement(0, "Left Stick Y", 0.3f);
        Step(Frame);
        pad().JoystickElement(0, "Left Stick Y", 0);
        Step(Frame);
        // Drops any drift from the nudge. A zero pos is the screen centre, which is why the tests
        // expect presses near 640, 360.
        cursor->pos = {};
    }
    // Sends the trigger and the face button alike as a full or an empty value.
    void Button(const char* element, bool down) { pad().JoystickElement(0, element, down ? 1.0f : 0.0f); }
    float PointerScale() const { return cursor->pointer->transform().localScale().x; }

    Camera* camera = nullptr;
    RecordingPiece* piece = nullptr;
    VirtualMouse* cursor = nullptr;
};

TEST_F(VirtualMouseTest, AHeldPressIsOneDownADragEveryFrameAndOneUpWithEitherButton) {
    // The two elements are bound to different actions, A to Jump and the trigger to Action, and
    // either one has to work as the press.
    for (const char* button : {"A", "Right Trigger"}) {
        SCOPED_TRACE(button);
        piece->Clear();
        Step(Frame);
        ASSERT_EQ(cursor->target.Get(), piece) << "the piece under the pointer is the target";
        EXPECT_FLOAT_EQ(PointerScale(), 1.1f) << "highlighted over a piece";
        Button(button, true);
        // The frame that sees the press sends the down and the first drag together, so 30 held
        // frames give one down and 30 drags, not 29.
        StepFrames(30, Frame);
        EXPECT_EQ(piece->downs, 1);
        EXPECT_EQ(piece->drags, 30);
        EXPECT_EQ(piece->ups, 0);
        EXPECT_TRUE(cursor->isDragging);
        EXPECT_FLOAT_EQ(PointerScale(), 0.8f) << "the drag look";
        Button(button, false);
        Step(Frame);
        EXPECT_EQ(piece->ups, 1);
        EXPECT_FALSE(cursor->isDragging);
        // Idle frames after the release would expose a repeated up or a second down.
        StepFrames(10, Frame);
        EXPECT_EQ(piece->downs, 1);
        EXPECT_EQ(piece->ups, 1) << "released once";
        EXPECT_NEAR(piece->lastPoint.x, 640, 1);
        EXPECT_NEAR(piece->lastPoint.y, 360, 1);
    }
}

TEST_F(VirtualMouseTest, TheStickMovesThePointerOffThePieceAndTheLookFallsBackToDefault) {
    Step(Frame);
    ASSERT_EQ(cursor->target.Get(), piece);
    pad().JoystickElement(0, "Left Stick X", 1);
    // Half a second is about 15 frames of 20 units, or 300. The tolerance of 30 allows for one
    // frame more or less.
    StepSeconds(0.5f, Frame);
    pad().JoystickElement(0, "Left Stick X", 0);
    Step(Frame);
    EXPECT_NEAR(cursor->pos.x, 300, 30) << "600 units a second for half a second";
    EXPECT_EQ(cursor->target.Get(), nullptr);
    EXPECT_FLOAT_EQ(PointerScale(), 1.0f);
    Button("A", true);
    Step(Frame);
    EXPECT_EQ(piece->downs, 0) << "a press over nothing presses nothing";
    EXPECT_FALSE(cursor->isDragging);
}

TEST_F(VirtualMouseTest, ADragKeepsItsPieceWhenThePointerSlidesOffIt) {
    Step(Frame);
    Button("A", true);
    Step(Frame);
    ASSERT_TRUE(cursor->isDragging);
    pad().JoystickElement(0, "Left Stick X", 1);
    StepSeconds(0.5f, Frame);
    EXPECT_EQ(cursor->target.Get(), piece);
    // The press began at x = 640, so a point beyond 850 has travelled more than 210 pixels with
    // the pointer, although the piece itself stayed behind.
    EXPECT_GT(piece->lastPoint.x, 850) << "the drag follows the pointer";
    Button("A", false);
    // The frame of the release still sends the up to the held piece. The target is looked up anew
    // in the following frame, hence the second step.
    Step(Frame);
    EXPECT_EQ(piece->ups, 1);
    Step(Frame);
    EXPECT_EQ(cursor->target.Get(), nullptr) << "the cast resumes after the release";
}

TEST_F(VirtualMouseTest, OnlyPuzzleTaggedCollidersAreTargetsAndAPartPressesItsParent) {
    // The collider and the piece component stay in place, so the missing tag alone is what keeps
    // the piece from being a target.
    piece->gameObject().SetTag("Untagged");
    Step(Frame);
    EXPECT_EQ(cursor->target.Get(), nullptr);
    Button("A", true);
    Step(Frame);
    EXPECT_EQ(piece->downs, 0);
    Button("A", false);
    Step(Frame);

    // A tagged knob without a piece of its own, under a parent that carries one.
    piece->gameObject().SetActive(false);
    // The parent has neither a tag nor a collider. The hit lands on the knob, and the search for a
    // piece goes up from there to the dial.
    GameObject& parent = Make("Dial");
    auto& dial = parent.AddComponent<RecordingPiece>();
    GameObject& knob = Make("Knob", &parent.transform());
    knob.SetTag("ScenarioPuzzle");
    knob.transform().SetPosition({0, 0, 4});
    knob.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
    Step(Frame);
    ASSERT_EQ(cursor->target.Get(), &dial);
    Button("A", true);
    Step(Frame);
    EXPECT_EQ(dial.downs, 1);
}

TEST_F(VirtualMouseTest, TheMouseShowsTheSystemCursorAndTheFallbackReleasesAnUnseenPressOnTheNextPadFrame) {
    InputSystem& input = InputSystem::Of(world());
    // The first pass lets go of the button while the mouse is active, and the second keeps it held
    // until the pad is back.
    for (bool heldOnReturn : {false, true}) {
        SCOPED_TRACE(heldOnReturn ? "held on return" : "let go on the mouse");
        piece->Clear();
        UsePad();
        Button("A", true);
        Step(Frame);
        ASSERT_TRUE(cursor->isDragging);
        EXPECT_FALSE(input.cursorVisible());
        EXPECT_TRUE(cursor->pointer->gameObject().activeSelf());

        // The mouse moves: the system cursor is back, the drag stays open while the mouse is in use.
        if (!heldOnReturn) Button("A", false);
        // In the first pass the release arrives together with this motion, so the cursor does not
        // act on it and the drag stays open for all ten frames.
        pad().MouseMotion({5, 0});
        StepFrames(10, Frame);
        EXPECT_TRUE(input.cursorVisible());
        EXPECT_FALSE(cursor->pointer->gameObject().activeSelf());
        EXPECT_TRUE(cursor->isDragging);
        EXPECT_EQ(piece->ups, 0);

        // Back on the pad.
        pad().JoystickElement(0, "Left Stick Y", heldOnReturn ? 0.3f : 0.31f);
        // With the button already up, this first pad frame sends the overdue up. With the button
        // still down, the drag simply carries on.
        Step(Frame);
        EXPECT_EQ(piece->ups, heldOnReturn ? 0 : 1);
        EXPECT_EQ(cursor->isDragging, heldOnReturn);
        pad().JoystickElement(0, "Left Stick Y", 0);
        Button("A", false);
        // Both passes end on exactly one up: the held press gets its own here, and the press
        // released earlier must not get a second.
        Step(Frame);
        EXPECT_EQ(piece->ups, 1);
    }
}

} // namespace
} // namespace nh::test
