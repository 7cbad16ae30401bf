/*
 * Checks objects the player can drag, and the extra rules for doors that swing into a blocker. The
 * first fixture builds a movable while it sleeps, so its lock, drag and prompts are settled when
 * it wakes; interacting starts a move and a hub event ends it for every enabled movable. The
 * second fixture adds a hinge, a trigger leaf and kinematic volumes, then steps physics so that
 * contacts set moveLimit and playerCollide. Those two flags decide whether an unlocked door is
 * frozen or handed back to physics.
 */
#include "interactables/MoveInteractable.h"

#include <string>

#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/DoorOpenByKiller.h"
#include "tests/interactables/InteractableFixture.h"
#include "tests/support/RecordingScrape.h"

namespace nh::test {
namespace {

using OrsolinClone::DoorOpenByKiller;
using OrsolinClone::MoveInteractable;

class MoveInteractableTest : public InteractableFixture {
protected:
    static constexpr float Dt = 0.035f;

    // A movable with a body, filled by `fill` before it wakes.
    template <class Fill>
    MoveInteractable& Movable(const std::string& name, Fill fill) {
        // The fill callback runs after the defaults below and before activation, so it can
        // override any of them and the component still wakes with the final values.
        GameObject* object = nullptr;
        auto& movable = Dormant<MoveInteractable>(object, name);
        object->AddComponent<BoxCollider>();
        object->AddComponent<Rigidbody>().SetDrag(0.5f);
        // The prompts resolve to "Open the cabinet" at rest, "Close the cabinet" while moving and
        // "It's locked" on a refusal.
        movable.stationaryStrGUID = Open;
        movable.movingStrGUID = Close;
        movable.cantMoveStrGUID = Locked;
        fill(*object, movable);
        object->SetActive(true);
        return movable;
    }
    MoveInteractable& Movable(const std::string& name) {
        return Movable(name, [](GameObject&, MoveInteractable&) {});
    }
    // Positive yaw turns +x towards -z, the way the door tests open their door, so a larger value
    // means further open.
    static float Yaw(const Transform& t) { return t.localEulerAngles().y; }
};

TEST_F(MoveInteractableTest, TheLockDecidesTheBodyThePromptAndWhetherTheObjectMoves) {
    // The object moves in just one of the four combinations: it may move and is not frozen when
    // let go. Either flag alone is enough to make the body kinematic and refuse the player.
    struct Case {
        bool canMove, freeze;
        bool moves;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        MoveInteractable& movable = Movable("Crate", [&](GameObject&, MoveInteractable& m) {
            m.canMove = c.canMove;
            m.freezeIfNotDragging = c.freeze;
        });
        int refusals = 0;
        movable.CantMoveEvent.AddListener([&] { ++refusals; });
        const std::string what = std::to_string(c.canMove) + std::to_string(c.freeze);
        auto& body = *movable.GetComponent<Rigidbody>();
        EXPECT_EQ(body.isKinematic(), !c.moves) << what;
        EXPECT_EQ(body.useGravity(), c.moves) << what;
        EXPECT_EQ(movable.isMoveInteractable, c.moves) << what;
        // The resting prompt is the same for locked and free objects; the lock shows in the text
        // only after an attempt.
        EXPECT_EQ(movable.InteractionString, "Open the cabinet") << what;
        movable.Interact();
        EXPECT_EQ(movable.ismoving, c.moves) << what;
        EXPECT_EQ(movable.InteractionString, c.moves ? "Close the cabinet" : "It's locked") << what;
        EXPECT_EQ(refusals, c.moves ? 0 : 1) << what;
    }
    MoveInteractable& movable = Movable("Crate");
    // The lock can also change after waking, and the body and the interactable flag have to follow
    // at once.
    movable.SetCanMove(false);
    EXPECT_TRUE(movable.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(movable.isMoveInteractable);
    movable.SetDoorBlockCollide(false); // frees the body, leaves the lock alone
    EXPECT_FALSE(movable.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(movable.CanMove());
}

TEST_F(MoveInteractableTest, ADoorInAnyLetterCaseGetsDoorDragAndOtherObjectsKeepTheirs) {
    const std::pair<const char*, float> cases[] = {{"Door", 3}, {"HeavyDOORLeft", 3}, {"Wardrobe", 0.5f}};
    // The name is searched for "door" anywhere and in any case, so "HeavyDOORLeft" matches. A
    // match replaces the drag of 0.5 that Movable set with 3.
    for (const auto& [name, drag] : cases) EXPECT_EQ(Movable(name).GetComponent<Rigidbody>()->drag(), drag) << name;
}

TEST_F(MoveInteractableTest, TheFirstReleaseResetsEveryMovableAndSilencesTheirScrapesForGood) {
    auto withSound = [](GameObject& object, MoveInteractable&) {
        object.AddComponent<RecordingScrape>().SendAlertNoise = true;
    };
    MoveInteractable& held = Movable("Door", withSound);
    MoveInteractable& other = Movable("Wardrobe", withSound);
    MoveInteractable& disabled = Movable("Chair", withSound);
    // The object stays active and only the component is disabled, which is enough to take it out
    // of the hub event.
    disabled.SetEnabled(false);
    // Two movables are held at the same time to show that the release is not tied to a single
    // target.
    held.Interact();
    other.Interact();
    ASSERT_EQ(held.InteractionString, "Close the cabinet");

    // The release reaches every enabled movable, whatever the player looked at.
    Message::InteractionReleasePlayer.Raise();
    for (MoveInteractable* m : {&held, &other}) {
        EXPECT_FALSE(m->ismoving);
        EXPECT_EQ(m->InteractionString, "Open the cabinet");
        EXPECT_FALSE(RecordingScrape::Of(m->physicsAudioMoving).SendAlertNoise);
    }
    EXPECT_TRUE(RecordingScrape::Of(disabled.physicsAudioMoving).SendAlertNoise)
        << "a disabled movable does not hear it";

    // Taking hold again restores the alert radius but not the noise flag.
    held.physicsAudioMoving->AlertRadiusZero();
    held.Interact();
    EXPECT_EQ(RecordingScrape::Of(held.physicsAudioMoving).actualAlertRadius, 4.0f);
    EXPECT_FALSE(RecordingScrape::Of(held.physicsAudioMoving).SendAlertNoise);

    // A language change puts the base prompt up; the next release brings the stationary text back.
    Language(1);
    Message::InteractionReleasePlayer.Raise();
    EXPECT_EQ(held.InteractionString, "Abrir el armario");
}

TEST_F(MoveInteractableTest, ADoorLockedInTheSceneIsLockedAgainAfterAnAgentPassed) {
    MoveInteractable& locked = Movable("Door", [](GameObject& object, MoveInteractable& m) {
        // The lock is set before the object wakes, and LockAgain is expected to carry that
        // starting state; the unlocked door below is the counterpart.
        m.canMove = false;
        object.AddComponent<DoorOpenByKiller>();
    });
    MoveInteractable& free =
        Movable("Door", [](GameObject& object, MoveInteractable&) { object.AddComponent<DoorOpenByKiller>(); });
    EXPECT_TRUE(locked.GetComponent<DoorOpenByKiller>()->LockAgain);
    EXPECT_FALSE(free.GetComponent<DoorOpenByKiller>()->LockAgain);
}

// A door on the door layer whose trigger leaf reaches 1 m along +x from its hinge at the origin, a blocker
// volume it swings into, and the player's door sphere.
class DoorStopTest : public MoveInteractableTest {
protected:
    MoveInteractable& Door(bool canMove = true) {
        return Movable("Door", [canMove](GameObject& object, MoveInteractable& m) {
            object.SetLayer(MoveInteractable::DoorLayer);
            // Centre 0.5 with width 1 makes the leaf run from x = 0 at the hinge to x = 1, and
            // from the floor to a height of 2.
            auto& leaf = *object.GetComponent<BoxCollider>();
            leaf.SetCenter({0.5f, 1, 0});
            leaf.SetSize({1, 2, 0.1f});
            leaf.SetIsTrigger(true);
            object.AddComponent<HingeJoint>().SetAxis(Vector3::up());
            m.canMove = canMove;
        });
    }
    GameObject& Volume(const std::string& name, int layer, Vector3 at) {
        GameObject& volume = Make(name);
        volume.SetLayer(layer);
        volume.transform().SetPosition(at);
        volume.AddComponent<BoxCollider>().SetSize({0.2f, 2, 0.2f});
        // A kinematic body neither falls nor gets pushed, so a volume stays where the test puts it
        // and still takes part in contacts.
        volume.AddComponent<Rigidbody>().SetIsKinematic(true);
        return volume;
    }
    // Swings the door (turning +x towards -z) until it meets the blocker; false when it never does.
    bool SwingIntoBlocker(MoveInteractable& door) {
        auto& body = *door.GetComponent<Rigidbody>();
        Step(Dt);
        body.SetAngularVelocity({0, 2, 0});
        // At 2 rad/s a step of 0.035 s turns the door about 4 degrees. Sixty steps would cover
        // some 240 degrees without drag, so the limit ends the loop only when the blocker is
        // missed.
        for (int i = 0; i < 60 && !door.moveLimit; ++i) Step(Dt);
        return door.moveLimit;
    }
};

TEST_F(DoorStopTest, AnUnheldDoorFreezesAtTheBlockerWhileThePlayerTouchesAndEasesBackOnceLeftAlone) {
    MoveInteractable& door = Door();
    auto& body = *door.GetComponent<Rigidbody>();
    // The blocker lies 0.9 m from the hinge, within the leaf's reach of 1 m, at about 56 degrees.
    // Its width and the step size shift the contact angle, hence the loose bounds below.
    GameObject& blocker = Volume("Blocker", MoveInteractable::DoorBlockerLayer, {0.5f, 1, -0.75f});
    // The sphere starts on the +z side, away from the swing, so the first contact is with the
    // blocker alone.
    GameObject& sphere = Volume("DoorSphere", MoveInteractable::PlayerDoorSphere, {0.9f, 1, 0.6f});
    ASSERT_TRUE(SwingIntoBlocker(door));

    const float contactYaw = Yaw(door.transform());
    EXPECT_GT(contactYaw, 20.0f);
    EXPECT_LT(contactYaw, 80.0f);
    EXPECT_TRUE(body.isKinematic()) << "frozen at once";
    // Freezing also puts the hinge position back exactly, so drift gathered while swinging cannot
    // build up.
    EXPECT_EQ(door.transform().position(), door.originalPos);
    EXPECT_NEAR(door.transform().localRotation().eulerAngles().x, 0, 0.01f) << "turned about the vertical only";

    // This spot is 45 degrees round and 0.57 m out, next to where the leaf stopped. As long as it
    // touches, the door must stay frozen at its contact angle.
    sphere.transform().SetPosition({0.4f, 1, -0.4f}); // the player leans on the frozen door
    StepFrames(10, Dt);
    EXPECT_TRUE(door.playerCollide);
    EXPECT_TRUE(body.isKinematic());
    EXPECT_FLOAT_EQ(Yaw(door.transform()), contactYaw);

    sphere.transform().SetPosition({5, 1, 5}); // the player steps back
    StepFrames(2, Dt);
    EXPECT_FALSE(door.playerCollide);
    EXPECT_FALSE(body.isKinematic()) << "back to physics";
    EXPECT_LT(Yaw(door.transform()), contactYaw) << "turned a little towards closed";
    // The way back is gradual: after two steps less than a tenth of the contact angle may be gone.
    EXPECT_GT(Yaw(door.transform()), contactYaw * 0.9f);

    // The limit flag ends only when the blocker is out of contact; easing back a little does not
    // clear it by itself.
    blocker.transform().SetPosition({5, 1, -5});
    StepFrames(2, Dt);
    EXPECT_FALSE(door.moveLimit);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_EQ(door.transform().position(), door.originalPos);
}

TEST_F(DoorStopTest, OnlyADoorLayerObjectFollowsTheRuleAndALockedDoorStaysLockedAgainstItsBlocker) {
    MoveInteractable& crate = Door();
    // Everything but the layer matches a real door, so the layer alone must keep the blocker rule
    // from applying.
    crate.gameObject().SetLayer(0);
    Volume("Blocker", MoveInteractable::DoorBlockerLayer, {0.5f, 1, -0.75f});
    for (int i = 0; i < 60 && Yaw(crate.transform()) < 90; ++i) {
        // The velocity is renewed on each step to overcome the drag and carry the leaf past the
        // blocker's angle of 56 degrees.
        crate.GetComponent<Rigidbody>()->SetAngularVelocity({0, 2, 0});
        Step(Dt);
    }
    EXPECT_FALSE(crate.moveLimit);
    EXPECT_FALSE(crate.GetComponent<Rigidbody>()->isKinematic());
    // Removed at once, because the next door uses the same hinge position. The blocker stays and
    // serves that door too.
    world().DestroyImmediate(crate.gameObject());

    MoveInteractable& locked = Door(false);
    // 55 degrees puts the leaf inside the blocker, so the contact exists from the start and no
    // swing is needed.
    locked.transform().SetLocalRotation(Quaternion::Euler(0, 55, 0)); // left locked against the blocker
    StepFrames(5, Dt);
    EXPECT_TRUE(locked.moveLimit);
    EXPECT_TRUE(locked.GetComponent<Rigidbody>()->isKinematic()) << "the rule frees only an unlocked door";
    EXPECT_FALSE(locked.CanMove());
}

} // namespace
} // namespace nh::test
