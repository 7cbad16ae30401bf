/*
 * Follows one gas switch through what the player sees and hears of it: particles, a lamp's glow,
 * the two faces of a sign and an alarm. Enter gathers these objects and plays until the gas is on,
 * FaceTheValve aims the player, and ExpectGasShown compares them all with one expected state. The
 * test turns the valve twice, so it ends in the state it began with.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/base/Quaternion.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/PoisonGas.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/gas/GasEffectedObject.h"

namespace nh::test {
namespace {

using OrsolinClone::PoisonGas;

// The vent room's gas shows on a warning lamp, a sign and an alarm beside the duct's west mouth; the valve
// on the south wall switches the gas. The player stands at the valve and presses the action key.
class GasReactionsInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        gas = player->GetComponent<PoisonGas>();
        ASSERT_TRUE(body && gas);
        // The glow and the sign's faces are reached through their parents because a search by name
        // skips hidden objects. Child returns null for a null parent, so a missing lamp or sign
        // ends in the assertion below.
        glow = Child(GameObject::Find("GasWarningLamp"), "GasWarningGlow");
        GameObject* sign = GameObject::Find("GasSign");
        danger = Child(sign, "GasSignDanger");
        safe = Child(sign, "GasSignSafe");
        GameObject* alarmObject = GameObject::Find("GasAlarm");
        alarm = alarmObject ? alarmObject->GetComponent<AudioSource>() : nullptr;
        ASSERT_TRUE(glow && danger && safe && alarm);
        Play(0.5f);
    }
    // The half turn, which looks along -z, goes to the transform and to the mouse look's own
    // target so that the two agree. The pitch goes to the camera's target alone; positive angles
    // look down.
    void FaceTheValve() {
        player->transform().SetPosition({10.2f, 0, -1.9f});
        player->transform().SetRotation(Quaternion::Euler(0, 180, 0));
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, 180, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(15, 0, 0);
        Play(0.3f);
    }
    // The safe face is the one that must be opposite to the gas. The particle list is read at
    // index 0, so it must not be empty when this is called.
    void ExpectGasShown(bool on, const char* when) {
        EXPECT_EQ(gas->gasOn, on) << when;
        EXPECT_EQ(glow->activeSelf(), on) << when;
        EXPECT_EQ(danger->activeSelf(), on) << when;
        EXPECT_EQ(safe->activeSelf(), !on) << when;
        EXPECT_EQ(alarm->isPlaying(), on) << when;
        EXPECT_EQ(gas->gasParticles[0]->isPlaying(), on) << when;
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    PoisonGas* gas = nullptr;
    GameObject* glow = nullptr;
    GameObject* danger = nullptr;
    GameObject* safe = nullptr;
    AudioSource* alarm = nullptr;
};

TEST_F(GasReactionsInHouseTest, TheLampSignAndAlarmFollowTheGasAsThePlayerTurnsTheValve) {
    Enter();
    // Comes first because ExpectGasShown reads the first particle system.
    ASSERT_EQ(gas->gasParticles.size(), 1u);
    ExpectGasShown(true, "the room's graph switches the gas on");
    FaceTheValve();
    const auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
    ASSERT_TRUE(look && look->interactionTextPsx);
    // The prompt proves that the valve is in view before E is pressed.
    EXPECT_EQ(look->interactionTextPsx->text, "Turn the gas valve");
    Press("E");
    Play(0.3f);
    ExpectGasShown(false, "after the first turn");
    Press("E");
    Play(0.3f);
    ExpectGasShown(true, "after the second turn");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace nh::test
