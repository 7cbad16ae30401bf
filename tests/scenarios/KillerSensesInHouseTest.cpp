#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Quaternion.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSystem.h"
#include "interactables/ItemInteractable.h"
#include "interactables/LightSwitch.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/Inventory.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/KillerScenario.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;
using OrsolinClone::FirstPersonController;

// The killer of the shipped house hunting by its graph: it is set down on its first patrol point in the
// bedroom, facing east along the room, with its wait there stretched so that it stands still while the
// player is placed in front of it, lit or in the dark.
class KillerSensesInHouseTest : public KillerScenario {
protected:
    ~KillerSensesInHouseTest() override { Tessoral::Tools::Language::LanguageController::Reset(); }
    void Enter() { EnterHouse(true); }
    // The killer set down at `feet` looking along `yaw`, its round starting there with a long wait.
    void KillerAt(Vector3 feet, float yaw, float wait = 30) {
        RestartKillerRound(feet, yaw, wait);
        Play(0.5f);
    }
    // Every wall switch off, quietly.
    void AllLightsOff() {
        for (LightSwitch* s : FindObjectsOfType<LightSwitch>()) s->ToggleLightSwitch(false);
        Step(Frame);
    }
    // Plays `seconds`, noting every state the killer's graph passes through.
    std::vector<std::string> StatesOver(float seconds) {
        std::vector<std::string> seen;
        for (float t = 0; t < seconds; t += Frame) {
            Step(Frame);
            if (seen.empty() || seen.back() != State()) seen.push_back(State());
        }
        return seen;
    }
    LightSwitch& BedroomSwitch() { return *GameObject::Find("Bedroom Light Switch")->GetComponent<LightSwitch>(); }
    // The house starts the bedroom dark; these cases need a room whose lamp belongs on.
    void BedroomLampOnByDefault() {
        BedroomSwitch().StartToggle = true;
        BedroomSwitch().ToggleLightSwitch(true);
    }
};

TEST_F(KillerSensesInHouseTest, InALitRoomTheKillerSeesThePlayerChasesAtARunAndStrikes) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    PlayerAt({2.4f, 0, 6.6f});
    ASSERT_TRUE(PlayUntilState("Chase", 3)) << "the lit bedroom, 3.6 m ahead; light " << sight->Illumination;
    Play(0.6f);
    const Vector3 v = controller->body()->velocity();
    EXPECT_GT((Vector3{v.x, 0, v.z}).magnitude(), 1.5f) << "at a run";
    ASSERT_TRUE(PlayUntilState("Attack", 6));
    Play(1.5f);
    EXPECT_LT(health->healthMeter, 100.0f) << "the blow lands through the damage event";
}

TEST_F(KillerSensesInHouseTest, InTheDarkACrouchedPlayerAtADistanceIsNotSeenUntilTheFlashlightComesOn) {
    Enter();
    AllLightsOff(); // silently: the killer is not told
    KillerAt({-1.5f, 0, 1.5f}, 135);
    PlayerAt({1.5f, 0, -1.5f});
    body->Crouch();
    Play(3);
    EXPECT_LT(sight->Illumination, 0.3f) << "the bedroom dark";
    EXPECT_EQ(State(), "Patrol");
    auto* flashlight = player->GetComponent<Flashlight>();
    flashlight->Load(false, true);
    Press("F");
    EXPECT_TRUE(PlayUntilState("Chase", 3)) << "the beam lights the player; light " << sight->Illumination;
}

TEST_F(KillerSensesInHouseTest, UnseenLongEnoughTheKillerLosesThePlayerSearchesAndGoesBackToItsPatrol) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, 90);
    PlayerAt({2.4f, 0, 6.6f});
    ASSERT_TRUE(PlayUntilState("Chase", 3));
    // Out of the house at once, off its floor and unlit: nowhere the killer can see or walk to.
    sight->canScanIllumination = false;
    player->transform().SetPosition({40, 0, 40});
    Step(Frame);
    const std::vector<std::string> states = StatesOver(80); // the search walks its agenda and a hiding place first
    const auto at = [&](const std::string& s) { return std::find(states.begin(), states.end(), s); };
    ASSERT_NE(at("Search"), states.end()) << "lost after being unseen for a while";
    ASSERT_NE(at("Patrol"), states.end()) << "back to the round";
    EXPECT_LT(at("Search"), at("Patrol"));
}

TEST_F(KillerSensesInHouseTest, AThrownBottleSixMetresAwayBringsTheKillerToTheSpot) {
    Enter();
    sight->canScanIllumination = false; // the player is not what it comes for
    auto* bottle = GameObject::Find("Bottle")->GetComponent<OrsolinClone::ItemInteractable>();
    player->transform().SetPosition({7.6f, 0, 2.2f});
    Step(Frame);
    const Vector3 to = bottle->transform().position() - body->head()->position();
    player->transform().SetRotation(
        Quaternion::Euler({0, std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>, 0}));
    body->mouseLook.cameraTargetRot = Quaternion::Euler(
        {-std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>, 0, 0});
    Play(0.3f);
    Press("E");
    Play(1.0f);
    ASSERT_EQ(player->GetComponent<OrsolinClone::Inventory>()->EquippedItem.Get(), bottle);
    player->transform().SetRotation(Quaternion::Euler({0, 270, 0}));
    Play(0.3f);
    KillerAt({1.6f, 0, 1.8f}, 180); // 5.8 m from where the bottle strikes the counter
    Press("G");
    ASSERT_TRUE(PlayUntilState("Investigate", 2.5f)) << "the bottle's strike is heard";
    const Transform* spot =
        GameObject::Find("KillerAlertTarget") ? &GameObject::Find("KillerAlertTarget")->transform() : nullptr;
    ASSERT_NE(spot, nullptr);
    const float from = Vector3::Distance(spot->position(), killer->transform().position());
    EXPECT_GT(from, 3.0f);
    EXPECT_LE(from, 6.5f);
    float nearest = from;
    for (float t = 0; t < 10; t += Frame) {
        Step(Frame);
        nearest = std::min(nearest, Vector3::Distance(spot->position(), killer->transform().position()));
    }
    EXPECT_LT(nearest, 1.0f) << "it walks to where the noise was";
}

TEST_F(KillerSensesInHouseTest, ALightSwitchThePlayerTurnsOffInItsViewBringsTheKillerToPutItBack) {
    Enter();
    sight->canScanIllumination = false;
    KillerAt({-1.2f, 0, 6.6f}, 90);
    BedroomLampOnByDefault();
    BedroomSwitch().PlayerToggleLightSwitch(false);
    ASSERT_TRUE(PlayUntilState("CheckSwitch", 1)) << "the killer saw its lamp go out";
    Play(12);
    EXPECT_TRUE(BedroomSwitch().Toggle) << "switched back on";
}

TEST_F(KillerSensesInHouseTest, AfterLookingAroundTheKillerPutsBackASwitchItSeesOutOfPlace) {
    Enter();
    sight->canScanIllumination = false;
    KillerAt({-1.2f, 0, 6.6f}, 90);
    BedroomLampOnByDefault();
    BedroomSwitch().ToggleLightSwitch(false); // quietly: only its position tells
    Message::Detectable::NoiseMadeEvent.Raise({0, 0.5f, 5}, 8);
    ASSERT_TRUE(PlayUntilState("Investigate", 0.5f));
    Play(20);
    EXPECT_TRUE(BedroomSwitch().Toggle) << "found in sight and switched back on";
}

} // namespace
} // namespace nh::test
