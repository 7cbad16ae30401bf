/*
 * Checks that maze triggers react to the object tagged as the avatar and ignore another one. A
 * listener component subscribes to the triggers' static events and writes each call as a short
 * string into one list, which the tests compare with what they expect. Most tests call the enter
 * handler directly with a collider; the last lets the physics step find the contact. The fixture
 * adds the handlers when it is built and removes them when it is destroyed, so subscriptions do
 * not pass from one test to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/util/Probability.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/SceneEvent.h"
#include "tests/support/WorldFixture.h"
#include "world/maze/EventTrigger2d.h"
#include "world/maze/HealthPickupZuv.h"
#include "world/maze/RoomChangeZuv.h"
#include "world/maze/ScareSoundTriggerZuv.h"
#include "world/maze/ZuvExit.h"
#include "world/maze/ZuvKey.h"

namespace {

using nh::GameObject;

// Counts what the maze's triggers raise.
struct Listener : nh::Component {
    // Shared by all the handlers and kept in call order, so a comparison of the whole list also
    // catches an extra or repeated event.
    std::vector<std::string> heard;
    // Writes the enum's number, so the expected strings depend on its values: blue reads "key 2"
    // and yellow "key 1".
    void Key(const ZuvKey::KeyType& key) { heard.push_back("key " + std::to_string(int(key))); }
    void Exit() { heard.push_back("exit"); }
    void NoKeysExit() { heard.push_back("no-keys exit"); }
    void Health(const int& lives) { heard.push_back("lives " + std::to_string(lives)); }
    void Scare() { heard.push_back("scare"); }
    void Room(const int& room) { heard.push_back("room " + std::to_string(room)); }
};

class ZuvTriggersTest : public nh::test::WorldFixture {
protected:
    ZuvTriggersTest() : listener(Make("Controller").AddComponent<Listener>()) {
        ZuvKey::KeyPickupEvent.Add(&listener, &Listener::Key);
        ZuvExit::ExitLevelEvent.Add(&listener, &Listener::Exit);
        ZuvExit::NoKeysExitEvent.Add(&listener, &Listener::NoKeysExit);
        HealthPickupZuv::HealthPickupEvent.Add(&listener, &Listener::Health);
        ScareSoundTriggerZuv::PlayScareSoundEvent.Add(&listener, &Listener::Scare);
        RoomChangeZuv::RoomChangeEvent.Add(&listener, &Listener::Room);
        avatar.SetTag("PlayerZuv");
        // Keeps this collider far from the avatar and the triggers, so that in a physics step only
        // the avatar can touch them.
        stranger.transform().SetPosition({100, 0, 0});
    }
    ~ZuvTriggersTest() override {
        // The events are static and outlive the fixture; a handler left behind would be called on
        // a listener from a finished test.
        ZuvKey::KeyPickupEvent.Remove(&listener, &Listener::Key);
        ZuvExit::ExitLevelEvent.Remove(&listener, &Listener::Exit);
        ZuvExit::NoKeysExitEvent.Remove(&listener, &Listener::NoKeysExit);
        HealthPickupZuv::HealthPickupEvent.Remove(&listener, &Listener::Health);
        ScareSoundTriggerZuv::PlayScareSoundEvent.Remove(&listener, &Listener::Scare);
        RoomChangeZuv::RoomChangeEvent.Remove(&listener, &Listener::Room);
    }

    template <class T>
    T& Trigger() {
        GameObject& object = Make("Trigger");
        // A trigger collider reports entry without blocking the body, which the physics test
        // needs. Tests that call the handler directly do not depend on it.
        object.AddComponent<nh::BoxCollider2D>().SetIsTrigger(true);
        return object.AddComponent<T>();
    }

    // Members are initialised in the order declared here, so each object must stay above the
    // collider reference that is made from it.
    Listener& listener;
    GameObject& avatar = Make("Avatar");
    nh::CircleCollider2D& avatarBody = avatar.AddComponent<nh::CircleCollider2D>();
    GameObject& stranger = Make("Killer");
    nh::CircleCollider2D& strangerBody = stranger.AddComponent<nh::CircleCollider2D>();
};

TEST_F(ZuvTriggersTest, EachTriggerRaisesItsEventForTheAvatarAloneAndTakesItselfAwayWhenSpent) {
    struct Case {
        const char* name;
        nh::Component* trigger;
        std::vector<std::string> raised;
        // False for triggers that deactivate their own object once the avatar has entered.
        bool staysActive;
    };
    auto& blue = Trigger<ZuvKey>();
    blue.key = ZuvKey::KeyType::blue;
    auto& keyed = Trigger<ZuvExit>();
    auto& open = Trigger<ZuvExit>();
    // The flag chooses which of the two exit events is raised; it does not hold the event back.
    // The exit above keeps the default and raises the other one.
    open.needKey = false;
    auto& heart = Trigger<HealthPickupZuv>();
    heart.lives = 2;
    auto& doorway = Trigger<RoomChangeZuv>();
    doorway.roomNext = 3;
    auto& sure = Trigger<ScareSoundTriggerZuv>();
    // The two extreme probabilities make the roll certain either way, so the test needs no random
    // seed.
    sure.prob = Probability::Type::Always100;
    auto& never = Trigger<ScareSoundTriggerZuv>();
    never.prob = Probability::Type::Never0;
    const Case cases[] = {
        {"key", &blue, {"key 2"}, false},
        {"keyed exit", &keyed, {"exit"}, true},
        {"exit without keys", &open, {"no-keys exit"}, true},
        {"health", &heart, {"lives 2"}, false},
        {"doorway", &doorway, {"room 3"}, true},
        {"scare that always plays", &sure, {"scare"}, false},
        {"scare whose roll fails is gone all the same", &never, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table stores plain components, while the enter handler is reached through the
        // contact interface, so the cast crosses from one base class to the other and gives null
        // if a trigger lacks it.
        auto* contact = dynamic_cast<nh::ContactListener*>(c.trigger);
        ASSERT_NE(contact, nullptr);
        listener.heard.clear();
        // The stranger goes first, while the trigger is still active. After the avatar's entry a
        // spent trigger is inactive, and a check that the stranger left it alone would mean
        // nothing.
        contact->OnTriggerEnter2D(strangerBody);
        EXPECT_TRUE(listener.heard.empty());
        EXPECT_TRUE(c.trigger->gameObject().activeSelf());
        contact->OnTriggerEnter2D(avatarBody);
        EXPECT_EQ(listener.heard, c.raised);
        EXPECT_EQ(c.trigger->gameObject().activeSelf(), c.staysActive);
    }
}

TEST_F(ZuvTriggersTest, ARaiseWithNobodyListeningDoesNothing) {
    ZuvKey::KeyPickupEvent.Remove(&listener, &Listener::Key);
    auto& key = Trigger<ZuvKey>();
    key.OnTriggerEnter2D(avatarBody);
    EXPECT_FALSE(key.gameObject().activeSelf());
    // Restores the subscription so that the destructor's Remove has a matching handler.
    ZuvKey::KeyPickupEvent.Add(&listener, &Listener::Key);
}

TEST_F(ZuvTriggersTest, TheEventTriggerCallsWhatTheSceneBinds) {
    auto& trigger = Trigger<EventTrigger2d>();
    int calls = 0;
    trigger.TriggerEnterEvent.AddListener([&] { ++calls; });
    trigger.OnTriggerEnter2D(strangerBody);
    trigger.OnTriggerEnter2D(avatarBody);
    // Two entries but one call: the stranger's did not count.
    EXPECT_EQ(calls, 1);
}

TEST_F(ZuvTriggersTest, TheAvatarWalkingIntoAKeyTakesItThroughThePhysicsStep) {
    auto& key = Trigger<ZuvKey>();
    key.key = ZuvKey::KeyType::yellow;
    key.transform().SetPosition({3, 0, 0});
    auto& body = avatar.AddComponent<nh::Rigidbody2D>();
    // Without this the avatar would fall away from the key's height before reaching it.
    body.SetGravityScale(0);
    StepFrames(2);
    EXPECT_TRUE(listener.heard.empty());
    body.SetVelocity({10, 0});
    // At 10 units per second the avatar's centre needs 0.3 s to cover the 3 units to the key, and
    // less to touch its edge. The 20 frames have to last long enough for that if the frame time
    // changes.
    StepFrames(20);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"key 1"}));
    EXPECT_FALSE(key.gameObject().activeSelf());
}

} // namespace
