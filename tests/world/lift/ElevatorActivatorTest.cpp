/*
 * Sends agents over an off-mesh link whose crossing waits for a lift graph. An agent reaching the
 * link makes the activator send "ActivateElevator"; the graph counts the ride, may wait, and calls
 * EndElevatorSequence, which sets isComplete and lets the waiting agents go on. The flag belongs
 * to the activator, so agents on the same link share it. Lift must run before Walker, because it
 * builds the navigation mesh and the link.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/links/AgentLinkMover.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/engine/nav/NavFixture.h"
#include "world/lift/ElevatorActivator.h"

namespace nh::test {
namespace {

// The lift's link across a gap between two rooms, with its activator and a lift graph on the link's
// object: "ActivateElevator" runs a ride that waits `seconds` and then ends the sequence.
class ElevatorActivatorTest : public NavFixture {
protected:
    void Lift(float seconds) {
        Build(TwoRooms(false));
        GameObject& linkObject = Make("LiftLink");
        linkObject.SetTag("NavMeshElevator");
        GameObject& a = Make("Bottom", &linkObject.transform());
        GameObject& b = Make("Top", &linkObject.transform());
        a.transform().SetPosition({-2.5f, 0, 0});
        b.transform().SetPosition({2.5f, 0, 0});
        OffMeshLink& link = linkObject.AddComponent<OffMeshLink>();
        link.startTransform = &a.transform();
        link.endTransform = &b.transform();
        // The end points were assigned after the component was added, so the link is switched off
        // and on to be enabled afresh with both in place.
        link.SetEnabled(false);
        link.SetEnabled(true);
        activator = &linkObject.AddComponent<ElevatorActivator>();
        // The object sleeps while the graph is loaded and wired to the activator. With
        // startOnEnable off, waking it does not start the graph either; that is left to the
        // explicit StartGraph below.
        linkObject.SetActive(false);
        graph = &linkObject.AddComponent<GraphOwner>();
        graph->startOnEnable = false;
        // For 0 the Wait action is left out altogether, so the ride can finish within the event
        // call itself. For 2 the text becomes "seconds": 2.000000.
        const std::string wait =
            seconds > 0 ? R"({"task": "Wait", "params": {"seconds": )" + std::to_string(seconds) + "}}," : "";
        // Ride has a transition to itself on "ActivateElevator", so a second event during the wait
        // enters it again, adds to Rides and starts the wait over. The transition without an event
        // leads back to Idle once the actions are done.
        auto loaded = LoadGraphText(
            R"({"version": 1, "type": "StateMachine", "start": "Idle",
                "variables": [{"name": "Rides", "type": "Int", "value": 0}],
                "states": [
                  {"name": "Idle", "transitions": [{"to": "Ride", "event": "ActivateElevator"}]},
                  {"name": "Ride", "actions": [{"task": "AddInt", "params": {"variable": {"var": "Rides"}, "value": 1}}, )" +
                wait + R"(
                     {"task": "CallOperation", "params": {"component": "ElevatorActivator", "op": "EndElevatorSequence"}}],
                   "transitions": [{"to": "Idle"}, {"to": "Ride", "event": "ActivateElevator"}]}]})",
            "Lift.json");
        ASSERT_TRUE(loaded.graph) << (loaded.errors.empty() ? "" : loaded.errors[0].ToString());
        graph->SetGraph(std::move(loaded.graph));
        activator->fsmActivator = graph;
        linkObject.SetActive(true);
        graph->StartGraph();
        Step();
    }
    NavMeshAgent& Walker(Vector3 at) {
        GameObject& walker = Make("Walker");
        walker.transform().SetPosition(at);
        NavMeshAgent& agent = walker.AddComponent<NavMeshAgent>();
        agent.radius = 0.3f;
        walker.AddComponent<AgentLinkMover>();
        return agent;
    }
    int rides() { return graph->activeBlackboard()->Get<int>("Rides"); }

    ElevatorActivator* activator = nullptr;
    GraphOwner* graph = nullptr;
};

TEST_F(ElevatorActivatorTest, ASequenceEndedInsideTheEventLetsTheAgentGoOnAtOnce) {
    Lift(0);
    // This direct call is the first ride; the agent's own arrival makes the second, hence the 2 at
    // the end.
    activator->ActivateFSM();
    EXPECT_TRUE(activator->isComplete) << "the graph handled the event inside the call";
    NavMeshAgent& agent = Walker({-6, 0, 0});
    Step();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    // The limit keeps a broken path from hanging the test; the assertion after the loop tells an
    // arrival from a timeout.
    for (int i = 0; i < 400 && !agent.isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(agent.isOnOffMeshLink());
    Step();
    EXPECT_FALSE(agent.isOnOffMeshLink()) << "the check ended at its first step";
    // The "Top" end of the link is at x = 2.5, so the agent has crossed and not merely dropped off
    // where it got on.
    EXPECT_NEAR(agent.transform().position().x, 2.5f, 0.3f);
    EXPECT_EQ(rides(), 2);
}

TEST_F(ElevatorActivatorTest, ASecondAgentArrivingMidRideRestartsItAndBothGoOnTogether) {
    Lift(2);
    NavMeshAgent& first = Walker({-4, 0, 0.8f});
    // Starts 3.5 m further from the link than the first, enough to arrive later but still within
    // the 2 s ride. The different z values keep the two walkers apart.
    NavMeshAgent& second = Walker({-7.5f, 0, -0.8f});
    Step();
    ASSERT_TRUE(first.SetDestination({6, 0, 0}));
    ASSERT_TRUE(second.SetDestination({6, 0, 0}));
    for (int i = 0; i < 400 && !first.isOnOffMeshLink(); ++i) Step();
    // One more frame after reaching the link, for the activation to be sent and the ride to begin.
    Step();
    EXPECT_FALSE(activator->isComplete);
    EXPECT_EQ(rides(), 1);
    for (int i = 0; i < 60 && !second.isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(second.isOnOffMeshLink()) << "the second arrives before the first ride ends";
    ASSERT_TRUE(first.isOnOffMeshLink());
    Step();
    EXPECT_EQ(rides(), 2) << "sent \"ActivateElevator\" again";
    // The first ride's end was called off by the restart, so completion comes from the second ride
    // alone and releases both agents.
    for (int i = 0; i < 200 && !activator->isComplete; ++i) Step();
    ASSERT_TRUE(activator->isComplete);
    Step();
    EXPECT_FALSE(first.isOnOffMeshLink());
    EXPECT_FALSE(second.isOnOffMeshLink());
    EXPECT_EQ(rides(), 2) << "one end for both";
}

TEST_F(ElevatorActivatorTest, AnActivatorWithoutALiftGraphLogsAndTheWaitEndsWhenItIsRemoved) {
    Lift(0);
    // Without a graph there is no one to call EndElevatorSequence, so isComplete stays false and
    // the agent is held on the link.
    activator->fsmActivator = {};
    activator->ActivateFSM();
    EXPECT_FALSE(activator->isComplete);
    NavMeshAgent& agent = Walker({-6, 0, 0});
    Step();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 400 && !agent.isOnOffMeshLink(); ++i) Step();
    StepFrames(30);
    EXPECT_TRUE(agent.isOnOffMeshLink()) << "held: nothing ends the ride";
    // Destroys only the component, leaving the link and its object. The waiting agent has to
    // notice that its activator is gone, or it would stand there for good.
    world().Destroy(*activator);
    StepFrames(2);
    EXPECT_FALSE(agent.isOnOffMeshLink());
}

} // namespace
} // namespace nh::test
