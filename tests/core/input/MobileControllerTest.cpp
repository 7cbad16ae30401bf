/*
 * Tests the touch overlay against a fake player: which button sets each player mode shows, how
 * single buttons follow events and the held or targeted item, and when a double tap becomes a
 * jump. The overlay is reached in two ways. Raised messages change it at once, while fields of the
 * fakes are picked up in a later frame, so those tests step the world before checking. Grab,
 * VHSMode, isTouchControls and instance are statics of the controller, shared by all overlays and
 * settable without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "tests/core/input/InputTestWorld.h"

namespace {

using input_test::FakeBody;
using input_test::FakeHands;
using input_test::FakeLook;
using input_test::FakeMode;
using OrsolinClone::PlayerMode;

class MobileControllerTest : public input_test::InputTestWorld {
protected:
    // All four fakes sit on one object, so destroying that object removes the whole player and
    // leaves the four pointers below unusable.
    MobileControllerTest() {
        nh::GameObject& playerObject = Make("Player");
        mode = &playerObject.AddComponent<FakeMode>();
        body = &playerObject.AddComponent<FakeBody>();
        hands = &playerObject.AddComponent<FakeHands>();
        look = &playerObject.AddComponent<FakeLook>();
    }

    // An overlay with every set and button of both layouts as its own object.
    MobileController& MakeOverlay() {
        // Canvas and CanvasGroup are added before the controller, so they are already on the root
        // when it joins. Tests read them back through overlay.canvas and overlay.cg.
        nh::GameObject& root = Make("TouchControls");
        root.AddComponent<nh::Canvas>();
        root.AddComponent<nh::CanvasGroup>();
        MobileController& overlay = root.AddComponent<MobileController>();
        // Each child hangs directly below the root, not below a layout holder, so hiding a holder
        // does not touch the sets or buttons themselves.
        auto child = [&](const char* name) { return &Make(name, &root.transform()); };
        // Sets() yields the addresses of the overlay's fields, so the same list serves to fill
        // them here and to read them in ActiveSets().
        for (auto& [name, field] : Sets(overlay)) {
            *field = child(name);
            // The entry points into the overlay, so it is valid only while that overlay lives. A
            // second call appends to the list instead of replacing it.
            setNames.emplace_back(name, field);
        }
        overlay.EmulationHolder = child("EmulationHolder");
        overlay.VHSHolder = child("VHSHolder");
        overlay.ActionBtn = child("ActionBtn");
        overlay.VHSActionBtn = child("VHSActionBtn");
        overlay.VHSGrabBtn = child("VHSGrabBtn");
        // The only button held as a Toggle component, which is why the tests go through
        // gameObject() to see whether it is active.
        overlay.GrabActionBtn = &child("GrabActionBtn")->AddComponent<nh::Toggle>();
        overlay.DropItem = child("DropItem");
        overlay.AscendBtn = child("AscendBtn");
        overlay.ReloadBtn = child("ReloadBtn");
        overlay.AimBtn = child("AimBtn");
        overlay.FlashlightBtn = child("FlashlightBtn");
        overlay.CommandBtn = child("CommandBtn");
        overlay.PhotoBtn = child("PhotoBtn");
        overlay.inventoryControls = child("InventoryHints");
        overlay.photoModeControls = child("PhotoHints");
        return overlay;
    }
    // The order here fixes the order of names in ActiveSets(), and the expected strings in the
    // tests depend on it: VHSDialogue comes before Dialogue, StaticOverlay before RightStick.
    static std::vector<std::pair<const char*, nh::Ref<nh::GameObject>*>> Sets(MobileController& o) {
        return {{"Gameplay", &o.Gameplay},
                {"VHSDialogue", &o.VHSDialogue},
                {"Puzzle", &o.Puzzle},
                {"Arcade", &o.Arcade},
                {"VHSPhoto", &o.VHSPhoto},
                {"VHSEmptyWithExit", &o.VHSEmptyWithExit},
                {"Empty", &o.Empty},
                {"Dialogue", &o.Dialogue},
                {"StaticOverlay", &o.StaticOverlay},
                {"EmptyWithExit", &o.EmptyWithExit},
                {"Photo", &o.Photo},
                {"RightStick", &o.RightStick}};
    }
    // Reads each object's own active flag, not whether its parents are active, and joins the names
    // of the active ones with spaces.
    std::string ActiveSets() const {
        std::string out;
        for (const auto& [name, field] : setNames)
            if (field->Get()->activeSelf()) out += (out.empty() ? "" : " ") + std::string(name);
        return out;
    }

    FakeMode* mode;
    FakeBody* body;
    FakeHands* hands;
    FakeLook* look;
    std::vector<std::pair<const char*, nh::Ref<nh::GameObject>*>> setNames;
};

TEST_F(MobileControllerTest, EachModeSetsTheButtonSetsOfBothLayouts) {
    // Unchanged means that the mode leaves canJump as it found it, so it can only be told from the
    // other two by trying both starting values.
    enum class Jump { Allowed, Refused, Unchanged };
    struct Row {
        PlayerMode mode;
        const char* active; // from Normal; Empty is the emulation layout's value
        Jump jump;
        const char* ascend; // "on", "off" or "kept"
        const char* flags;
    };
    const Row rows[] = {
        {PlayerMode::Normal, "Gameplay StaticOverlay", Jump::Allowed, "off", ""},
        {PlayerMode::ItemCutscene, "Gameplay StaticOverlay", Jump::Unchanged, "kept", ""},
        {PlayerMode::Cutscene, "VHSDialogue Dialogue", Jump::Refused, "kept", "dialogue"},
        {PlayerMode::MousePuzzle, "VHSEmptyWithExit EmptyWithExit", Jump::Unchanged, "kept", ""},
        {PlayerMode::Hiding, "Gameplay StaticOverlay", Jump::Allowed, "off", ""},
        {PlayerMode::Menu, "Empty", Jump::Refused, "kept", ""},
        {PlayerMode::Inventory, "Empty", Jump::Refused, "kept", ""},
        {PlayerMode::Trapped, "Gameplay StaticOverlay", Jump::Unchanged, "kept", ""},
        {PlayerMode::StandFromHiding, "Gameplay StaticOverlay", Jump::Unchanged, "kept", ""},
        {PlayerMode::Dialogue, "VHSDialogue Dialogue", Jump::Refused, "kept", "dialogue"},
        {PlayerMode::ArcadeGame, "Arcade StaticOverlay", Jump::Unchanged, "kept", ""},
        {PlayerMode::MouseLook, "Gameplay StaticOverlay", Jump::Unchanged, "kept", ""},
        {PlayerMode::CantMove, "Gameplay StaticOverlay", Jump::Allowed, "off", ""},
        {PlayerMode::PhotoMode, "VHSPhoto Photo", Jump::Unchanged, "kept", "photo"},
        {PlayerMode::Swimming, "Gameplay StaticOverlay", Jump::Allowed, "on", ""},
        {PlayerMode::Ladder, "Gameplay StaticOverlay", Jump::Allowed, "on", ""},
        {PlayerMode::AimDownSights, "Gameplay StaticOverlay", Jump::Allowed, "off", ""},
        {PlayerMode::GunReload, "VHSEmptyWithExit EmptyWithExit", Jump::Unchanged, "kept", ""},
        {PlayerMode::DocumentReader, "Empty", Jump::Refused, "kept", ""},
        {PlayerMode::LockPick, "Puzzle StaticOverlay RightStick", Jump::Unchanged, "kept", ""},
    };
    MobileController& overlay = MakeOverlay();
    for (const Row& row : rows) {
        // A refused mode must end false from both starts and an allowed one true, while Trapped
        // must give false from false and true from true.
        for (bool jumpBefore : {false, true}) {
            // Going back to Normal gives every row the same starting sets, whatever the row before
            // it left behind.
            Message::MobileInputStateUpdate.Raise(PlayerMode::Normal);
            // Set after the Normal message, because Normal itself allows jumping and turns the
            // ascend button off and would overwrite both values.
            overlay.canJump = jumpBefore;
            overlay.AscendBtn->SetActive(true);
            Message::MobileInputStateUpdate.Raise(row.mode);
            const int m = static_cast<int>(row.mode);
            EXPECT_EQ(ActiveSets(), row.active) << m;
            const bool jump = row.jump == Jump::Allowed || (row.jump == Jump::Unchanged && jumpBefore);
            EXPECT_EQ(overlay.canJump, jump) << m << " jump before " << jumpBefore;
            // The button was switched on just before, so "on" and "kept" both expect it active and
            // only "off" expects it hidden.
            const bool ascend = std::string(row.ascend) != "off";
            EXPECT_EQ(overlay.AscendBtn->activeSelf(), ascend) << m;
            // Folds two flags into one word, dialogue first. A dialogue flag left standing in
            // photo mode would therefore show up as a mismatch.
            std::string flags = overlay.dialogueMode ? "dialogue" : overlay.photoMode ? "photo" : "";
            EXPECT_EQ(flags, row.flags) << m;
            // Photo mode is the one mode that draws the canvas over the screen; the others render
            // through the camera.
            EXPECT_EQ(overlay.canvas->renderMode, row.mode == PlayerMode::PhotoMode ? nh::RenderMode::ScreenSpaceOverlay
                                                                                    : nh::RenderMode::ScreenSpaceCamera)
                << m;
        }
    }
}

TEST_F(MobileControllerTest, ControlModeShowsOnlyTheChosenLayout) {
    MobileController& overlay = MakeOverlay();
    // Both directions are tried, as each must show one holder, hide the other and update the
    // static flag.
    overlay.SetControlMode(true);
    EXPECT_TRUE(MobileController::VHSMode);
    EXPECT_TRUE(overlay.VHSHolder->activeSelf());
    EXPECT_FALSE(overlay.EmulationHolder->activeSelf());
    overlay.SetControlMode(false);
    EXPECT_FALSE(MobileController::VHSMode);
    EXPECT_FALSE(overlay.VHSHolder->activeSelf());
    EXPECT_TRUE(overlay.EmulationHolder->activeSelf());
}

TEST_F(MobileControllerTest, ActionAndGrabButtonsFollowTheHeldItemTheTargetAndTheGrabToggle) {
    // The rows follow one rule: the action button shows for a self-usable item, or when grab is
    // off and no movable target is in view. So a movable target hides it even with grab off,
    // unless the held item is self-usable, as in the second row.
    struct Case {
        const char* name;
        bool usableSelf, target, movable, grab;
        bool action;
    } cases[] = {
        {"self-usable item, door targeted", true, true, false, false, true},
        {"self-usable item, movable targeted, grab on", true, true, true, true, true},
        {"nothing targeted, grab on", false, false, false, true, false},
        {"nothing targeted, grab off", false, false, false, false, true},
        {"movable targeted, grab off", false, true, true, false, false},
        {"door targeted, grab on", false, true, false, true, false},
        {"door targeted, grab off", false, true, false, false, true},
    };
    MobileController& overlay = MakeOverlay();
    for (const Case& c : cases) {
        hands->usableSelf = c.usableSelf;
        look->target = c.target;
        look->movable = c.movable;
        MobileController::Grab = c.grab;
        // The fakes and the static Grab raise no event, so the overlay needs a frame to notice the
        // new values.
        Step();
        EXPECT_EQ(overlay.ActionBtn->activeSelf(), c.action) << c.name;
        EXPECT_EQ(overlay.VHSActionBtn->activeSelf(), c.action) << c.name;
        // The grab button is always the opposite of the action button, in both layouts.
        EXPECT_EQ(overlay.GrabActionBtn->gameObject().activeSelf(), !c.action) << c.name;
        EXPECT_EQ(overlay.VHSGrabBtn->activeSelf(), !c.action) << c.name;
    }
}

TEST_F(MobileControllerTest, WithoutAPlayerTheItemButtonsAreLeftAlone) {
    // The player is removed, and a frame passes, before the overlay is made, so the overlay never
    // has a player to find. The fixture's pointers to the fakes must not be used after this.
    world().Destroy(mode->gameObject());
    Step();
    MobileController& overlay = MakeOverlay();
    overlay.SetControlMode(true);
    overlay.ActionBtn->SetActive(false);
    // With a player holding nothing, the VHS layout would hide this button in the next frame.
    // Finding it still on after two frames shows that the item buttons were not updated.
    overlay.DropItem->SetActive(true);
    MobileController::Grab = true;
    StepFrames(2);
    EXPECT_FALSE(overlay.ActionBtn->activeSelf());
    EXPECT_TRUE(overlay.DropItem->activeSelf());
    // The layouts still switch.
    Message::MobileInputStateUpdate.Raise(PlayerMode::Menu);
    EXPECT_EQ(ActiveSets(), "Empty");
}

TEST_F(MobileControllerTest, DropButtonShowsWithAnItemInHandInTheVhsLayout) {
    MobileController& overlay = MakeOverlay();
    // The drop button is checked in the VHS layout, so that layout is chosen before the item is
    // equipped.
    overlay.SetControlMode(true);
    hands->equipped = true;
    Step();
    EXPECT_TRUE(overlay.DropItem->activeSelf());
    hands->equipped = false;
    Step();
    EXPECT_FALSE(overlay.DropItem->activeSelf());
}

TEST_F(MobileControllerTest, TouchOffMakesTheOverlayTransparentDeafAndBringsBackTheHints) {
    MobileController& overlay = MakeOverlay();
    // Turning touch on first gives the second half something to undo. The hints run opposite to
    // the overlay: hidden while touch is on, shown when it is off.
    Message::Input::TouchControls.Raise(true);
    EXPECT_FLOAT_EQ(overlay.cg->alpha, 0.75f);
    EXPECT_TRUE(overlay.cg->blocksRaycasts);
    EXPECT_TRUE(overlay.cg->interactable);
    EXPECT_FALSE(overlay.inventoryControls->activeSelf());
    EXPECT_FALSE(overlay.photoModeControls->activeSelf());
    EXPECT_TRUE(MobileController::isTouchControls);

    Message::Input::TouchControls.Raise(false);
    EXPECT_FLOAT_EQ(overlay.cg->alpha, 0.0f);
    EXPECT_FALSE(overlay.cg->blocksRaycasts);
    EXPECT_FALSE(overlay.cg->interactable);
    EXPECT_TRUE(overlay.inventoryControls->activeSelf());
    EXPECT_TRUE(overlay.photoModeControls->activeSelf());
    EXPECT_FALSE(MobileController::isTouchControls);
}

TEST_F(MobileControllerTest, OverlayOfANewSceneShowsAsTheTouchStateCarriedOver) {
    // Set before the overlay exists. No event is raised and no frame is stepped afterwards, so the
    // overlay has to take the state from the static while it is being added.
    MobileController::isTouchControls = true;
    MobileController& overlay = MakeOverlay();
    EXPECT_FLOAT_EQ(overlay.cg->alpha, 0.75f);
    EXPECT_TRUE(overlay.cg->blocksRaycasts);
}

TEST_F(MobileControllerTest, SingleButtonsFollowTheirEvents) {
    MobileController& overlay = MakeOverlay();
    Message::GunEquipped.Raise(true);
    Message::FlashlightCollected.Raise(true);
    Message::HasFollowers.Raise(true);
    // One gun event drives two buttons, reload and aim, so both must be on here and both off
    // further down.
    EXPECT_TRUE(overlay.ReloadBtn->activeSelf() && overlay.AimBtn->activeSelf());
    EXPECT_TRUE(overlay.FlashlightBtn->activeSelf());
    EXPECT_TRUE(overlay.CommandBtn->activeSelf());
    Message::GunEquipped.Raise(false);
    Message::HasFollowers.Raise(false);
    EXPECT_FALSE(overlay.ReloadBtn->activeSelf() || overlay.AimBtn->activeSelf());
    EXPECT_FALSE(overlay.CommandBtn->activeSelf());

    // Unlocking photo mode draws the overlay over everything until the next mode change.
    Message::PhotoModeUnlocked.Raise(true);
    EXPECT_TRUE(overlay.PhotoBtn->activeSelf());
    EXPECT_EQ(overlay.canvas->renderMode, nh::RenderMode::ScreenSpaceOverlay);
    Message::MobileInputStateUpdate.Raise(PlayerMode::Normal);
    EXPECT_EQ(overlay.canvas->renderMode, nh::RenderMode::ScreenSpaceCamera);
}

TEST_F(MobileControllerTest, GrabToggleCanBeForcedWithoutItsEvent) {
    MobileController& overlay = MakeOverlay();
    int changes = 0;
    // The listener counts every change the toggle reports. Ending at zero after one forced switch
    // on and one off shows that neither path fires the event.
    overlay.GrabActionBtn->onValueChanged.AddListener([&](bool) { ++changes; });
    overlay.ForceChangeGrab(true);
    EXPECT_TRUE(MobileController::Grab);
    EXPECT_TRUE(overlay.GrabActionBtn->isOn);
    overlay.GrabEnd();
    EXPECT_FALSE(MobileController::Grab);
    EXPECT_FALSE(overlay.GrabActionBtn->isOn);
    EXPECT_EQ(changes, 0);
}

TEST_F(MobileControllerTest, FollowerLabelWriteNeedsNoOverlay) {
    // The write is static and must tolerate a missing instance as well as an instance whose label
    // is unset. Only the third call has somewhere to put its text.
    MobileController::SetFollowerCommandText("Follow me"); // no overlay yet
    MobileController& overlay = MakeOverlay();
    MobileController::SetFollowerCommandText("Follow me"); // no label
    nh::Text& label = Make("CommandLabel").AddComponent<nh::Text>();
    overlay.followerCommandText = &label;
    MobileController::SetFollowerCommandText("Wait here");
    EXPECT_EQ(label.text, "Wait here");
    EXPECT_EQ(MobileController::instance.Get(), &overlay);
}

TEST_F(MobileControllerTest, FirstLivingOverlayIsTheInstance) {
    MobileController& first = MakeOverlay();
    // The entries belong to the first overlay, which is destroyed below, and the second overlay
    // adds its own.
    setNames.clear();
    MakeOverlay();
    EXPECT_EQ(MobileController::instance.Get(), &first);
    world().Destroy(first.gameObject());
    Step();
    // The second overlay is still alive, yet the instance is not handed on to it.
    EXPECT_EQ(MobileController::instance.Get(), nullptr);
}

// Starts from the state in which a double tap does jump: VHS layout, touch on and a mode that
// allows jumping. The tests then take away one condition at a time.
class DoubleTapJumpTest : public MobileControllerTest {
protected:
    // The base constructor has already made the player, so the overlay is created into a world
    // that has one.
    DoubleTapJumpTest() : overlay(MakeOverlay()) {
        overlay.SetControlMode(true);
        Message::Input::TouchControls.Raise(true);
        Message::MobileInputStateUpdate.Raise(PlayerMode::Normal);
        Step();
    }
    // Two quick taps on one spot; the jump requests they made (the body clears its request each time).
    int DoubleTap() {
        // Returning the difference lets the helper run several times in a test although the
        // counter only grows.
        const int before = body->jumpRequests;
        inject().TouchDown(1, {300, 200});
        // Each press and release gets its own frame, so the overlay can see both ends of a tap.
        Step();
        inject().TouchUp(1, {300, 200});
        Step();
        // The second tap uses another touch id and lands 5 units to the side, so the pair must
        // count as one spot without matching exactly.
        inject().TouchDown(2, {305, 200});
        Step();
        inject().TouchUp(2, {305, 200});
        Step();
        // The fake keeps its request up until cleared, and a standing request would stop the next
        // double tap from making one.
        body->jump = false;
        StepSeconds(0.6f); // past the double-tap window
        return body->jumpRequests - before;
    }

    MobileController& overlay;
};

TEST_F(DoubleTapJumpTest, DoubleTapJumpsOnceAndOnlyWhenAllowed) {
    EXPECT_EQ(DoubleTap(), 1);
    // A request already standing is not made again.
    body->jump = true;
    inject().TouchDown(1, {300, 200});
    Step();
    inject().TouchUp(1, {300, 200});
    Step();
    inject().TouchDown(2, {300, 200});
    Step();
    // The count is still the 1 from the first double tap, so the second pair added nothing.
    EXPECT_EQ(body->jumpRequests, 1);
    inject().TouchUp(2, {300, 200});
    // Clears the request and waits as DoubleTap() does, so these taps cannot pair with the next
    // ones.
    body->jump = false;
    StepSeconds(0.6f);

    Message::MobileInputStateUpdate.Raise(PlayerMode::Menu);
    EXPECT_EQ(DoubleTap(), 0) << "menu";
    // Jumping is allowed again before the layout changes, so the next zero can only come from the
    // layout.
    Message::MobileInputStateUpdate.Raise(PlayerMode::Normal);
    overlay.SetControlMode(false);
    EXPECT_EQ(DoubleTap(), 0) << "emulation layout";
    overlay.SetControlMode(true);
    Message::Input::TouchControls.Raise(false);
    EXPECT_EQ(DoubleTap(), 0) << "hidden overlay";
    Message::Input::TouchControls.Raise(true);
    // With every condition restored the jump works again, so the zeros above were not caused by a
    // state that got stuck.
    EXPECT_EQ(DoubleTap(), 1);
}

TEST_F(DoubleTapJumpTest, ActionBlocksJumpsForHalfASecondAndASecondBlockRestartsIt) {
    overlay.ActionBlockJump();
    EXPECT_TRUE(overlay.BlockJump);
    StepSeconds(0.3f);
    overlay.ActionBlockJump();
    StepSeconds(0.3f);
    EXPECT_TRUE(overlay.BlockJump) << "0.6 s after the first block, 0.3 s after the second";
    // Now 0.55 s have passed since the second block, which is just over the half second.
    StepSeconds(0.25f);
    EXPECT_FALSE(overlay.BlockJump);

    // Blocks again and taps at once, so that the whole double tap falls inside the half second and
    // must make no request.
    overlay.ActionBlockJump();
    const int before = body->jumpRequests;
    inject().TouchDown(1, {300, 200});
    Step();
    inject().TouchUp(1, {300, 200});
    Step();
    inject().TouchDown(2, {300, 200});
    Step();
    EXPECT_EQ(body->jumpRequests, before);
}

} // namespace
