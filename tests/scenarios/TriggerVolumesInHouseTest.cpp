/*
 * Walks the player through the house with real key input and checks that two scripted scares
 * respond to where the player is. The fixture loads the house, finds the player and offers a walk
 * that ends at a position instead of after a fixed time. One test samples the closet doors before,
 * just after and well after the slam, the other samples the kitchen lamp frame by frame in both
 * directions.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Light.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

// The house's scripted scares: walking into the bedroom slams the closet door shut (it swings open
// again 3 s later); passing the kitchen doorway makes the kitchen lamp flicker, every time.
class TriggerVolumesInHouseTest : public nh::test::HouseScenario {
protected:
    void SetUp() override {
        LoadHouse();
        player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        Play(1.0f);
    }
    nh::Vector3 Feet() const { return player->transform().position(); }
    // Holds `key` until the feet pass `limit` on the axis (or 8 s go by).
    template <class Passed>
    void WalkUntil(const char* key, Passed passed) {
        keys().KeyDown(key);
        // The limit of 240 frames is the 8 s at 30 frames a second. The key is released either
        // way, so a walk that falls short shows up in the caller's checks and doesn't hang.
        for (int i = 0; i < 240 && !passed(Feet()); ++i) PlayFrames(1);
        keys().KeyUp(key);
    }
    nh::GameObject* player = nullptr;
};

TEST_F(TriggerVolumesInHouseTest, TheClosetSlamsWhenThePlayerWalksIntoTheBedroomAndOpensAgain) {
    nh::GameObject* scares = nh::GameObject::Find("HouseScares");
    ASSERT_NE(scares, nullptr);
    nh::GameObject* shut = Child(scares, "ClosetDoorShut");
    nh::GameObject* open = Child(scares, "ClosetDoorOpen");
    ASSERT_TRUE(shut && open);
    EXPECT_FALSE(shut->activeSelf());
    WalkUntil("W", [](nh::Vector3 feet) { return feet.z > 5.6f; });
    Play(0.4f);
    EXPECT_TRUE(shut->activeSelf());
    EXPECT_FALSE(open->activeSelf());
    // Together with the 0.4 s above this reaches 3.4 s after the walk ended, past the 3 s for
    // which the door stays shut.
    Play(3.0f);
    EXPECT_FALSE(shut->activeSelf());
    EXPECT_TRUE(open->activeSelf());
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(TriggerVolumesInHouseTest, TheKitchenLampFlickersEachTimeThePlayerPassesTheDoorway) {
    nh::GameObject* kitchen = nh::GameObject::Find("Kitchen");
    ASSERT_NE(kitchen, nullptr);
    nh::GameObject* lampObject = Child(kitchen, "Lamp");
    ASSERT_NE(lampObject, nullptr);
    nh::Light* lamp = lampObject->GetComponent<nh::Light>();
    ASSERT_NE(lamp, nullptr);
    WalkUntil("W", [](nh::Vector3 feet) { return feet.z > -0.05f; });
    int offFrames = 0, flickers = 0;
    bool wasOn = true;
    // Counts dark frames and changes from on to off separately: on, off, off, on gives two dark
    // frames but one flicker. The previous state lives outside the lambda, so a dark spell that
    // spans two calls is counted once.
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            PlayFrames(1);
            const bool on = lamp->enabled();
            if (!on) ++offFrames;
            if (wasOn && !on) ++flickers;
            wasOn = on;
        }
    };
    keys().KeyDown("D");
    watch(70);
    keys().KeyUp("D");
    ASSERT_GT(Feet().x, 4.0f) << "into the kitchen";
    EXPECT_EQ(flickers, 1);
    EXPECT_GT(offFrames, 2);
    EXPECT_LT(offFrames, 15) << "a flicker, not a blackout";
    EXPECT_TRUE(lamp->enabled());
    keys().KeyDown("A");
    watch(70);
    keys().KeyUp("A");
    EXPECT_EQ(flickers, 2) << "it fires again on the way back";
}

} // namespace
