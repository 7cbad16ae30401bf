/*
 * Stands the player before the hatch, checks the prompt, presses E once and expects the hatch to
 * shrink. How far it is open is read from its vertical scale.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "interactables/DoorKillerSlide.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The store room's hatch starts shut, as its prompt says, and the first E slides it open.
class StoreRoomHatchTest : public HouseScenario {};

TEST_F(StoreRoomHatchTest, TheHatchStartsShutAndTheFirstUseOpensIt) {
    LoadHouse();
    Play(0.7f);
    GameObject* player = GameObject::Find("Player");
    GameObject* hatch = GameObject::Find("Hatch");
    ASSERT_TRUE(player && hatch);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
    ASSERT_TRUE(body && look);
    // Measured before the key press, so the later check is relative: from 0.6 the hatch must end
    // below 0.3.
    const float shutHeight = hatch->transform().localScale().y;
    EXPECT_NEAR(shutHeight, 0.6f, 1e-4f) << "not slid open at the start";

    StandFacing(*player, *body, hatch->transform().position(), {0, 0, 0}, 1.3f);
    // Checked before the press, because E acts on whatever the player is looking at; a failure
    // here means bad aim, not a stuck hatch.
    ASSERT_EQ(look->currentlyLookingAt.Get(), hatch->GetComponent<OrsolinClone::StateInteractable>());
    EXPECT_EQ(look->interactionTextPsx.Get()->text, "Open the hatch");
    Press("E");
    Play(3);
    EXPECT_LT(hatch->transform().localScale().y, shutHeight * 0.5f) << "the first use opens it";
    EXPECT_TRUE(hatch->GetComponent<OrsolinClone::DoorKillerSlide>()->openByPlayer);
}

} // namespace
} // namespace nh::test
