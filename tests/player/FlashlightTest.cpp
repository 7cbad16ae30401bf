/*
 * Checks when a flashlight may be raised, when its light comes on, and how far its beam reaches.
 * The first fixture hangs a model and its light under the player's head, records the toggle and
 * pickup messages, and lets presses, messages, loads and mode changes start the swing. Order
 * matters throughout: raising lights the beam only at the end of the swing, while lowering puts it
 * out at the start. The second fixture aims a spotlight at a wall and reads the range it settles
 * on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "player/Flashlight.h"
#include "player/FlashlightAdjustBeamRange.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

// The flashlight on the rig's player: a model under the head that rests at OffPt and rises to OnPt,
// and the light object it switches. "F" is the shipped key of "Flashlight".
class FlashlightTest : public ModeRig {
protected:
    FlashlightTest() {
        flashlight = &player->AddComponent<Flashlight>();
        model = &Make("FlashlightModel", head);
        beam = &Make("Beam", &model->transform());
        beam->AddComponent<Light>().type = LightType::Spot;
        Transform& on = Make("OnPt", head).transform();
        // The two rest points differ in height, -0.2 raised and -0.8 lowered, so the model's y
        // alone tells where it is in the swing.
        on.SetLocalPosition({0.3f, -0.2f, 0.5f});
        Transform& off = Make("OffPt", head).transform();
        off.SetLocalPosition({0.3f, -0.8f, 0.2f});
        flashlight->flashlightModel = model;
        flashlight->_light = beam;
        flashlight->OnPt = &on;
        flashlight->OffPt = &off;
        flashlight->pStates = states;
        Message::FlashlightToggleEvent.Add(this, &FlashlightTest::Toggled);
        Message::FlashlightCollected.Add(this, &FlashlightTest::Collected);
    }
    // The handlers are bound to this object, so they must go before it does; a message raised
    // later would otherwise call into a destroyed fixture.
    ~FlashlightTest() override {
        Message::FlashlightToggleEvent.Remove(this, &FlashlightTest::Toggled);
        Message::FlashlightCollected.Remove(this, &FlashlightTest::Collected);
    }
    void Toggled(bool on) { toggles.push_back(on); }
    void Collected(bool found) { collected.push_back(found); }
    // Reads the beam's own flag, not its parent's. A hidden model therefore does not make the
    // light count as out.
    bool Lit() const { return beam->activeSelf(); }
    bool Shown() const { return model->activeSelf(); }
    float ModelHeight() const { return model->transform().localPosition().y; }

    Flashlight* flashlight = nullptr;
    GameObject* model = nullptr;
    GameObject* beam = nullptr;
    std::vector<bool> toggles;
    std::vector<bool> collected;
};

TEST_F(FlashlightTest, EnablingStartsLoweredAndDarkAndPressesBeforeItIsFoundDoNothing) {
    model->SetActive(true);
    flashlight->flashlightOn = true; // flags from a scene do not raise it
    Begin();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Lit());
    EXPECT_FLOAT_EQ(ModelHeight(), -0.8f);
    flashlight->flashlightOn = false;
    Press("F");
    StepSeconds(0.5f);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(toggles.empty());
}

TEST_F(FlashlightTest, PickingUpTheFlashlightRaisesItAndLightsItWhenTheRaiseEnds) {
    Begin();
    Message::PickUpSpecialItemEvent.Raise("Camera Piece");
    EXPECT_FALSE(flashlight->flashlightCollected) << "another special item";
    Message::PickUpSpecialItemEvent.Raise("Flashlight");
    EXPECT_TRUE(flashlight->flashlightCollected);
    EXPECT_EQ(collected, std::vector<bool>{true});
    // The flag leads the light: it is set as the swing starts, whereas the beam and the toggle
    // message wait for the end. Code that needs to know whether there is light cannot go by the
    // flag.
    EXPECT_TRUE(flashlight->flashlightOn) << "set when the raise starts";
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Lit());
    EXPECT_TRUE(toggles.empty());
    StepSeconds(0.3f);
    EXPECT_TRUE(Lit());
    EXPECT_NEAR(ModelHeight(), -0.2f, 1e-4f);
    EXPECT_EQ(toggles, std::vector<bool>{true});
    EXPECT_FALSE(flashlight->switching);
}

TEST_F(FlashlightTest, TwoPressesWithinTheSwingToggleOnceAndLoweringPutsTheLightOutAtOnce) {
    Begin();
    // Found but off, so the next press is a valid one that starts a raise.
    flashlight->Load(false, true);
    Press("F");
    // If this press counted, the flashlight would end up off again.
    Press("F"); // 2 frames later, still rising
    StepSeconds(0.4f);
    EXPECT_TRUE(flashlight->flashlightOn);
    EXPECT_TRUE(Lit());
    Press("F");
    EXPECT_FALSE(Lit()) << "out before the model has gone down";
    EXPECT_TRUE(Shown());
    StepSeconds(0.3f);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST_F(FlashlightTest, DisablingDuringTheRaiseStartsItLoweredAndDarkWhenEnabledAgain) {
    Begin();
    flashlight->Load(true, true);
    StepSeconds(0.1f);
    // Cuts the raise off at 0.1 s. A raise that carried on regardless would light the beam within
    // the 0.4 s that follow, and a switching flag left set would block later presses.
    flashlight->SetEnabled(false);
    flashlight->SetEnabled(true);
    StepSeconds(0.4f);
    EXPECT_FALSE(Lit());
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(toggles.empty());
    EXPECT_FALSE(flashlight->switching) << "presses are not ignored for ever";
}

TEST_F(FlashlightTest, ThePlayersModeDecidesWhetherThePressCounts) {
    Begin();
    struct Case {
        States mode;
        bool toggles;
    };
    for (const Case& c : {Case{States::Normal, true}, Case{States::Swimming, true}, Case{States::Ladder, true},
                          Case{States::MousePuzzle, true}, Case{States::Inventory, false},
                          Case{States::Dialogue, false}, Case{States::Cutscene, false}}) {

        SCOPED_TRACE(int(c.mode));
        states->ChangeState(c.mode);
        // Makes sure the mode was really taken; otherwise the row would test whichever mode was
        // there before.
        ASSERT_EQ(states->StateCheck(), c.mode);
        // Puts every row back to found and off, whatever the row before it did.
        flashlight->Load(false, true);
        Press("F");
        StepSeconds(0.3f);
        EXPECT_EQ(flashlight->flashlightOn, c.toggles);
        if (flashlight->flashlightOn) flashlight->FlashLightOff();
        // Lets the lowering finish, since a press during a swing is ignored and the next row would
        // fail for the wrong reason.
        StepSeconds(0.3f);
    }
}

TEST_F(FlashlightTest, ADeathDuringTheRaiseLeavesTheLightOffAndLowered) {
    Begin();
    Message::PickUpSpecialItemEvent.Raise("Flashlight");
    StepSeconds(0.1f);
    Message::PlayerDied.Raise();
    StepSeconds(0.6f);
    EXPECT_FALSE(flashlight->flashlightOn);
    EXPECT_FALSE(Lit());
    EXPECT_FALSE(Shown());
    // The death reports the flashlight as off although no message ever said it was on, so
    // listeners must accept an off without an on before it.
    EXPECT_EQ(toggles, std::vector<bool>{false}) << "the raise never finished";
    EXPECT_FALSE(flashlight->switching);
}

TEST_F(FlashlightTest, LoadingAnnouncesTheFindAndRaisesOnlyAFoundFlashlightThatWasOn) {
    struct Case {
        bool on, found, raised;
    };
    for (const Case& c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.found));
        // Taking the player down and beginning again gives each row the lowered, dark start. The
        // list is then cleared so that only this row's load is counted.
        player->SetActive(false);
        Begin();
        collected.clear();
        flashlight->Load(c.on, c.found);
        StepSeconds(0.3f);
        // The message goes out on every load and carries false when nothing was found, so it does
        // not by itself mean a find.
        EXPECT_EQ(collected, std::vector<bool>{c.found});
        EXPECT_EQ(Lit(), c.raised);
        EXPECT_EQ(flashlight->GetIsCollected(), c.found);
    }
}

// The beam looks along +z from the origin at a wall whose near face is `distance` metres away.
class BeamRangeTest : public WorldFixture {
protected:
    FlashlightAdjustBeamRange& Aim(float distance) {
        GameObject& wall = Make("Wall");
        // The wall is 0.2 m thick, so its centre goes 0.1 m beyond the wanted face.
        wall.transform().SetPosition({0, 0, distance + 0.1f});
        wall.AddComponent<BoxCollider>().SetSize({4, 4, 0.2f});
        GameObject& holder = Make("Beam");
        beam = &holder.AddComponent<Light>();
        beam->type = LightType::Spot;
        // Set before the adjusting component is added; the next test expects this same 12 as its
        // maxRange.
        beam->range = 12;
        auto& adjust = holder.AddComponent<FlashlightAdjustBeamRange>();
        adjust.layers = ~0u;
        adjust.rate = 0.1f;
        return adjust;
    }
    Light* beam = nullptr;
};

TEST_F(BeamRangeTest, AWallAheadBringsTheBeamPastItWithinAFractionOfASecond) {
    FlashlightAdjustBeamRange& adjust = Aim(4);
    GameObject& volume = Make("TriggerVolume");
    // The volume's near face is at 1.5 m, so a range based on it would come out different from one
    // based on the wall at 4 m.
    volume.transform().SetPosition({0, 0, 2});
    BoxCollider& trigger = volume.AddComponent<BoxCollider>();
    trigger.SetSize({2, 2, 1});
    trigger.SetIsTrigger(true);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(adjust.maxRange, 12);
    EXPECT_NEAR(adjust.currentRange, 7, 1e-3f) << "the trigger volume on the way is not a surface";
    // The tolerance is wider than for currentRange because the light's own range eases towards
    // that target.
    EXPECT_NEAR(beam->range, 7, 0.05f);
}

TEST_F(BeamRangeTest, AWallCloseAheadStillGetsTheBeam) {
    FlashlightAdjustBeamRange& adjust = Aim(0.4f);
    StepSeconds(2.0f);
    // The reach beyond the wall is not a fixed amount: 1.2 m here, against 3 m for the wall at 4
    // m.
    EXPECT_NEAR(adjust.currentRange, 1.6f, 1e-3f) << "the beam reaches past the wall, so the wall is lit";
    EXPECT_NEAR(beam->range, 1.6f, 0.05f);
}

} // namespace
} // namespace nh::test
