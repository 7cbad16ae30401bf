/*
 * Sends a walking agent over a single link between two separate floors and checks how it gets
 * across. The link object's tag and components decide: an ordinary link is finished at once, while
 * an elevator link with a ride holds the agent until the ride is over or is cut short. A test tags
 * the link, calls Walk to spawn the walker and give it a goal, steps until it stands on the link,
 * then takes one more step for the link handler to act.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/links/AgentLinkMover.h"
#include "characters/links/BabyVentHoleNav.h"
#include "characters/links/NavLinkRideSeams.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {
namespace {

// A ride the test ends by hand, standing in for the lift on the link's object.
class HandRide : public Component, public NavLinkRide {
public:
    int started = 0;
    bool ended = false;
    // Clearing the end flag on each start lets the same component serve several rides.
    void ActivateFSM() override {
        ++started;
        ended = false;
    }
    Routine ElevatorSequenceCheck() override { return Check(Ref<HandRide>(this)); }

private:
    // A static coroutine with its own copy of the Ref, so it doesn't run on a bare this pointer;
    // the loop also ends once the Ref reads empty.
    static Routine Check(Ref<HandRide> self) {
        while (self && !self->ended) co_await NextFrame();
    }
};

// Two rooms with no floor between them, joined by one link across the gap, and a walker heading
// from the west room to the east one.
class AgentLinkMoverTest : public NavFixture {
protected:
    void SetUp() override {
        Build(TwoRooms(false));
        linkObject = &Make("Gap");
        GameObject& a = Make("A", &linkObject->transform());
        GameObject& b = Make("B", &linkObject->transform());
        a.transform().SetPosition({-2.5f, 0, 0});
        b.transform().SetPosition({2.5f, 0, 0});
        link = &linkObject->AddComponent<OffMeshLink>();
        link->startTransform = &a.transform();
        link->endTransform = &b.transform();
        // The link was added before its two ends were set, so it is switched off and on again to
        // be enabled with both in place.
        link->SetEnabled(false);
        link->SetEnabled(true);
    }
    void Tag(const char* tag) { linkObject->SetTag(tag); }
    // Without the mover the walker has no link handler of that kind, which leaves room for a test
    // to add another. The step before SetDestination gives the new agent a frame to start. A
    // failed ASSERT here only leaves this helper; the test goes on to StepToLink.
    void Walk(bool withMover = true) {
        GameObject& walker = Make("Walker");
        walker.transform().SetPosition({-6, 0, 0});
        agent = &walker.AddComponent<NavMeshAgent>();
        agent->radius = 0.3f;
        if (withMover) mover = &walker.AddComponent<AgentLinkMover>();
        Step();
        ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    }
    // Steps until the agent reaches the link; the frame count, or -1.
    int StepToLink() {
        // The bound turns a walker that never arrives into a failed test instead of an endless
        // loop.
        for (int i = 0; i < 400; ++i) {
            Step();
            if (agent->isOnOffMeshLink()) return i;
        }
        return -1;
    }
    float x() const { return agent->transform().position().x; }

    GameObject* linkObject = nullptr;
    OffMeshLink* link = nullptr;
    NavMeshAgent* agent = nullptr;
    AgentLinkMover* mover = nullptr;
};

TEST_F(AgentLinkMoverTest, OrdinaryLinksAreCrossedInTheNextFrameWhateverTheirTag) {
    for (const char* tag : {"Untagged", "NavMeshTeleport"}) {
        SCOPED_TRACE(tag);
        // The fixture's own set-up is run again by hand, so the second tag starts from a fresh
        // world and a new walker, not from one already past the link.
        TearDown();
        ResetWorld();
        SetUp();
        Tag(tag);
        Walk();
        ASSERT_GE(StepToLink(), 0);
        Step();
        EXPECT_FALSE(agent->isOnOffMeshLink());
        EXPECT_NEAR(x(), 2.5f, 0.3f) << "at the far end at once, not walked across";
        EXPECT_TRUE(agent->autoTraverseOffMeshLink);
        StepSeconds(3);
        EXPECT_NEAR(Vector3::Distance(agent->transform().position(), {6, 0, 0}), 0, 0.3f) << "and on its way";
    }
}

TEST_F(AgentLinkMoverTest, AnElevatorLinkHoldsTheAgentUntilTheRideEndsThenCompletes) {
    Tag("NavMeshElevator");
    HandRide& ride = linkObject->AddComponent<HandRide>();
    Walk();
    ASSERT_GE(StepToLink(), 0);
    Step();
    EXPECT_EQ(ride.started, 1);
    EXPECT_TRUE(mover->elevator);
    EXPECT_FALSE(agent->autoTraverseOffMeshLink);
    // The lift carries the held body wherever it goes.
    const Vector3 held = agent->transform().position();
    // The body is raised by 1 m while held. Two seconds later it must be exactly there, which
    // shows that neither agent nor mover pulls it back to the link.
    agent->transform().SetPosition(held + Vector3{0, 1, 0});
    StepSeconds(2);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    EXPECT_EQ(agent->transform().position(), held + Vector3(0, 1, 0));
    EXPECT_EQ(ride.started, 1) << "one start per ride";

    // The ride's routine polls this flag once a frame, so a single step is enough to end the wait,
    // complete the link and restore automatic crossing.
    ride.ended = true;
    Step();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    EXPECT_FALSE(mover->elevator);
    EXPECT_TRUE(agent->autoTraverseOffMeshLink);
    EXPECT_NEAR(x(), 2.5f, 0.3f);
}

TEST_F(AgentLinkMoverTest, EndElevatorMidRideCompletesTheLinkAndTheNextLinkIsHandledAfresh) {
    Tag("NavMeshElevator");
    HandRide& ride = linkObject->AddComponent<HandRide>();
    Walk();
    ASSERT_GE(StepToLink(), 0);
    StepFrames(3);
    ASSERT_TRUE(mover->elevator);
    // The effects are checked with no step in between: the call itself has to complete the link
    // and reset the mover, without waiting for the ride, whose end flag is still false.
    mover->EndElevator();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    EXPECT_FALSE(mover->elevator);
    EXPECT_TRUE(agent->autoTraverseOffMeshLink);
    EXPECT_NEAR(x(), 2.5f, 0.3f);

    // Back west over the same link: a new ride starts.
    StepFrames(2);
    ASSERT_TRUE(agent->SetDestination({-6, 0, 0}));
    ASSERT_GE(StepToLink(), 0);
    Step();
    EXPECT_EQ(ride.started, 2);
    EXPECT_TRUE(agent->isOnOffMeshLink());
}

TEST_F(AgentLinkMoverTest, AWalkerSwitchedOffAndOnStillCrossesLinks) {
    Tag("Untagged");
    Walk();
    // The object goes off for a frame, then the component alone is toggled, so both ways of being
    // enabled again must leave a working link handler. The destination is set anew afterwards and
    // not assumed to survive.
    agent->gameObject().SetActive(false);
    Step();
    agent->gameObject().SetActive(true);
    mover->SetEnabled(false);
    mover->SetEnabled(true); // one link routine, not two
    Step();
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    ASSERT_GE(StepToLink(), 0);
    Step();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    EXPECT_NEAR(x(), 2.5f, 0.3f);
}

TEST_F(AgentLinkMoverTest, AnElevatorLinkWithoutAnActivatorIsLoggedAndCrossedAsAnOrdinaryLink) {
    Tag("NavMeshElevator");
    Walk();
    // Capturing starts after the walker is set up, so the lines come from the approach and the
    // link itself.
    LogCapture log;
    ASSERT_GE(StepToLink(), 0);
    Step();
    EXPECT_FALSE(agent->isOnOffMeshLink()) << "not held for a ride that would never end";
    EXPECT_FALSE(mover->elevator);
    EXPECT_NEAR(x(), 2.5f, 0.3f);
    bool named = false;
    // One error line has to hold both the link object's name and the missing component, so that a
    // reader of the log knows what to repair and where.
    for (const LogLine& line : log.lines())
        named |= line.level == LogLevel::Error && line.text.find("'Gap'") != std::string::npos &&
                 line.text.find("ElevatorActivator") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(AgentLinkMoverTest, TheBabyJumpsOnlyVentHoleLinksAndWalksTheOthers) {
    struct Case {
        const char* tag;
        bool jumped;
    };
    for (const Case& c : {Case{"NavMeshTeleport", true}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        TearDown();
        ResetWorld();
        SetUp();
        Tag(c.tag);
        Walk(false);
        BabyVentHoleNav& baby = agent->gameObject().AddComponent<BabyVentHoleNav>();
        baby.agent = agent;
        int onLinkFrames = 0;
        // All 400 frames are run, not just those up to the link, because the count of frames spent
        // on it tells the cases apart: a jump leaves at most one, a walk across 5 m takes many.
        for (int i = 0; i < 400; ++i) {
            Step();
            onLinkFrames += agent->isOnOffMeshLink();
        }
        EXPECT_EQ(onLinkFrames <= 1, c.jumped) << "placed at the far end in the frame after it arrives";
        EXPECT_NEAR(Vector3::Distance(agent->transform().position(), {6, 0, 0}), 0, 0.3f);
    }
}

} // namespace
} // namespace nh::test
