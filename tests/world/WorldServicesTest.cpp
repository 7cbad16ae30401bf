/*
 * Tests several small world components on their own: a room's resolution, a scraping sound, the
 * stare at a screen and the exit from water. The methods under test are called directly, so a
 * world step is there to prepare the frame time or the objects, not to produce the result.
 * Components are linked by hand, and some links are left out to check that a component copes
 * without them. A small listener records the noise and underwater events that the components raise
 * on the hub.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/platform/DynamicResolution.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "player/PlayerStates.h"
#include "tests/support/WorldFixture.h"
#include "world/PhysicsAudioMoving.h"
#include "world/PlayerTVLook.h"
#include "world/lights/LightRoom.h"
#include "world/water/SwimZoneTrigger.h"

namespace {

using nh::GameObject;

// Hears the hub's events these components raise.
struct Listener {
    std::vector<std::pair<nh::Vector3, float>> noises;
    // Empty until the event is raised, so a test can tell "told false" from "told nothing".
    std::optional<bool> underwater;
    void OnNoise(const nh::Vector3& at, const float& radius) { noises.emplace_back(at, radius); }
    void OnUnderwater(const bool& value) { underwater = value; }
};

class WorldServicesTest : public nh::test::WorldFixture {};

TEST_F(WorldServicesTest, ALightRoomSetsTheResolutionOfItsKind) {
    struct Case {
        bool lowRez, performanceMode;
        float current, returnBefore;
        float currentAfter, returnAfter;
    };
    const Case cases[] = {
        {true, true, 1.0f, 1.0f, 0.5f, 0.5f},   // half resolution in performance mode
        {true, false, 1.0f, 1.0f, 1.0f, 1.0f},  // outside it the room leaves both alone
        {false, true, 0.5f, 0.5f, 1.0f, 1.0f},  // an ordinary room goes back to full
        {false, false, 1.0f, 0.7f, 1.0f, 0.7f}, // already at full: nothing changes
    };
    // Each row adds a new camera and room to the same world and links the two, so the scalers of
    // earlier rows take no part. In the last row 0.7 is a value no room sets, so finding it
    // untouched shows that a camera at full resolution is left alone.
    for (const Case& c : cases) {
        auto& scaler = Make("Camera").AddComponent<DynamicResolution>();
        scaler.current = c.current;
        scaler.returnResolution = c.returnBefore;
        auto& room = Make("Room").AddComponent<LightRoom>();
        room.LowRezRoom = c.lowRez;
        room.resolution = &scaler;
        // Static, so it outlasts the row; the last row leaves it false for whatever runs next.
        PlatformSceneController::PerformanceMode = c.performanceMode;
        room.ActivateLightRoom();
        EXPECT_EQ(scaler.current, c.currentAfter) << c.lowRez << c.performanceMode;
        EXPECT_EQ(scaler.returnResolution, c.returnAfter) << c.lowRez << c.performanceMode;
    }
    Make("Room").AddComponent<LightRoom>().ActivateLightRoom(); // no scaler: nothing to do
}

TEST_F(WorldServicesTest, AMovingObjectScrapesOncePerClipAndAlertsAtThePlayersPosition) {
    nh::AudioSystem::Of(world()).SetBackend(std::make_unique<nh::NullAudioBackend>());
    GameObject& player = Make("Player");
    player.SetTag("Player");
    // Away from the door, so the position in the noise tells whose it is.
    player.transform().SetPosition({3, 0, 1});
    GameObject& door = Make("Door");
    door.AddComponent<nh::BoxCollider>();
    auto& body = door.AddComponent<nh::Rigidbody>();
    body.SetUseGravity(false);
    auto& source = door.AddComponent<nh::AudioSource>();
    source.playOnAwake = false;
    auto& moving = door.AddComponent<PhysicsAudioMoving>();
    moving.audioSource = &source;
    // One second of sound; no time passes between the first two checks below, so the clip is still
    // playing at the second.
    moving.audioClips = {nh::AudioClip::Create("scrape", 1, 44100, std::vector<float>(44100, 0.1f))};
    moving.SendAlertNoise = true;

    Listener listener;
    auto& noises = listener.noises;
    Message::Detectable::NoiseMadeEvent.Add(&listener, &Listener::OnNoise);
    body.SetVelocity({1, 0, 0});
    moving.CheckAudioMoving();
    EXPECT_TRUE(source.isPlaying());
    moving.CheckAudioMoving(); // still playing: no second scrape, no second noise
    ASSERT_EQ(noises.size(), 1u);
    EXPECT_EQ(noises[0].first, (nh::Vector3{3, 0, 1}));
    EXPECT_EQ(noises[0].second, 4.0f);

    // A speed of 1 counts as moving and 0.05 does not; the scrape is cut off at once though its
    // clip has not ended.
    body.SetVelocity({0.05f, 0, 0});
    moving.CheckAudioMoving();
    EXPECT_FALSE(source.isPlaying());
    Message::Detectable::NoiseMadeEvent.Remove(&listener, &Listener::OnNoise);

    auto& bare = Make("Bare").AddComponent<PhysicsAudioMoving>();
    bare.CheckAudioMoving(); // no sound player, no rigid body: nothing happens
}

TEST_F(WorldServicesTest, StaringAtACursedScreenDrainsIntoTheBloodAndStartsAgainAtTheMaximum) {
    Step(0.1f); // the frame time the stare counts in
    GameObject& screen = Make("Screen");
    screen.SetTag("TVDrain");
    auto& drain = screen.AddComponent<nh::BoxCollider>();
    auto& wall = Make("Wall").AddComponent<nh::BoxCollider>();
    auto& look = Make("Player").AddComponent<PlayerTVLook>();
    // With a 0.1 s frame a drain pass adds 0.5 * 0.1 = 0.05 and a wall pass takes 0.1, so 0.05
    // falls to -0.05. From 0.96 one more drain makes 1.01, past the maximum of 1, and the amount
    // goes back to 0.
    look.rate = 0.5f;

    look.CheckIfLookingAtTV(&drain);
    EXPECT_FLOAT_EQ(look.lookAmount, 0.05f);
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 0.05f);
    look.CheckIfLookingAtTV(&wall); // looking away: twice the rate down
    EXPECT_FLOAT_EQ(look.lookAmount, -0.05f);
    look.CheckIfLookingAtTV(&wall); // below zero the fall stops
    EXPECT_FLOAT_EQ(look.lookAmount, -0.05f);
    look.lookAmount = 0.96f;
    look.DrainLookPortal(); // reaches the maximum with no graph to tell: starts again
    EXPECT_FLOAT_EQ(look.lookAmount, 0.0f);
}

TEST_F(WorldServicesTest, NoScreenDrainsThePlayerInACutScene) {
    Step(0.1f);
    auto& states = Make("Player").AddComponent<OrsolinClone::PlayerStates>();
    Step(0.1f);
    states.ChangeState(OrsolinClone::PlayerStates::States::Cutscene);
    auto& look = states.gameObject().AddComponent<PlayerTVLook>();
    look.pStates = &states;
    BleedBehavior::BloodAmount = 0.0f;
    // Called without a collider, so no tag check can be what holds the amount at zero.
    look.DrainLook();
    look.DrainLookPortal();
    EXPECT_EQ(look.lookAmount, 0.0f);
    EXPECT_EQ(BleedBehavior::BloodAmount, 0.0f);
    states.ChangeState(OrsolinClone::PlayerStates::States::Normal);
    look.DrainLook();
    EXPECT_GT(look.lookAmount, 0.0f);
}

TEST_F(WorldServicesTest, ForceExitTellsTheGameThePlayerIsOutOfTheWater) {
    Listener listener;
    Message::isUnderwaterEvent.Add(&listener, &Listener::OnUnderwater);
    auto& zone = Make("Water").AddComponent<SwimZoneTrigger>();
    // Set by hand: the zone has no collider and nobody in it, so ForceExit has to work without a
    // player in the water.
    zone.isUnder = true;
    zone.ForceExit();
    // Taken off before the checks, as the listener is a local that the static event must not keep.
    Message::isUnderwaterEvent.Remove(&listener, &Listener::OnUnderwater);
    EXPECT_EQ(listener.underwater, std::optional<bool>(false));
    EXPECT_FALSE(zone.isUnder);
}

} // namespace
