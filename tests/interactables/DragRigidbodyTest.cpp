/*
 * Drives the drag of movable bodies through a full player rig, with the E key or the touch toggle
 * as input. A test puts a box in front of the camera, steps once so the look-at interaction can
 * find it, then presses and inspects the spring joint that ties the box to the drag's anchor.
 * Besides the joint, the checks follow two pieces of state: the body's own drag values, which must
 * come back on release, and the latch that stops one key press from grabbing twice.
 */
#include "interactables/DragRigidbody.h"

#include <string>

#include "core/input/MobileController.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/MoveInteractable.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::DragRigidbody;
using OrsolinClone::MoveInteractable;

// The player rig with the drag beside its look-at interaction; the camera at (0, 1.6, 0) looks along +z
// at a movable box 1.5 m ahead, floating (no gravity) so only the drag moves it.
class DragRigidbodyTest : public ModeRig {
protected:
    DragRigidbodyTest() { drag = &player->AddComponent<DragRigidbody>(); }
    // The touch flags are static, so they are cleared here to keep a touch test from changing the
    // input of the tests after it.
    ~DragRigidbodyTest() override {
        MobileController::isTouchControls = false;
        MobileController::Grab = false;
    }

    Rigidbody& Movable(const std::string& name, float ownDrag = 0.5f, bool canMove = true) {
        GameObject& box = Make(name);
        // The box stays inactive until its tag, collider and canMove are set, so the movable
        // component wakes with its final values.
        box.SetActive(false);
        box.SetTag("DoorPush");
        box.transform().SetPosition({0, 1.6f, 1.5f});
        box.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        auto& body = box.AddComponent<Rigidbody>();
        auto& movable = box.AddComponent<MoveInteractable>();
        movable.canMove = canMove;
        box.SetActive(true);
        body.SetUseGravity(false);
        body.SetDrag(ownDrag);
        return body;
    }
    // The key change is followed by one frame, so a caller can check its effect straight away.
    void Hold(bool down) {
        if (down)
            input->injected()->KeyDown("E");
        else
            input->injected()->KeyUp("E");
        Step();
    }
    // The turn is spread over frames so the joint can pull the box along: 40 degrees in 30 frames
    // is about 1.3 degrees a frame. One jump would leave the box far behind the view.
    void Turn(float degrees, int frames) {
        for (int i = 0; i < frames; ++i) {
            player->transform().SetRotation(player->transform().rotation() *
                                            Quaternion::Euler(0, degrees / float(frames), 0));
            Step();
        }
    }
    SpringJoint* Joint() const { return drag->springJoint.Get(); }
    // Null stands both for no joint and for a joint with no body, so a test can compare it
    // directly with the expected box.
    Rigidbody* Held() const { return Joint() ? Joint()->connectedBody() : nullptr; }

    DragRigidbody* drag = nullptr;
};

TEST_F(DragRigidbodyTest, HoldingActionPullsAFreeBodyAlongTheViewAndLettingGoGivesItsDragBack) {
    Begin();
    Rigidbody& box = Movable("Crate");
    Step();
    Hold(true);
    ASSERT_EQ(Held(), &box);
    EXPECT_EQ(Joint()->gameObject().name(), DragRigidbody::AnchorName);
    EXPECT_EQ(box.drag(), drag->drag);
    EXPECT_EQ(box.angularDrag(), drag->angularDrag);
    Turn(40, 30);
    StepFrames(30);
    // The grabbed point (on the near face, 1.3 m out) hangs on the view ray within the joint's slack.
    const Vector3 grabbed = box.transform().TransformPoint(Joint()->connectedAnchor());
    // The box is centred 1.5 m ahead and is 0.4 m deep, so its near face is at 1.5 - 0.2 = 1.3 m.
    const Vector3 onView = camera->transform().position() + camera->transform().forward() * 1.3f;
    EXPECT_LT((grabbed - onView).magnitude(), 0.2f) << "followed the view";
    // Guards against a box that hardly moved: 1.5 m out at 40 degrees would be about 0.96 m to the
    // side.
    EXPECT_GT(box.transform().position().x, 0.5f);
    Hold(false);
    Step();
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(box.drag(), 0.5f);
    EXPECT_EQ(box.angularDrag(), 0.05f);
}

TEST_F(DragRigidbodyTest, APlayerSwitchedOffMidDragLetsGoAndCanDragAgain) {
    Begin();
    Rigidbody& box = Movable("Crate");
    Step();
    Hold(true);
    ASSERT_EQ(Held(), &box);
    player->SetActive(false); // a cut-scene hides the player: the drag's routine stops with it
    // E is still down across the switch off and on, so the next checks also show that the old
    // press does not take the box again.
    Step();
    player->SetActive(true);
    Step();
    EXPECT_EQ(Held(), nullptr) << "the body is let go";
    EXPECT_EQ(box.drag(), 0.5f) << "with its own drag back";
    EXPECT_FALSE(drag->holding());
    Hold(false);
    StepFrames(5); // the look ray finds the box again
    EXPECT_FALSE(drag->dragging) << "the release clears the latch";
    Hold(true);
    StepFrames(2);
    EXPECT_EQ(Held(), &box) << "a new drag starts";
}

TEST_F(DragRigidbodyTest, ALockedBodyOrNothingInViewStartsNoDrag) {
    Begin();
    // The box lies where the other tests grab it, so canMove is what makes the difference.
    Movable("Crate", 0.5f, false);
    Step();
    Hold(true);
    StepFrames(3);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(drag->dragging);
}

TEST_F(DragRigidbodyTest, BodiesGetTheirOwnDragBackWhateverItWasAndDoorsGetDoorDrag) {
    struct Case {
        const char* name;
        float ownDrag;
        float after;
    } cases[] = {{"Crate", 0.5f, 0.5f}, {"Crate", 10.0f, 10.0f}, {"Cupboard", 0.0f, 0.0f}, {"BackDoor", 7.0f, 3.0f}};
    Begin();
    for (const Case& c : cases) {
        Rigidbody& box = Movable(c.name, c.ownDrag);
        Step();
        Hold(true);
        ASSERT_EQ(Held(), &box) << c.name;
        Hold(false);
        Step();
        // A door's own drag is the door drag from its set-up, whatever the scene gave.
        EXPECT_EQ(box.drag(), c.after) << c.name << " " << c.ownDrag;
        // The next box is made at the same spot, so this one must be gone at once or the two would
        // overlap.
        world().DestroyImmediate(box.gameObject());
    }
}

TEST_F(DragRigidbodyTest, ABodyLeftBehindIsLetGoAndTheSamePressGrabsNothingUntilActionIsReleased) {
    Begin();
    Rigidbody& box = Movable("Crate");
    Step();
    Hold(true);
    ASSERT_EQ(Held(), &box);
    box.transform().SetPosition({0, 1.6f, 4.5f}); // knocked away, beyond 4 m
    box.SetVelocity(Vector3::zero());
    Step();
    Step();
    EXPECT_EQ(Held(), nullptr);
    EXPECT_TRUE(drag->dragging) << "latched while Action is still down";
    // The box is back within reach with E still down, so only the latch keeps it from being
    // grabbed again.
    box.transform().SetPosition({0, 1.6f, 1.5f});
    StepFrames(3);
    EXPECT_EQ(Held(), nullptr);
    Hold(false);
    EXPECT_FALSE(drag->dragging);
    Hold(true);
    EXPECT_EQ(Held(), &box);
}

TEST_F(DragRigidbodyTest, ATouchGrabEndsWithItsToggleOrDistanceAndAnotherCanFollowWithoutAnActionRelease) {
    Begin();
    MobileController::isTouchControls = true;
    Rigidbody& box = Movable("Crate");
    Step();
    // A second frame gives the look-at interaction time to have found the box, so the missing grab
    // is due to the toggle.
    Step();
    EXPECT_EQ(Held(), nullptr) << "no grab while the toggle is off";
    MobileController::Grab = true;
    Step();
    ASSERT_EQ(Held(), &box);
    MobileController::Grab = false;
    StepFrames(2);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(drag->dragging) << "the latch opens with the toggle";
    MobileController::Grab = true;
    Step();
    ASSERT_EQ(Held(), &box) << "a second grab without any Action release";

    box.transform().SetPosition({0, 1.6f, 4.5f});
    box.SetVelocity(Vector3::zero());
    StepFrames(2);
    // The toggle has no key release to end it, so the drag itself must switch it off, or the same
    // grab would still be asked for.
    EXPECT_FALSE(MobileController::Grab) << "too far: the toggle is switched off";
    EXPECT_EQ(Held(), nullptr);
}

} // namespace
} // namespace nh::test
