#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Light.h"
#include "interactables/LightOcclude2.h"
#include "interactables/PlayerDistanceReading.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

TEST(LightOcclude2Goal, ALampStaysLitOnlyForANearPlayerWithNoWallBetween) {
    struct Case {
        float straight, path;
        bool lit;
    };
    // The limits are 7 for the straight distance and 1 for the detour, both inclusive. 7 / 7.5 is
    // lit with a detour of 0.5 and 5 / 6 is lit at exactly 1, while 5 / 6.5 is dark because 1.5
    // exceeds the limit.
    for (const Case& c :
         {Case{6, 6, true}, Case{7, 7.5f, true}, Case{8, 8, false}, Case{5, 6.5f, false}, Case{5, 6, true}}) {
        SCOPED_TRACE(std::to_string(c.straight) + " / " + std::to_string(c.path));
        EXPECT_EQ(LightOcclude2::Goal(c.straight, c.path, 7, 1, 1.2f), c.lit ? 1.2f : 0.0f);
    }
}

// A lamp 2.5 m above its room's floor, with distances to the player that the test writes.
// A distance record held still by the test.
class FixedDistances : public Component, public NavDist::PlayerDistanceReading {
public:
    float StraightDistanceToPlayer() const override { return DistanceVector3; }
    float PathDistanceToPlayer() const override { return DistanceNavMesh; }
    // Keeps the point for the test to inspect; the two distances stay as written, whatever point
    // is monitored.
    void MonitorFrom(Transform& point) override { TransformToMonitor = &point; }
    Ref<Transform> TransformToMonitor;
    float DistanceVector3 = 100, DistanceNavMesh = 100;
};

class LightOcclude2Test : public WorldFixture {
protected:
    LightOcclude2& Lamp(bool autoSetup) {
        GameObject& room = Make("Room");
        lamp = &Make("Lamp", &room.transform());
        lamp->transform().SetLocalPosition({1, 2.5f, 0});
        // The lamp sleeps while it is assembled, so the component wakes with the light's
        // intensity, the distance record and autoSetup already in place.
        lamp->SetActive(false);
        light = &lamp->AddComponent<Light>();
        light->intensity = 1.2f;
        distances = &lamp->AddComponent<FixedDistances>();
        auto& occlude = lamp->AddComponent<LightOcclude2>();
        occlude.autoSetup = autoSetup;
        lamp->SetActive(true);
        return occlude;
    }
    GameObject* lamp = nullptr;
    Light* light = nullptr;
    FixedDistances* distances = nullptr;
};

TEST_F(LightOcclude2Test, AutoSetupMeasuresFromTheFloorBelowTheLamp) {
    Lamp(true);
    Transform* floor = distances->TransformToMonitor.Get();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->gameObject().name(), "FloorPt Lamp");
    EXPECT_EQ(floor->parent(), &lamp->transform());
    // The lamp hangs at 2.5, so a child at world height 0 must sit 2.5 below it.
    EXPECT_NEAR(floor->position().y, 0, 1e-5f);
}

TEST_F(LightOcclude2Test, AFarPlayerFadesTheLampByThreeTimesTheFrameTimeOfWhatRemains) {
    LightOcclude2& occlude = Lamp(false);
    distances->DistanceVector3 = distances->DistanceNavMesh = 6;
    StepSeconds(1.5f, 0.1f);
    EXPECT_FLOAT_EQ(light->intensity, 1.2f) << "near and in the same room";
    EXPECT_FLOAT_EQ(occlude.fullIntensity, 1.2f);
    distances->DistanceVector3 = distances->DistanceNavMesh = 8;
    Step(0.1f);
    // A step of 0.1 s removes 3 * 0.1 = 0.3 of what remains: 1.2 falls to 0.84 and then to 0.588.
    EXPECT_NEAR(light->intensity, 1.2f * 0.7f, 1e-4f);
    Step(0.1f);
    EXPECT_NEAR(light->intensity, 1.2f * 0.7f * 0.7f, 1e-4f);
    distances->DistanceVector3 = distances->DistanceNavMesh = 3;
    // Thirty steps that each keep 0.7 of the gap shrink it far below the tolerance of 0.01.
    StepSeconds(3, 0.1f);
    EXPECT_NEAR(light->intensity, 1.2f, 0.01f);
}

} // namespace
} // namespace nh::test
