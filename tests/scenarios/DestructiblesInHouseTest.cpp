#include <gtest/gtest.h>

#include "core/effects/CRT.h"
#include "core/effects/PixelNostalgia.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/effects/cPrecision.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "flow/decl/SavingManager.h"
#include "interactables/LightDestructable.h"
#include "interactables/ObjectPooler.h"
#include "interactables/TelevisionSmash.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The kitchen's television and lamp, shot through the hub as the weapons do, and the player's
// retro screen filters on their key.
class DestructiblesInHouseTest : public HouseScenario {
protected:
    DestructiblesInHouseTest() {
        SavingManager::destroyedTVs = 0;
        LoadHouse();
        Play(0.5f);
        breakables = GameObject::Find("KitchenDestructibles");
        pool = ObjectPooler::instance.Get();
    }
    ~DestructiblesInHouseTest() override { SavingManager::destroyedTVs = 0; }

    static void Shoot(GameObject* target, float damage) {
        Message::GunDamageEvent.Raise(target->GetComponent<Collider>(), damage, target->transform().position());
    }
    GameObject* ActiveEffect(std::string_view tag) const {
        for (const auto& ref : pool->poolList)
            if (GameObject* go = ref.Get(); go && go->CompareTag(tag) && go->activeSelf()) return go;
        return nullptr;
    }

    GameObject* breakables = nullptr;
    ObjectPooler* pool = nullptr;
};

TEST_F(DestructiblesInHouseTest, TelevisionShotToPiecesShowsThePooledBurstAndCounts) {
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->poolList.size(), 6u);
    GameObject* tv = Child(breakables, "KitchenTelevision");
    ASSERT_NE(tv, nullptr);
    auto* smash = tv->GetComponent<TelevisionSmash>();
    ASSERT_NE(smash, nullptr);
    ASSERT_TRUE(smash->tvAudio.Get() && smash->tvAudio->isPlaying());
    const Vector3 at = tv->transform().position();

    Shoot(tv, 34); // one revolver round
    PlayFrames(1);
    EXPECT_TRUE(smash->GetDamanged());
    EXPECT_FALSE(tv->activeSelf()) << "broken into pieces";
    EXPECT_EQ(SavingManager::destroyedTVs, 1);
    EXPECT_TRUE(log.Contains("TVS DESTROYED: 1"));
    GameObject* burst = ActiveEffect("Explosion");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->transform().position(), at);

    Shoot(tv, 34);
    EXPECT_EQ(SavingManager::destroyedTVs, 1) << "a broken set counts once";
    Play(3.3f);
    EXPECT_EQ(ActiveEffect("Explosion"), nullptr) << "the burst went back to the pool";
}

TEST_F(DestructiblesInHouseTest, LampTakesTwoRoundsAndGoesOutWithItsGlow) {
    GameObject* shade = Child(breakables, "KitchenLampShade");
    GameObject* glow = Child(breakables, "KitchenLampGlow");
    ASSERT_TRUE(shade && glow);
    Shoot(shade, 34);
    PlayFrames(1);
    EXPECT_NE(ActiveEffect("Hit"), nullptr);
    EXPECT_TRUE(glow->activeSelf());
    Shoot(shade, 34);
    PlayFrames(1);
    EXPECT_FALSE(shade->activeSelf());
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_NE(ActiveEffect("Explosion"), nullptr);
}

TEST_F(DestructiblesInHouseTest, RetroKeyStepsThroughThePlayerCamerasFilters) {
    GameObject* camera = GameObject::Find("PlayerCamera");
    ASSERT_NE(camera, nullptr);
    auto* crt = camera->GetComponent<CRT>();
    auto* pixels = camera->GetComponent<PixelNostalgia>();
    auto* precision = camera->GetComponent<cPrecision>();
    auto* vhs = camera->GetComponent<VHSPostProcessEffectModified>();
    ASSERT_TRUE(crt && pixels && precision && vhs);
    EXPECT_FALSE(crt->enabled() || pixels->enabled() || precision->enabled() || vhs->enabled()) << "off by default";
    const std::vector<CameraFilter*> order{crt, pixels, precision, vhs};
    for (CameraFilter* expected : order) {
        Press("F6");
        for (CameraFilter* filter : order) EXPECT_EQ(filter->enabled(), filter == expected);
    }
    Press("F6");
    for (CameraFilter* filter : order) EXPECT_FALSE(filter->enabled());
}

} // namespace
} // namespace nh::test
