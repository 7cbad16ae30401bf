/*
 * Takes the inventory ring from opening to closing and checks the selection, the layout of the
 * slots, the labels and what the player ends up holding. Items go in through the inventory, a
 * change to the Inventory mode opens the screen, turns move the selection with the empty hand as
 * the last slot, and a take or drop leads back to the earlier mode some frames later. Ring and
 * inventory share their points and canvas, so the fixture wires both. The waits between calls
 * matter, because turns, item changes and the ring's rise run over several frames.
 */
#include "player/InventoryCarousel.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/language/LanguageController.h"
#include "core/ui/UIHighlightCheck.h"
#include "engine/ui/Graphic.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::InventoryCarousel;
using OrsolinClone::ItemInteractable;
using Tessoral::Tools::Language::LanguageController;

// Names of the demo house's key, bottle and book, in the shipped texts.
constexpr const char* KeyName = "b7c2e1d0-3a4f-4c5e-8d9a-1f2e3d4c5b01";
constexpr const char* BottleName = "b7c2e1d0-3a4f-4c5e-8d9a-1f2e3d4c5b02";
constexpr const char* BookName = "b7c2e1d0-3a4f-4c5e-8d9a-1f2e3d4c5b03";

class RingItem : public ItemInteractable {
public:
    int equips = 0, unequips = 0, inventories = 0, throws = 0;
    // Returned by CanDropItem; a test sets it to false to have the drop refused.
    bool dropClear = true;
    void Equip() override { ++equips; }
    void Unequip() override { ++unequips; }
    void OnInventory() override { ++inventories; }
    void Throw(Vector3) override {
        ++throws;
        transform().SetParent(nullptr, true);
    }
    bool CanDropItem(Vector3, Vector3) override { return dropClear; }
};

// The mode rig with the ring: a spinner with ten points, its camera, the screen's canvas and labels
// and a menu button; the shipped texts in English.
class InventoryCarouselTest : public ModeRig {
public:
    // Public because a test names it as &InventoryCarouselTest::Flash: gtest puts the test body in
    // a derived class, and from there C++ does not let a protected member's address be taken
    // through the base.
    void Flash() { ++flashes; } // the invalid-action marker

protected:
    InventoryCarouselTest() {
        Tessoral::Tools::Language::LanguageTranslation english;
        english.TranslationIdx = 0;
        // The active language is set through a static call and not on the rig, so each test sets
        // it before labels are compared with looked-up texts.
        LanguageController::SetActiveLanguage(english);

        inventory->r = refs;
        carousel = &player->AddComponent<InventoryCarousel>();
        carousel->inventory = inventory;
        GameObject& rig = Make("Rig", &player->transform());
        rig.transform().SetLocalPosition({0, -30, 0});
        spinner = &Make("Spinner", &rig.transform()).transform();
        for (int i = 0; i < 10; ++i) {
            points.push_back(&Make("ItemPt" + std::to_string(i), spinner).transform());
            // Both lists hold the same ten transforms, so points[i] in a test is the very place
            // the inventory has for slot i.
            inventory->itemPts.push_back(points.back());
        }
        carousel->spinner = spinner;
        carousel->spinnerRadius = 0.5f;
        carousel->emptyItemMesh = &Make("EmptyHand", &rig.transform()).transform();
        GameObject& cameraObject = Make("CarouselCamera", &rig.transform());
        carousel->camInventory = &cameraObject.AddComponent<Camera>();
        // Camera and canvas start inactive, as on a closed screen, so a test can see that opening
        // switches them on.
        cameraObject.SetActive(false);
        canvas = &Make("CarouselCanvas");
        canvas->SetActive(false);
        carousel->canvas = canvas;
        // The same object as the ring's canvas, so both sides agree on whether the screen is open.
        inventory->inventoryCanvas = canvas;
        name = &Make("Name", &canvas->transform()).AddComponent<nh::Text>();
        description = &Make("Description", &canvas->transform()).AddComponent<nh::Text>();
        carousel->ItemTextUi = name;
        carousel->DescriptionTextUi = description;
        arrows = &Make("Arrows", &canvas->transform());
        carousel->arrowsUi = arrows;
        menuButton = &Make("MenuBtn", &canvas->transform()).AddComponent<UIHighlightCheck>();
        carousel->MenuBtn = menuButton;
    }

    RingItem& Item(const std::string& objectName, const char* nameGuid) {
        RingItem& item = Make(objectName).AddComponent<RingItem>();
        item.InteractionStringGUID = nameGuid;
        item.InventoryScale = {0.5f, 0.5f, 0.5f};
        item.InitialScale = {1, 1, 1};
        return item;
    }
    void Carry(std::initializer_list<RingItem*> carried) {
        for (RingItem* item : carried) {
            ASSERT_TRUE(inventory->PickupItem(item));
            // A picked-up item comes into the hand over several frames; the wait lets that finish
            // before the next pick-up, and the last item carried ends up held.
            StepSeconds(1.0f);
        }
    }
    void Open() {
        // The order counts: the mode change switches the maps off, so they are turned on after it,
        // and only then does a frame run.
        states->ChangeState(States::Inventory);
        LiveMaps();
        Step();
    }
    // The mode machine switches the map categories off in this mode; the input device state turns the
    // default ones back on every frame, as it does in the house.
    void LiveMaps() { input->player().SetMapsEnabled(true, "Default"); }
    float SpinnerYaw() const {
        // Euler angles are read as 0 to 360; folding 270 to -90 lets a quarter turn either way be
        // told by its sign.
        float yaw = spinner->localRotation().eulerAngles().y;
        return yaw > 180 ? yaw - 360 : yaw;
    }
    ItemInteractable* Held() const { return inventory->EquippedItem.Get(); }
    static std::string Tr(const char* guid) { return LanguageController::GetStringForEntryByGUID(guid); }

    InventoryCarousel* carousel = nullptr;
    Transform* spinner = nullptr;
    std::vector<Transform*> points;
    GameObject* canvas = nullptr;
    nh::Text* name = nullptr;
    nh::Text* description = nullptr;
    GameObject* arrows = nullptr;
    UIHighlightCheck* menuButton = nullptr;
    int flashes = 0;
};

TEST_F(InventoryCarouselTest, OpeningLaysTheItemsOnTheRingAndSelectsTheOneInHand) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName), &book = Item("Book", BookName);
    Carry({&key, &bottle, &book});
    // Number keys count from 1, so 2 brings in the bottle, which is at index 1.
    inventory->NumberKeyItemChange(2);
    StepSeconds(1.0f);
    ASSERT_EQ(Held(), &bottle);

    Open();
    EXPECT_TRUE(inventory->IsCarouselOpen());
    EXPECT_TRUE(carousel->camInventory->gameObject().activeSelf());
    // Three items and the empty hand make four slots, 90 degrees apart, with the hand last at
    // index 3. Slot 1 is selected, so the spinner stands at -90, which cancels the slot's own +90.
    // The label counts items only and from 1, hence 2/3.
    EXPECT_EQ(carousel->totalSlots, 4);
    EXPECT_EQ(carousel->handSlot, 3);
    EXPECT_EQ(carousel->itemSelected(), 1);
    EXPECT_EQ(name->text, Tr(BottleName) + " 2/3");
    EXPECT_TRUE(arrows->activeSelf());
    EXPECT_NEAR(SpinnerYaw(), -90, 0.01f);
    // Slots a quarter turn apart, each half a metre out from the spinner; the selected one spins.
    for (int slot : {0, 2, 3}) {
        EXPECT_NEAR(points[slot]->localEulerAngles().y, slot * 90.0f, 0.01f) << slot;
        EXPECT_NEAR(Vector3::Distance(points[slot]->position(), spinner->position()), 0.5f, 0.001f) << slot;
    }
    // The selected point has already spun away from its 90 degrees, which is why the loop above
    // leaves it out.
    EXPECT_GT(std::fabs(points[1]->localEulerAngles().y - 90.0f), 1.0f);
    for (RingItem* item : {&key, &bottle, &book}) {
        EXPECT_TRUE(item->gameObject().activeSelf());
        EXPECT_EQ(item->transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(item->inventories, 1);
    }
    EXPECT_EQ(book.transform().parent(), points[2]);
    EXPECT_EQ(carousel->emptyItemMesh->parent(), points[3]);
    EXPECT_EQ(carousel->emptyItemMesh->localPosition(), Vector3(0, 1, 0));
    // The spinner rises from where closing left it.
    StepSeconds(0.5f);
    EXPECT_EQ(spinner->localPosition(), Vector3::zero());
}

TEST_F(InventoryCarouselTest, WithNothingCarriedTheRingIsTheEmptyHandAlone) {
    Begin();
    Open();
    EXPECT_EQ(carousel->totalSlots, 1);
    EXPECT_EQ(carousel->itemSelected(), 0);
    EXPECT_FALSE(arrows->activeSelf());
    EXPECT_EQ(name->text, "Empty hands");
    EXPECT_EQ(description->text, "");
    carousel->turnSpinner(1);
    StepSeconds(1.0f);
    EXPECT_EQ(carousel->itemSelected(), 0);
}

TEST_F(InventoryCarouselTest, TurningWrapsAroundTheEmptyHandTheShortWayAndIgnoresTurnsUntilItEnds) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName), &book = Item("Book", BookName);
    Carry({&key, &bottle, &book});
    inventory->NumberKeyItemChange(1);
    StepSeconds(1.0f);
    Open();
    StepSeconds(0.5f);
    ASSERT_EQ(carousel->itemSelected(), 0);

    carousel->turnSpinner(-1, true);
    // One back from slot 0 wraps to slot 3. Selection and label change at once while the spinner
    // is still on its way, and isBusy is set for that time.
    EXPECT_EQ(carousel->itemSelected(), 3);
    EXPECT_EQ(name->text, "Empty hands");
    EXPECT_TRUE(inventory->isBusy);
    carousel->turnSpinner(-1, true); // still turning
    EXPECT_EQ(carousel->itemSelected(), 3);
    StepSeconds(0.2f);
    // The turn is under way after 0.2 s and over by 0.7 s. Going from 0 to 90 keeps the yaw
    // positive, while the long way round would start out negative.
    const float midway = SpinnerYaw();
    EXPECT_GT(midway, 1.0f) << "a quarter turn forward, not three quarters back";
    EXPECT_LT(midway, 89.0f);
    StepSeconds(0.5f);
    EXPECT_FALSE(inventory->isBusy);
    EXPECT_NEAR(SpinnerYaw(), 90, 0.01f);
    EXPECT_NEAR(points[0]->localEulerAngles().y, 0, 0.01f) << "the point left is put back to its angle";

    // From the empty hand at 3 the turns lead to 0, 1, 0, 3 and 2, so the wrap is crossed in both
    // directions.
    struct Turn {
        float axis;
        int selected;
        std::string name;
    };
    for (const Turn& turn :
         {Turn{1, 0, Tr(KeyName) + " 1/3"}, Turn{1, 1, Tr(BottleName) + " 2/3"}, Turn{-1, 0, Tr(KeyName) + " 1/3"},
          Turn{-1, 3, "Empty hands"}, Turn{-1, 2, Tr(BookName) + " 3/3"}}) {
        carousel->turnSpinner(turn.axis);
        StepSeconds(0.7f);
        EXPECT_EQ(carousel->itemSelected(), turn.selected);
        EXPECT_EQ(name->text, turn.name);
    }
}

TEST_F(InventoryCarouselTest, TakingTheSelectionEquipsItAndGoesBackToTheModeBeforeWithItInHand) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    Open();
    carousel->turnSpinner(-1, true); // from the bottle to the key
    StepSeconds(0.7f);
    ASSERT_EQ(carousel->itemSelected(), 0);
    const int keyEquips = key.equips;

    input->injected()->KeyDown("E");
    Step();
    EXPECT_EQ(Held(), &key);
    EXPECT_EQ(key.equips, keyEquips + 1);
    EXPECT_GE(bottle.unequips, 1);
    EXPECT_EQ(states->StateCheck(), States::Inventory) << "the mode goes back a frame later";
    Step();
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_FALSE(inventory->IsCarouselOpen());
    input->injected()->KeyUp("E");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &key);
    EXPECT_TRUE(key.gameObject().activeSelf());
    EXPECT_EQ(key.transform().parent(), holder);
    EXPECT_FALSE(bottle.gameObject().activeSelf());
    EXPECT_EQ(bottle.transform().parent(), holder);
    EXPECT_EQ(bottle.transform().localScale(), Vector3(1, 1, 1));
    // A carried item that is not in the hand waits under the holder, hidden, half a metre down and
    // at its full scale again.
    EXPECT_EQ(bottle.transform().localPosition(), Vector3(0, -0.5f, 0));
    EXPECT_FALSE(inventory->isBusy);
}

TEST_F(InventoryCarouselTest, TakingTheEmptyHandLeavesTheHandsEmptyAfterClosing) {
    Begin();
    RingItem& key = Item("Key", KeyName);
    Carry({&key});
    Open();
    // One item and the empty hand make two slots, so a single turn from 0 reaches handSlot at 1.
    carousel->turnSpinner(1);
    StepSeconds(0.7f);
    ASSERT_EQ(carousel->itemSelected(), carousel->handSlot);
    carousel->equipSelected();
    StepSeconds(1.0f);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(key.gameObject().activeSelf());
    // Empty hands do not mean an empty inventory: the key is put away but still carried.
    EXPECT_EQ(inventory->items.size(), 1u);
}

TEST_F(InventoryCarouselTest, PressesOfTakeOrDropWhileOneIsPendingAreIgnored) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    Open();
    const int equips = bottle.equips;
    input->injected()->KeyDown("E");
    Step(); // taken; the mode goes back next frame
    input->injected()->KeyDown("Space");
    input->injected()->KeyDown("G");
    Step(); // both pressed in the frame the take is still pending
    for (const char* key : {"E", "Space", "G"}) input->injected()->KeyUp(key);
    StepSeconds(1.0f);
    EXPECT_EQ(bottle.equips, equips + 2) << "the take and the change routine on closing";
    EXPECT_EQ(states->StateCheck(), States::Normal) << "a second return would have reopened the screen";
    EXPECT_EQ(bottle.throws, 0);
    EXPECT_EQ(Held(), &bottle);
    EXPECT_EQ(inventory->items.size(), 2u);

    // A pending drop takes no take and no second drop, and the next opening starts free.
    Open();
    carousel->dropSelected();
    carousel->equipSelected();
    carousel->dropSelected();
    EXPECT_EQ(bottle.equips, equips + 2) << "the pending drop let no take through";
    StepSeconds(1.0f);
    EXPECT_EQ(bottle.throws, 1);
    EXPECT_EQ(inventory->items.size(), 1u);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    Open();
    // Opening again has to clear the pending mark, or the ring would go on ignoring takes and
    // drops.
    EXPECT_FALSE(carousel->actionPending());
    carousel->equipSelected();
    EXPECT_TRUE(carousel->actionPending());
}

TEST_F(InventoryCarouselTest, ClosingTheScreenWhileADropWaitsCancelsItAndTheScreenStaysClosed) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    Open();
    // G goes down one frame before Tab, so the drop is already waiting when the screen closes;
    // closing has to win, with nothing thrown and both items kept.
    input->injected()->KeyDown("G");
    Step(); // the drop waits a frame
    input->injected()->KeyUp("G");
    input->injected()->KeyDown("Tab");
    Step(); // the inventory key closes the screen in that frame
    input->injected()->KeyUp("Tab");
    StepSeconds(1.0f);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_FALSE(inventory->IsCarouselOpen());
    EXPECT_EQ(bottle.throws, 0);
    EXPECT_EQ(Held(), &bottle);
    EXPECT_EQ(inventory->items.size(), 2u);
}

TEST_F(InventoryCarouselTest, DroppingTheSelectionThrowsItFromTheDropPointAndRestoresItsScale) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    Open();
    StepSeconds(0.5f);
    // Two items give the slots key 0, bottle 1 and hand 2, so one turn from the held bottle
    // reaches the hand and the next one the key.
    carousel->turnSpinner(1); // the empty hand: nothing to drop
    StepSeconds(0.7f);
    carousel->dropSelected();
    StepSeconds(0.5f);
    EXPECT_EQ(states->StateCheck(), States::Inventory);
    EXPECT_EQ(key.throws + bottle.throws, 0);

    carousel->turnSpinner(1); // the key
    StepSeconds(0.7f);
    carousel->dropSelected();
    // A drop goes in stages: the call itself puts the key in the hand, the next frame throws it
    // and takes it off the list, and the frame after that returns the mode.
    EXPECT_EQ(Held(), &key);
    EXPECT_EQ(key.equips, 1) << "a drop does not equip";
    Step();
    EXPECT_EQ(key.throws, 1);
    EXPECT_EQ(inventory->items.size(), 1u);
    Step();
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_EQ(key.transform().localScale(), Vector3(1, 1, 1));
    StepSeconds(1.0f);
    // The bottle is still carried, but it does not move up into the empty hand.
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(InventoryCarouselTest, ARefusedDropKeepsTheSelectionAndBringsItIntoTheHandOnClosing) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    // Inside a TEST_F body `this` is a derived class, so it is cast to the class that owns Flash.
    // The same pair has to be removed below, since the event outlives this fixture and would keep
    // a pointer to it.
    OrsolinClone::pReferences::InvalidX.Add(static_cast<InventoryCarouselTest*>(this), &InventoryCarouselTest::Flash);
    Open();
    StepSeconds(0.5f);
    carousel->turnSpinner(-1, true);
    StepSeconds(0.7f);
    key.dropClear = false; // something right in front of the camera
    carousel->dropSelected();
    StepSeconds(1.5f);
    OrsolinClone::pReferences::InvalidX.Remove(static_cast<InventoryCarouselTest*>(this),
                                               &InventoryCarouselTest::Flash);
    // The refusal marks the invalid action once and still closes the screen, now with the key in
    // the hand instead of the bottle.
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(key.throws, 0);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_EQ(Held(), &key);
    EXPECT_TRUE(key.gameObject().activeSelf());
    EXPECT_EQ(inventory->items.size(), 2u);
}

TEST_F(InventoryCarouselTest, TakePressesBelongToTheMenuButtonWhileItIsHighlighted) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    Open();
    carousel->turnSpinner(-1, true);
    StepSeconds(0.7f);
    PointerEventData pointer;
    // While the pointer is on the button a take does nothing: the key is selected, yet the bottle
    // stays in the hand and the screen stays open.
    menuButton->OnPointerEnter(pointer);
    carousel->equipSelected();
    StepSeconds(0.5f);
    EXPECT_EQ(states->StateCheck(), States::Inventory);
    EXPECT_EQ(Held(), &bottle);

    menuButton->OnPointerExit(pointer);
    carousel->equipSelected();
    StepSeconds(0.5f);
    EXPECT_EQ(Held(), &key);
}

TEST_F(InventoryCarouselTest, TheInventoryKeyOpensAndClosesTheScreenAndItsKeysLiveOnlyWhileOpen) {
    Begin();
    RingItem &key = Item("Key", KeyName), &bottle = Item("Bottle", BottleName);
    Carry({&key, &bottle});
    interaction->UiCanvasToggle(true);
    Press("Tab");
    ASSERT_EQ(states->StateCheck(), States::Inventory);
    // Press has changed the mode and the maps went off with it, so they are turned on by hand
    // before the ring's keys are tried.
    LiveMaps();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_FALSE(body->canMove) << "play is locked while the ring is open";
    // From the bottle at 1, D leads to the empty hand at 2, A back to 1, and a wheel step of -1 on
    // to the key at 0.
    Press("D");
    StepSeconds(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 2);
    Press("A");
    StepSeconds(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 1);
    input->injected()->MouseWheel(-1);
    Step();
    StepSeconds(0.7f);
    EXPECT_EQ(carousel->itemSelected(), 0);

    Press("Tab");
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FALSE(carousel->camInventory->gameObject().activeSelf());
    // Closing leaves the spinner a quarter of a metre low, the place from which the next opening
    // raises it.
    EXPECT_NEAR(spinner->localPosition().y, -0.25f, 1e-5f);
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &bottle) << "closing without taking keeps the hand as it was";
    Press("G"); // the drop key reaches the ring no more
    EXPECT_EQ(carousel->itemSelected(), 0);
}

} // namespace
} // namespace nh::test
