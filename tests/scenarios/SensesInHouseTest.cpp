#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiSystem.h"
#include "interactables/ItemInteractable.h"
#include "interactables/LightSwitch.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstPersonController;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;

// What the killer perceives of the player in the shipped house: the light level on the player (the
// lamps, the switches, the flashlight) and the noises that reach an enemy standing in the house, here a
// stand-in body on the "Agent" layer tagged "Enemy".
class SensesInHouseTest : public HouseScenario {
protected:
    // The event is static and outlives the fixture, so the destructor has to take the listener off
    // again, or a later noise would call a destroyed object.
    SensesInHouseTest() { Message::Detectable::NoiseAlertEvent.Add(this, &SensesInHouseTest::OnAlert); }
    ~SensesInHouseTest() override {
        Message::Detectable::NoiseAlertEvent.Remove(this, &SensesInHouseTest::OnAlert);
        // The tests load the house in English, and this keeps that choice from reaching the next
        // test.
        Tessoral::Tools::Language::LanguageController::Reset();
    }
    void OnAlert(Transform* const& agent, const Vector3& at, const float&) {
        // Until StandInEnemy has set the pointer, alerts to agents of the house are dropped here.
        if (agent == enemy) alerts.push_back(at);
    }
    void Enter() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        sight = player->GetComponent<Detectable::SightDetectable>();
        ASSERT_TRUE(body && sight);
        Play(0.5f);
    }
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        player->transform().SetPosition(feet);
        // One frame runs after the move, before the head's world position is read for the aim.
        Step(Frame);
        const Vector3 to = target - body->head()->position();
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        // The pitch is given only as the look's target, so the time played below is what brings
        // the head to it.
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        Play(0.3f);
    }
    void StandInEnemy(Vector3 feet) {
        GameObject& stand = world().CreateObject("StandInKiller");
        stand.SetTag("Enemy");
        stand.SetLayer(LayerMask::NameToLayer("Agent"));
        // Raises the body's centre 0.9 above the floor point, so feet at (2, 0, 2.2) put it at (2,
        // 0.9, 2.2).
        stand.transform().SetPosition(feet + Vector3{0, 0.9f, 0});
        stand.AddComponent<CapsuleCollider>();
        // The world owns the object; the fixture keeps only a pointer, which is also the key
        // OnAlert filters by.
        enemy = &stand.transform();
    }

    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    Detectable::SightDetectable* sight = nullptr;
    Transform* enemy = nullptr;
    std::vector<Vector3> alerts;
};

TEST_F(SensesInHouseTest, TheHallLampLightsThePlayerItsSwitchDarkensAndTheFlashlightLightsAgain) {
    Enter();
    StandAndLookAt({0.5f, 0, -1}, {0.5f, 1.6f, 2});
    const float lit = sight->Illumination;
    // Also gives the next comparison room: if lit is 0.8, dark has to fall below 0.5.
    EXPECT_GT(lit, 0.3f) << "under the hall lamp";
    auto* hallSwitch = GameObject::Find("Hall Light Switch")->GetComponent<LightSwitch>();
    hallSwitch->PlayerToggleLightSwitch(false);
    Play(0.2f);
    const float dark = sight->Illumination;
    EXPECT_LT(dark, lit - 0.3f)
        << "the hall lamp's share is gone; the next room's lamp still shows through the doorway";
    auto* flashlight = player->GetComponent<Flashlight>();
    flashlight->Load(false, true);
    Press("F");
    Play(0.6f);
    ASSERT_TRUE(flashlight->flashlightOn);
    // Compared with the dark value, not with zero, so the light from the next room cannot pass for
    // the beam.
    EXPECT_GT(sight->Illumination, dark + 0.5f) << "the beam in hand lights its holder";
    body->Crouch();
    Play(0.5f);
    EXPECT_GT(sight->Illumination, dark + 0.5f) << "crouching keeps the body point under the beam";
}

TEST_F(SensesInHouseTest, AThrownBottleIsHeardByAnEnemySixMetresFromWhereItLands) {
    Enter();
    auto* bottle = GameObject::Find("Bottle")->GetComponent<ItemInteractable>();
    StandAndLookAt({7.6f, 0, 2.2f}, bottle->transform().position());
    Press("E");
    Play(1.0f);
    ASSERT_EQ(player->GetComponent<Inventory>()->EquippedItem.Get(), bottle);
    // Yaw 270 faces along negative x, from the player at x = 7.6 towards the spot at x = 2 where
    // the enemy will stand.
    player->transform().SetRotation(Quaternion::Euler({0, 270, 0}));
    Play(0.3f);
    // Placed only once the bottle is in hand, so sounds of picking it up are not among the alerts.
    StandInEnemy({2.0f, 0, 2.2f});
    Press("G");
    Play(2.0f);
    ASSERT_FALSE(alerts.empty()) << "the bottle's strike is heard";
    // The first alert is the one measured, from the reported place of the noise to the centre of
    // the enemy's body.
    EXPECT_LE(Vector3::Distance(alerts[0], enemy->position()), 6.5f);
}

} // namespace
} // namespace nh::test
