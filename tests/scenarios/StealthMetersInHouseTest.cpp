/*
 * Plays the house and reads the two stealth needles as signed angles while noises sound, the lamps
 * go out and a saved setting hides the gauges. The bottle test starts with Enter, which fills the
 * shared player, killer, body and meters pointers; the others set withKiller to false before
 * loading and fill just what they use. KillerAt and LookAt pose the actors and then play a few
 * frames, so that the next key press acts on the new pose. The sound needle rests at -60 degrees
 * and rises towards positive angles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "characters/MakeNoise.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "core/language/LanguageController.h"
#include "engine/base/Quaternion.h"
#include "engine/graph/GraphOwner.h"
#include "engine/ui/Canvas.h"
#include "flow/hud/MetersStealth.h"
#include "interactables/ItemInteractable.h"
#include "interactables/LightSwitch.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Global::Ui::MetersStealth;
using OrsolinClone::FirstPersonController;

// The stealth gauges at the top left of the player's screen: the sound needle answers the noises the
// killer hears, the light needle (shown once the light meter is taken) the light on the player.
class StealthMetersInHouseTest : public HouseScenario {
protected:
    // The language controller is reached through statics, so its state would outlive the test; it
    // is reset here, before the base fixture's own destructor runs.
    ~StealthMetersInHouseTest() override { Tessoral::Tools::Language::LanguageController::Reset(); }
    void Enter() {
        // The flag has to be set before the load, which is when the house is built with or without
        // the killer.
        withKiller = true;
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        killer = GameObject::Find("Killer");
        ASSERT_TRUE(player && killer);
        body = player->GetComponent<FirstPersonController>();
        // An empty result becomes null, which the assertion below reports, instead of an index
        // past the end.
        meters = FindObjectsOfType<MetersStealth>(true).empty() ? nullptr : FindObjectsOfType<MetersStealth>(true)[0];
        ASSERT_TRUE(body && meters);
        Play(0.5f);
    }
    // The killer stood still at `feet`, its round starting there with a long wait.
    void KillerAt(Vector3 feet, float yaw) {
        auto* graph = killer->GetComponent<GraphOwner>();
        // The blackboard keeps a reference to this transform, so the pose is an object in the
        // world and not a local value that would end with this call.
        Transform& pose = world().CreateObject("KillerPose").transform();
        pose.SetPositionAndRotation(feet, Quaternion::Euler({0, yaw, 0}));
        graph->activeBlackboard()->Set("PatrolPt0", Ref<Transform>(&pose));
        graph->activeBlackboard()->Set("PatrolWait", 30.0f);
        killer->GetComponent<Humanoid::Agent::NavigationController>()->WarpTo(pose, true);
        // The restart comes last, so the patrol begins again from the new point with the killer
        // already on it. The 30 second wait outlasts the roughly six seconds the bottle test plays
        // afterwards.
        graph->RestartGraph();
        Play(0.5f);
    }
    // Angles are measured from the head, so the player must already stand in its final place. An
    // offset of (1, 0, 1) gives a yaw of 45. The pitch is negated because positive pitch looks
    // down: one unit below at one unit's distance gives +45. The yaw goes to both the body and the
    // mouse look's target, so that the two agree when the frames play.
    void LookAt(Vector3 target) {
        const Vector3 to = target - body->head()->position();
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        body->mouseLook.characterTargetRot = Quaternion::Euler({0, yaw, 0});
        body->mouseLook.cameraTargetRot = Quaternion::Euler(
            {-std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>, 0, 0});
        Play(0.3f);
    }
    // Takes out the needle's half turn about y, then maps the z angle from 0..360 to a signed one,
    // so 300 reads as -60 and can be compared with the rest position.
    static float Angle(const Transform& needle) {
        const Quaternion q = Quaternion::Inverse(Quaternion::Euler(0, 180, 0)) * needle.localRotation();
        const float angle = q.eulerAngles().z;
        return angle > 180 ? angle - 360 : angle;
    }
    Transform& SoundNeedle() { return *meters->soundNeedle.Get(); }
    Transform& LightNeedle() { return *meters->lightNeedle.Get(); }

    GameObject* player = nullptr;
    GameObject* killer = nullptr;
    FirstPersonController* body = nullptr;
    MetersStealth* meters = nullptr;
};

TEST_F(StealthMetersInHouseTest, AThrownBottleTheKillerHearsMakesTheSoundNeedleJumpThenSinkBack) {
    Enter();
    EXPECT_NEAR(Angle(SoundNeedle()), -60, 1) << "at rest in a quiet house";
    auto* bottle = GameObject::Find("Bottle")->GetComponent<OrsolinClone::ItemInteractable>();
    player->transform().SetPosition({7.6f, 0, 2.2f});
    // One frame passes after the move, before LookAt measures from the head.
    Step(Frame);
    LookAt(bottle->transform().position());
    Press("E");
    Play(1.0f);
    ASSERT_EQ(player->GetComponent<OrsolinClone::Inventory>()->EquippedItem.Get(), bottle);
    // Yaw 270 faces along negative x, from the player near x 7.6 towards the killer placed at x
    // 1.6.
    player->transform().SetRotation(Quaternion::Euler({0, 270, 0}));
    Play(0.3f);
    KillerAt({1.6f, 0, 1.8f}, 180);
    Press("G");
    // The peak is tracked on each frame because the needle sinks again; -90 lies below the rest
    // angle, so the first reading replaces it.
    float highest = -90;
    for (float t = 0; t < 2.5f; t += Frame) {
        Step(Frame);
        highest = std::max(highest, Angle(SoundNeedle()));
    }
    EXPECT_GE(highest, -45.5f) << "the alert lifts the needle off its rest";
    Play(3);
    EXPECT_NEAR(Angle(SoundNeedle()), -60, 1) << "and it sinks back";
}

TEST_F(StealthMetersInHouseTest, ALastingNoiseKeepsTheSoundNeedleTremblingNearTheTop) {
    withKiller = false;
    LoadHouseInEnglish();
    meters = FindObjectsOfType<MetersStealth>(true)[0];
    Play(0.5f);
    auto& noise = world().CreateObject("Radio").AddComponent<Detectable::MakeNoise>();
    noise.soundLengthForMeter = 2;
    noise.SendNoise(4);
    // Stops just short of the two seconds given to the noise. The band is checked from the first
    // frame on, and a failure prints its time.
    for (float t = 0; t < 1.9f; t += Frame) {
        Step(Frame);
        ASSERT_GE(Angle(SoundNeedle()), 44) << t;
        ASSERT_LE(Angle(SoundNeedle()), 59.5f) << t;
    }
    Play(2);
    EXPECT_NEAR(Angle(SoundNeedle()), -60, 1);
}

TEST_F(StealthMetersInHouseTest, LightMeterGaugeShowsOnceTakenAndItsNeedleFollowsTheLamps) {
    withKiller = false;
    LoadHouseInEnglish();
    player = GameObject::Find("Player");
    body = player->GetComponent<FirstPersonController>();
    meters = FindObjectsOfType<MetersStealth>(true)[0];
    Play(0.5f);
    GameObject* gauge = meters->lightMeterUI.Get();
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->activeSelf()) << "no light meter yet";
    GameObject* lightMeter = GameObject::Find("LightMeter");
    ASSERT_NE(lightMeter, nullptr);
    StandFacing(*player, *body, lightMeter->transform().position(), {5.0f, 0, 0.4f}, 0.9f);
    Press("E");
    Play(1.5f);
    EXPECT_TRUE(gauge->activeSelf()) << "the gauge shows a second after the meter is taken";
    EXPECT_TRUE(meters->hasLightMeter);

    // In the lit kitchen the needle stands towards the lit end; with the lamps out it falls back, each time
    // to the light level the killer's checks read.
    const auto* sight = player->GetComponent<Detectable::SightDetectable>();
    // The needle gets time to settle before it is read.
    Play(2);
    const float lit = Angle(LightNeedle());
    EXPECT_NEAR(lit, MetersStealth::LightNeedleAngle(sight->Illumination), 3);
    for (LightSwitch* s : FindObjectsOfType<LightSwitch>()) s->ToggleLightSwitch(false);
    Play(3);
    const float dark = Angle(LightNeedle());
    EXPECT_NEAR(dark, MetersStealth::LightNeedleAngle(sight->Illumination), 3);
    // The two comparisons above would also pass if switching the lamps off changed nothing; this
    // one demands a real drop.
    EXPECT_GT(lit, dark + 10) << "lit " << lit << ", dark " << dark;
}

TEST_F(StealthMetersInHouseTest, TheStealthMetersSettingHidesTheWholeHud) {
    // Saved, synced and reset before the house loads, so that the HUD starts up with the setting
    // already stored.
    SaveFile::GetConfig().Save<bool>("StealthMeters", false);
    SaveFile::GetConfig().Sync();
    SaveFile::Reset();
    withKiller = false;
    LoadHouseInEnglish();
    Play(0.5f);
    meters = FindObjectsOfType<MetersStealth>(true)[0];
    EXPECT_FLOAT_EQ(meters->canvasGroup->alpha, 0);
}

} // namespace
} // namespace nh::test
