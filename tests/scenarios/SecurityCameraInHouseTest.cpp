/*
 * Plays the house with a security camera in it and samples the camera's yaw and motor sound over
 * time, first as the player walks in and out of the hall and then as a revolver shot ends the
 * sweep. Enter loads the house and finds the objects the other helpers use, so it comes first. The
 * helpers place the player and turn the view directly, while walking, picking up, aiming and
 * firing go through simulated input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Mathf.h"
#include "engine/base/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "interactables/RevolverInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/cameras/SecurityCam.h"

namespace nh::test {
namespace {

// The camera high in the hall's south-east corner watches the hall while the player is in it; its feed
// shows on the monitor on the hall's east wall. The player walks in from the bedroom and out again.
class SecurityCameraInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouse();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* head = GameObject::Find("SecurityCameraHead");
        ASSERT_TRUE(body && head);
        cam = head->GetComponent<SecurityCam>();
        ASSERT_NE(cam, nullptr);
        // Yaw 180 looks along negative z, and the hall lies that way: the walk in the first test
        // goes from z = 7 down to 1.5.
        StandAt({0, 0, 7}, 180); // in the bedroom, facing the hall
        Play(0.5f);
    }
    // The pitch of the view sits on the main camera's parent, so the camera must have one.
    Transform& Head() { return *Camera::main()->transform().parent(); }
    // Stands the player at `feet` with the view through `point`.
    void StandAndFace(Vector3 feet, Vector3 point) {
        player->transform().SetPosition(feet);
        Physics::SyncTransforms();
        // The head is read after the player has moved, so the offset starts at the eyes in their
        // new place.
        const Vector3 to = point - Head().position();
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        // Negated because a point above the eyes takes a negative pitch: an offset of (0, 1, 1)
        // gives -45.
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        // The look's targets are set along with the transforms, so the two agree when the next
        // frame runs. No frame runs in here, so the caller has to step the game before it acts on
        // the new view.
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Head().SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    }
    // The middle of the picture in pixels, such as (640, 360) at 1280x720, which is where the
    // point given to StandAndFace lies.
    static Vector2 Centre() {
        const Camera* camera = Camera::main();
        return {float(camera->pixelWidth()) / 2, float(camera->pixelHeight()) / 2};
    }
    void StandAt(Vector3 feet, float yaw) {
        player->transform().SetPosition(feet);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(0, 0, 0);
        Play(0.2f);
    }
    // Brings an angle above 180 into the signed range, so 325 reads as -35 and the sweep is one
    // unbroken span around zero.
    float Yaw() const {
        float yaw = cam->transform().localRotation().eulerAngles().y;
        return yaw > 180 ? yaw - 360 : yaw;
    }
    bool MotorOn() const { return cam->cameraAudio->isPlaying(); }
    // Samples the camera's turn for `seconds`: the widest yaws seen, and whether the motor ran.
    void Watch(float seconds, float& low, float& high, bool& motor) {
        // Both ends start at the present yaw, so a camera at rest gives low equal to high. The
        // motor flag stays true once a single sampled frame had the sound playing.
        low = high = Yaw();
        motor = false;
        for (float t = 0; t < seconds; t += Frame) {
            Step(Frame);
            low = std::min(low, Yaw());
            high = std::max(high, Yaw());
            motor = motor || MotorOn();
        }
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    SecurityCam* cam = nullptr;
};

TEST_F(SecurityCameraInHouseTest, TheHallCameraSweepsWhileThePlayerIsInTheHallAndRestsWhenTheyLeave) {
    Enter();
    float low = 0, high = 0;
    bool motor = false;
    Watch(6, low, high, motor);
    EXPECT_NEAR(low, -35, 0.1f) << "paused at its start angle while nobody is in the hall";
    EXPECT_NEAR(high, -35, 0.1f);
    EXPECT_FALSE(motor);
    EXPECT_TRUE(GameObject::Find("SecurityMonitorScreen")->activeSelf());

    keys().KeyDown("W");
    // Walks until z falls to 1.5, with 90 frames as the limit, so a blocked path fails the check
    // below and does not hang the test.
    for (int i = 0; i < 90 && player->transform().position().z > 1.5f; ++i) Step(Frame);
    keys().KeyUp("W");
    ASSERT_LT(player->transform().position().z, 1.5f) << "walked into the hall";
    Watch(10, low, high, motor);
    EXPECT_LT(low, -34) << "sweeps back to its start";
    EXPECT_GT(high, 34) << "and over to its end";
    EXPECT_TRUE(motor);

    StandAt({0, 0, 7}, 0); // back in the bedroom
    Play(4);
    // Four seconds outside let a turn under way come to its end. The resting angle is taken as
    // found, since the camera need not stop at -35.
    const float rested = Yaw();
    Watch(6, low, high, motor);
    EXPECT_FLOAT_EQ(low, rested);
    EXPECT_FLOAT_EQ(high, rested);
    EXPECT_FALSE(motor);
}

TEST_F(SecurityCameraInHouseTest, ARevolverShotEndsTheSweepForGoodAndDarkensTheMonitor) {
    Enter();
    GameObject* gunObject = GameObject::Find("Revolver");
    GameObject* monitor = GameObject::Find("SecurityMonitorScreen");
    ASSERT_TRUE(gunObject && monitor);
    auto* gun = gunObject->GetComponent<RevolverInteractable>();
    ASSERT_NE(gun, nullptr);
    const Vector3 lying = gun->collider->bounds().center;
    // Stands a little under a metre from the gun and faces the middle of its collider, so E meets
    // the revolver.
    StandAndFace({lying.x - 0.1f, 0.05f, lying.z + 0.9f}, lying);
    PlayFrames(2);
    Press("E");
    Play(1.0f);
    ASSERT_EQ(player->GetComponent<OrsolinClone::Inventory>()->EquippedItem.Get(), gun) << "the revolver is in hand";

    StandAndFace({0.8f, 0.05f, -0.8f}, cam->transform().position()); // in the hall, under the camera
    Play(2.5f);
    ASSERT_TRUE(MotorOn()) << "turning";
    keys().MouseMove(Centre());
    keys().MouseButton(1, true); // the sights come up
    Step(Frame);
    // The button is up again well before isAiming is checked, so the sights have to stay up
    // without it being held.
    keys().MouseButton(1, false);
    Play(0.6f);
    ASSERT_TRUE(gun->isAiming);
    // Aims anew, because 0.6 seconds have passed since the view was last set and the shot has to
    // pass through the camera.
    StandAndFace({0.8f, 0.05f, -0.8f}, cam->transform().position());
    PlayFrames(2);
    keys().MouseMove(Centre());
    keys().MouseButton(0, true);
    Step(Frame);
    keys().MouseButton(0, false);
    Play(0.5f);
    EXPECT_TRUE(cam->ended()) << "hit";
    EXPECT_FALSE(monitor->activeSelf());
    EXPECT_FALSE(MotorOn());
    // Leaves five seconds for any movement the hit sets off before the final angle is taken.
    Play(5);
    const float after = Yaw();
    Play(6);
    EXPECT_FLOAT_EQ(Yaw(), after) << "no sweep after the end";
    EXPECT_FALSE(MotorOn());
}

} // namespace
} // namespace nh::test
