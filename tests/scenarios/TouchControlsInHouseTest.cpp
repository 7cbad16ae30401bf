#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/platform/PlatformStartUp.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::Vector2;

// The house as shipped, played headless on a 1280 x 720 screen (the overlay's reference size, so
// its pixels are the screen's) from injected touches.
class TouchControlsInHouseTest : public nh::test::HouseScenario {
protected:
    TouchControlsInHouseTest() {
        Connect();
        LoadInputMaps();
        nh::UiSystem::Of(world()).SetScreenSize({1280, 720});
        Tessoral::Tools::Language::LanguageTranslation english; // what the start-up sets by default
        english.TranslationIdx = 0;
        Tessoral::Tools::Language::LanguageController::SetActiveLanguage(english);
        LoadScene("House");
        Frames(2);
    }

    void Frames(int count) { StepFrames(count, 1.0f / 30.0f); }
    nh::InjectedInputBackend& touch() { return *nh::InputSystem::Of(world()).injected(); }
    nh::InputPlayer& player() { return nh::InputSystem::Of(world()).player(); }
    MobileController& overlay() { return *MobileController::instance; }
    float alpha() { return overlay().cg->alpha; }

    // Screen points of the emulation layout (bottom-left origin).
    static constexpr Vector2 ActionButton{1160, 260};
    static constexpr Vector2 LookArea{800, 600};
    static constexpr Vector2 MoveStick{190, 190};
};

TEST_F(TouchControlsInHouseTest, FirstTouchRevealsTheOverlayAndLaterTouchesDriveIt) {
    ASSERT_TRUE(MobileController::instance);
    EXPECT_FLOAT_EQ(alpha(), 0);

    // The revealing tap lands on a hidden, deaf overlay: it presses nothing.
    touch().TouchDown(1, ActionButton);
    Frames(1);
    EXPECT_EQ(OrsolinClone::ControllerState::Controller, nh::ControllerType::Custom);
    EXPECT_TRUE(MobileController::isTouchControls);
    EXPECT_FLOAT_EQ(alpha(), 0.75f);
    Frames(1);
    EXPECT_FALSE(player().GetButton("Action"));
    touch().TouchUp(1, ActionButton);
    Frames(2);

    // Now the action button holds the game's "Action" while pressed.
    touch().TouchDown(2, ActionButton);
    Frames(2);
    EXPECT_TRUE(player().GetButton("Action"));
    touch().TouchUp(2, ActionButton);
    Frames(2);
    EXPECT_FALSE(player().GetButton("Action"));

    // A drag on the look field is this frame's look delta; a push on the stick walks.
    touch().TouchDown(3, LookArea);
    touch().TouchDown(4, MoveStick);
    Frames(1);
    touch().TouchMove(3, LookArea + Vector2{12, -5});
    touch().TouchMove(4, MoveStick + Vector2{0, 110});
    Frames(1);
    EXPECT_FLOAT_EQ(MobileController::swipex, 12);
    EXPECT_FLOAT_EQ(MobileController::swipey, -5);
    Frames(1);
    EXPECT_FLOAT_EQ(MobileController::swipex, 0);
    EXPECT_GT(player().GetAxis("Move Vertical"), 0.9f);

    // The look finger lifts while the walking finger stays: no stray look.
    touch().TouchUp(3, LookArea + Vector2{12, -5});
    touch().TouchMove(4, MoveStick + Vector2{20, 110});
    Frames(2);
    EXPECT_FLOAT_EQ(MobileController::swipex, 0);
    EXPECT_FLOAT_EQ(MobileController::swipey, 0);
    touch().TouchUp(4, MoveStick);
    Frames(2);
    EXPECT_EQ(player().GetAxis("Move Vertical"), 0);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(TouchControlsInHouseTest, VhsLayoutLooksThroughItsOwnFieldJumpsOnADoubleTapAndAPadHidesIt) {
    touch().TouchDown(1, LookArea);
    Frames(1);
    touch().TouchUp(1, LookArea);
    Frames(2);
    ASSERT_FLOAT_EQ(alpha(), 0.75f);

    overlay().SetControlMode(true);
    EXPECT_TRUE(overlay().VHSHolder->activeInHierarchy());
    EXPECT_FALSE(overlay().EmulationHolder->activeInHierarchy());
    // The VHS labels are the active language's, upper-cased, and follow the toggles.
    Message::MobileInputStateUpdate.Raise(OrsolinClone::PlayerMode::Normal);
    EXPECT_EQ(overlay().grabText->text, "GRAB");
    EXPECT_EQ(overlay().runText.at(0)->text, "RUN");
    overlay().ToggleRun(true);
    EXPECT_EQ(overlay().runText.at(0)->text, "WALK");
    overlay().ToggleRun(false);
    touch().TouchDown(2, LookArea);
    Frames(1);
    touch().TouchMove(2, LookArea + Vector2{-7, 3});
    Frames(1);
    EXPECT_FLOAT_EQ(MobileController::swipex, -7);
    EXPECT_FLOAT_EQ(MobileController::swipey, 3);
    touch().TouchUp(2, LookArea);
    Frames(2);

    // A double tap in the VHS layout jumps the player.
    nh::GameObject* player = nh::GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    Frames(30); // settled on the floor, past the double-tap window
    const float standing = player->transform().position().y;
    touch().TouchDown(3, LookArea);
    Frames(1);
    touch().TouchUp(3, LookArea);
    Frames(1);
    touch().TouchDown(4, LookArea);
    Frames(1);
    touch().TouchUp(4, LookArea);
    float highest = standing;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        highest = std::max(highest, player->transform().position().y);
    }
    EXPECT_GT(highest, standing + 0.1f);

    touch().ConnectJoystick(0);
    touch().JoystickElement(0, "A", 1);
    Frames(1);
    EXPECT_EQ(OrsolinClone::ControllerState::Controller, nh::ControllerType::Joystick);
    EXPECT_FALSE(MobileController::isTouchControls);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FALSE(overlay().cg->blocksRaycasts);
}

} // namespace
