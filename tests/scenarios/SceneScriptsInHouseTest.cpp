#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/scripts/FlickerScripts.h"
#include "world/scripts/SpriteSheetScripts.h"
#include "world/scripts/TweenOperationList.h"
#include "world/scripts/TweenScripts.h"

namespace nh::test {
namespace {

// The house's scene scripts, watched for twelve seconds of play from where a new game puts the player: the
// swinging sign, the lifting crate, the doll, the rain on the bedroom window, the two failing lamps, the candle's
// light, the standby light, the trembling bottle, the rattling frame, the ball knocking about its cage and the baby
// monitor on the bedroom table, which fills its level and runs its wave. The house plays in performance mode: the
// glow over the front door and the washer lid keep still, and the candle's flame burns only with the player near.
class SceneScriptsInHouseTest : public HouseScenario {
protected:
    GameObject& Find(const char* name) {
        GameObject* object = GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? *object : Make("missing");
    }
    // Largest and smallest of a value sampled every frame.
    struct Span {
        float low = 1e9f, high = -1e9f;
        void Add(float v) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        float width() const { return high - low; }
    };
    // Times an object's own active flag changed.
    struct Toggles {
        const GameObject* object;
        bool last;
        int count = 0;
        void Add() {
            if (object->activeSelf() != last) ++count;
            last = object->activeSelf();
        }
    };
};

TEST_F(SceneScriptsInHouseTest, TheHousesSceneScriptsMoveFlickerAndAnimateAsThePlayerWaits) {
    LoadHouse();
    GameObject& sign = Find("SwingingSign");
    GameObject& crate = Find("LiftingCrate");
    GameObject& doll = Find("HangingDoll");
    GameObject& rain = Find("RainWindow");
    GameObject& glow = Find("ExitGlow");
    GameObject& lit = Find("FailingLampLit");
    Transform* darkBulb = Find("FailingLamp").transform().Find("FailingLampDark"); // starts hidden
    ASSERT_NE(darkBulb, nullptr);
    GameObject& dark = darkBulb->gameObject();
    GameObject& flickerGlow = Find("FlickeringLampGlow");
    GameObject& candleLight = Find("CandleLight");
    GameObject& flame = Find("CandleFlame");
    GameObject& led = Find("StandbyLed");
    GameObject& lid = Find("WasherLid");
    GameObject& bottle = Find("WasherBottle");
    GameObject& frame = Find("RattlingFrame");
    GameObject& ball = Find("KnockingBall");
    GameObject& level = Find("BabyMonitorLevel");
    GameObject& wave = Find("BabyMonitorWave");
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(glow.GetComponent<LensFlare>(), nullptr);
    ASSERT_NE(candleLight.GetComponent<Light>(), nullptr);
    ASSERT_NE(flame.GetComponent<AnimateTiledTextureSpecific>(), nullptr);
    const std::shared_ptr<Material> sheet = flame.GetComponent<AnimateTiledTextureSpecific>()->Material;
    ASSERT_NE(sheet, nullptr);
    const Vector3 cage = Find("KnockingCage").transform().position();
    ASSERT_NE(bottle.GetComponent<Jitter>(), nullptr);
    const Vector3 bottleStart = bottle.GetComponent<Jitter>()->origin;
    const float glowAtStart = glow.GetComponent<LensFlare>()->brightness;

    Span signTilt, crateHeight, dollYaw, rainScroll, glowBrightness, candle, lidTilt, bottleDrift, frameTilt,
        ballHeight;
    Toggles lamp{&lit, lit.activeSelf()}, deadBulb{&dark, dark.activeSelf()},
        flicker{&flickerGlow, flickerGlow.activeSelf()}, standby{&led, led.activeSelf()};
    int sheetChanges = 0, waveChanges = 0;
    ASSERT_NE(wave.GetComponent<RawImage>(), nullptr);
    ASSERT_NE(level.GetComponent<Slider>(), nullptr);
    Vector4 lastWave = wave.GetComponent<RawImage>()->uvRect;
    Vector2 lastCell = sheet->GetTextureOffset();
    float ballStraying = 0;
    auto tilt = [](const GameObject& object) {
        return Quaternion::Angle(object.transform().rotation(), Quaternion::identity());
    };
    for (int i = 0; i < int(12.0f / Frame); ++i) {
        PlayFrames(1);
        signTilt.Add(sign.transform().eulerAngles().z > 180 ? sign.transform().eulerAngles().z - 360
                                                            : sign.transform().eulerAngles().z);
        crateHeight.Add(crate.transform().position().y);
        dollYaw.Add(doll.transform().localEulerAngles().y);
        rainScroll.Add(rain.GetComponent<Renderer>()->material().GetTextureOffset().y);
        glowBrightness.Add(glow.GetComponent<LensFlare>()->brightness);
        candle.Add(candleLight.GetComponent<Light>()->intensity);
        lidTilt.Add(tilt(lid));
        bottleDrift.Add(Vector3::Distance(bottle.transform().position(), bottleStart));
        frameTilt.Add(tilt(frame));
        ballHeight.Add(ball.transform().position().y);
        ballStraying =
            std::max(ballStraying, Vector3::Distance(ball.transform().position(), cage + Vector3{0, 0.25f, 0}));
        for (Toggles* t : {&lamp, &deadBulb, &flicker, &standby}) t->Add();
        if (sheet->GetTextureOffset() != lastCell) ++sheetChanges;
        lastCell = sheet->GetTextureOffset();
        if (wave.GetComponent<RawImage>()->uvRect != lastWave) ++waveChanges;
        lastWave = wave.GetComponent<RawImage>()->uvRect;
        if (i == int(1.2f / Frame))
            EXPECT_FLOAT_EQ(level.GetComponent<Slider>()->value, 52.0f)
                << "the monitor's level fills to 52 in a second";
        EXPECT_EQ(lit.activeSelf(), !dark.activeSelf()) << "the failing lamp is lit or dark, never both";
    }
    EXPECT_GT(signTilt.width(), 10.0f) << "the sign swings either way";
    EXPECT_LT(signTilt.width(), 20.0f);
    EXPECT_GT(crateHeight.high, 1.5f);
    EXPECT_LT(crateHeight.low, 0.4f);
    EXPECT_GT(dollYaw.width(), 20.0f);
    EXPECT_GT(rainScroll.width(), 0.5f);
    // The baby monitor on the bedroom table fills its level and runs its wave. The house plays in performance mode, in
    // which shakes and flare fades stand still.
    ASSERT_TRUE(PlatformSceneController::PerformanceMode);
    EXPECT_EQ(glowBrightness.width(), 0.0f) << "the glow keeps its brightness in performance mode";
    EXPECT_EQ(glowBrightness.low, glowAtStart);
    EXPECT_GE(candle.low, 0.3f - 1e-3f);
    EXPECT_LE(candle.high, 0.6f + 1e-3f);
    EXPECT_GT(candle.width(), 0.1f);
    EXPECT_EQ(sheetChanges, 0) << "in performance mode the candle's flame holds while the player is across the house";
    EXPECT_GT(waveChanges, 60) << "six wave cells a second on the monitor";
    EXPECT_GT(lamp.count, 10);
    EXPECT_EQ(deadBulb.count, lamp.count);
    EXPECT_GT(flicker.count, 20);
    EXPECT_GE(standby.count, 15) << "the standby light blinks every 0.6 s";
    EXPECT_EQ(lidTilt.width(), 0.0f) << "the washer lid never shakes in performance mode";
    EXPECT_GT(bottleDrift.high, 0.001f);
    EXPECT_LT(bottleDrift.high, 0.01f) << "the bottle trembles in place";
    EXPECT_GT(frameTilt.width(), 1.0f);
    EXPECT_GT(ballHeight.width(), 0.02f) << "the ball is knocked about";
    EXPECT_LT(ballStraying, 0.4f) << "and stays in its cage";

    // Up to the candle, it burns: nine flame cells a second.
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    ASSERT_NE(body, nullptr);
    StandFacing(*player, *body, flame.transform().position(), flame.transform().position() - Vector3{0, 0, 2}, 1.2f);
    sheetChanges = 0;
    lastCell = sheet->GetTextureOffset();
    for (int i = 0; i < int(2.0f / Frame); ++i) {
        PlayFrames(1);
        if (sheet->GetTextureOffset() != lastCell) ++sheetChanges;
        lastCell = sheet->GetTextureOffset();
    }
    EXPECT_GT(sheetChanges, 12);
}

} // namespace
} // namespace nh::test
