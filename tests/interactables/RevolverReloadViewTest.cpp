/*
 * Tests the pieces handled during a reload without a revolver around them: the sliding cylinder,
 * the chambers and the dragged bullet. Presses go straight to the pointer handlers, while the held
 * position comes from the injected pointer, which the pieces read as frames are stepped. A test
 * therefore moves the pointer, steps once, presses, then moves and steps again. The reserve count
 * and the touch switch are static, so the fixture restores them.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/RevolverReloadView.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::BulletGrab;
using OrsolinClone::BulletSlot;
using OrsolinClone::bulletState;
using OrsolinClone::ClickableObject;
using OrsolinClone::dragDirection;
using OrsolinClone::GrabReloadCylinder;

// At three units of progress per second one frame moves the cylinder by 0.1, so the frame counts
// below read directly as tenths.
constexpr float Dt = 1.0f / 30.0f;

int countChanges = 0;
void CountChange() { ++countChanges; }

// The reload view's pieces alone, in front of a camera, pressed as the pointer events press them.
class ReloadViewTest : public WorldFixture {
protected:
    ReloadViewTest() {
        GameObject& eye = Make("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        RevolverInteractable::Bullets = 0;
        countChanges = 0;
        Message::BulletCountChange.Add(&CountChange);
    }
    ~ReloadViewTest() override {
        Message::BulletCountChange.Remove(&CountChange);
        RevolverInteractable::Bullets = 0;
        // Static as well: left on, it would make the following tests read touches instead of the
        // mouse.
        MobileController::isTouchControls = false;
    }

    InjectedInputBackend& pointer() { return *InputSystem::Of(world()).injected(); }
    // Calling the handler directly skips hit testing, so a piece with a disabled collider still
    // receives the press and has to refuse it by its own state.
    void PressOn(ClickableObject& piece) {
        PointerEventData data;
        piece.OnPointerDown(data);
    }
    void ReleaseOn(ClickableObject& piece) {
        PointerEventData data;
        piece.OnPointerUp(data);
    }

    GrabReloadCylinder& MakeCylinder(dragDirection direction) {
        GameObject& start = Make("Start");
        start.transform().SetPosition({0, 0, 1});
        GameObject& out = Make("Out");
        out.transform().SetPosition({-0.1f, 0, 1});
        GameObject& object = Make("Cylinder");
        object.transform().SetPosition({0, 0, 1});
        object.AddComponent<BoxCollider>().SetSize({0.06f, 0.06f, 0.04f});
        GrabReloadCylinder& grab = object.AddComponent<GrabReloadCylinder>();
        grab.startPt = &start.transform();
        grab.targetPt = &out.transform();
        grab.targetDir = direction;
        // The listeners write to counters on the fixture, shared by every cylinder it makes, so a
        // test building several resets them in between.
        grab.ReachedTarget.AddListener([this] { ++reachedTarget; });
        grab.ReachedStart.AddListener([this] { ++reachedStart; });
        grab.StartMoving.AddListener([this] { ++startedMoving; });
        return grab;
    }

    BulletSlot& MakeChamber(const std::string& name, Vector3 at, bulletState state) {
        GameObject& object = Make(name);
        object.transform().SetPosition(at);
        // Inactive until state and full are assigned, so the slot wakes up with its final
        // contents.
        object.SetActive(false);
        BoxCollider& box = object.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({0.02f, 0.02f, 0.02f});
        box.SetEnabled(false);
        GameObject& round = Make("Round", &object.transform());
        // A spent chamber shows its round object too, since the case is still inside; only an
        // empty one hides it.
        round.SetActive(state != bulletState::Empty);
        BulletSlot& slot = object.AddComponent<BulletSlot>();
        slot.state = state;
        slot.full = &round;
        object.SetActive(true);
        return slot;
    }

    BulletGrab& MakeBullet(Vector3 at) {
        GameObject& object = Make("Bullet");
        object.SetTag("ScenarioPuzzle");
        object.SetActive(false);
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>().SetSize({0.01f, 0.01f, 0.01f});
        object.GetComponent<BoxCollider>()->SetIsTrigger(true);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        // The chambers have no body, so the bullet carries the one in each contact. Kinematic and
        // without gravity, it goes where the drag puts it and does not fall.
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        BulletGrab& bullet = object.AddComponent<BulletGrab>();
        bullet.restScale = 1;
        bullet.dragScale = 2;
        object.SetActive(true);
        return bullet;
    }

    Vector2 ScreenOf(Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    Camera* camera = nullptr;
    int reachedTarget = 0, reachedStart = 0, startedMoving = 0;
};

TEST_F(ReloadViewTest, TheCylinderTravelsAtThreeASecondOnTheOutwardSideOfThePressWhateverTheDistance) {
    // Outward is judged by the sign of the offset along one axis: left wants negative x, right
    // positive x, up negative y and down positive y. With none, no side is outward. The length
    // does not matter, so -40 and -400 travel equally far.
    struct Case {
        dragDirection direction;
        Vector2 offset; // where the pointer is held, from the press point
        bool out;
    } cases[] = {
        {dragDirection::left, {-40, 0}, true}, {dragDirection::left, {-400, 0}, true},
        {dragDirection::left, {40, 0}, false}, {dragDirection::right, {40, 0}, true},
        {dragDirection::up, {0, -40}, true},   {dragDirection::down, {0, 40}, true},
        {dragDirection::up, {0, 40}, false},   {dragDirection::none, {-40, 0}, false},
        {dragDirection::left, {0, 0}, false}, // held still on the press point: back towards closed
    };
    for (const Case& c : cases) {
        GrabReloadCylinder& grab = MakeCylinder(c.direction);
        const Vector2 press = ScreenOf(grab.transform().position());
        reachedTarget = reachedStart = startedMoving = 0;
        // The pointer rests on the piece for a frame before the press, so the press point is this
        // position and the offsets are measured from it.
        pointer().MouseMove(press);
        Step(Dt);
        PressOn(grab);
        EXPECT_EQ(startedMoving, 1);
        pointer().MouseMove(press + c.offset);
        StepFrames(10, Dt); // a third of a second
        // Progress is not held to 0..1 during a drag: ten frames the wrong way give -1 although
        // the piece stays at its start. Release sets it to exactly 0 or 1 and raises one event.
        EXPECT_NEAR(grab.progress, c.out ? 1.0f : -1.0f, 1e-4f) << int(c.direction) << " " << c.offset.x;
        const Vector3 expected = c.out ? grab.targetPt->position() : grab.startPt->position();
        EXPECT_NEAR((grab.transform().position() - expected).magnitude(), 0, 1e-4f);
        ReleaseOn(grab);
        EXPECT_EQ(reachedTarget, c.out ? 1 : 0);
        EXPECT_EQ(reachedStart, c.out ? 0 : 1);
        EXPECT_EQ(grab.progress, c.out ? 1.0f : 0.0f);
        // Retires this cylinder so it does not keep reacting to the pointer in the next case.
        grab.gameObject().SetActive(false);
    }
}

TEST_F(ReloadViewTest, AnOvershootIsUndoneBeforeTheCylinderMovesBackAndARelaseAtSixtyPercentSnapsOut) {
    GrabReloadCylinder& grab = MakeCylinder(dragDirection::left);
    const Vector2 press = ScreenOf(grab.transform().position());
    pointer().MouseMove(press);
    Step(Dt);
    PressOn(grab);
    pointer().MouseMove(press + Vector2{-30, 0});
    // Fifteen frames give 1.5, half a unit past the end. Three frames back leave 1.2, which still
    // shows as fully out; three more reach 0.9, and the piece at last leaves its end.
    StepFrames(15, Dt);
    EXPECT_NEAR(grab.progress, 1.5f, 1e-4f);
    pointer().MouseMove(press + Vector2{30, 0});
    StepFrames(3, Dt);
    EXPECT_NEAR(grab.progress, 1.2f, 1e-4f);
    EXPECT_NEAR((grab.transform().position() - grab.targetPt->position()).magnitude(), 0, 1e-4f)
        << "still at the end while above 1";
    StepFrames(3, Dt);
    EXPECT_LT(grab.transform().position().x, grab.startPt->position().x);
    EXPECT_GT(grab.transform().position().x, grab.targetPt->position().x);
    ReleaseOn(grab);

    // Progress is set by hand to hit the limit from both sides: 0.6 itself counts as out, and
    // anything just below falls back to closed.
    for (float progress : {0.6f, 0.5999f}) {
        grab.progress = progress;
        reachedTarget = reachedStart = 0;
        grab.MouseUp(press);
        EXPECT_EQ(reachedTarget, progress >= 0.6f ? 1 : 0) << progress;
        EXPECT_EQ(reachedStart, progress >= 0.6f ? 0 : 1) << progress;
    }
}

TEST_F(ReloadViewTest, ASpentCaseTakesASecondToComeOutAndOnlyASpentChamberAnswersAPress) {
    BulletSlot& spent = MakeChamber("Spent", {0, 0, 1}, bulletState::Stale);
    BulletSlot& loaded = MakeChamber("Loaded", {0.05f, 0, 1}, bulletState::Full);
    BulletSlot& empty = MakeChamber("Empty", {-0.05f, 0, 1}, bulletState::Empty);
    spent.ToggleInteractable(true);
    EXPECT_TRUE(spent.collider->enabled());
    loaded.ToggleInteractable(true);
    EXPECT_FALSE(loaded.collider->enabled()) << "with the cylinder out only spent chambers are clickable";

    const Quaternion upright = spent.transform().localRotation();
    PressOn(spent);
    StepSeconds(0.4f, Dt);
    // If this press restarted the ejection it would finish at 1.4 s, and the chamber would still
    // be spent at the 1.1 s check below. At 0.9 s the first one is not done yet.
    PressOn(spent); // a second click on the way out starts no second ejection
    StepSeconds(0.5f, Dt);
    EXPECT_EQ(spent.state, bulletState::Stale) << "still spent while the case comes out";
    StepSeconds(0.2f, Dt);
    EXPECT_EQ(spent.state, bulletState::Empty);
    // Extra time for anything still running to finish, so a late change of tilt or state would be
    // caught.
    StepSeconds(1.2f, Dt);
    EXPECT_NEAR(Quaternion::Angle(spent.transform().localRotation(), upright), 0, 0.01f) << "not left tilted";
    EXPECT_FALSE(spent.full->activeSelf());
    EXPECT_FALSE(spent.collider->enabled());

    // A full and an empty chamber are pressed the same way and given more than the second an
    // ejection takes, yet neither state nor round position may change.
    for (BulletSlot* slot : {&loaded, &empty}) {
        const bulletState before = slot->state;
        const Vector3 round = slot->full->transform().localPosition();
        PressOn(*slot);
        StepSeconds(1.1f, Dt);
        EXPECT_EQ(slot->state, before);
        EXPECT_EQ(slot->full->transform().localPosition(), round);
    }
}

TEST_F(ReloadViewTest, ADraggedBulletLoadsTheFirstEmptyChamberItTouchesOnceAndOnlyWhileARoundIsLeft) {
    // Two empty chambers on the same spot: one bullet touching both in one step loads one of them.
    BulletSlot& first = MakeChamber("First", {0, 0, 1}, bulletState::Empty);
    // The three chambers are 0.02 wide and lie within 0.004 of each other, so a bullet brought to
    // x = 0.002 overlaps them all in the same step. The full one in the middle must neither take
    // the round nor stop the others from doing so.
    BulletSlot& second = MakeChamber("Second", {0.004f, 0, 1}, bulletState::Empty);
    BulletSlot& full = MakeChamber("Full", {0.002f, 0, 1}, bulletState::Full);
    // Starts 0.1 away, clear of the chambers, so nothing can load before the drag.
    BulletGrab& bullet = MakeBullet({0.1f, 0, 1});
    bullet.ScreenPointReference = &first.gameObject();
    RevolverInteractable::Bullets = 1;
    Step(Dt);

    pointer().MouseMove(ScreenOf(bullet.transform().position()));
    Step(Dt);
    PressOn(bullet);
    EXPECT_TRUE(bullet.isDragging);
    // The chambers react to the drag on the next step, not within the press, so their colliders
    // are checked after it.
    Step(Dt);
    EXPECT_TRUE(first.collider->enabled()) << "a dragged bullet makes the empty chambers catch it";
    EXPECT_FALSE(full.collider->enabled());
    pointer().MouseMove(ScreenOf({0.002f, 0, 1}));
    StepFrames(3, Dt);

    // Which chamber wins depends on contact order, so the test counts loaded chambers instead of
    // naming one.
    const int loaded = (first.state == bulletState::Full) + (second.state == bulletState::Full);
    EXPECT_EQ(loaded, 1) << "one bullet, one round";
    EXPECT_EQ(RevolverInteractable::Bullets, 0);
    EXPECT_EQ(countChanges, 1);
    EXPECT_FALSE(bullet.isDragging) << "the bullet went in";
    EXPECT_NEAR((bullet.transform().localPosition() - bullet.defaultPosition).magnitude(), 0, 1e-5f)
        << "and it snaps back to rest while the pointer is still held";
    // The load has already ended the drag, so this late release must not load again or leave an
    // empty chamber catching bullets.
    ReleaseOn(bullet);
    Step(Dt);
    EXPECT_FALSE(first.collider->enabled() && first.state == bulletState::Empty);

    // With the reserve at 0 a drag over the remaining empty chamber loads nothing.
    BulletSlot& last = first.state == bulletState::Empty ? first : second;
    // The bullet is back at rest, so the pointer has to return to it before a second drag can
    // start.
    pointer().MouseMove(ScreenOf(bullet.transform().position()));
    Step(Dt);
    PressOn(bullet);
    pointer().MouseMove(ScreenOf(last.transform().position()));
    StepFrames(3, Dt);
    EXPECT_EQ(last.state, bulletState::Empty);
    EXPECT_EQ(RevolverInteractable::Bullets, 0) << "the reserve never goes below 0";
    ReleaseOn(bullet);
}

TEST_F(ReloadViewTest, WithTouchControlsAMissingTouchLeavesTheLastPointerPosition) {
    MobileController::isTouchControls = true;
    GrabReloadCylinder& grab = MakeCylinder(dragDirection::left);
    // The press state is set by hand to follow touch 1. That is a position in the list of touches,
    // not a finger id: with fingers 10 and 11 down it means the second one, at 200, 50.
    grab.PointerId = 1;
    grab.Pressed = true;
    pointer().TouchDown(10, {100, 100});
    pointer().TouchDown(11, {200, 50});
    Step(Dt);
    EXPECT_EQ(grab.PointerOld, (Vector2{200, 50}));
    pointer().TouchUp(11, {200, 50});
    // One step takes in the lifted finger and another runs with finger 10 alone, when entry 1 of
    // the list no longer exists. The position must stay and the movement read as zero, not as a
    // jump.
    Step(Dt);
    Step(Dt);
    EXPECT_EQ(grab.PointerOld, (Vector2{200, 50})) << "touch 1 is gone: the last position stands";
    EXPECT_EQ(grab.TouchDist, Vector2::zero());

    // A drag pressed by the remaining touch alone reads that same last position, not a missing touch.
    PressOn(grab);
    // The new drag starts from the kept position, so its first frame has no false offset from
    // finger 10 at 100, 100.
    EXPECT_EQ(grab.prevPos, (Vector3{200, 50, 0}));
    ReleaseOn(grab);
}

} // namespace
} // namespace nh::test
