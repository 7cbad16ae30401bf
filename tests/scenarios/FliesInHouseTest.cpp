/*
 * Checks when a cloud of flies runs and when it rests, depending on how far off the player is and
 * which way they look. The helpers place the player on the line from the cloud through where they
 * already stand, so distance and facing change while the bearing stays the same. Movement is
 * judged by comparing the flies' positions before and after some frames. EnterAtCounter has to
 * come first, as it finds the player and the cloud.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/flies/FliesSystem.h"
#include "world/flies/Fly.h"

namespace nh::test {

namespace {

// The flies over the kitchen bin, watched and left from the kitchen counter.
class FliesInHouseTest : public HouseScenario {
protected:
    void EnterAtCounter() {
        LoadHouse("HouseAtKitchenCounter");
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* binFlies = GameObject::Find("BinFlies");
        ASSERT_NE(binFlies, nullptr);
        cloud = binFlies->GetComponent<FliesSystem>();
        ASSERT_NE(cloud, nullptr);
        ASSERT_EQ(cloud->flies.size(), 6u);
        GameObject* bodyFlies = GameObject::Find("BodyFlies");
        ASSERT_NE(bodyFlies, nullptr);
        EXPECT_EQ(bodyFlies->GetComponent<FliesSystem>()->flies.size(), 8u) << "the hall's body has its flies too";
    }
    Vector3 Centre() const { return cloud->transform().position(); }
    // Gives the floor point at this distance from the cloud, on the player's side. The height is
    // dropped before normalizing, and the last term brings the result down to y = 0. With the
    // cloud at (2, 1.2, 0) and the player at (5, 0, 4) the direction is (0.6, 0, 0.8), so
    // Away(2.5) is (3.5, 0, 2).
    Vector3 Away(float distance) const {
        Vector3 flat = player->transform().position() - Centre();
        flat.y = 0;
        return Centre() + flat.normalized() * distance + Vector3{0, -Centre().y, 0};
    }
    void FaceCloudFrom(float distance) {
        StandFacing(*player, *body, Centre(), player->transform().position(), distance);
    }
    // Stands `distance` from the cloud with the back to it.
    void BackToCloudAt(float distance) {
        const Vector3 stand = Away(distance);
        Vector3 ahead = stand - Vector3{Centre().x, 0, Centre().z};
        // The point to look at lies 1.1 beyond the standing place, on the side away from the
        // cloud, and 1.5 up. Standing 1.1 from it on the cloud's side lands the player back on the
        // wanted spot.
        ahead = stand + ahead.normalized() * 1.1f + Vector3{0, 1.5f, 0};
        StandFacing(*player, *body, ahead, Centre(), 1.1f);
    }
    std::vector<Vector3> FlyPositions() const {
        std::vector<Vector3> at;
        for (const Ref<Fly>& fly : cloud->flies) at.push_back(fly->transform().position());
        return at;
    }
    // The lists are compared whole, so one moving fly is enough for true, while false means that
    // none of them moved.
    bool FliesMoveOverFrames(int frames) {
        const std::vector<Vector3> before = FlyPositions();
        PlayFrames(frames);
        return FlyPositions() != before;
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    FliesSystem* cloud = nullptr;
};

TEST_F(FliesInHouseTest, TheBinFliesHoverWhileWatchedAndRestOnlyWhenThePlayerLeavesThemBehind) {
    EnterAtCounter();
    FaceCloudFrom(2.0f);
    Play(2.0f);
    ASSERT_TRUE(cloud->enabled());
    EXPECT_TRUE(FliesMoveOverFrames(3));
    for (const Ref<Fly>& fly : cloud->flies) {
        // The small slack absorbs rounding for a target level with the centre.
        EXPECT_GE(fly->targetPosition.y, Centre().y - 1e-4f) << "the bin's flies keep above it";
        EXPECT_LT(Vector3::Distance(fly->transform().position(), Centre()), 1.2f) << "they stay about the bin";
    }

    // Back turned but close by: they buzz on, watched for distance.
    BackToCloudAt(2.5f);
    Play(1.0f);
    // Distance alone keeps the cloud running here: at 2.5 it stays enabled with the player's back
    // turned, at 6 it does not.
    EXPECT_TRUE(cloud->enabled());
    EXPECT_TRUE(cloud->tracking);
    EXPECT_TRUE(FliesMoveOverFrames(3));

    // Walked off across the kitchen: they rest at the next retarget and hang still.
    BackToCloudAt(6.0f);
    Play(0.6f);
    EXPECT_FALSE(cloud->enabled());
    EXPECT_FALSE(FliesMoveOverFrames(10));

    // Turning round, the player finds them buzzing at once.
    FaceCloudFrom(6.0f);
    // No time is played between turning round and this check, so waking must not wait for a
    // retarget as resting does.
    EXPECT_TRUE(cloud->enabled());
    EXPECT_TRUE(FliesMoveOverFrames(3));
}

} // namespace
} // namespace nh::test
