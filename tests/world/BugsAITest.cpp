/*
 * Checks how insects crawl, rest, die and bite by stepping a world and reading their public state.
 * Kills go through the static KillBugEvent with a transform as the address, while bites come from
 * calling OnTriggerEnter directly and are collected by a listener on SmallDamageEvent. A camera in
 * the scene decides whether an insect counts as seen; tests without one exercise the unseen
 * behaviour. Timed checks sit on both sides of an expected moment, since StepSeconds moves in
 * whole frames and can overshoot slightly.
 */
#include "world/BugsAI.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "interactables/BugSprayItem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::BugSprayItem;

// Insects built as the house builds them: a trigger and an empty renderer on the insect's own object,
// the model and the hidden splat below it.
class BugsAITest : public WorldFixture {
protected:
    // The event is static and outlives the fixture, so a handler left in it would point at a
    // destroyed object. This runs for every test, including those that never called
    // ListenForBites.
    ~BugsAITest() override { Message::HumanoidEvents::SmallDamageEvent.Remove(this, &BugsAITest::OnBite); }

    // The splat starts inactive and the model active, so a new insect fails ShowsSplat until
    // something swaps the two.
    BugsAI& MakeInsect(Vector3 at = {0, 0, 0}) {
        GameObject& insect = Make("Bug");
        insect.SetTag("Bug");
        insect.transform().SetPosition(at);
        insect.AddComponent<BoxCollider>().SetIsTrigger(true);
        insect.AddComponent<MeshRenderer>().primitive = PrimitiveType::None;
        GameObject& model = Make("Model", &insect.transform());
        GameObject& splat = Make("Splat", &insect.transform());
        splat.SetActive(false);
        BugsAI& bug = insect.AddComponent<BugsAI>();
        bug.Bug = &model;
        bug.splat = &splat;
        return bug;
    }
    // Both halves of the swap are required: a splat shown over a model that is still visible does
    // not count.
    static bool ShowsSplat(const BugsAI& bug) { return bug.splat->activeSelf() && !bug.Bug->activeSelf(); }
    // The camera keeps its default rotation and is only moved back along z: a target at the origin
    // puts it at (0, 0, -3).
    Camera& LookAt(Vector3 target) {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.transform().SetPosition(target + Vector3{0, 0, -3});
        return camera;
    }
    void ListenForBites() { Message::HumanoidEvents::SmallDamageEvent.Add(this, &BugsAITest::OnBite); }
    void OnBite(Transform*, Vector3, Vector3 direction, float amount) {
        bites.push_back(amount);
        lastBiteDirection = direction;
    }

    std::vector<float> bites;
    Vector3 lastBiteDirection;
};

TEST_F(BugsAITest, OnlyTheSprayOnItsOwnTransformKillsItAndOnlyOnce) {
    BugsAI& first = MakeInsect();
    BugsAI& second = MakeInsect({1, 0, 0});
    Step();

    // Every listening insect gets this event, so the second one proves that the transform is
    // compared.
    BugSprayItem::KillBugEvent.Raise(&first.transform());
    EXPECT_TRUE(first.dead);
    EXPECT_TRUE(ShowsSplat(first));
    EXPECT_FALSE(second.dead);
    EXPECT_FALSE(ShowsSplat(second));
    Step();
    EXPECT_EQ(first.GetComponent<Collider>(), nullptr) << "the spray and the player no longer meet it";
    EXPECT_NE(second.GetComponent<Collider>(), nullptr);

    // Hiding the splat by hand makes a repeated kill detectable, because handling it again would
    // show the splat once more.
    first.splat->SetActive(false);
    BugSprayItem::KillBugEvent.Raise(&first.transform());
    EXPECT_FALSE(first.splat->activeSelf()) << "dead already: a second kill does nothing";

    second.SetEnabled(false);
    BugSprayItem::KillBugEvent.Raise(&second.transform());
    EXPECT_FALSE(second.dead) << "a disabled insect does not hear the spray";
}

TEST_F(BugsAITest, AnUnseenInsectCrawlsOnWithoutRestAndTurnsOnlyItsHeading) {
    BugsAI& bug = MakeInsect();
    GameObject& target = Make("Target");
    target.transform().SetPosition({3, 2, 3}); // above: the insect must not tip up toward it
    bug.BugTarget = &target.transform();
    Step();
    ASSERT_GE(bug.speed, 1.0f);
    ASSERT_LE(bug.speed, 3.0f);
    EXPECT_FLOAT_EQ(bug.transform().localScale().x, bug.bugscale);
    EXPECT_FLOAT_EQ(bug.transform().localScale().z, bug.bugscale);
    const Vector3 start = bug.transform().position();
    // 300 frames of 0.035 s make 10.5 s without any camera, so a rest would have ample time to
    // appear.
    for (int frame = 0; frame < 300; ++frame) {
        Step(0.035f);
        ASSERT_FALSE(bug.Sleep) << frame;
        const Vector3 euler = bug.transform().localEulerAngles();
        ASSERT_NEAR(euler.x, 0.0f, 1e-3f) << frame;
        ASSERT_NEAR(euler.z, 0.0f, 1e-3f) << frame;
    }
    EXPECT_FALSE(bug.isRunningBursts());
    EXPECT_NEAR(bug.transform().position().y, start.y, 1e-4f);
    // It keeps circling its target rather than crawling off.
    const Vector3 flat{target.transform().position().x, start.y, target.transform().position().z};
    // The start is about 4.24 from the target on the ground plane (3 along x and 3 along z), so
    // ending within 3 means it came closer. Using the start height keeps the target's 2 units of
    // elevation out of the distance.
    EXPECT_LT(Vector3::Distance(bug.transform().position(), flat), 3.0f);
}

TEST_F(BugsAITest, BurstsAndRestsComeOnlyWhileSeenAndTheLastStateStaysWhenLost) {
    BugsAI& bug = MakeInsect();
    // Equal ends take the chance out of later draws: each burst lasts 0.5 s and each rest 1 s.
    bug.RunRange = {0.5f, 0.5f};
    bug.WaitRange = {1.0f, 1.0f};
    Camera& camera = LookAt(bug.transform().position());
    Step();
    Step();
    ASSERT_TRUE(bug.isRunningBursts());
    const float firstRun = bug.RunTime; // drawn at start from the default it had
    StepSeconds(firstRun + 0.1f);
    EXPECT_TRUE(bug.Sleep);
    const Vector3 resting = bug.transform().position();
    // Times from here are counted from the rest's start, about 0.1 s ago. This reaches 0.6 s,
    // still resting; the next wait reaches 1.2 s, inside the burst that runs from 1.0 to 1.5 s;
    // the last reaches 1.8 s, in the second rest.
    StepSeconds(0.5f);
    EXPECT_EQ(bug.transform().position(), resting) << "no movement while resting";
    StepSeconds(0.6f);
    EXPECT_FALSE(bug.Sleep) << "awake for the next burst";
    StepSeconds(0.6f);
    ASSERT_TRUE(bug.Sleep);

    camera.SetEnabled(false);
    Step();
    EXPECT_FALSE(bug.isRunningBursts());
    StepSeconds(3.0f);
    EXPECT_TRUE(bug.Sleep) << "the state it had when it went out of view";
}

TEST_F(BugsAITest, ADeadInsectStopsASecondLaterAndNeverWakesWhenSeenAgain) {
    BugsAI& bug = MakeInsect();
    // A ten-second burst outlasts the whole test, so Sleep turning true comes from the death and
    // not from a burst ending. RunTime is set as well because the first burst's length may already
    // have been drawn.
    bug.RunRange = {10, 10};
    bug.RunTime = 10;
    Camera& camera = LookAt(bug.transform().position());
    Step();
    Step();
    ASSERT_TRUE(bug.isRunningBursts());
    BugSprayItem::KillBugEvent.Raise(&bug.transform());
    StepSeconds(0.8f);
    EXPECT_FALSE(bug.Sleep) << "the splat still slides for a second";
    StepSeconds(0.4f);
    EXPECT_TRUE(bug.Sleep);
    EXPECT_FALSE(bug.isRunningBursts());

    // Going out of view and back is what would start the bursts of a living insect again.
    camera.SetEnabled(false);
    Step();
    camera.SetEnabled(true);
    StepSeconds(1.0f);
    EXPECT_FALSE(bug.isRunningBursts());
    EXPECT_TRUE(bug.Sleep);
}

TEST_F(BugsAITest, LoadDeathShowsTheSplatAtOnceAndStopsASecondLaterButLeavesTheLivingAlone) {
    BugsAI& living = MakeInsect();
    BugsAI& loaded = MakeInsect({1, 0, 0});
    Step();
    living.LoadDeath();
    EXPECT_FALSE(ShowsSplat(living));
    // LoadDeath acts on this flag, so it has to be set before the call; the living insect above
    // shows the call alone changes nothing.
    loaded.dead = true;
    loaded.LoadDeath();
    EXPECT_TRUE(ShowsSplat(loaded));
    // The checks at 0.9 s and 1.1 s enclose the one-second delay before the insect stops.
    StepSeconds(0.9f);
    EXPECT_FALSE(loaded.Sleep);
    StepSeconds(0.2f);
    EXPECT_TRUE(loaded.Sleep);
    EXPECT_EQ(loaded.GetComponent<Collider>(), nullptr);
    EXPECT_FALSE(living.Sleep);
}

TEST_F(BugsAITest, EachTouchByThePlayerBitesForFiveUnlessItMayNotOrIsDead) {
    BugsAI& bug = MakeInsect();
    GameObject& player = Make("Player");
    player.SetTag("Player");
    // A yaw of 90 degrees turns the player's facing from +z to +x, so a bite directed against it
    // points along -x.
    player.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Collider& feet = player.AddComponent<BoxCollider>();
    GameObject& crate = Make("Crate");
    Collider& other = crate.AddComponent<BoxCollider>();
    ListenForBites();

    // The crate's touch between the two by the player must add nothing, which leaves exactly two
    // bites of 5.
    bug.OnTriggerEnter(feet);
    bug.OnTriggerEnter(other);
    bug.OnTriggerEnter(feet);
    EXPECT_EQ(bites, (std::vector<float>{5, 5}));
    EXPECT_NEAR(lastBiteDirection.x, -1.0f, 1e-5f) << "against the player's facing";
    bug.canDamage = false;
    bug.OnTriggerEnter(feet);
    // Damage is allowed again before the insect is marked dead, so the second refusal can be due
    // to death alone.
    bug.canDamage = true;
    bug.dead = true;
    bug.OnTriggerEnter(feet);
    EXPECT_EQ(bites.size(), 2u);
}

} // namespace
} // namespace nh::test
