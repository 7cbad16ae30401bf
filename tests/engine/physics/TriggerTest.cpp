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
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Spawned"}));
}

TEST_F(TriggerTest, StaticCollidersDoNotSetOffStaticTriggers) {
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
    Physics::IgnoreLayerCollision(0, 9, false);
    Steps(1);
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Mover"}));
}

TEST_F(TriggerTest, ACallbackMayDestroyOrDisableAnything) {
    auto& second = Box("Second", {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f});
    Body(second, true);
    MoveIn();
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
    body.transform().SetPosition({0, 0, -3});
    Steps(1);
    EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"trigger-enter Hand"}));
    EXPECT_EQ(bodyLog.events, (std::vector<std::string>{"trigger-enter Volume"}));
}

} // namespace nh::test
