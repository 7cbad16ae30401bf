/*
 * Loads the house for each test, breaks its kitchen objects with gun damage and checks what the
 * scene, the kill counter, the log and the effect pool show afterwards. Three tests raise the
 * damage event straight on a collider, so aim plays no part; the revolver test goes the long way
 * through pick-up, sights and mouse clicks. The last test leaves the guns alone and presses a key
 * through the camera's filters. Checks are separated by played time because results are read from
 * the running scene, and the statics that outlive a test are zeroed before use.
 */
#include <gtest/gtest.h>

#include "core/effects/CRT.h"
#include "core/effects/PixelNostalgia.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/effects/cPrecision.h"
#include <cmath>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "flow/decl/SavingManager.h"
#include "interactables/LightDestructable.h"
#include "interactables/MoveInteractable.h"
#include "interactables/ObjectPooler.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/TelevisionSmash.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The kitchen's television and lamp, shot through the hub as the weapons do, and the player's
// retro screen filters on their key.
class DestructiblesInHouseTest : public HouseScenario {
protected:
    // The television count is static and would carry over from an earlier test, so it is zeroed
    // before the house starts. The lookups come last because the scene must be loaded for them to
    // find anything.
    DestructiblesInHouseTest() {
        SavingManagerStatics::destroyedTVs = 0;
        LoadHouse();
        Play(0.5f);
        breakables = GameObject::Find("KitchenDestructibles");
        // May be null: gtest's ASSERT macros cannot be used in a constructor, so the check is left
        // to the test body. ActiveEffect dereferences the pool and needs it to be set.
        pool = ObjectPooler::instance.Get();
    }

    // Raises the hub's damage event with the target's own collider and its position as the point
    // of impact. There is no ray, so neither distance nor walls matter, but the target must not be
    // null.
    static void Shoot(GameObject* target, float damage) {
        Message::GunDamageEvent.Raise(target->GetComponent<Collider>(), damage, target->transform().position());
    }
    // Returns the first pooled object that carries the tag and is active, skipping empty
    // references. Null means no such effect is showing, which the tests use both ways: a burst
    // must appear, and later it must be gone.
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
    // Taken before the shot, so the burst can be compared with the place where the set stood
    // whole.
    const Vector3 at = tv->transform().position();

    Shoot(tv, 100); // one revolver round
    PlayFrames(1);
    EXPECT_TRUE(smash->GetDamanged());
    EXPECT_FALSE(tv->activeSelf()) << "broken into pieces";
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 1);
    EXPECT_TRUE(log.Contains("TVS DESTROYED: 1"));
    GameObject* burst = ActiveEffect("Explosion");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->transform().position(), at);

    // The set is already inactive, yet the event still names its collider; the count must stay at
    // 1 instead of rising to 2.
    Shoot(tv, 100);
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 1) << "a broken set counts once";
    Play(3.3f);
    EXPECT_EQ(ActiveEffect("Explosion"), nullptr) << "the burst went back to the pool";
}

TEST_F(DestructiblesInHouseTest, LampTakesTwoRoundsAndGoesOutWithItsGlow) {
    GameObject* shade = Child(breakables, "KitchenLampShade");
    GameObject* glow = Child(breakables, "KitchenLampGlow");
    ASSERT_TRUE(shade && glow);
    // The first 100 points only bring up a "Hit" effect and leave the glow on. The second 100
    // switch off shade and glow together, although only the shade is ever shot.
    Shoot(shade, 100);
    PlayFrames(1);
    EXPECT_NE(ActiveEffect("Hit"), nullptr);
    EXPECT_TRUE(glow->activeSelf());
    Shoot(shade, 100);
    PlayFrames(1);
    EXPECT_FALSE(shade->activeSelf());
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_NE(ActiveEffect("Explosion"), nullptr);
}

TEST_F(DestructiblesInHouseTest, ShotCupboardPanelLetsItsDoorSwing) {
    GameObject* door = Child(breakables, "KitchenCupboardDoor");
    ASSERT_NE(door, nullptr);
    auto* hinge = door->GetComponent<OrsolinClone::MoveInteractable>();
    GameObject* panel = Child(door, "KitchenCupboardPanel");
    ASSERT_TRUE(hinge && panel);
    // The panel is a child of the door and holds it shut: CanMove is false while the panel stands
    // and turns true once it is shot away.
    EXPECT_FALSE(hinge->CanMove());
    // Remembered before the shot; after a second of free movement the door may have turned, but
    // its position must lie within 0.05 of this.
    const Vector3 hingeAt = door->transform().position();
    Shoot(panel, 100);
    PlayFrames(2);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(hinge->CanMove());
    EXPECT_TRUE(log.Contains("Data Shortcut"));
    Play(1.0f);
    EXPECT_LT(Vector3::Distance(door->transform().position(), hingeAt), 0.05f) << "free, and held on its hinge";
}

TEST_F(DestructiblesInHouseTest, RevolverRoundsSmashTheTelevisionAndTakeTwoForTheLamp) {
    // The bullet count is static, shared with whatever runs in the same process, so it is zeroed
    // here and again at the end.
    RevolverInteractable::Bullets = 0;
    GameObject* gunObject = GameObject::Find("Revolver");
    ASSERT_NE(gunObject, nullptr);
    auto* gun = gunObject->GetComponent<RevolverInteractable>();
    GameObject* player = GameObject::Find("Player");
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* inventory = player->GetComponent<OrsolinClone::Inventory>();
    ASSERT_TRUE(gun && body && inventory);
    // Puts the player's feet at one point and turns the view to another, measured from the
    // camera's parent. Yaw is atan2(x, z), so a target straight along +z gives 0 and one along +x
    // gives 90. For the television the feet are 2 short in x and 1 short in z, which gives about
    // 63 degrees if the pivot is right above the feet.
    auto standAndFace = [&](Vector3 feet, Vector3 point) {
        player->transform().SetPosition(feet);
        Physics::SyncTransforms();
        const Vector3 to = point - Camera::main()->transform().parent()->position();
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        // Negated because a positive pitch looks down: a target above the pivot has a positive
        // to.y and needs a negative angle.
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        // The mouse look keeps its own target rotations. They get the same angles as the
        // transforms below, so that the look does not turn the view back on the next frames.
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Camera::main()->transform().parent()->SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
        PlayFrames(2);
    };
    // Clicks at the middle of the screen, where the view was aimed, holding the button for a
    // single step. The 1.2 seconds afterwards let the shot play out before anything is checked or
    // fired again.
    auto fire = [&] {
        const Camera* camera = Camera::main();
        keys().MouseMove({float(camera->pixelWidth()) / 2, float(camera->pixelHeight()) / 2});
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        Play(1.2f);
    };
    const Vector3 lying = gun->collider->bounds().center;
    standAndFace({lying.x - 0.1f, 0.05f, lying.z + 0.9f}, lying);
    Press("E");
    Play(1.0f);
    ASSERT_EQ(inventory->EquippedItem.Get(), gun);

    GameObject* tv = Child(breakables, "KitchenTelevision");
    const Vector3 screen = tv->transform().position();
    standAndFace({screen.x - 2.0f, 0.05f, screen.z - 1.0f}, screen); // beside the pool
    keys().MouseButton(1, true);                                     // the sights up: hip fire wanders
    Step(Frame);
    // The button was down for one step only, and isAiming must still hold 0.6 seconds later, so
    // the sights stay up without it being held.
    keys().MouseButton(1, false);
    Play(0.6f);
    ASSERT_TRUE(gun->isAiming);
    fire();
    EXPECT_TRUE(tv->GetComponent<TelevisionSmash>()->GetDamanged());
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 1);

    GameObject* shade = Child(breakables, "KitchenLampShade");
    const Vector3 lamp = shade->transform().position();
    standAndFace({lamp.x - 2.0f, 0.05f, lamp.z}, lamp);
    fire();
    EXPECT_TRUE(shade->activeSelf());
    // The shade survives the first round but has lost health, which shows that the shot landed and
    // did not simply miss.
    EXPECT_LT(shade->GetComponent<LightDestructable>()->totalHP, 150.0f);
    standAndFace({lamp.x - 2.0f, 0.05f, lamp.z}, lamp); // aimed again after the kick
    fire();
    EXPECT_FALSE(shade->activeSelf());
    EXPECT_FALSE(Child(breakables, "KitchenLampGlow")->activeSelf());
    RevolverInteractable::Bullets = 0;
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
    // The order in which the key is expected to step; the loop below relies on it.
    const std::vector<CameraFilter*> order{crt, pixels, precision, vhs};
    for (CameraFilter* expected : order) {
        Press("F6");
        // Exactly one filter may be on after each press: the second press, for instance, must turn
        // crt off as it turns pixels on.
        for (CameraFilter* filter : order) EXPECT_EQ(filter->enabled(), filter == expected);
    }
    // The fifth press leaves the last filter for none at all, so the cycle has five stops: four
    // filters and a clear picture.
    Press("F6");
    for (CameraFilter* filter : order) EXPECT_FALSE(filter->enabled());
}

} // namespace
} // namespace nh::test
