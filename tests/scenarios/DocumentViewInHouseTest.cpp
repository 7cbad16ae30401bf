#include <gtest/gtest.h>

#include "core/effects/CRT.h"
#include "core/hub/Message.h"
#include "engine/data/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The player's own document view in the shipped house: a picture handed over the hub fills the screen, the
// screen filter sharpens while it is up, and the menu button gives the game back.
class DocumentViewInHouseTest : public HouseScenario {};

TEST_F(DocumentViewInHouseTest, APictureFillsTheScreenSharpensTheCrtAndTheMenuButtonClosesIt) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
    auto* modes = player->GetComponent<OrsolinClone::PlayerStates>();
    ASSERT_TRUE(look && modes);
    CRT* crt = look->crtEffect.Get();
    Image* picture = look->documentImageUi.Get();
    ASSERT_TRUE(crt && picture);
    EXPECT_FALSE(look->documentCanvas.Get()->activeSelf());

    auto photo = Resources::Load<Sprite>("documents/letter-photo");
    ASSERT_NE(photo, nullptr);
    Message::DocumentInteractionEvent.Raise(photo);
    Play(0.2f);
    EXPECT_TRUE(look->documentCanvas.Get()->activeSelf());
    EXPECT_EQ(picture->sprite, photo);
    EXPECT_FLOAT_EQ(crt->LumaSharpen, 2.5f);
    EXPECT_EQ(modes->StateCheck(), OrsolinClone::PlayerStates::States::Cutscene);

    Press("Escape");
    Play(0.3f);
    EXPECT_FALSE(look->documentCanvas.Get()->activeSelf());
    EXPECT_FLOAT_EQ(crt->LumaSharpen, 1.05f);
    EXPECT_EQ(modes->StateCheck(), OrsolinClone::PlayerStates::States::Normal);
}

} // namespace
} // namespace nh::test
