/*
 * Plays the inventory ring in the loaded house through three kinds of input, keyboard, touch and
 * gamepad, and reads back the player's state, the selected slot and the item in hand. The touch
 * and pad tests start from a shared set-up that takes a key and then a book and keeps the
 * component pointers; the keyboard test does these steps itself, so that it can check the links
 * and the item count on the way. Input is injected through keys(), and frames have to be played
 * after it before a result is read.
 */
#include <gtest/gtest.h>

#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "interactables/ItemInteractable.h"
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
    // The language is set by a static call, not through the world, so the Spanish chosen in the
    // keyboard test would outlast it. The destructor also runs when an ASSERT ends a test early.
    ~InventoryCarouselInHouseTest() override { Language(0); }

    // The house with the key and the book carried, the book in hand.
    void CarryKeyAndBook() {
        LoadHouse();
        // The touch test taps at fixed pixel positions, which only meet the buttons on a screen of
        // this size.
        UiSystem::Of(world()).SetScreenSize({1280, 720});
        Language(0);
        Play(0.5f);
        GameObject* player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        inventory = player->GetComponent<Inventory>();
        carousel = player->GetComponentInChildren<InventoryCarousel>(true);
        states = player->GetComponent<PlayerStates>();
        ASSERT_TRUE(inventory && carousel && states);
        key = Item("SpareKey");
        book = Item("Book");
        ASSERT_TRUE(key && book);
        // The order matters: the key taken first gets slot 0 and the book slot 1, and the item
        // taken last is the one in hand. The ring opens on the item in hand, so the tests count
        // their turns from slot 1.
        key->Interact();
        Play(1.5f);
        book->Interact();
        Play(1.5f);
        ASSERT_EQ(inventory->EquippedItem.Get(), book);
    }
    // Press and release each get two frames, so that they are seen as separate events and not lost
    // within one frame.
    void Tap(int finger, Vector2 at) {
        keys().TouchDown(finger, at);
        PlayFrames(2);
        keys().TouchUp(finger, at);
        PlayFrames(2);
    }
    // The element goes back to 0 after the push, so one call stands for one push: a single -1 on
    // the stick turns the ring by one slot.
    void Pad(const char* element, float value) {
        keys().JoystickElement(0, element, value);
        PlayFrames(2);
        keys().JoystickElement(0, element, 0);
        PlayFrames(2);
    }

    static void Language(int index) {
        LanguageTranslation language;
        language.TranslationIdx = index;
        LanguageController::SetActiveLanguage(language);
    }
    // Gives null both when the object is missing and when it lacks the component, so callers need
    // a single check.
    static ItemInteractable* Item(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<ItemInteractable>() : nullptr;
    }
    std::string NameLine() const { return carousel->ItemTextUi ? carousel->ItemTextUi->text : "(no name line)"; }

    Inventory* inventory = nullptr;
    InventoryCarousel* carousel = nullptr;
    PlayerStates* states = nullptr;
    ItemInteractable* key = nullptr;
    ItemInteractable* book = nullptr;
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
    // The line shows the slot counted from one and the number of places: slot 1 reads as 2, and
    // two items plus the empty hand make 3.
    EXPECT_EQ(NameLine(), book->ItemInteractionString() + " 2/3");
    EXPECT_FALSE(book->ItemInteractionString().empty());
    // While the ring is open an item hangs from the ring point with its own slot number, not from
    // the hand.
    EXPECT_EQ(book->transform().parent(), inventory->totalItemPts[1].Get());
    Renderer* bookRenderer = book->gameObject().GetComponent<Renderer>();
    ASSERT_NE(bookRenderer, nullptr);
    EXPECT_EQ(bookRenderer->material().color(), Color::white()) << "the book shows in its own colour on the ring";

    Press("A");
    // Gives the turn time to end before the selection and the texts are read. A counts down, here
    // from slot 1 to slot 0.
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
    // Of the carried items only the equipped one stays active once the ring has closed; the book
    // is still in the inventory but hidden.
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
    // D counts up, from slot 0 to 1 and then to 2, the place after the two items, which is the
    // empty hand.
    EXPECT_EQ(carousel->itemSelected(), carousel->handSlot);
    EXPECT_EQ(NameLine(), "Manos vacías");
    Press("Tab");
    Play(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    // The empty hand was selected when the ring closed, yet the key is still held: turning alone
    // changes nothing, it takes E to equip the selection.
    EXPECT_EQ(inventory->EquippedItem.Get(), key);
}

TEST_F(InventoryCarouselInHouseTest, OnATouchScreenTheRingHasButtonsToTurnTakeAndGoBack) {
    CarryKeyAndBook();
    Tap(1, {800, 600}); // reveals the overlay and presses nothing
    ASSERT_TRUE(MobileController::isTouchControls);
    Tap(2, {1200, 640}); // the overlay's inventory button
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Inventory);
    ASSERT_TRUE(carousel->touchButtonsUi && carousel->touchButtonsUi->activeInHierarchy());
    Tap(3, {140, 396}); // previous
    Play(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 0);
    Tap(4, {1140, 396}); // next
    Play(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 1);
    // Goes back to slot 0 before taking. The book was already in hand, so taking slot 1 would not
    // show that the button changes anything.
    Tap(5, {140, 396});
    Play(0.7f);
    Tap(6, {1160, 260}); // take
    Play(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_EQ(inventory->EquippedItem.Get(), key);
    // The same spot serves twice: with the ring shut it is the overlay's inventory button, and
    // with the ring open it is the back button tapped next.
    Tap(7, {1200, 640});
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Inventory);
    Tap(8, {1200, 640}); // the ring's own back button
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
}

TEST_F(InventoryCarouselInHouseTest, WithAPadTheDPadOpensTheStickTurnsAndTheTriggerTakes) {
    CarryKeyAndBook();
    keys().ConnectJoystick(0);
    PlayFrames(2);
    Pad("D-Pad Up", 1);
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Inventory);
    // The touch buttons belong to touch play, so they have to stay hidden when the ring is opened
    // from a pad.
    EXPECT_FALSE(carousel->touchButtonsUi->activeInHierarchy());
    // A push to the left counts down like A on the keyboard, from the book in slot 1 to the key in
    // slot 0.
    Pad("Left Stick X", -1);
    Play(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 0);
    Pad("Right Trigger", 1);
    Play(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_EQ(inventory->EquippedItem.Get(), key);
}

} // namespace
} // namespace nh::test
