/*
 * Drives the dog's graph conditions and its patrol action directly, with no behaviour graph
 * calling them. Task gives a new task the fixture's context and enables it if it is a condition. A
 * raised noise makes the hearing condition decide at once and set its latch, target and chase
 * marker; a later Check turns the latch into a graph event, which the listener records. The other
 * tests cover dropping dead targets, touching, and choosing patrol points.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "characters/SightDetectable.h"
#include "characters/dog/DogTasks.h"
#include "core/hub/Message.h"
#include "engine/base/Random.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;

// A stand-in for the scene's victim creator: victims with a position and a health.
class Captives : public Component, public ActiveVictimList {
public:
    // A health of 0 stands for a dead victim, and active false keeps a victim out of ActiveVictims
    // but not out of AllVictims. The transform is borrowed from its scene object.
    struct Entry {
        Transform* transform;
        float health;
        bool active;
    };
    std::vector<Entry> entries;
    std::vector<Victim> ActiveVictims() const override { return Collect(true); }
    std::vector<Victim> AllVictims() const override { return Collect(false); }

private:
    std::vector<Victim> Collect(bool activeOnly) const {
        std::vector<Victim> out;
        for (const Entry& e : entries)
            if (e.active || !activeOnly) out.push_back({e.transform, nullptr, e.health});
        return out;
    }
};

struct HeardEvents : GraphEventListener {
    std::vector<std::string> names;
    bool OnGraphEvent(const GraphEvent& event) override {
        names.push_back(event.name);
        return true;
    }
};

// The dog at the origin facing +z in an open yard, the player 6 m in front of it, and a creator with room
// for victims.
class DogTasksTest : public SensesFixture {
protected:
    DogTasksTest() {
        dog = &Box("Dog", {0, 0.3f, 0}, AgentLayer, {0.4f, 0.6f, 0.9f}, "Enemy");
        owner = &dog->AddComponent<GraphOwner>();
        auto loaded = LoadGraphText(
            R"({"version": 1, "type": "StateMachine", "states": [{"name": "Idle", "repeat": true,
                "actions": [{"task": "Wait", "params": {"seconds": 1}}]}]})",
            "DogTest.json");
        owner->SetGraph(std::move(loaded.graph));
        owner->StartGraph();
        owner->AddListener(&events);
        context.owner = owner;
        context.agent = dog;
        GameObject& body = Box("Player", {0, 0.9f, 6}, PlayerLayer, {0.5f, 1.8f, 0.5f}, "Player");
        player = &body.AddComponent<Detectable::SightDetectable>();
        player->SightColliders = {Ref<Transform>(&body.transform())};
        chaseMarker = &Make("DogChaseTarget").transform();
        captives = &Make("Creator").AddComponent<Captives>();
        Step();
    }

    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        // Enable is where the hearing condition subscribes to ordinary noises; without it Noise
        // would go unheard. Tasks of other kinds skip this step.
        if constexpr (std::is_base_of_v<ConditionTask, T>) task->Enable();
        return task;
    }
    // Tuned so that a noise at the player is accepted: 15 m of range, a valid path, and a sight
    // mask with both walls and the player, so a wall in between can hide the player. Tests then
    // change the inputs they are about.
    std::unique_ptr<DogHeardNoiseAlert> Hearing() {
        auto heard = Task<DogHeardNoiseAlert>();
        heard->Player.SetLiteral(player);
        heard->ChaseTarget.SetLiteral(chaseMarker);
        heard->AggroRange.SetLiteral(15);
        heard->viewAngle.SetLiteral(60);
        heard->sightLayers.SetLiteral(LayerMaskBits{Bit(WallLayer) | Bit(PlayerLayer)});
        heard->HeardAndSeenEvent.SetLiteral("Bark");
        heard->HeardEvent.SetLiteral("Search");
        heard->isValidPath.SetLiteral(true);
        return heard;
    }
    Transform& Victim(const std::string& name, Vector3 at, float health, bool active = true) {
        Transform& victim = Make(name).transform();
        victim.SetPosition(at);
        captives->entries.push_back({&victim, health, active});
        return victim;
    }
    // Raise runs the handlers before it returns, so a test can read the latch on the next line.
    static void Noise(Vector3 at, float radius) { Message::Detectable::NoiseMadeEvent.Raise(at, radius); }

    GameObject* dog = nullptr;
    GraphOwner* owner = nullptr;
    HeardEvents events;
    Detectable::SightDetectable* player = nullptr;
    Transform* chaseMarker = nullptr;
    Captives* captives = nullptr;
    GraphContext context;
};

// The radius must exceed 1, so 1.0 fails and 1.01 passes. The noise must also lie within 3 m of
// the player or a victim: 2.9 m passes, 3.1 m fails. A noise 6 m from the dog is too close for a
// minRange of 7. Health 0 or absence from the active list rules a victim out.
TEST_F(DogTasksTest, ANoiseAlertsOnlyAboveRadiusOneWithinRangeAndNearThePlayerOrALivingVictim) {
    struct Case {
        const char* what;
        Vector3 noise;
        float radius;
        float minRange;
        const char* expectedTarget; // null: no alert
    };
    const Case cases[] = {
        {"radius exactly 1", {0, 0.9f, 6}, 1.0f, 0, nullptr},
        {"radius 1.01", {0, 0.9f, 6}, 1.01f, 0, "Player"},
        {"2.9 m from the player", {2.9f, 0.9f, 6}, 4, 0, "Player"},
        {"3.1 m from everyone", {0, 0.9f, 9.1f}, 4, 0, nullptr},
        {"beyond AggroRange", {0, 0.9f, 16}, 4, 0, nullptr},
        {"closer than minRange", {0, 0.9f, 6}, 4, 7, nullptr},
        {"beside a dead victim only", {-6, 0, 2}, 4, 0, nullptr},
        {"beside a living victim", {6, 0, 2}, 4, 0, "LiveVictim"},
        {"beside a caged victim", {-6, 0, -2}, 4, 0, nullptr},
    };
    Victim("DeadVictim", {-6, 0, 2}, 0);
    Victim("LiveVictim", {6, 0, 2}, 40);
    Victim("CagedVictim", {-6, 0, -2}, 100, false);
    for (const Case& c : cases) {
        // A new condition for each row starts without a latch or wind-down, so rows can follow
        // each other with no time passing.
        auto heard = Hearing();
        heard->minRange.SetLiteral(c.minRange);
        Noise(c.noise, c.radius);
        ASSERT_EQ(heard->isAlerted(), c.expectedTarget != nullptr) << c.what;
        if (!c.expectedTarget) continue;
        EXPECT_EQ(heard->Target.value()->gameObject().name(), c.expectedTarget) << c.what;
        EXPECT_EQ(chaseMarker->position(), c.noise) << c.what;
    }
}

// An accepted noise starts a wind-down. A second noise inside it is not just dropped: it also
// clears the alert already given, while the marker keeps the accepted position. After 2.1 s the
// wind-down is over and the same noise is accepted.
TEST_F(DogTasksTest, ASecondNoiseWithinTheWindDownIsIgnoredAndClearsTheLatch) {
    auto heard = Hearing();
    Noise({0, 0.9f, 6}, 4);
    ASSERT_TRUE(heard->isAlerted());
    Noise({1, 0.9f, 6}, 4);
    EXPECT_FALSE(heard->isAlerted());
    EXPECT_EQ(chaseMarker->position(), (Vector3{0, 0.9f, 6})) << "the marker stays at the accepted noise";
    StepSeconds(2.1f);
    Noise({1, 0.9f, 6}, 4);
    EXPECT_TRUE(heard->isAlerted());
}

// The two subscriptions have different lifetimes: Disable ends the ordinary one, while the
// dog-only one lasts until the scene is destroyed.
TEST_F(DogTasksTest, TheDogHearsNoisesAgainWhenItsTaskIsEnabledAgainAndShotsMeanwhile) {
    auto heard = Hearing();
    heard->Disable();
    Noise({0, 0.9f, 6}, 4);
    EXPECT_FALSE(heard->isAlerted());
    Message::Detectable::NoiseMadeDogOnlyEvent.Raise({0, 0.9f, 6}, 50);
    EXPECT_TRUE(heard->isAlerted()) << "the dog-only noise stays heard while disabled";
    StepSeconds(2.1f);
    heard->Enable();
    heard->Enable();
    Noise({0.5f, 0.9f, 6}, 4);
    EXPECT_TRUE(heard->isAlerted());
    EXPECT_EQ(Message::Detectable::NoiseMadeEvent.handlerCount(), 1u) << "listening once, however often enabled";
    Message::SceneDestroyEvent.Raise();
    EXPECT_EQ(Message::Detectable::NoiseMadeEvent.handlerCount(), 0u);
    EXPECT_EQ(Message::Detectable::NoiseMadeDogOnlyEvent.handlerCount(), 0u);
}

// A chained dog barks and uses up the latch, unless it is barking already. A free dog looks first:
// seeing the player sets isChasing and sends the bark event, while a wall in the way leads to the
// search event instead.
TEST_F(DogTasksTest, TheCheckBarksChainedAndChasesOrSearchesWhenFree) {
    struct Case {
        const char* what;
        bool isFree;
        bool isBarking;
        bool wall; // between the dog and the player
        bool expected;
        const char* event;
        bool chasing;
    };
    const Case cases[] = {
        {"chained: barks", false, false, false, true, "Bark", false},
        {"chained and already barking", false, true, false, false, nullptr, false},
        {"free and sees the player: chases", true, false, false, true, "Bark", true},
        {"free behind a wall: searches", true, false, true, true, "Search", false},
    };
    for (const Case& c : cases) {
        GameObject* wall = c.wall ? &Wall({0, 1, 3}) : nullptr;
        Step();
        auto heard = Hearing();
        heard->isFree.SetLiteral(c.isFree);
        heard->isBarking.SetLiteral(c.isBarking);
        heard->offsetAgent.SetLiteral({0, 0.6f, 0});
        Noise({0, 0.9f, 6}, 4);
        // Cleared here so that the comparison below sees only what Check itself sends, and fails
        // on an extra event as well as a wrong one.
        events.names.clear();
        EXPECT_EQ(heard->Check(), c.expected) << c.what;
        if (c.event)
            EXPECT_EQ(events.names, std::vector<std::string>{c.event}) << c.what;
        else
            EXPECT_TRUE(events.names.empty()) << c.what;
        EXPECT_EQ(heard->isChasing.value(), c.chasing) << c.what;
        if (!c.isFree && c.expected) EXPECT_FALSE(heard->isAlerted()) << "the chained latch is used up";
        if (wall) world().DestroyImmediate(*wall);
        StepSeconds(2.1f);
    }
}

// One noise serves all three checks: a refusal for an invalid path or a running cooldown keeps the
// latch, so the dog can still act once the reason is gone. In the last check the search already
// aims at the player, so Check succeeds without sending the event again.
TEST_F(DogTasksTest, AFreeDogWaitsForAValidPathAndNoCooldownAndSearchesOnlyANewTarget) {
    Wall({0, 1, 3});
    Step();
    auto heard = Hearing();
    heard->isFree.SetLiteral(true);
    heard->isValidPath.SetLiteral(false);
    Noise({0, 0.9f, 6}, 4);
    EXPECT_FALSE(heard->Check());
    heard->isValidPath.SetLiteral(true);
    heard->Cooldown.SetLiteral(1);
    EXPECT_FALSE(heard->Check());
    heard->Cooldown.SetLiteral(0);
    heard->SearchTarget.SetLiteral(&player->transform());
    events.names.clear();
    EXPECT_TRUE(heard->Check());
    EXPECT_TRUE(events.names.empty()) << "already searching for that target";
    EXPECT_TRUE(heard->isAlerted()) << "the free branch leaves the latch to the graph";
}

// The condition has to look its target up among all victims, because one that died has also left
// the active list and would otherwise pass for a target that is no victim. Dropping a target also
// empties Target.
TEST_F(DogTasksTest, CheckTargetDropsAVictimOnlyOnceItIsDeadWhereverItsListIs) {
    Transform& victim = Victim("Victim", {2, 0, 2}, 30);
    auto check = Task<DogCheckTarget>();
    check->player.SetLiteral(&player->transform());
    check->Target.SetLiteral(&player->transform());
    EXPECT_FALSE(check->Check()) << "the player is never dropped";
    check->Target.SetLiteral(&victim);
    EXPECT_FALSE(check->Check());
    captives->entries[0] = {&victim, 0, false}; // died and left the active list
    EXPECT_TRUE(check->Check());
    EXPECT_EQ(check->Target.value().Get(), nullptr);
    check->Target.SetLiteral(chaseMarker);
    EXPECT_FALSE(check->Check()) << "a target that is no victim stays";
}

TEST_F(DogTasksTest, TouchTakesThePlayerFirstThenANewLivingVictimWithinRange) {
    auto touch = Task<DogTouch>();
    touch->TouchRange.SetLiteral(1.2f);
    touch->Player.SetLiteral(&player->transform());
    touch->ChaseTarget.SetLiteral(chaseMarker);
    Victim("DeadVictim", {0, 0, 0.5f}, 0);
    // The dog's centre is at height 0.3 too, so this victim is exactly 1.2 m away and the limit is
    // inclusive. The dead one is nearer but is passed over.
    Transform& living = Victim("LiveVictim", {0, 0.3f, 1.2f}, 50);
    EXPECT_TRUE(touch->Check());
    EXPECT_EQ(touch->Target.value().Get(), &living);
    EXPECT_EQ(chaseMarker->position(), living.position());
    EXPECT_FALSE(touch->Check()) << "already its target";
    // The living victim is still in reach, so the next check shows that the player comes first,
    // even from behind the dog.
    player->transform().SetPosition({0, 0.3f, -1.2f}); // exactly at TouchRange
    EXPECT_TRUE(touch->Check());
    EXPECT_EQ(touch->Target.value().Get(), &player->transform());
    touch->isChasing.SetLiteral(true);
    EXPECT_FALSE(touch->Check());
}

TEST_F(DogTasksTest, PatrolPicksNeverRepeatTheCurrentPointAndDrawFromTheWholeList) {
    struct Case {
        int count, drawn, current, expected;
    };
    // The drawn index is used as it is unless it equals the current one; then the next index is
    // taken, wrapping at the end. With 3 points, drawing 2 while at 2 gives 0, and drawing 2 while
    // at 1 gives 2. A single point has no alternative and repeats.
    const Case picks[] = {{2, 0, 0, 1}, {2, 1, 1, 0}, {2, 1, 0, 1}, {3, 2, 2, 0}, {3, 2, 1, 2}, {1, 0, 0, 0}};
    for (const Case& c : picks)
        EXPECT_EQ(DogNextPatrolPoint::PickIndex(c.count, c.drawn, c.current), c.expected)
            << c.count << " points, drew " << c.drawn << ", at " << c.current;

    Value::List points;
    std::vector<Transform*> transforms;
    for (int i = 0; i < 3; ++i) {
        transforms.push_back(&Make("DogPatrol" + std::to_string(i)).transform());
        points.emplace_back(Ref<Component>(transforms.back()));
    }
    auto next = Task<DogNextPatrolPoint>();
    next->patrolPoints.SetLiteral(points);
    next->patrolCycleMax.SetLiteral(3);
    Random::InitState(7);
    Transform* previous = nullptr;
    for (int i = 0; i < 30; ++i) {
        next->Tick();
        Transform* now = next->currentPoint.value().Get();
        ASSERT_NE(now, previous);
        previous = now;
    }
    // 30 ticks are ten full rounds of 3, so the counter has just wrapped to 0.
    EXPECT_EQ(next->patrolCycle.value(), 0) << "30 cycles of 3";
    // From the first point the draw over the whole list reaches the last point directly a third of the time
    // (a draw that left the last point out would always move on to the second).
    int toLast = 0;
    for (int i = 0; i < 90; ++i) {
        next->currentPoint.SetLiteral(transforms[0]);
        next->Tick();
        ASSERT_NE(next->currentPoint.value().Get(), transforms[0]);
        toLast += next->currentPoint.value().Get() == transforms[2];
    }
    // A draw of 0 or 1 ends at the second point and a draw of 2 at the last, so about 90 / 3 = 30
    // hits are expected; the bounds allow 15 either way.
    EXPECT_GT(toLast, 15);
    EXPECT_LT(toLast, 45);
}

} // namespace
} // namespace nh::test
