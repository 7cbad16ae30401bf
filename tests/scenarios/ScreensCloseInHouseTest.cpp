/*
 * Drives the loaded house with simulated key presses and checks the player's mode after each one,
 * so a screen that stays open or opens again shows up as a wrong mode. EnterHouse has to run first
 * in a test, because it finds the player and the states that the other helpers read. Those helpers
 * advance the game in frames whose length comes from the test parameter, so the same steps run at
 * each frame rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "flow/documents/DocumentReader.h"
#include "interactables/RevolverInteractable.h"
#include "player/FirstPersonController.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {

// Every screen a key opens in the house closes with that key and with Escape, at a low and a high frame
// rate, from taps shorter than a frame (the press and the release reach the game in one frame).
class ScreensCloseInHouseTest : public HouseScenario, public ::testing::WithParamInterface<int> {
protected:
    using Mode = OrsolinClone::PlayerStates::States;

    // Returns void because the ASSERT macros need it. Play has to begin in Normal, or the later
    // checks for a return to Normal would mean nothing.
    void EnterHouse() {
        LoadHouse();
        Wait(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        states = player->GetComponent<OrsolinClone::PlayerStates>();
        ASSERT_NE(states, nullptr);
        ASSERT_EQ(states->StateCheck(), Mode::Normal);
    }
    // The parameter counts frames a second: 5 gives steps of 0.2 seconds, 60 gives steps of about
    // 0.017.
    float FrameTime() const { return 1.f / static_cast<float>(GetParam()); }
    void Wait(float seconds) { StepSeconds(seconds, FrameTime()); }
    // Down and up within one frame, then time for the screen to open or close.
    void Tap(const char* key) {
        keys().KeyDown(key);
        keys().KeyUp(key);
        // At 5 frames a second this is only about two frames, at 60 it is 24.
        Wait(0.4f);
    }
    Mode Now() const { return states->StateCheck(); }
    // Stands the player at `feet` and turns the view onto `target`, as the mouse would.
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* head = Child(player, "Head");
        ASSERT_TRUE(body && head);
        player->transform().SetPosition(feet);
        // Measured from the eyes, taken as the feet raised by the head's local height; measured
        // from the feet, the view would miss a near target.
        const Vector3 to = target - (feet + Vector3(0, head->transform().localPosition().y, 0));
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        // Negated because a target above the eyes takes a negative pitch: an offset of (0, 1, 1)
        // gives yaw 0 and pitch -45.
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        // The look's target and the head itself get the same pitch, so the two agree when the next
        // frame runs.
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        head->transform().SetLocalRotation(body->mouseLook.cameraTargetRot);
        Wait(0.2f);
    }

    GameObject* player = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
};

TEST_P(ScreensCloseInHouseTest, ThePauseMenuOpensAndClosesWithEscape) {
    EnterHouse();
    // Repeated so that anything left over from one closing would spoil the next opening.
    for (int i = 0; i < 3; ++i) {
        Tap("Escape");
        ASSERT_EQ(Now(), Mode::Menu) << i;
        Tap("Escape");
        ASSERT_EQ(Now(), Mode::Normal) << i;
    }
}

TEST_P(ScreensCloseInHouseTest, TheInventoryRingClosesWithTabAndWithEscape) {
    EnterHouse();
    // Escape stands between two Tabs, so the ring also has to open with Tab after Escape closed
    // it.
    for (const char* close : {"Tab", "Escape", "Tab"}) {
        Tap("Tab");
        ASSERT_EQ(Now(), Mode::Inventory) << close;
        Tap(close);
        ASSERT_EQ(Now(), Mode::Normal) << close;
    }
    Tap("Escape");
    EXPECT_EQ(Now(), Mode::Menu) << "once the ring is closed, Escape pauses";
}

TEST_P(ScreensCloseInHouseTest, TheReaderClosesWithTheKeyThatOpenedItAndWithEscape) {
    EnterHouse();
    GameObject* letter = GameObject::Find("Letter");
    GameObject* readerObject = GameObject::Find("DocumentReader");
    ASSERT_TRUE(letter && readerObject);
    auto* reader = readerObject->GetComponent<Global::DocumentReader>();
    ASSERT_NE(reader, nullptr);
    for (const char* close : {"Escape", "E", "Escape"}) {
        // Aims afresh in each round, so E meets the letter whatever the last round did to the
        // view.
        StandAndLookAt({4.6f, 0, -5.4f}, letter->transform().position());
        Tap("E");
        ASSERT_TRUE(reader->isOpen()) << close;
        ASSERT_EQ(Now(), Mode::CantMove);
        Tap(close);
        EXPECT_FALSE(reader->isOpen()) << close;
        EXPECT_EQ(Now(), Mode::Normal) << close;
        // E both opens and closes the letter, so a tap counted twice would show up here as a
        // reader that is open again.
        Wait(0.3f);
        EXPECT_FALSE(reader->isOpen()) << close << ": closing does not open the letter again";
    }
}

TEST_P(ScreensCloseInHouseTest, TheReloadViewClosesWithRAndWithEscape) {
    EnterHouse();
    GameObject* revolver = GameObject::Find("Revolver");
    ASSERT_NE(revolver, nullptr);
    auto* gun = revolver->GetComponent<RevolverInteractable>();
    ASSERT_NE(gun, nullptr);
    // Calls the interaction directly, with no aiming or E press, and gives it a second before R is
    // first used.
    gun->Interact();
    Wait(1.0f);
    for (const char* close : {"R", "Escape", "R"}) {
        Tap("R");
        Wait(0.3f);
        ASSERT_EQ(Now(), Mode::GunReload) << close;
        Tap(close);
        Wait(0.3f);
        EXPECT_EQ(Now(), Mode::Normal) << close;
        EXPECT_FALSE(gun->isReloading) << close;
    }
}

// Names the runs "5fps" and "60fps", so a failure tells at which rate it happened.
INSTANTIATE_TEST_SUITE_P(FramesASecond, ScreensCloseInHouseTest, ::testing::Values(5, 60),
                         [](const ::testing::TestParamInfo<int>& rate) { return std::to_string(rate.param) + "fps"; });

} // namespace nh::test
