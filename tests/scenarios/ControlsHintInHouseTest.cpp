/*
 * Loads the house, changes the active input device and reads back the hint label that the game
 * rewrites in answer. SetUp finds the hint's display and its text once, and the house tests then
 * drive both through SwapTo. Language is a second input: it is changed first and shows in the
 * label after the next swap. The last test needs no house and checks the filling of placeholders
 * by itself.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/ui/ControlInputDisplay.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

// The hint at the bottom of the screen names the controls of the device in use and follows it.
class ControlsHintInHouseTest : public nh::test::HouseScenario {
protected:
    void SetUp() override {
        LoadHouse();
        Play(0.3f);
        nh::GameObject* hint = nh::GameObject::Find("ControlsHintText");
        ASSERT_NE(hint, nullptr);
        display = hint->GetComponent<ControlInputDisplay>();
        label = hint->GetComponent<nh::Text>();
        ASSERT_TRUE(display && label);
    }
    // Stores the device and the touch flag before raising the event, so a listener that reads
    // either one finds the new values. Callers read the label with no frame in between, so the
    // text has to change during the Raise call itself.
    void SwapTo(nh::ControllerType type, bool touch = false) {
        OrsolinClone::ControllerState::Controller = type;
        MobileController::isTouchControls = touch;
        Message::Input::ControllerSwapEvent.Raise(type);
    }
    ControlInputDisplay* display = nullptr;
    nh::Text* label = nullptr;
};

TEST_F(ControlsHintInHouseTest, TheHintNamesTheControlsOfTheDeviceInUse) {
    const std::string typed = label->text;
    EXPECT_NE(typed.find("E USE"), std::string::npos) << typed;
    EXPECT_NE(typed.find(" FLASHLIGHT"), std::string::npos) << typed;
    keys().ConnectJoystick(0);
    PlayFrames(2);
    SwapTo(nh::ControllerType::Joystick);
    const std::string pad = label->text;
    EXPECT_NE(pad, typed) << "a pad names its own buttons";
    EXPECT_EQ(pad.find("E USE"), std::string::npos) << pad;
    SwapTo(nh::ControllerType::Custom, true);
    EXPECT_EQ(label->text, "ACT USE   DROP DROP   BAG ITEMS   LIGHT FLASHLIGHT");
    EXPECT_EQ(display->GetOutputWithoutControls(), "USE    DROP    ITEMS    FLASHLIGHT");
}

TEST_F(ControlsHintInHouseTest, ItSpeaksTheActiveLanguage) {
    Tessoral::Tools::Language::LanguageTranslation spanish;
    spanish.TranslationIdx = 1;
    Tessoral::Tools::Language::LanguageController::SetActiveLanguage(spanish);
    SwapTo(nh::ControllerType::Custom, true);
    EXPECT_EQ(label->text, "ACT USAR   DROP SOLTAR   BAG OBJETOS   LIGHT LINTERNA");
    // The active language is set through a static call and could outlive this test, so index 0
    // puts English back. A failed EXPECT_EQ does not return, so this runs even when the Spanish
    // text is wrong.
    Tessoral::Tools::Language::LanguageTranslation english;
    english.TranslationIdx = 0;
    Tessoral::Tools::Language::LanguageController::SetActiveLanguage(english);
}

TEST(ControlInputDisplayFill, PlaceholdersTakeTheNamesInOrder) {
    EXPECT_EQ(ControlInputDisplay::Fill("{0} open {1}, {0} again", {"E", "TAB"}), "E open TAB, E again");
    // One name is given for two places: {0} takes "A", while index 1 is past the end of the list
    // and stays as written.
    EXPECT_EQ(ControlInputDisplay::Fill("{0} and {1}", {"A"}), "A and {1}") << "a missing name leaves its place";
}

} // namespace
