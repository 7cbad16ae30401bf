#include <gtest/gtest.h>

#include "core/language/LanguageController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "interactables/decl/ItemInteractable.h"
#include "player/Inventory.h"
#include "player/InventoryCarousel.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::Inventory;
using OrsolinClone::InventoryCarousel;
using OrsolinClone::ItemInteractable;
using OrsolinClone::PlayerStates;
using Tessoral::Tools::Language::LanguageController;
using Tessoral::Tools::Language::LanguageTranslation;

// The inventory ring in the house, driven by the keyboard: Tab opens and closes it, A and D turn it, E takes
// the selection into the hand.
class InventoryCarouselInHouseTest : public HouseScenario {
protected:
    ~InventoryCarouselInHouseTest() override { Language(0); }

    static void Language(int index) {
        LanguageTranslation language;
        language.TranslationIdx = index;
        LanguageController::SetActiveLanguage(language);
    }
    static ItemInteractable* Item(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<ItemInteractable>() : nullptr;
    }
    std::string NameLine() const { return carousel->ItemTextUi ? carousel->ItemTextUi->text : "(no name line)"; }

    Inventory* inventory = nullptr;
    InventoryCarousel* carousel = nullptr;
    PlayerStates* states = nullptr;
};

TEST_F(InventoryCarouselInHouseTest, PickUpTwoItemsOpenTheRingTurnItTakeTheFirstAndClose) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    inventory = player->GetComponent<Inventory>();
    carousel = player->GetComponentInChildren<InventoryCarousel>(true);
    states = player->GetComponent<PlayerStates>();
    ASSERT_TRUE(inventory && carousel && states);
    ASSERT_EQ(carousel->inventory.Get(), inventory);
    ItemInteractable* key = Item("SpareKey");
    ItemInteractable* book = Item("Book");
    ASSERT_TRUE(key && book);

    key->Interact();
    Play(1.5f);
    book->Interact();
    Play(1.5f);
    ASSERT_EQ(inventory->items.size(), 2u);
    ASSERT_EQ(inventory->EquippedItem.Get(), book);

    Press("Tab");
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Inventory);
    EXPECT_TRUE(inventory->IsCarouselOpen());
    EXPECT_TRUE(carousel->camInventory->gameObject().activeInHierarchy());
    EXPECT_EQ(carousel->itemSelected(), 1);
    EXPECT_EQ(NameLine(), book->ItemInteractionString() + " 2/3");
    EXPECT_FALSE(book->ItemInteractionString().empty());
    EXPECT_EQ(book->transform().parent(), inventory->totalItemPts[1].Get());

    Press("A");
    Play(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 0);
    EXPECT_EQ(NameLine(), key->ItemInteractionString() + " 1/3");
    EXPECT_FALSE(carousel->DescriptionTextUi->text.empty()) << "the key's examine text";

    Press("E");
    Play(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FALSE(inventory->IsCarouselOpen());
    EXPECT_FALSE(carousel->camInventory->gameObject().activeInHierarchy());
    EXPECT_EQ(inventory->EquippedItem.Get(), key);
    EXPECT_TRUE(key->gameObject().activeInHierarchy());
    EXPECT_FALSE(book->gameObject().activeInHierarchy());
    auto* refs = player->GetComponent<OrsolinClone::pReferences>();
    EXPECT_EQ(key->transform().parent(), refs->itemHolder.Get());

    // In Spanish, the empty hand: two turns on from the key. Tab closes without changing the hand.
    Language(1);
    Press("Tab");
    Press("D");
    Play(0.7f);
    Press("D");
    Play(0.7f);
    EXPECT_EQ(carousel->itemSelected(), carousel->handSlot);
    EXPECT_EQ(NameLine(), "Manos vacías");
    Press("Tab");
    Play(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_EQ(inventory->EquippedItem.Get(), key);
}

} // namespace
} // namespace nh::test
