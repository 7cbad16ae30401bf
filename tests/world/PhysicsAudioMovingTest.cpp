/*
 * Checks when a moving body scrapes and how many alert noises that raises. Each test sets the
 * body's velocity, steps the world and then reads the audio source and the radii gathered from the
 * static NoiseMadeEvent. A noise belongs to the start of a clip, not to each moving frame, so the
 * tests control whether the source is already playing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/hub/Message.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"
#include "world/PhysicsAudioMoving.h"

namespace {

using nh::AudioSource;
using nh::Ref;

// Keeps the radius of each noise and drops its position, so the vector's size is also the number
// of noises.
struct Noises {
    std::vector<float> radii;
    void Heard(const nh::Vector3&, const float& radius) { radii.push_back(radius); }
};

// A floating door with a one-second scrape clip, moving at 1 m/s, and a player to centre the noise on.
class PhysicsAudioMovingTest : public nh::test::WorldFixture {
protected:
    PhysicsAudioMovingTest() {
        nh::AudioSystem::Of(world()).SetBackend(std::make_unique<nh::NullAudioBackend>());
        Make("Player").SetTag("Player");
        nh::GameObject& door = Make("Door");
        door.AddComponent<nh::BoxCollider>();
        body = &door.AddComponent<nh::Rigidbody>();
        body->SetUseGravity(false);
        source = &door.AddComponent<nh::AudioSource>();
        source->playOnAwake = false;
        moving = &door.AddComponent<PhysicsAudioMoving>();
        moving->audioSource = source;
        // 44100 samples at 44100 Hz last one second, far longer than the few frames most tests
        // step.
        moving->audioClips = {nh::AudioClip::Create("scrape", 1, 44100, std::vector<float>(44100, 0.1f))};
        moving->SendAlertNoise = true;
        Message::Detectable::NoiseMadeEvent.Add(&noises, &Noises::Heard);
    }
    // The event holds a pointer to a member of this fixture, so it must be removed before that
    // member is destroyed.
    ~PhysicsAudioMovingTest() override { Message::Detectable::NoiseMadeEvent.Remove(&noises, &Noises::Heard); }
    // The velocity is set again after the step so that the next one also begins at 1 m/s, whatever
    // the first did to it.
    void Move() {
        body->SetVelocity({1, 0, 0});
        Step();
        body->SetVelocity({1, 0, 0});
    }

    nh::Rigidbody* body = nullptr;
    nh::AudioSource* source = nullptr;
    PhysicsAudioMoving* moving = nullptr;
    Noises noises;
};

TEST_F(PhysicsAudioMovingTest, AMovingObjectScrapesByItselfAndAfterRadiusZeroItsNoisesReachNobody) {
    Move();
    Step();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(noises.radii.size(), 1u);
    EXPECT_EQ(noises.radii[0], 4.0f);
    source->Stop(); // the clip ended while the door still moves: a new clip, a new noise
    // A radius of zero does not stop the event: the second noise is still raised and recorded, but
    // it covers no distance.
    moving->AlertRadiusZero();
    body->SetVelocity({1, 0, 0});
    Step();
    ASSERT_EQ(noises.radii.size(), 2u);
    EXPECT_EQ(noises.radii[1], 0.0f);
}

TEST_F(PhysicsAudioMovingTest, AScrapeIsOneNoisePerClipStartAndStopsBelowTheMinimumSpeed) {
    Move();
    // Ten frames take 0.35 s, well within the one-second clip, so it never has to be started
    // again.
    for (int i = 0; i < 10; ++i) {
        body->SetVelocity({1, 0, 0});
        Step();
    }
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(noises.radii.size(), 1u) << "one clip, one noise, however many steps it plays";
    // 0.05 m/s is under the 0.1 m/s minimum but not zero, so this tests the threshold and not
    // standing still.
    body->SetVelocity({0.05f, 0, 0});
    Step();
    EXPECT_FALSE(source->isPlaying()) << "below 0.1 m/s the scrape stops";
    body->SetVelocity({1, 0, 0});
    Step();
    EXPECT_EQ(noises.radii.size(), 2u) << "moving again starts a clip and a noise";
}

TEST_F(PhysicsAudioMovingTest, WithNoClipsEveryStepAtSpeedIsANoiseAndWithoutASourceNothingIs) {
    // Without a clip the source never becomes busy, so nothing holds back the next noise and each
    // step at speed can raise one. The check asks for four out of five, leaving room for one step
    // without a noise.
    moving->audioClips.clear();
    for (int i = 0; i < 5; ++i) {
        body->SetVelocity({1, 0, 0});
        Step();
    }
    EXPECT_GE(noises.radii.size(), 4u);
    // The count is saved so that the step without a source can be shown to add nothing.
    const size_t heard = noises.radii.size();
    moving->audioSource = Ref<AudioSource>();
    body->SetVelocity({1, 0, 0});
    Step();
    EXPECT_EQ(noises.radii.size(), heard);
}

TEST_F(PhysicsAudioMovingTest, InPerformanceModeOnlyTheMovablesOwnCallsScrape) {
    PlatformSceneController::PerformanceMode = true;
    Move();
    Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(noises.radii.empty());
    // The door is still moving, but in this mode its own steps stayed silent; the direct call
    // starts the clip and raises the noise at once, without another step.
    moving->CheckAudioMoving();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(noises.radii.size(), 1u);
}

} // namespace
