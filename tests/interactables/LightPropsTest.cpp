/*
 * Covers two small props: a tween that moves the camera's fog colour towards a target over a set
 * time, and a light meter pickup that announces itself through hub events. The fixture subscribes
 * to both pickup events and writes them into one list, so their order can be checked as well as
 * their arrival.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "interactables/FogTween.h"
#include "interactables/LightmeterPickup.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class LightPropsTest : public WorldFixture {
protected:
    LightPropsTest() {
        Message::PickupLightmeterEvent.Add(this, &LightPropsTest::Lightmeter);
        Message::PickupCollectEvent.Add(this, &LightPropsTest::Collect);
    }
    ~LightPropsTest() override {
        // The hub's events are static and hold a pointer to this fixture, so it must be taken out
        // before it is destroyed.
        Message::PickupLightmeterEvent.Remove(this, &LightPropsTest::Lightmeter);
        Message::PickupCollectEvent.Remove(this, &LightPropsTest::Collect);
    }
    void Lightmeter() { heard.push_back("light meter"); }
    void Collect(Transform* t) { heard.push_back("collect " + t->gameObject().name()); }
    std::vector<std::string> heard;
};

TEST_F(LightPropsTest, TheFogTurnsTowardsItsTargetAndStopsWhereItStandsWhenStopped) {
    GameObject& view = Make("View");
    // The tween is handed no camera in this test; the tag marks this one as the main camera.
    view.SetTag("MainCamera");
    Camera& camera = view.AddComponent<Camera>();
    camera.fogColor = {0, 0, 0, 1};
    FogTween& fog = Make("Fog").AddComponent<FogTween>();
    fog.TargetFogColor = {1, 0, 0, 1};
    fog.Duration = 2;
    fog.StartFogTween();
    StepSeconds(1, 0.05f);
    const float halfway = camera.fogColor.r;
    // One second into a two-second tween the red must have left 0 without reaching 1. The wide
    // bounds leave the easing curve open.
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.95f);
    fog.StopFogTween();
    // Two more seconds would have completed the tween had it kept running, since one second was
    // left.
    StepSeconds(2, 0.05f);
    EXPECT_FLOAT_EQ(camera.fogColor.r, halfway);
}

TEST_F(LightPropsTest, TakingTheLightMeterGivesTheGaugeThenFliesItToTheHand) {
    GameObject& meter = Make("LightMeter");
    meter.AddComponent<LightmeterPickup>().Interact();
    EXPECT_EQ(heard, (std::vector<std::string>{"light meter", "collect LightMeter"}));
}

} // namespace
} // namespace nh::test
