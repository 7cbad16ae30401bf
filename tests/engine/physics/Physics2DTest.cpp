/*
 * Runs a moving 2D body against a trigger and a solid wall and checks what the trigger hears and
 * where the body stops. SetUp places both objects, the recorder on the trigger's object collects
 * callbacks during the steps, and the tests read its list afterwards. Distances follow from speed
 * times the fixture's step of 0.035 s.
 */
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

// Notes the other side's tag, not its name, in the order of arrival.
class Recorder2D : public Component, public ContactListener {
public:
    std::vector<std::string> events;
    void OnTriggerEnter2D(Collider2D& other) override { events.push_back("enter " + other.tag()); }
    void OnTriggerStay2D(Collider2D& other) override { events.push_back("stay " + other.tag()); }
    void OnTriggerExit2D(Collider2D& other) override { events.push_back("exit " + other.tag()); }
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class Physics2DTest : public PhysicsFixture {
protected:
    // The key spans x 2.5 to 3.5 and the avatar has radius 0.25, so they overlap while the
    // avatar's centre is between 2.25 and 3.75. Without gravity the avatar keeps to the line y =
    // 0.
    void SetUp() override {
        GameObject& avatarObject = Make("Avatar");
        avatarObject.SetTag("PlayerZuv");
        avatar = &avatarObject.AddComponent<Rigidbody2D>();
        avatar->SetGravityScale(0);
        avatarObject.AddComponent<CircleCollider2D>().SetRadius(0.25f);
        GameObject& keyObject = Make("Key");
        keyObject.transform().SetPosition({3, 0, 0});
        key = &keyObject.AddComponent<BoxCollider2D>();
        key->SetIsTrigger(true);
        keyLog = &keyObject.AddComponent<Recorder2D>();
    }
    // These point into objects the world owns; after an object is destroyed its pointer must not
    // be used.
    Rigidbody2D* avatar = nullptr;
    BoxCollider2D* key = nullptr;
    Recorder2D* keyLog = nullptr;
};

TEST_F(Physics2DTest, MovingBodyEntersStaysAndExitsATriggerWithTheOtherTag) {
    // Each step moves it 5 * 0.035 = 0.175.
    avatar->SetVelocity({5, 0});
    Steps(10); // reaches x = 1.75
    EXPECT_TRUE(keyLog->events.empty());
    EXPECT_NEAR(avatar->position().x, 1.75f, 0.05f);
    // The 13th step brings the centre to 2.275, past 2.25, which gives the enter; the 14th is
    // still inside and gives a stay.
    Steps(4);
    EXPECT_EQ(keyLog->Count("enter PlayerZuv"), 1);
    EXPECT_GE(keyLog->Count("stay PlayerZuv"), 1);
    // After 34 steps the centre is at 5.95, well past 3.75. The exit must be the last event, so no
    // stay may follow it.
    Steps(20);
    EXPECT_EQ(keyLog->events.back(), "exit PlayerZuv");
    EXPECT_EQ(keyLog->Count("exit PlayerZuv"), 1);
}

TEST_F(Physics2DTest, DisablingATriggerInsideGivesExitAndEnablingGivesEnterAgain) {
    avatar->transform().SetPosition({3, 0, 0});
    Steps(1);
    // The whole list is compared: the step that gives the enter must not give a stay as well.
    ASSERT_EQ(keyLog->events, (std::vector<std::string>{"enter PlayerZuv"}));
    key->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(keyLog->Count("exit PlayerZuv"), 1);
    key->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(keyLog->Count("enter PlayerZuv"), 2);
    // The recorder builds its line from the other collider's tag, so the destroyed avatar must
    // still be readable when the exit is delivered.
    world().Destroy(avatar->gameObject());
    Steps(1);
    EXPECT_EQ(keyLog->Count("exit PlayerZuv"), 2);
}

TEST_F(Physics2DTest, StaticWallsStopABody) {
    GameObject& wall = Make("Wall");
    wall.transform().SetPosition({-2, 0, 0});
    wall.AddComponent<BoxCollider2D>().SetSize({0.5f, 4});
    avatar->SetVelocity({-3, 0});
    // Unhindered it would get to -4.2. The wall's face is at -1.75, so with its radius of 0.25 the
    // avatar should rest near -1.5.
    Steps(40);
    EXPECT_GT(avatar->position().x, -1.8f);
    EXPECT_LT(avatar->position().x, -1.4f);
    EXPECT_EQ(Physics2D::OverlapPoint({-2, 1}), wall.GetComponent<Collider2D>());
}

} // namespace nh::test
