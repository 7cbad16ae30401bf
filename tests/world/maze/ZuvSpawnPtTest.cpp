#include "world/maze/ZuvSpawnPt.h"

#include "engine/render/Renderer.h"
#include "tests/world/maze/MazeFixture.h"

namespace nh::test {
namespace {

class ZuvSpawnPtTest : public MazeFixture {
protected:
    void SetUp() override {
        OpenGrid();
        mirel = &Avatar({-5, 0});
        killer = &Killer(mirel);
        killer->SafeTime = 3;
    }
    void Start() {
        Step(Dt);
        killer->SetPathTarget(&mirel->transform());
        mirel->Alive();
        for (ZuvSpawnPt* point : points) point->SubscribeEvents();
    }
    // The avatar steps onto the tile (and off again on the next call).
    void StepOn(ZuvSpawnPt& point) {
        mirel->transform().SetPosition(point.transform().position());
        Steps(2);
        mirel->transform().SetPosition({-5, 0, 0});
        Steps(2);
    }
    ZuvSpawnPt& Point(Vector2 at, Probability::Type chance, float winddown = 2) {
        points.push_back(&SpawnTile(at, chance, winddown, {at.x + 10, at.y}));
        return *points.back();
    }
    Mirel* mirel = nullptr;
    ZuvKiller* killer = nullptr;
    std::vector<ZuvSpawnPt*> points;
};

TEST_F(ZuvSpawnPtTest, ANeverTileOnlySleepsForItsWinddownAfterEachEntry) {
    ZuvSpawnPt& never = Point({0, 0}, Probability::Type::Never0, 2);
    Start();
    EXPECT_FALSE(never.GetComponent<SpriteRenderer>()->enabled()); // hidden in play
    for (int entry = 0; entry < 3; ++entry) {
        StepOn(never);
        EXPECT_FALSE(never.awake());
        Seconds(1.7f);
        EXPECT_FALSE(never.awake());
        Seconds(0.3f);
        EXPECT_TRUE(never.awake());
    }
    EXPECT_TRUE(spawns.empty());
    EXPECT_FALSE(killer->gameObject().activeSelf());
}

TEST_F(ZuvSpawnPtTest, ASpawnReleasesTheKillerOpensTheNearestDoorAndPutsEveryTileToSleepUntilSafeTimeAfterTheDespawn) {
    ZuvSpawnPt& always = Point({0, 0}, Probability::Type::Always100);
    ZuvSpawnPt& other = Point({0, 4}, Probability::Type::Never0, 10);
    GameObject& far = Door({14, 0}, "FarDoor");
    GameObject& near = Door({10.5f, 0.5f}, "NearDoor");
    killer->ChaseTime = {1, 1};
    Start();
    StepOn(other); // asleep for 10 s
    StepOn(always);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0], always.spawnPt.Get());
    EXPECT_TRUE(log.Contains("Spawned"));
    EXPECT_EQ(always.door.Get(), near.GetComponent<SpriteRenderer>());
    EXPECT_TRUE(near.GetComponent<SpriteRenderer>()->enabled());
    EXPECT_FALSE(far.GetComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(near.GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_FALSE(always.awake());
    EXPECT_FALSE(other.awake());
    // The chase: 0.5 s hidden, 1 s fast, then it leaves (the avatar is 15 units off).
    Seconds(1.7f);
    ASSERT_EQ(despawns.size(), 1u);
    Seconds(2.5f);
    EXPECT_FALSE(always.awake());
    EXPECT_FALSE(other.awake()); // its own wake-up was cancelled by the spawn
    Seconds(0.6f);
    EXPECT_TRUE(always.awake());
    EXPECT_TRUE(other.awake());
    EXPECT_TRUE(near.GetComponent<SpriteRenderer>()->enabled()); // nothing closes the door
}

TEST_F(ZuvSpawnPtTest, ATileSubscribesOnceHoweverOftenItsMazeLoadsAndALoadWakesIt) {
    ZuvSpawnPt& never = Point({0, 0}, Probability::Type::Never0, 30);
    Start();
    never.SubscribeEvents();
    never.SubscribeEvents();
    EXPECT_EQ(ZuvSpawnPt::SpawnKillerEvent.handlerCount(), 3u); // the killer, the fixture and the tile
    StepOn(never);
    EXPECT_FALSE(never.awake());
    never.SubscribeEvents();
    EXPECT_TRUE(never.awake());
    Seconds(31); // the cancelled wake-up does not come back
    EXPECT_TRUE(never.awake());
}

TEST_F(ZuvSpawnPtTest, AWakeUpPendingFromARestartsDespawnIsCancelledByTheNextSpawn) {
    ZuvSpawnPt& always = Point({0, 0}, Probability::Type::Always100);
    ZuvSpawnPt& other = Point({0, 4}, Probability::Type::Always100);
    killer->ChaseTime = {-1, -1}; // a chase that lasts
    Start();
    killer->Despawn(); // the restart after a death, with the killer not out: wake-ups 3 s on
    Seconds(1);
    StepOn(always);
    ASSERT_EQ(spawns.size(), 1u);
    Seconds(3);
    EXPECT_FALSE(always.awake());
    EXPECT_FALSE(other.awake()); // asleep through the chase, not woken by the restart's wake-up
}

TEST_F(ZuvSpawnPtTest, OnlyTheAvatarRolls) {
    ZuvSpawnPt& always = Point({0, 0}, Probability::Type::Always100);
    Start();
    GameObject& stranger = Make("Stranger");
    stranger.AddComponent<Rigidbody2D>().SetGravityScale(0);
    stranger.AddComponent<CircleCollider2D>();
    Steps(2);
    EXPECT_TRUE(always.awake());
    EXPECT_TRUE(spawns.empty());
}

} // namespace
} // namespace nh::test
