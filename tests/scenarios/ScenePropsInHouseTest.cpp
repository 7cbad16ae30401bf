/*
 * Plays the house and compares the props' state before and after clicks or a stretch of time.
 * Enter comes first in each test, because it loads the house and fills the player and body
 * pointers that aiming and moving rely on. The padlock test works through mouse clicks alone,
 * while the other test notes starting values, moves the player, lets three seconds pass and
 * measures the differences.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/render/Decal.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/props/Clock.h"
#include "world/props/PadlockController.h"

namespace nh::test {
namespace {

// The props about the house: the padlock on the locks room's east wall (four wheels, open with every notch
// up), the kitchen's clock and ceiling fan, the wind-up mouse circling the hall and the cut-out in the store
// room.
class ScenePropsInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        ASSERT_NE(body, nullptr);
    }
    // Aims the view at the wheel and clicks it once (the left button, as a player's mouse).
    void Click(const GameObject& wheel) {
        // The player is placed anew for each click, so every wheel is aimed at from the same spot
        // on the floor.
        StandFacing(*player, *body, wheel.transform().position(), {1.5f, 0, 12.7f}, 0.8f);
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        // The wait outlasts the turn, so CurrentPosition has settled when the caller reads it and
        // the next click does not land in mid-turn.
        Play(1.2f); // one step takes a second
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
};

TEST_F(ScenePropsInHouseTest, ClickingEachPadlockWheelRoundToItsNotchUpOpensTheLock) {
    Enter();
    GameObject* lock = GameObject::Find("Padlock");
    ASSERT_NE(lock, nullptr);
    auto* padlock = lock->GetComponent<PadlockController>();
    ASSERT_NE(padlock, nullptr);
    ASSERT_EQ(padlock->Cylinders.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        CylinderController* wheel = padlock->Cylinders[i].Get();
        ASSERT_NE(wheel, nullptr);
        // A click raises the position by one and 9 is followed by 0. A wheel at 7 needs (10 - 7) %
        // 10 = 3 clicks, and one already at 0 needs 10 % 10 = 0.
        const int clicks = (10 - wheel->CurrentPosition) % 10;
        for (int c = 0; c < clicks; ++c) {
            // The wheel being turned is still off 0 before each of its clicks, so the lock has to
            // be shut here.
            EXPECT_FALSE(padlock->opened);
            Click(wheel->gameObject());
        }
        EXPECT_EQ(wheel->CurrentPosition, 0) << "wheel " << i + 1;
    }
    EXPECT_TRUE(padlock->opened);
    Play(1.0f);
    const Transform* shackle = lock->transform().Find("Shackle");
    ASSERT_NE(shackle, nullptr);
    EXPECT_GT(shackle->localPosition().y, 0.08f) << "the shackle springs up";
}

TEST_F(ScenePropsInHouseTest, TheKitchenClockFanHallMouseAndCutOutMoveOnTheirOwn) {
    Enter();
    GameObject* face = GameObject::Find("KitchenClockFace");
    GameObject* fan = GameObject::Find("CeilingFan");
    GameObject* cord = GameObject::Find("FanPullCord");
    GameObject* mouse = GameObject::Find("WindUpMouse");
    GameObject* cutout = GameObject::Find("CardboardCutout");
    ASSERT_TRUE(face && fan && cord && mouse && cutout);
    auto* clock = face->GetComponent<Clock>();
    ASSERT_NE(clock, nullptr);
    // Starting values are copied before time runs, because the pointers below keep showing the
    // live state.
    const int minutes = clock->minutes, seconds = clock->seconds;
    const Quaternion fanAt = fan->transform().rotation();
    const Vector3 cordAt = cord->transform().position();
    const Vector3 mouseAt = mouse->transform().position();
    player->transform().SetPosition({-6.5f, 0, 6.5f}); // in the store room
    Play(3.0f);
    // Comparing total seconds carries over a full minute: 4:58 to 5:01 is 301 - 298 = 3.
    EXPECT_EQ(clock->minutes * 60 + clock->seconds - minutes * 60 - seconds, 3) << "three seconds on";
    // A second is 360 / 60 = 6 degrees, so 20 s stands at 120. DeltaAngle compares round the
    // circle, so 359.99 and 0 count as close.
    EXPECT_NEAR(Mathf::DeltaAngle(clock->secondHand->localEulerAngles().z, clock->seconds * 6.0f), 0, 0.01f);
    // Quaternion::Angle gives the shortest turn, at most 180 degrees, so 300 degrees of spin reads
    // as 360 - 300 = 60.
    EXPECT_NEAR(Quaternion::Angle(fanAt, fan->transform().rotation()), 60.0f, 2.0f) << "300 degrees on";
    EXPECT_EQ(cord->transform().parent(), nullptr) << "the pull cord hangs still";
    EXPECT_EQ(cord->transform().position(), cordAt);
    const Vector3 mouseNow = mouse->transform().position();
    EXPECT_GT((mouseNow - mouseAt).magnitude(), 0.5f);
    // The circle is centred on the world's origin, so the distance from it in x and z is the
    // radius.
    EXPECT_NEAR(std::sqrt(mouseNow.x * mouseNow.x + mouseNow.z * mouseNow.z), 1.3f, 0.05f) << "round the hall";
    EXPECT_LT(mouseNow.y, 0.1f) << "on the floor";
    Vector3 toPlayer = player->transform().position() - cutout->transform().position();
    // The cut-out turns only about the vertical, so height is left out. A dot product above 0.99
    // allows about 8 degrees of error.
    toPlayer.y = 0;
    Vector3 facing = cutout->transform().forward();
    EXPECT_NEAR(facing.y, 0, 1e-3f) << "upright";
    EXPECT_GT(Vector3::Dot(facing.normalized(), toPlayer.normalized()), 0.99f);

    GameObject* mannequin = GameObject::Find("DressMannequin");
    ASSERT_NE(mannequin, nullptr);
    auto* clips = mannequin->GetComponent<Animation>();
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(clips->IsPlaying("Idle02"));
    EXPECT_FLOAT_EQ(clips->GetState("Idle02")->speed, 0.5f);
    // DeltaAngle folds 359 to one degree off zero, so a sway to either side counts the same.
    EXPECT_GT(std::fabs(Mathf::DeltaAngle(mannequin->transform().Find("MannequinTorso")->localEulerAngles().y, 0)),
              0.5f)
        << "it sways";
    GameObject* scorch = GameObject::Find("FuseScorch");
    GameObject* soot = GameObject::Find("FuseSoot");
    ASSERT_TRUE(scorch && soot);
    const float scorchOffset = scorch->GetComponent<Decal>()->offsetDistance;
    EXPECT_GE(scorchOffset, 0.0001f);
    EXPECT_LE(scorchOffset, 0.001f);
    EXPECT_NE(scorchOffset, soot->GetComponent<Decal>()->offsetDistance) << "overlapping marks keep apart";
    GameObject* watcher = GameObject::Find("SkyWatcher");
    ASSERT_NE(watcher, nullptr);
    // Taking the player's own y away leaves the watcher at height 10 whatever floor height the
    // player has: x + 5, 10, z.
    EXPECT_EQ(watcher->transform().position(),
              player->transform().position() + Vector3(5, 10, 0) - Vector3(0, player->transform().position().y, 0));
}

} // namespace
} // namespace nh::test
