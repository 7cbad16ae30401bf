#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Graphic.h"
#include "interactables/ItemInteractable.h"
#include "interactables/Radar.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

int noises = 0;
void OnNoise(const nh::Vector3&, const float& radius) {
    if (radius == 1.0f) ++noises;
}

// The radar lies in the kitchen; held, its screen shows the store room's walker as a blinking blip, and
// carried near it the beeps are noises.
class RadarInHouseTest : public nh::test::HouseScenario {
protected:
    void SetUp() override {
        noises = 0;
        Message::Detectable::NoiseMadeEvent.Add(&OnNoise);
        LoadHouse();
        Play(0.5f);
        kit = nh::GameObject::Find("RadarKit");
        player = nh::GameObject::Find("Player");
        ASSERT_TRUE(kit && player);
        screen = Child(kit, "RadarScreen");
        pickup = Child(kit, "Radar");
        ASSERT_TRUE(screen && pickup);
    }
    void TearDown() override { Message::Detectable::NoiseMadeEvent.Remove(&OnNoise); }

    nh::GameObject* kit = nullptr;
    nh::GameObject* player = nullptr;
    nh::GameObject* screen = nullptr;
    nh::GameObject* pickup = nullptr;
};

TEST_F(RadarInHouseTest, HeldItShowsTheWalkerAndBeepsNearIt) {
    EXPECT_FALSE(screen->activeSelf());
    auto* item = pickup->GetComponent<OrsolinClone::ItemInteractable>();
    ASSERT_NE(item, nullptr);
    item->Interact(); // picked up and, with empty hands, equipped
    Play(1.0f);
    ASSERT_TRUE(screen->activeSelf()) << "the screen shows while the radar is held";
    auto* radar = screen->GetComponent<Radar>();
    ASSERT_NE(radar, nullptr);
    ASSERT_TRUE(radar->target3);
    // Beside the store room's closet, where the walker paces.
    player->transform().SetPosition({-6.0f, 0.0f, 4.8f});
    bool blinked = false;
    for (int i = 0; i < 150; ++i) {
        PlayFrames(1);
        blinked = blinked || (radar->blip3Image && radar->blip3Image->enabled());
    }
    EXPECT_TRUE(blinked);
    EXPECT_GT(noises, 0) << "every beep near the walker is a noise at the radar";
    EXPECT_FALSE(radar->blipImage->enabled()) << "no killer in this house: its blip stays hidden";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

} // namespace
