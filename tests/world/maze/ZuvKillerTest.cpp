/*
 * Follows the killer through its life: hidden at the start, placed by the spawn event, shown after
 * a delay, chasing, trailing slowly and finally leaving. Tests set the chase values, put the
 * avatar where the case needs it and raise SpawnKillerEvent themselves, then let time run. The
 * outcome is read from the follower's speed, the active flag and the recorded kills and despawns.
 * Times count from the spawn event, so the half second of hiding comes before the chase time.
 */
#include "world/maze/ZuvKiller.h"

#include "tests/world/maze/MazeFixture.h"

namespace nh::test {
namespace {

// An open grid, the avatar at the origin, the killer hidden, a spawn point 3 units to the right.
class ZuvKillerTest : public MazeFixture {
protected:
    void SetUp() override {
        OpenGrid();
        mirel = &Avatar();
        killer = &Killer(mirel);
        killer->RunSpeed = 2;
        spawnAt = &Make("SpawnAt").transform();
        spawnAt->SetPosition({3, 0, 0});
        // The killer needs this frame to start and hide itself. The path target is set afterwards,
        // on the hidden object.
        Step(Dt);
        killer->SetPathTarget(&mirel->transform());
        mirel->Alive();
    }
    GridPathFollower& follower() { return *killer->GetComponent<GridPathFollower>(); }
    Mirel* mirel = nullptr;
    ZuvKiller* killer = nullptr;
    Transform* spawnAt = nullptr;
};

TEST_F(ZuvKillerTest, HidesItselfAtStartAndTheSpawnShowsItAtThePointHalfASecondLater) {
    EXPECT_FALSE(killer->gameObject().activeSelf());
    EXPECT_EQ(killer->PathTarget(), &mirel->transform());
    EXPECT_EQ(killer->GetComponent<GridDestinationSetter>()->target.Get(), &mirel->transform());
    mirel->transform().SetPosition({-10, 0, 0}); // out of reach for now
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    // The move to the spawn point happens at once in the event, while the object is shown only
    // after the delay.
    EXPECT_EQ(killer->transform().position().x, 3);
    EXPECT_FALSE(killer->gameObject().activeSelf());
    EXPECT_EQ(follower().speed, 2);
    // 0.45 s and then 0.55 s lie on either side of the half second.
    Seconds(0.45f);
    EXPECT_FALSE(killer->gameObject().activeSelf());
    Seconds(0.1f);
    EXPECT_TRUE(killer->gameObject().activeSelf());
    Seconds(1);
    EXPECT_LT(killer->transform().position().x, 2.0f); // heading for the avatar
    EXPECT_LT(killer->GetComponent<Animator>()->GetFloat("DirX"), 0);
}

TEST_F(ZuvKillerTest, ChaseDurationsFromTheDrawWithNegativeDrawsEndless) {
    struct Case {
        float drawn;
        float duration;
    };
    // Only draws below zero become endless, so 0 stays a chase of no length. The last case spells
    // out EndlessChase as 80000.
    for (const Case& c : {Case{5, 5}, Case{0, 0}, Case{-1, ZuvKiller::EndlessChase}, Case{-0.01f, 80000}})
        EXPECT_EQ(ZuvKiller::ChaseDuration(c.drawn), c.duration) << c.drawn;
    // With both ends equal the draw has one possible outcome. The other tests fix their chase time
    // in the same way.
    killer->ChaseTime = {-1, -1};
    // The grid ends at x = -20, so the avatar stands 10 units beyond it and the killer does not
    // end the test by touching it.
    mirel->transform().SetPosition({-30, 0, 0});
    mirel->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    Seconds(60);
    EXPECT_EQ(follower().speed, 2);
    EXPECT_TRUE(despawns.empty());
}

TEST_F(ZuvKillerTest, AfterTheChaseItTrailsAtSpeedOneAndLeavesOnceTheAvatarIsMoreThanFourAway) {
    killer->ChaseTime = {1, 1};
    killer->SafeTime = 7;
    mirel->transform().SetPosition({-20, 0, 0});
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    // Half a second hidden and one second of chase end at 1.5 s, so at 1.6 s the speed has dropped
    // from 2 to 1.
    Seconds(1.6f);
    EXPECT_EQ(follower().speed, 1);
    Steps(2);
    // The despawn carries SafeTime to its listeners, hence the 7.
    ASSERT_EQ(despawns, (std::vector<float>{7}));
    EXPECT_FALSE(killer->gameObject().activeSelf());
    EXPECT_FALSE(killer->chasing());
    Seconds(5);
    EXPECT_EQ(despawns.size(), 1u);
}

TEST_F(ZuvKillerTest, ItStaysWhileTheAvatarKeepsWithinFourUnitsHoweverLong) {
    killer->ChaseTime = {0.5f, 0.5f};
    mirel->transform().SetPosition({3.5f, 3, 0});         // 3.04 from the spawn point, and ahead of it
    mirel->GetComponent<Collider2D>()->SetEnabled(false); // no kill in this test
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    Seconds(30);
    EXPECT_TRUE(despawns.empty());
    EXPECT_TRUE(killer->gameObject().activeSelf());
    // The chase time ran out long ago, so distance alone kept the killer here. Once the avatar is
    // far away, three frames are enough for it to leave.
    mirel->transform().SetPosition({-30, 0, 0});
    Steps(3);
    EXPECT_EQ(despawns.size(), 1u);
}

TEST_F(ZuvKillerTest, TouchingTheAvatarKillsItOnceALife) {
    killer->ChaseTime = {-1, -1};
    mirel->transform().SetPosition({1, 0, 0});
    mirel->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    // The killer is hidden for 0.5 s and needs at most 1 s for the 2 units at speed 2, so it has
    // arrived well within 2 s.
    Seconds(2);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(mirel->alive);
    Seconds(2); // still on the body: nothing more, its collider is off
    EXPECT_EQ(kills, 1);
    // Alive switches the avatar's collider on again while the killer still stands on it, and that
    // overlap counts as a new touch.
    mirel->Alive();
    Steps(2);
    EXPECT_EQ(kills, 2);
}

TEST_F(ZuvKillerTest, ADespawnFromOutsideTheChaseEndsItSoOnlyOneDespawnComes) {
    killer->ChaseTime = {1, 1};
    mirel->transform().SetPosition({-20, 0, 0});
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    // 0.7 s is past the half second of hiding and 0.2 s into the one-second chase.
    Seconds(0.7f);
    killer->Despawn(); // the restart after a death
    EXPECT_EQ(despawns.size(), 1u);
    EXPECT_FALSE(killer->chasing());
    Seconds(5);
    EXPECT_EQ(despawns.size(), 1u);
    // Hidden by the controller mid-chase (a maze load): the chase ends without a despawn.
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    Seconds(0.7f);
    killer->gameObject().SetActive(false);
    Seconds(5);
    EXPECT_EQ(despawns.size(), 1u);
    EXPECT_FALSE(killer->gameObject().activeSelf());
    // A second spawn during a chase starts it afresh.
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    Seconds(0.8f);
    // The first chase has 0.7 s left at this point. The new spawn must drop that rest, or two
    // despawns would follow instead of one, which the last wait would reveal.
    ZuvSpawnPt::SpawnKillerEvent.Raise(spawnAt);
    Seconds(2.5f);
    EXPECT_EQ(despawns.size(), 2u);
    Seconds(3);
    EXPECT_EQ(despawns.size(), 2u);
}

} // namespace
} // namespace nh::test
