/*
 * Checks which pairs of colliders raise trigger events, on which side and in which step. The main
 * fixture keeps a still volume at the origin and a kinematic mover 10 m away; tests move, disable,
 * re-parent or destroy colliders and compare the text logs of both sides. Enters and stays are
 * found while stepping, whereas an exit caused by disabling a collider comes at once. Callbacks
 * that change the world during a step are covered too, and a table of cases settles where a sphere
 * really meets each shape.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class TriggerTest : public PhysicsFixture {
protected:
    // A trigger volume at the origin and a kinematic body far away that is moved into it.
    void SetUp() override {
        volume = &Trigger("Volume", {0, 0, 0}, {2, 2, 2});
        volumeLog = &Recorder(*volume);
        mover = &Box("Mover", {10, 0, 0});
        Body(*mover, true);
        moverLog = &Recorder(*mover);
    }
    void MoveIn() { mover->transform().SetPosition({0, 0, 0}); }
    BoxCollider* volume = nullptr;
    BoxCollider* mover = nullptr;
    ContactRecorder* volumeLog = nullptr;
    ContactRecorder* moverLog = nullptr;
};

TEST_F(TriggerTest, EnterThenStayEveryStepThenExitOnBothSides) {
    Steps(1);
    EXPECT_TRUE(volumeLog->events.empty());
    MoveIn();
    Steps(3);
    // Three steps give one enter and two stays: the step that raises the enter raises no stay.
    EXPECT_EQ(volumeLog->events,
              (std::vector<std::string>{"trigger-enter Mover", "trigger-stay Mover", "trigger-stay Mover"}));
    EXPECT_EQ(moverLog->events.front(), "trigger-enter Volume");
    mover->transform().SetPosition({10, 0, 0});
    Steps(2);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover");
    EXPECT_EQ(volumeLog->Count("trigger-exit Mover"), 1);
}

TEST_F(TriggerTest, DisablingDeactivatingOrDestroyingInsideGivesExitAndReEnablingGivesEnter) {
    MoveIn();
    Steps(2);
    mover->SetEnabled(false);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover") << "exit comes at once";
    Steps(2);
    EXPECT_EQ(volumeLog->Count("trigger-exit Mover"), 1);
    mover->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-enter Mover");
    EXPECT_EQ(volumeLog->Count("trigger-enter Mover"), 2);

    mover->gameObject().SetActive(false);
    EXPECT_EQ(volumeLog->Count("trigger-exit Mover"), 2);
    mover->gameObject().SetActive(true);
    Steps(1);
    EXPECT_EQ(volumeLog->Count("trigger-enter Mover"), 3);

    world().Destroy(mover->gameObject());
    Steps(1);
    EXPECT_EQ(volumeLog->Count("trigger-exit Mover"), 3);
    Steps(2);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover");
}

TEST_F(TriggerTest, DisablingTheVolumeGivesTheOtherSideAnExit) {
    MoveIn();
    Steps(1);
    volume->SetEnabled(false);
    EXPECT_EQ(moverLog->events.back(), "trigger-exit Volume");
}

TEST_F(TriggerTest, SpawningOrTeleportingIntoAVolumeGivesEnter) {
    auto& spawned = Box("Spawned", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    Body(spawned, true);
    Steps(1);
    // The mover is still far away, so the list holds just the body created inside, which never
    // crossed the border.
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Spawned"}));
}

TEST_F(TriggerTest, StaticCollidersDoNotSetOffStaticTriggers) {
    // The wall overlaps the volume from the start, but neither has a body, and a pair needs at
    // least one to raise events.
    Box("Wall", {0.5f, 0, 0});
    Steps(2);
    EXPECT_TRUE(volumeLog->events.empty());
}

TEST_F(TriggerTest, IgnoredLayerPairsSetOffNothing) {
    mover->gameObject().SetLayer(9);
    Physics::IgnoreLayerCollision(0, 9);
    MoveIn();
    Steps(2);
    EXPECT_TRUE(volumeLog->events.empty());
    // The mover has not moved since; lifting the ignore alone must make the next step raise the
    // enter.
    Physics::IgnoreLayerCollision(0, 9, false);
    Steps(1);
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Mover"}));
}

TEST_F(TriggerTest, ACallbackMayDestroyOrDisableAnything) {
    auto& second = Box("Second", {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f});
    Body(second, true);
    MoveIn();
    // The first enter destroys Second and switches the volume off, so the other enter of the same
    // step must be dropped. Either collider may come first, which is why the two counts are added.
    // The lambda refers to Second, and a disabled volume raises no further enter that would use it
    // again.
    volumeLog->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind == "trigger-enter") {
            world().DestroyImmediate(second.gameObject());
            volume->SetEnabled(false);
        }
    };
    Steps(3);
    EXPECT_EQ(volumeLog->Count("trigger-enter Mover") + volumeLog->Count("trigger-enter Second"), 1);
    EXPECT_EQ(volumeLog->Count("trigger-stay Mover"), 0);
}

TEST_F(TriggerTest, ColliderOnAChildOfABodyReportsToTheBodyToo) {
    GameObject& body = Make("Body");
    body.transform().SetPosition({10, 0, 0});
    Body(body.AddComponent<SphereCollider>(), true);
    auto& bodyLog = body.AddComponent<ContactRecorder>();
    GameObject& hand = Make("Hand", &body.transform());
    hand.AddComponent<SphereCollider>().SetRadius(0.2f);
    hand.transform().SetLocalPosition({0, 0, 3});
    // Puts the hand at z = -3 + 3 = 0, inside the volume, while the body's own sphere stays
    // outside at z = -3.
    body.transform().SetPosition({0, 0, -3});
    Steps(1);
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Hand"}));
    // The volume names the child it met, yet the recorder sits on the parent, which hears of it
    // through the body.
    EXPECT_EQ(bodyLog.events, (std::vector<std::string>{"trigger-enter Volume"}));
}

TEST_F(TriggerTest, APairAtRestKeepsStayingUntilEitherSideMovesOrChanges) {
    MoveIn();
    Steps(3);
    EXPECT_EQ(volumeLog->Count("trigger-stay Mover"), 2) << "nothing moved after the enter";
    volume->transform().SetPosition({0, 5, 0}); // the still side moves away
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover");
    volume->transform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-enter Mover");
    volume->SetSize({0.1f, 0.1f, 0.1f}); // now it misses the mover's box by a hair
    // The mover's top is at 0.5. A size of 0.1 centred at 0.56 starts at 0.51 and misses; a size
    // of 0.2 starts at 0.46 and overlaps, so the later resize alone must bring the enter.
    volume->transform().SetPosition({0, 0.56f, 0});
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover");
    volume->SetSize({0.2f, 0.2f, 0.2f});
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-enter Mover");
    volume->gameObject().SetLayer(9);
    Physics::IgnoreLayerCollision(0, 9);
    Steps(1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-exit Mover");
    Physics::IgnoreLayerCollision(0, 9, false);
}

TEST_F(TriggerTest, DisablingAndReEnablingInsideACallbackEntersAgainNextStep) {
    MoveIn();
    bool bounced = false;
    volumeLog->onEvent = [&](const std::string& kind, Collider&) {
        // Acts on the first stay only. Steps 1 and 2 give enter and stay, the toggle adds an exit
        // within step 2, and steps 3 and 4 give the second enter and stay: five events in four
        // steps.
        if (kind != "trigger-stay" || bounced) return;
        bounced = true;
        mover->SetEnabled(false);
        mover->SetEnabled(true);
    };
    Steps(4);
    EXPECT_EQ(volumeLog->events,
              (std::vector<std::string>{"trigger-enter Mover", "trigger-stay Mover", "trigger-exit Mover",
                                        "trigger-enter Mover", "trigger-stay Mover"}));
}

TEST_F(TriggerTest, DestroyingTheOtherSideInAStayGivesOneExitAndNothingAfter) {
    auto& second = Box("Second", {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f});
    Body(second, true);
    MoveIn();
    // The Ref reads as null once its object is destroyed, so later stays don't destroy it a second
    // time.
    Ref<Collider> doomed(&second);
    volumeLog->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind == "trigger-stay" && other.gameObject().name() == "Mover" && doomed.Get())
            world().DestroyImmediate(doomed->gameObject());
    };
    Steps(4);
    EXPECT_EQ(volumeLog->Count("trigger-exit Second"), 1);
    EXPECT_EQ(volumeLog->events.back(), "trigger-stay Mover");
    EXPECT_EQ(volumeLog->Count("trigger-stay Mover"), 3);
}

TEST_F(TriggerTest, AListenerAddedOrRemovedBetweenStepsIsHeardOrSilentFromThen) {
    MoveIn();
    Steps(2);
    auto& late = mover->gameObject().AddComponent<ContactRecorder>();
    Steps(1);
    EXPECT_EQ(late.events, (std::vector<std::string>{"trigger-stay Volume"}));
    world().DestroyImmediate(*moverLog);
    Steps(1);
    EXPECT_EQ(late.events.size(), 2u);
}

// Sphere pairs are decided from the shapes, not their bounds: a sphere at the corner of a turned box's
// bounds is outside the box.
struct SphereCase {
    const char* name;
    ColliderShape other;
    Vector3 spherePosition;
    bool overlaps;
};

class SphereTriggerTest : public PhysicsFixture, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(SphereTriggerTest, EntersOnlyWhenTheShapesMeet) {
    const SphereCase& c = GetParam();
    GameObject& target = Make("Target");
    // The turn of 45 degrees about y puts the box's upright edges on the x and z axes, 1.414 from
    // the centre, so its bounds are larger than the shape.
    target.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    switch (c.other) {
    case ColliderShape::Box: target.AddComponent<BoxCollider>().SetSize({2, 2, 2}); break;
    case ColliderShape::Capsule: {
        auto& capsule = target.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.5f);
        capsule.SetHeight(3);
        break;
    }
    default: target.AddComponent<SphereCollider>().SetRadius(1); break;
    }
    GameObject& sense = Make("Sense");
    auto& sphere = sense.AddComponent<SphereCollider>();
    sphere.SetRadius(0.3f);
    sphere.SetIsTrigger(true);
    Body(sphere, true);
    auto& log = Recorder(sphere);
    sense.transform().SetPosition(c.spherePosition);
    Steps(1);
    EXPECT_EQ(log.Count("trigger-enter Target"), c.overlaps ? 1 : 0) << c.name;
}

// The sphere's radius is 0.3. At (1.2, 0, 1.2) it is 1.70 from the centre in a direction where the
// box face is at 1, so a gap remains. In "sphere near" the distance is 1.27 against 1 + 0.3. The
// capsule's upper cap is centred at y = 1 with radius 0.5: (0, 1.75) lies 0.75 from it, within
// 0.8, and (0.6, 1.6) lies 0.85 from it, outside.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SphereTriggerTest,
    ::testing::Values(SphereCase{"box face", ColliderShape::Box, {1.0f + 0.29f, 0, 0}, true},
                      SphereCase{"box bounds corner", ColliderShape::Box, {1.2f, 0, 1.2f}, false},
                      SphereCase{"box corner reached", ColliderShape::Box, {0, 0, 1.414f + 0.25f}, true},
                      SphereCase{"sphere near", ColliderShape::Sphere, {0.9f, 0.9f, 0}, true},
                      SphereCase{"sphere bounds corner", ColliderShape::Sphere, {1.0f, 1.0f, 1.0f}, false},
                      SphereCase{"capsule cap", ColliderShape::Capsule, {0, 1.75f, 0}, true},
                      SphereCase{"capsule beside the cap", ColliderShape::Capsule, {0.6f, 1.6f, 0}, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(TriggerTest, AColliderParentedUnderABodyMovesWithItAndReportsToIt) {
    auto& item = Box("Item", {10, 0.5f, 0}, {0.2f, 0.2f, 0.2f});
    Steps(1);
    // The item has no body of its own; under the mover it becomes part of the mover's body and is
    // carried along to (0, 0.5, 0).
    item.transform().SetParent(&mover->transform());
    Steps(1);
    MoveIn();
    Steps(1);
    EXPECT_EQ(volumeLog->Count("trigger-enter Item"), 1) << "the item now moves with the body";
    EXPECT_EQ(moverLog->Count("trigger-enter Volume"), 2) << "once for the body's own box, once for the item";
    // Without a parent the item stays inside the volume but has no body, so the pair ends although
    // the shapes still overlap.
    item.transform().SetParent(nullptr);
    mover->transform().SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_EQ(volumeLog->Count("trigger-exit Item"), 1) << "left behind, a still item no longer meets the volume";
}

} // namespace nh::test
