/*
 * Places lamps around a target and checks the illumination it sums up each frame. A lamp's share
 * is read from the target's curve at distance over range, and counts only if the lamp is enabled,
 * the target is inside its cone and no foreign collider blocks the way. Tests set up the scene,
 * then call Lit, which runs one frame and reads the fresh sum.
 */
#include <gtest/gtest.h>

#include "characters/LightDetectCast.h"
#include "characters/SightDetectable.h"
#include "engine/render/Light.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using Detectable::LightDetectCast;
using Detectable::SightDetectable;

// A target tagged "Player" at the origin with one sight point (a small box of its own) and a linear
// curve (1 at the lamp, 0 at its range); lamps are point or spot lights with a LightDetectCast.
class IlluminationTest : public SensesFixture {
protected:
    IlluminationTest() {
        GameObject& body = Make("Target");
        body.SetTag("Player");
        target = &body.AddComponent<SightDetectable>();
        // The two keys with slopes of -1 make a straight line, so a share is simply 1 - distance /
        // range and can be worked out by hand.
        target->IlluminationCurve = AnimationCurve({{0, 1, -1, -1}, {1, 0, -1, -1}});
        point = &Box("SightPoint", {0, 1, 0}, SightPointLayer, {0.3f, 0.3f, 0.3f}, nullptr, &body.transform());
        target->SightColliders = {&point->transform()};
        Step(); // the rebuild starts the frame after start
    }

    LightDetectCast& Lamp(Vector3 at, float range, float spotlightAngle = -1, Vector3 lookAt = {0, 1, 0}) {
        GameObject& object = Make("Lamp");
        object.transform().SetPosition(at);
        // The turn is skipped when the lamp stands on the point it should look at, as there would
        // be no direction to face.
        if (at != lookAt) object.transform().LookAt(lookAt);
        object.AddComponent<Light>().range = range;
        LightDetectCast& cast = object.AddComponent<LightDetectCast>();
        cast.spotlightAngle = spotlightAngle;
        return cast;
    }
    // The sum as a frame's readers after the routines see it.
    float Lit() {
        Step();
        return target->Illumination;
    }

    SightDetectable* target = nullptr;
    GameObject* point = nullptr;
};

TEST_F(IlluminationTest, LampsAddTheirCurveSharesByDistanceOverRange) {
    struct Case {
        const char* what;
        float lampRange;
        float lampDistance;
        float expected;
    };
    // The expected values use the distance to the target's origin, not to the sight point 1 m
    // above it: 1 - 4/8 = 0.5. A range of 3 is replaced by 6, giving 1 - 3/6 = 0.5 at 3 m and 1 -
    // 5/6 at 5 m.
    const Case cases[] = {
        {"halfway along its range", 8, 4, 0.5f},
        {"a range below 5 counts as 6", 3, 3, 0.5f},
        {"a range of 5 is kept", 5, 2.5f, 0.5f},
        {"beyond its range it reaches nothing", 5, 5.5f, 0.0f},
        {"the small lamp still reaches 5 m on its doubled range", 3, 5, 1.0f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& lamp = Lamp({c.lampDistance, 0, 0}, c.lampRange).gameObject();
        EXPECT_NEAR(Lit(), c.expected, 1e-3f);
        // Shares add up, so each lamp must be gone before the next case places its own.
        world().Destroy(lamp);
        Step();
    }
}

TEST_F(IlluminationTest, TwoLampsAtHalfTheirRangeGiveTwiceTheShare) {
    Lamp({4, 0, 0}, 8);
    Lamp({-4, 0, 0}, 8);
    EXPECT_NEAR(Lit(), 1.0f, 1e-3f);
    EXPECT_NEAR(Lit(), 1.0f, 1e-3f) << "rebuilt from zero every frame, not accumulated";
}

TEST_F(IlluminationTest, ASpotLampCountsOnlyInsideItsCone) {
    // The lamp 4 m up the x axis looks along -x; the target lies 40 degrees off that axis.
    const Vector3 at{4, 0, 0};
    // The angle is measured from the lamp's axis to one side: 30 leaves the target at 40 degrees
    // dark and 45 lights it. Were it the full width of the cone, 45 would reach only 22.5 degrees
    // and the target would stay dark.
    const float off = 40 * Mathf::Deg2Rad;
    LightDetectCast& spot = Lamp(at, 8, 30, at + Vector3{-std::cos(off), 0, std::sin(off)});
    EXPECT_EQ(Lit(), 0.0f);
    spot.spotlightAngle = 45;
    EXPECT_GT(Lit(), 0.0f);
}

TEST_F(IlluminationTest, WallsDarkenButAnotherColliderOfTheTargetCounts) {
    Lamp({4, 0, 0}, 8);
    GameObject& wall = Wall({2, 1, 0}, {0.2f, 3, 3});
    EXPECT_EQ(Lit(), 0.0f);
    // The wall stays in the way and only its tag changes, so the light returns because of the tag
    // comparison alone.
    wall.SetTag("Player");
    EXPECT_NEAR(Lit(), 0.5f, 1e-3f) << "the first hit carries the target's tag";
}

TEST_F(IlluminationTest, SwitchedOffLampsEmptySightPointsAndNoScanningGiveNothing) {
    LightDetectCast& lamp = Lamp({4, 0, 0}, 8);
    // The share stays 0.5, so the empty slot does not count as a dark point that would halve it.
    target->SightColliders = {Ref<Transform>(), &point->transform()};
    EXPECT_NEAR(Lit(), 0.5f, 1e-3f) << "the empty slot is skipped";
    lamp.SetEnabled(false);
    EXPECT_EQ(Lit(), 0.0f) << "only enabled lamps take part";
    // The lamp is switched on again so that the zero below can come only from canScanIllumination.
    lamp.SetEnabled(true);
    target->canScanIllumination = false;
    EXPECT_EQ(Lit(), 0.0f);
}

TEST_F(IlluminationTest, DeactivatedAndReactivatedTargetsKeepRebuilding) {
    Lamp({4, 0, 0}, 8);
    EXPECT_NEAR(Lit(), 0.5f, 1e-3f);
    target->gameObject().SetActive(false);
    Step();
    target->gameObject().SetActive(true);
    // Clearing the sum by hand makes sure the 0.5 below is newly built and not left from before.
    // The extra Step gives the restarted rebuild its first frame, as in the constructor.
    target->Illumination = 0;
    Step();
    EXPECT_NEAR(Lit(), 0.5f, 1e-3f);
}

} // namespace
} // namespace nh::test
