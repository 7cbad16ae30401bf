#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"
#include "world/cameras/SecurityCam.h"

namespace nh::test {
namespace {

// A camera that sweeps from 40 degrees left to 40 degrees right in 2 s, resting 1 s at each end, with a
// motor sound beside it, a footage screen and a recording light. Frames are 0.05 s.
class SecurityCamTest : public WorldFixture {
protected:
    static constexpr float Dt = 0.05f;
    SecurityCamTest() {
        GameObject& mount = Make("CameraMount");
        mount.transform().SetPosition({0, 2.5f, 0});
        GameObject& head = Make("CameraHead", &mount.transform());
        footage = &Make("Footage");
        recLight = &Make("RecLight", &head.transform());
        AudioSource& motor = Make("Motor", &head.transform()).AddComponent<AudioSource>();
        motor.playOnAwake = false;
        motor.loop = true;
        motor.clip = ClipGenerator::Noise("Motor", 1.0f);
        cam = &head.AddComponent<SecurityCam>();
        cam->rotationStart = {0, -40, 0};
        cam->rotationEnd = {0, 40, 0};
        cam->rotationChangeDelay = 1;
        cam->rotationDuration = 2;
        cam->cameraAudio = &motor;
        cam->cameraFootage = footage;
        cam->EndDisableObjects = {recLight};
        Step(Dt);
    }
    float Yaw() const {
        float yaw = cam->transform().localRotation().eulerAngles().y;
        return yaw > 180 ? yaw - 360 : yaw;
    }
    bool MotorOn() const { return cam->cameraAudio->isPlaying(); }
    void Play(float seconds) { StepSeconds(seconds, Dt); }

    SecurityCam* cam = nullptr;
    GameObject* footage = nullptr;
    GameObject* recLight = nullptr;
};

TEST_F(SecurityCamTest, ACameraNeverPlayedStaysAtItsStartAngleSilentWithItsFootageShownWhileEnabled) {
    EXPECT_NEAR(Yaw(), -40, 0.01f);
    Play(10);
    EXPECT_NEAR(Yaw(), -40, 0.01f);
    EXPECT_FALSE(MotorOn());
    EXPECT_TRUE(footage->activeSelf());
    cam->SetEnabled(false);
    EXPECT_FALSE(footage->activeSelf());
    cam->SetEnabled(true);
    EXPECT_TRUE(footage->activeSelf());
}

TEST_F(SecurityCamTest, APlayedCameraSweepsToEachEndAndRestsThereWithTheMotorOnlyWhileTurning) {
    struct Sample {
        float at;     // seconds since Play
        float yawMin; // the angle lies in [yawMin, yawMax]
        float yawMax;
        bool motor;
    };
    const Sample samples[] = {
        {0.5f, -40.1f, -39.9f, false}, // the first rest
        {2.0f, -39.0f, 39.0f, true},   // turning right
        {3.5f, 39.9f, 40.1f, false},   // resting at the end
        {5.0f, -39.0f, 39.0f, true},   // turning back
        {6.5f, -40.1f, -39.9f, false}, // resting at the start
        {7.6f, -39.5f, 39.0f, true},   // and again
    };
    cam->Play();
    float now = 0;
    for (const Sample& s : samples) {
        Play(s.at - now);
        now = s.at;
        EXPECT_GE(Yaw(), s.yawMin) << "at " << s.at << " s";
        EXPECT_LE(Yaw(), s.yawMax) << "at " << s.at << " s";
        EXPECT_EQ(MotorOn(), s.motor) << "at " << s.at << " s";
    }
}

TEST_F(SecurityCamTest, StopDuringATurnSilencesTheMotorAndPlayGoesOnFromTheStepItWaitedIn) {
    cam->Play();
    Play(2.0f); // half-way through the first turn
    ASSERT_TRUE(MotorOn());
    cam->Stop();
    EXPECT_FALSE(MotorOn());
    Play(10);
    EXPECT_NEAR(Yaw(), 40, 0.1f) << "the running turn ends where it was going";
    EXPECT_FALSE(MotorOn());

    cam->Play(); // about 1 s of the turn's wait is left, then the 1 s rest
    Play(1.5f);
    EXPECT_NEAR(Yaw(), 40, 0.1f);
    EXPECT_FALSE(MotorOn());
    Play(1.0f);
    EXPECT_TRUE(MotorOn());
    EXPECT_LT(Yaw(), 39) << "turning back to the start, not again to the end";
}

TEST_F(SecurityCamTest, EndStopsTheSweepForGoodAndSwitchesOffItsObjects) {
    cam->Play();
    Play(2.0f);
    cam->End();
    EXPECT_FALSE(MotorOn());
    EXPECT_FALSE(recLight->activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "RecLight disable!"));
    Play(2.0f);
    const float stopped = Yaw();
    cam->Play();
    Play(8);
    EXPECT_FLOAT_EQ(Yaw(), stopped);
    EXPECT_FALSE(MotorOn());
}

} // namespace
} // namespace nh::test
