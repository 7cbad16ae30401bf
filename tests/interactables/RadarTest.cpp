/*
 * Checks a handheld radar that tracks moving navigation agents, blinks a blip for them and makes a
 * noise when one is in range. The fixture builds a walkable floor, places agents with or without a
 * destination, and fills the radar's killer and dog slots. Time is then stepped in frames of a
 * thirtieth of a second while the tests watch the blip images and the list of recorded noises.
 * That list is shared by all tests, so the fixture's constructor empties it before subscribing and
 * its destructor unsubscribes.
 */
#include "interactables/Radar.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {
namespace {

// The noise listener is a free function with no fixture to write to, so the positions are kept in
// a function-local static.
std::vector<Vector3>& Noises() {
    static std::vector<Vector3> noises;
    return noises;
}
void OnNoise(const Vector3& at, const float& radius) {
    EXPECT_FLOAT_EQ(radius, 1.0f);
    Noises().push_back(at);
}

// A 40 x 40 m floor; the carrier stands at the origin holding the radar (range 10, every blink 0.25 s).
class RadarTest : public NavFixture {
protected:
    RadarTest() {
        Noises().clear();
        Message::Detectable::NoiseMadeEvent.Add(&OnNoise);
        NavBuildSource floor;
        Floor(floor, -20, 20, -20, 20);
        Build(floor);
        carrier = &Make("Carrier");
        radarObject = &Make("Radar", &carrier->transform());
        radarObject->transform().SetLocalPosition({0.3f, 1.2f, 0.4f});
    }
    ~RadarTest() override { Message::Detectable::NoiseMadeEvent.Remove(&OnNoise); }

    // A destination equal to the start leaves the agent without a path, which is how a test gets a
    // standing agent.
    NavMeshAgent& Walker(const char* name, Vector3 at, Vector3 destination) {
        GameObject& go = Make(name);
        go.transform().SetPosition(at);
        NavMeshAgent& agent = go.AddComponent<NavMeshAgent>();
        if (!(destination == at)) agent.SetDestination(destination);
        return agent;
    }
    RectTransform& Blip(const char* name) {
        GameObject& go = Make(name);
        go.AddComponent<Image>();
        return go.AddComponent<RectTransform>();
    }
    // Either target may be null, leaving that slot unused. The two curve keys have the same value,
    // so the beep interval stays at 0.25 s at any distance, which keeps the beep counts
    // predictable.
    Radar& MakeRadar(Transform* killer, Transform* dog, float range = 10) {
        Radar& radar = radarObject->AddComponent<Radar>();
        radar.center = &carrier->transform();
        radar.target = killer;
        radar.target3 = dog;
        radar.blip = &Blip("KillerBlip");
        radar.blip3 = &Blip("DogBlip");
        radar.range = range;
        radar.radarZoom = 5;
        radar.beepRateCurve = AnimationCurve({{0, 0.25f}, {2, 0.25f}});
        radar.blipAudio = &radarObject->AddComponent<AudioSource>();
        return radar;
    }
    GameObject* carrier = nullptr;
    GameObject* radarObject = nullptr;
};

// The offset is the negated ground distance times the zoom, limited to 85. With zoom 5, (-3, 2)
// gives (15, -10), while 40 m east would give -200 and stops at -85. Height plays no part, as the
// third case shows.
TEST_F(RadarTest, BlipOffsetsAreScaledFromTheCarrierAndClampedToTheFace) {
    struct Case {
        Vector3 agent;
        Vector2 offset;
    };
    for (Case c : {Case{{40, 0, 0}, {-85, 0}}, Case{{-3, 0, 2}, {15, -10}}, Case{{0, 5, -100}, {0, 85}}})
        EXPECT_EQ(Radar::BlipOffset({0, 0, 0}, c.agent, 5), c.offset);
}

TEST_F(RadarTest, AMovingAgentInRangeBlinksAndEachBlinkIsANoiseAtTheRadar) {
    // The walk leads from 4 m to about 8.9 m from the carrier, so it stays inside the range of 10
    // throughout, at roughly 0.4 to 0.9 of it.
    NavMeshAgent& killer = Walker("Killer", {4, 0, 0}, {8, 0, 4});
    Radar& radar = MakeRadar(&killer.transform(), nullptr);
    StepSeconds(2.0f, 1.0f / 30);
    ASSERT_GE(Noises().size(), 2u);
    EXPECT_LE(Noises().size(), 4u) << "one beep every two intervals and a frame";
    EXPECT_NEAR(Vector3::Distance(Noises()[0], radarObject->transform().position()), 0, 1e-4f);
    EXPECT_GT(radar.percentageCheck, 0.3f);
    EXPECT_LT(radar.percentageCheck, 1.0f);
    EXPECT_LT(radar.blip->anchoredPosition.x, 0) << "the killer is east of the carrier";
}

TEST_F(RadarTest, StandingAgentsShowNothingAndAgentsBeyondRangeBlinkSilently) {
    NavMeshAgent& standing = Walker("Killer", {3, 0, 0}, {3, 0, 0});
    // Starts 15 m away and walks further off, so it never comes within the range of 10.
    NavMeshAgent& far = Walker("Dog", {15, 0, 0}, {18, 0, 10});
    Radar& radar = MakeRadar(&standing.transform(), &far.transform());
    bool dogShown = false;
    for (int i = 0; i < 60; ++i) {
        Step(1.0f / 30);
        EXPECT_FALSE(radar.blipImage->enabled()) << "a standing agent has no blip";
        // A blink switches the image on and off, so a single frame proves little; one sighting in
        // 60 frames is enough.
        dogShown = dogShown || radar.blip3Image->enabled();
    }
    EXPECT_TRUE(dogShown);
    EXPECT_TRUE(Noises().empty()) << "beyond the range: no beep";
}

TEST_F(RadarTest, PutAwayItStillTracksButMakesNoSound) {
    NavMeshAgent& killer = Walker("Killer", {4, 0, 0}, {8, 0, 4});
    Radar& radar = MakeRadar(&killer.transform(), nullptr);
    // One frame while still active lets the radar start before it is put away. The blips are not
    // children of the radar, so hiding it does not hide them.
    Step(1.0f / 30);
    radarObject->SetActive(false);
    bool shown = false;
    for (int i = 0; i < 60; ++i) {
        Step(1.0f / 30);
        shown = shown || radar.blipImage->enabled();
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Noises().empty());
}

TEST_F(RadarTest, ARangeOfZeroIsRefusedAndAnAgentWithoutNavigationIsNotWatched) {
    GameObject& statue = Make("Statue");
    Radar& radar = MakeRadar(&statue.transform(), nullptr, 0);
    StepSeconds(0.5f, 1.0f / 30);
    EXPECT_TRUE(log.Contains("range must be above 0"));
    world().Destroy(radar);
    // Destruction is completed by a step, so the refused radar is gone before a second one is
    // added to the same object.
    Step();
    NavMeshAgent& killer = Walker("Killer", {4, 0, 0}, {8, 0, 4});
    // The statue has no agent and takes the killer slot, so the noises here can come only from the
    // walker in the dog slot.
    Radar& second = MakeRadar(&statue.transform(), &killer.transform());
    StepSeconds(1.0f, 1.0f / 30);
    EXPECT_FALSE(second.blipImage->enabled());
    EXPECT_FALSE(Noises().empty()) << "the dog slot still works";
}

} // namespace
} // namespace nh::test
