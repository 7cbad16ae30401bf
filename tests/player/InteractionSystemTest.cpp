/*
 * Drives the player's look-at interaction and checks what it targets, which prompt it shows and
 * where a press or release ends up. Some tests place boxes before the camera and let a ray pass
 * find them; others set currentlyLookingAt by hand and skip the ray. The target, the held item,
 * the player's mode and the open carousel then decide between using, interacting and doing
 * nothing. Counting subclasses record the calls, and a second fixture adds labels, canvases and
 * the document view.
 */
#include "player/InteractionSystem.h"

#include <string>

#include "core/effects/CRT.h"
#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "interactables/DragRigidbody.h"
#include "interactables/StateInteractable.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::DragRigidbody;
using OrsolinClone::DynamicItemStateInteractable;
using OrsolinClone::Interactable;
using OrsolinClone::InteractionSystem;
using OrsolinClone::ItemInteractable;
using OrsolinClone::StateInteractable;

// A target that counts what the look-at interaction calls on it.
class CountingTarget : public Interactable {
public:
    // The overrides only count and do not call the base, so its own effects stay out of the
    // numbers a test reads.
    int interacts = 0, releases = 0, displayChecks = 0, fsmUpdates = 0;
    void Interact() override { ++interacts; }
    void Release() override { ++releases; }
    void DisplayCheck() override { ++displayChecks; }
    void UpdateFSM() override { ++fsmUpdates; }
};

class CountingItem : public ItemInteractable {
public:
    int uses = 0, useStops = 0, interacts = 0;
    void Use() override { ++uses; }
    void UseStop() override { ++useStops; }
    void Interact() override { ++interacts; }
};

class CountingDrag : public DragRigidbody {
public:
    int defaults = 0;
    void ForceDefaultPhysics() override { ++defaults; }
};

// The rig's camera sits at (0, 1.6, 0) looking along +z; a box placed ahead of it is what the ray hits.
class InteractionSystemTest : public ModeRig {
protected:
    InteractionSystemTest() {
        // The counting drag sits on the player itself, and the shared references are handed over
        // before a test calls Begin.
        drag = &player->AddComponent<CountingDrag>();
        interaction->r = refs;
    }

    // A 0.4 m box collider `z` metres ahead of the camera, tagged `tag`.
    GameObject& Box(const std::string& name, float z, const char* tag, Transform* parent = nullptr) {
        GameObject& box = Make(name, parent);
        box.SetTag(tag);
        // The centre sits at z, so the ray meets the front face 0.2 m earlier: a box at 1.5 is hit
        // at 1.3.
        box.transform().SetPosition({0, 1.6f, z});
        box.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        return box;
    }
    // Needed after a box was made or moved; where only a string or flag changed, the tests call
    // InteractionRaycastPass by itself.
    void Look() {
        Step(); // the colliders join the physics world
        interaction->InteractionRaycastPass();
    }
    CountingItem& Hold(bool usableSelf) {
        CountingItem& item = Make("Spray").AddComponent<CountingItem>();
        item.isUsableSelf = usableSelf;
        item.UseString = "Use spray";
        // Puts the item straight into the hand without a pick-up, so it is not added to the
        // carried list.
        inventory->EquippedItem = &item;
        return item;
    }

    CountingDrag* drag = nullptr;
};

TEST_F(InteractionSystemTest, TheLookRayTargetsTaggedObjectsOrTheirDirectParentWithinTheirOwnReach) {
    Begin();
    struct Case {
        const char* tag;
        int holder; // 0 the hit object, 1 its parent, 2 its grandparent, -1 none
        float z;    // distance of the collider (and of the holder) from the camera
        bool targeted;
        bool dragAfter;
    } cases[] = {
        {"Scenario", 0, 1.5f, true, false},   {"DoorPush", 0, 1.5f, true, true},   {"TVDrain", 0, 1.5f, true, false},
        {"Scenario", 1, 1.5f, true, false},   {"Scenario", 2, 1.5f, false, false}, {"Untagged", 0, 1.5f, false, false},
        {"Scenario", -1, 1.5f, false, false}, {"Scenario", 0, 2.3f, false, false}, // hit, but past its 2 m reach
    };
    int n = 0;
    for (const Case& c : cases) {
        // Switched on before each case, so a false afterwards shows that the pass turned it off;
        // in this table only the DoorPush hit keeps it on.
        drag->SetEnabled(true);
        // The eight cases run from x = -7 to x = 7, 2 m apart, while a box is only 0.4 m wide.
        const float x = 2.0f * float(++n) - 9.0f; // each case in a corridor of its own, on the floor
        player->transform().SetPosition({x, 0, 0});
        GameObject& grand = Make("Grand");
        GameObject& parent = Make("Parent", &grand.transform());
        GameObject& hit = Box("Hit", c.z, c.tag, &parent.transform());
        // Moving the grandparent drags its children along, so the hit box is put in place again
        // afterwards; holder and collider then share one point and one distance.
        grand.transform().SetPosition({x, 1.6f, c.z});
        hit.transform().SetPosition({x, 1.6f, c.z});
        GameObject* holders[] = {&hit, &parent, &grand};
        CountingTarget* target = c.holder >= 0 ? &holders[c.holder]->AddComponent<CountingTarget>() : nullptr;
        if (target) target->InteractionString = "Open";
        Look();
        const std::string what =
            std::string(c.tag) + " holder " + std::to_string(c.holder) + " at " + std::to_string(c.z);
        EXPECT_EQ(interaction->currentlyLookingAt.Get() != nullptr, c.targeted) << what;
        EXPECT_EQ(interaction->interactionText(), c.targeted ? "Open" : "") << what;
        // The counts must match as well as be above zero, because a pass makes both calls on its
        // target, however many passes the step added.
        if (c.targeted) {
            EXPECT_TRUE(target->displayChecks > 0 && target->displayChecks == target->fsmUpdates) << what;
        }
        EXPECT_EQ(drag->enabled(), c.dragAfter) << what;
        // Destroying the root takes the parent, the box and the target with it, so nothing of this
        // case is left for a later ray to hit.
        world().DestroyImmediate(grand);
    }
}

TEST_F(InteractionSystemTest, ReachIsMeasuredToTheCentrePointEvenWhenTheRayHitsCloser) {
    Begin();
    GameObject& cabinet = Box("Cabinet", 1.0f, "Scenario");
    Interactable& target = cabinet.AddComponent<Interactable>();
    GameObject& look = Make("Look", &cabinet.transform());
    target.renderer = &look.AddComponent<MeshRenderer>();
    // The ray hits the box at 0.8 m, yet it is the renderer's distance that is held against the 2
    // m reach: 2.1 m rejects the target and 1.9 m accepts it.
    look.transform().SetPosition({0, 1.6f, 2.1f});
    Look();
    EXPECT_EQ(interaction->currentlyLookingAt.Get(), nullptr);
    look.transform().SetPosition({0, 1.6f, 1.9f});
    Look();
    EXPECT_EQ(interaction->currentlyLookingAt.Get(), &target);
}

TEST_F(InteractionSystemTest, LookingAtTheSkyLeavesDragAsItWasAndAWallTurnsItOff) {
    Begin();
    drag->SetEnabled(true);
    Look();
    EXPECT_TRUE(drag->enabled());
    Box("Wall", 1.0f, "Untagged");
    Look();
    EXPECT_FALSE(drag->enabled());
}

TEST_F(InteractionSystemTest, ThePromptIsWhateverTheTargetHoldsEachFrameAndAForcedPromptFreezesIt) {
    Begin();
    CountingTarget& target = Box("Cabinet", 1.5f, "Scenario").AddComponent<CountingTarget>();
    target.InteractionString = "Open";
    Look();
    // The target stays the same, so the new text can only show if the pass reads the string from
    // it again.
    target.InteractionString = "It's locked";
    interaction->InteractionRaycastPass();
    EXPECT_EQ(interaction->interactionText(), "It's locked");
    interaction->ForceInteractionString("Climb");
    target.InteractionString = "Open";
    interaction->InteractionRaycastPass();
    EXPECT_EQ(interaction->interactionText(), "Climb");
    // Forcing freezes the text alone: the pass still finds the target, whose new string waits
    // until the force ends.
    EXPECT_EQ(interaction->currentlyLookingAt.Get(), &target);
    interaction->EndForceInteractionString();
    interaction->InteractionRaycastPass();
    EXPECT_EQ(interaction->interactionText(), "Open");
}

TEST_F(InteractionSystemTest, ActionUsesTheHeldItemOnlyWhenNothingIsAimedAtAndThePlayerIsFree) {
    struct Case {
        bool usable;
        bool target;
        States mode;
        bool carousel;
        int uses, interacts;
    } cases[] = {
        {true, false, States::Normal, false, 1, 0},   {true, true, States::Normal, false, 0, 1},
        {false, false, States::Normal, false, 0, 0},  {true, false, States::Cutscene, false, 0, 0},
        {true, false, States::Dialogue, false, 0, 0}, {true, false, States::Normal, true, 0, 0},
        {false, true, States::Normal, true, 0, 0}, // the carousel is open: nothing reaches the target
    };
    GameObject& carousel = Make("Carousel");
    // The active flag of this object is what counts as an open carousel in the cases below.
    inventory->inventoryCanvas = &carousel;
    Begin();
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        carousel.SetActive(c.carousel);
        CountingItem& held = Hold(c.usable);
        CountingTarget& target = Make("Target").AddComponent<CountingTarget>();
        interaction->currentlyLookingAt = c.target ? &target : nullptr;
        states->ChangeState(c.mode);
        // Set after the mode change, so a count of zero comes from the mode, the carousel, the
        // item or the target and not from this flag.
        interaction->canInteract = true;
        interaction->ActionPressed();
        EXPECT_EQ(held.uses, c.uses) << "case " << n;
        EXPECT_EQ(target.interacts, c.interacts) << "case " << n;
        states->ChangeState(States::Normal);
    }
}

TEST_F(InteractionSystemTest, AFullInventoryShowsTheFullPromptOnAnItemForOneSecondAndDoesNotPickItUp) {
    Begin();
    inventory->maxItems = 1;
    inventory->items.push_back(&Make("Carried").AddComponent<CountingItem>());
    CountingItem& bottle = Make("Bottle").AddComponent<CountingItem>();
    bottle.InteractionString = "Bottle";
    interaction->currentlyLookingAt = &bottle;
    interaction->ActionPressed();
    EXPECT_EQ(bottle.interacts, 0);
    EXPECT_NE(bottle.InteractionString, "Bottle"); // the full-inventory text (its translation)
    // 1.1 s is just past the second for which the refusal stays; after it the item has its own
    // string back.
    StepSeconds(1.1f);
    EXPECT_EQ(bottle.InteractionString, "Bottle");
    CountingTarget& drawer = Make("Drawer").AddComponent<CountingTarget>();
    interaction->currentlyLookingAt = &drawer; // not an item: interacts as usual
    interaction->ActionPressed();
    EXPECT_EQ(drawer.interacts, 1);
}

TEST_F(InteractionSystemTest, ARefusedPickUpPutsTheRefusalOnTheRefusedItemItselfEvenWithNoTarget) {
    Begin();
    inventory->maxItems = 1;
    inventory->items.push_back(&Make("Carried").AddComponent<CountingItem>());
    CountingItem& key = Make("Key").AddComponent<CountingItem>();
    key.InteractionString = "Key";
    interaction->currentlyLookingAt = nullptr;
    Message::PickupEvent.Raise(&key);
    EXPECT_EQ(key.InteractionString, InteractionSystem::CantCarryText);
    StepSeconds(1.1f);
    EXPECT_EQ(key.InteractionString, "Key");
    Message::PickupEvent.Raise(nullptr); // nothing to show it on: nothing happens
}

TEST_F(InteractionSystemTest, ReleasingActionStopsTheHeldItemOrReleasesTheTarget) {
    Begin();
    CountingTarget& target = Make("Target").AddComponent<CountingTarget>();
    interaction->currentlyLookingAt = &target;
    interaction->ActionReleased();
    EXPECT_EQ(target.releases, 1);
    EXPECT_EQ(drag->defaults, 1);
    // The target is still set, so this release could go either way: the self-usable item in the
    // hand takes it, and the target's count stays at 1.
    CountingItem& spray = Hold(true);
    interaction->ActionReleased();
    EXPECT_EQ(spray.useStops, 1);
    EXPECT_EQ(target.releases, 1);
}

TEST_F(InteractionSystemTest, WithAJoystickASecondPressBeforeReleaseIsSwallowedAndALowOneReleases) {
    Begin();
    Message::Input::ControllerSwapEvent.Raise(ControllerType::Joystick);
    CountingTarget& target = Make("Target").AddComponent<CountingTarget>();
    interaction->currentlyLookingAt = &target;
    // The press value matters with a joystick. The first 1.0 interacts, the second is swallowed
    // because no release came between, 0.9 counts as that release, and the next 1.0 interacts
    // again, which makes 2.
    interaction->ActionPressed(1.0f);
    interaction->ActionPressed(1.0f);
    EXPECT_EQ(target.interacts, 1);
    EXPECT_EQ(target.releases, 0);
    interaction->ActionPressed(0.9f); // swallowed, and taken as the release
    EXPECT_EQ(target.releases, 1);
    interaction->ActionPressed(1.0f);
    EXPECT_EQ(target.interacts, 2);
    // The last joystick press was not released, yet after the swap to the keyboard the next press
    // goes straight through and makes 3.
    Message::Input::ControllerSwapEvent.Raise(ControllerType::Keyboard);
    interaction->ActionPressed(1.0f);
    EXPECT_EQ(target.interacts, 3);
}

TEST_F(InteractionSystemTest, HoldingASelfUsableItemShowsItsUseTextUnlessAnAcceptingObjectIsAimedAt) {
    Begin();
    CountingItem& spray = Hold(true);
    Look();
    EXPECT_EQ(interaction->interactionText(), "Use spray");

    GameObject& stateObject = Box("Vent", 1.5f, "Scenario");
    // The state list is filled while the object is inactive, so it is in place by the time the
    // component becomes active.
    stateObject.SetActive(false);
    StateInteractable& vent = stateObject.AddComponent<StateInteractable>();
    vent.OverrideSelfUseItem = true;
    OrsolinClone::InteractionState sprayIt;
    sprayIt.InteractionString = "x";
    vent.states = {sprayIt};
    stateObject.SetActive(true);
    vent.InteractionString = "Spray the vent";
    Look();
    EXPECT_EQ(interaction->interactionText(), "Use spray"); // the item does not ignore usability
    // OverrideSelfUseItem on the vent was not enough by itself; with the item's flag set too, the
    // same aim shows the vent's prompt.
    spray.IgnoreUsable = true;
    interaction->InteractionRaycastPass();
    EXPECT_EQ(interaction->interactionText(), "Spray the vent");
    EXPECT_EQ(interaction->currentlyLookingAt.Get(), &vent);
    EXPECT_FALSE(interaction->overrideUseableItem);
    interaction->ActionReleased(); // still the item's release
    EXPECT_EQ(spray.useStops, 1);
}

TEST_F(InteractionSystemTest, AHeldItemStateObjectThatAcceptsTheItemOverridesItsUse) {
    Begin();
    CountingItem& key = Hold(true);
    GameObject& object = Box("Padlock", 1.5f, "Scenario");
    object.SetActive(false);
    DynamicItemStateInteractable& lock = object.AddComponent<DynamicItemStateInteractable>();
    OrsolinClone::InteractionState withKey;
    // The state asks for the very item in the hand, which turns overrideUseableItem on, and the
    // press then no longer uses the key.
    withKey.ItemRequired = &key;
    lock.ItemStates = {withKey};
    object.SetActive(true);
    Look();
    EXPECT_TRUE(interaction->overrideUseableItem);
    EXPECT_EQ(interaction->currentlyLookingAt.Get(), &lock);
    interaction->ActionPressed();
    EXPECT_EQ(key.uses, 0);
}

TEST_F(InteractionSystemTest, TheHeldItemQueryIsAnsweredAtOnceWithTheItemInHand) {
    Begin();
    // A non-null start value that is only compared and never dereferenced: if the callback did not
    // run, the null check below would fail.
    ItemInteractable* answer = reinterpret_cast<ItemInteractable*>(1);
    // The lambda writes to a local by reference, and the answer can be read on the next line
    // because the callback runs before Raise returns.
    Message::ItemPlayerIsHoldingCallbackEvent.Raise([&](ItemInteractable* held) { answer = held; });
    EXPECT_EQ(answer, nullptr);
    CountingItem& spray = Hold(true);
    Message::ItemPlayerIsHoldingCallbackEvent.Raise([&](ItemInteractable* held) { answer = held; });
    EXPECT_EQ(answer, &spray);
}

TEST_F(InteractionSystemTest, ZoomNarrowsTheViewToFourTenthsOfTheSettingOverOneSecondAndBack) {
    Begin();
    // The zoomed view is worked out from this setting, 0.4 x 70 = 28; the waits of 1.05 s cover
    // the one-second change with a little to spare.
    SaveFile::GetConfig().Save("fovCam", 70.0f);
    interaction->ZoomPressed();
    StepSeconds(1.05f);
    EXPECT_NEAR(camera->fieldOfView, 28.0f, 0.01f);
    interaction->ZoomReleased();
    StepSeconds(1.05f);
    EXPECT_NEAR(camera->fieldOfView, 70.0f, 0.01f);
    // The view is back at 70 by now, so a zoom that got through would show as 28.
    interaction->canZoom = false;
    interaction->ZoomPressed();
    StepSeconds(1.05f);
    EXPECT_NEAR(camera->fieldOfView, 70.0f, 0.01f);
}

TEST_F(InteractionSystemTest, TheActionKeyInteractsWithTheTargetThroughTheInputMaps) {
    Begin();
    EXPECT_EQ(interaction->state(), InteractionSystem::States::CanInteract);
    CountingTarget& target = Box("Cabinet", 1.5f, "Scenario").AddComponent<CountingTarget>();
    // One frame puts the collider into the physics world before the key goes down.
    Step();
    Press("E");
    EXPECT_EQ(target.interacts, 1);
    // Press sends the key down and up again, so a single call gives one interact and one release.
    EXPECT_EQ(target.releases, 1);
    interaction->ChangeState(InteractionSystem::States::CanNotInteract); // the look stops, the keys go with it
    Press("E");
    EXPECT_EQ(target.interacts, 1);
    EXPECT_EQ(interaction->interactionText(), "");
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

// Inherits the rig and the helpers; gtest ties a test to the fixture it names, so the base
// fixture's tests are not run again here.
class InteractionHudTest : public InteractionSystemTest {
protected:
    Text& Label(const char* name) { return Make(name).AddComponent<Text>(); }
};

TEST_F(InteractionHudTest, ThePromptGoesUpperCaseOnTheVhsLabelAndAsGivenOnThePsxOneAndAGuidOnlyOnce) {
    Text& vhs = Label("PromptVhs");
    Text& psx = Label("PromptPsx");
    interaction->interactionTextVhs = &vhs;
    interaction->interactionTextPsx = &psx;
    interaction->SetInteractionText("Open the cabinet");
    EXPECT_EQ(vhs.text, "OPEN THE CABINET");
    EXPECT_EQ(psx.text, "Open the cabinet");
    // Of the two forms, the upper-case one is what interactionText returns here.
    EXPECT_EQ(interaction->interactionText(), "OPEN THE CABINET");

    interaction->InteractionTextSet("not-a-known-guid");
    EXPECT_EQ(interaction->interactionLastText, "not-a-known-guid");
    // Writing over the label by hand makes a second write visible: had the repeated text been set
    // again, these words would be gone.
    psx.text = "written meanwhile";
    interaction->InteractionTextSet("not-a-known-guid"); // the same text again changes nothing
    EXPECT_EQ(psx.text, "written meanwhile");
    interaction->InteractionTextSet("");
    EXPECT_EQ(psx.text, "");
    EXPECT_EQ(interaction->interactionLastText, "");
}

TEST_F(InteractionHudTest, TheLookSwapsCanvasesKeepingTheHudShownOrHidden) {
    GameObject& vhs = Make("HudVhs");
    GameObject& psx = Make("HudPsx");
    interaction->canvasVhs = &vhs;
    interaction->canvasPsx = &psx;
    Begin();
    EXPECT_TRUE(psx.activeSelf());
    EXPECT_FALSE(vhs.activeSelf());
    interaction->VideoMode(false);
    EXPECT_TRUE(vhs.activeSelf());
    EXPECT_FALSE(psx.activeSelf());
    // The HUD is hidden first and the look swapped second, so the swap has to carry the hidden
    // setting over and not switch the other canvas on.
    interaction->UiCanvasToggle(false);
    interaction->VideoMode(true);
    EXPECT_FALSE(vhs.activeSelf());
    EXPECT_FALSE(psx.activeSelf());
    EXPECT_FALSE(interaction->IsUICanvasActive());
}

TEST_F(InteractionHudTest, ADocumentTakesTheScreenAsACutSceneAndTheMenuButtonGivesItBack) {
    GameObject& documentView = Make("DocumentView");
    documentView.SetActive(false);
    interaction->documentCanvas = &documentView;
    Begin();
    // A null picture is accepted, and the view opens without one.
    Message::DocumentInteractionEvent.Raise(nullptr);
    EXPECT_EQ(interaction->state(), InteractionSystem::States::ReadDocument);
    // Two states change together, the interaction's to ReadDocument and the player's mode to
    // Cutscene; leaving has to put both back, or the mode would stay at Cutscene.
    EXPECT_EQ(states->StateCheck(), States::Cutscene);
    EXPECT_TRUE(documentView.activeSelf());
    EXPECT_FALSE(interaction->IsUICanvasActive());
    EXPECT_TRUE(log.Contains("Read document State entered, now will set player to Cutscene"));
    interaction->ExitDocument();
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_EQ(interaction->state(), InteractionSystem::States::CanInteract);
    EXPECT_FALSE(documentView.activeSelf());
    EXPECT_TRUE(interaction->IsUICanvasActive());
}

TEST_F(InteractionHudTest, TheDocumentViewShowsThePictureAndSharpensTheCrtWhileOpen) {
    GameObject& documentView = Make("DocumentView");
    documentView.SetActive(false);
    GameObject& picture = Make("DocumentPicture");
    auto& image = picture.AddComponent<Image>();
    GameObject& screen = Make("Screen");
    auto& crt = screen.AddComponent<CRT>();
    interaction->documentCanvas = &documentView;
    interaction->documentImageUi = &image;
    interaction->crtEffect = &crt;
    Begin();
    // This value is the one that leaving the document must bring back; 2.5 holds only while the
    // view is open.
    EXPECT_FLOAT_EQ(crt.LumaSharpen, 1.05f);
    auto letter = std::make_shared<Sprite>();
    Message::DocumentInteractionEvent.Raise(letter);
    EXPECT_EQ(image.sprite, letter);
    EXPECT_FLOAT_EQ(crt.LumaSharpen, 2.5f);
    interaction->ExitDocument();
    EXPECT_FLOAT_EQ(crt.LumaSharpen, 1.05f);
    EXPECT_EQ(image.sprite, letter) << "the view keeps its picture; the next document replaces it";
}

} // namespace
} // namespace nh::test
