/*
 * Runs behaviour trees written as JSON and checks their status together with a journal of what
 * their leaf tasks did. Tree makes an owner in manual mode: the root runs once as the owner is
 * made, and then advances when a test calls Tick, while StepFrames moves the clock. Probe leaves
 * write to one journal shared by the owners, so tests clear or take it between runs. The Bool
 * variable flag lets a test change a condition in mid-run.
 */
#include "tests/engine/graph/GraphTestSupport.h"

#include <algorithm>
#include <set>

namespace nh::test {
namespace {

using Strings = std::vector<std::string>;

class BehaviourTreeTest : public GraphFixture {
protected:
    GraphOwner& Tree(const std::string& root, bool repeat = false) {
        return MakeOwner(R"({"version": 1, "type": "Tree", "repeat": )" + std::string(repeat ? "true" : "false") +
                             R"(, "variables": [{"name": "flag", "type": "Bool", "value": false}], "root": )" + root +
                             "}",
                         UpdateMode::Manual);
    }
    // With hold the probe stays Running until something halts it; otherwise it finishes in its
    // first run with the result that succeed gives. A finished probe logs execute and stop, a
    // halted one ends with interrupted.
    static std::string Probe(const std::string& label, bool hold = false, bool succeed = true) {
        return R"({"node": "Action", "task": "Probe", "params": {"label": ")" + label + R"(", "hold": )" +
               (hold ? "true" : "false") + R"(, "succeed": )" + (succeed ? "true" : "false") + "}}";
    }
};

TEST_F(BehaviourTreeTest, CompositesFinishWithTheResultsTheirRulesGive) {
    struct Case {
        const char* name;
        std::string root;
        Status result;
        // The full expected list, so a label missing from it means that child must not have
        // started.
        Strings journal;
    };
    // In the first-failure case a holds, b fails, and a is interrupted after b has stopped. In the
    // first-success case both children fail, so no success can come and the whole fails.
    const Case cases[] = {
        {"sequence stops at failure",
         R"({"node": "Sequence", "children": [)" + Probe("a") + "," + Probe("b", false, false) + "," + Probe("c") +
             "]}",
         Status::Failure,
         {"a.execute", "a.stop", "b.execute", "b.stop"}},
        {"selector stops at success",
         R"({"node": "Selector", "children": [)" + Probe("a", false, false) + "," + Probe("b") + "," + Probe("c") +
             "]}",
         Status::Success,
         {"a.execute", "a.stop", "b.execute", "b.stop"}},
        {"inverter", R"({"node": "Inverter", "child": )" + Probe("a") + "}", Status::Failure, {"a.execute", "a.stop"}},
        {"parallel first failure",
         R"({"node": "Parallel", "policy": "FirstFailure", "children": [)" + Probe("a", true) + "," +
             Probe("b", false, false) + "]}",
         Status::Failure,
         {"a.execute", "b.execute", "b.stop", "a.interrupted"}},
        {"parallel first success",
         R"({"node": "Parallel", "policy": "FirstSuccess", "children": [)" + Probe("a", false, false) + "," +
             Probe("b", false, false) + "]}",
         Status::Failure,
         {"a.execute", "a.stop", "b.execute", "b.stop"}},
        {"conditional false skips the child",
         R"({"node": "Conditional", "condition": {"task": "Flag", "params": {"value": false}}, "child": )" +
             Probe("a") + "}",
         Status::Failure,
         {}},
        {"inverted condition",
         R"({"node": "Condition", "task": "Flag", "invert": true, "params": {"value": false}})",
         Status::Success,
         {}},
    };
    for (const Case& c : cases) {
        GraphJournal().clear();
        GraphOwner& owner = Tree(c.root);
        EXPECT_EQ(owner.status(), c.result) << c.name;
        EXPECT_EQ(GraphJournal(), c.journal) << c.name;
    }
}

TEST_F(BehaviourTreeTest, RandomSelectorTriesEveryChildOnceInAShuffledOrder) {
    std::set<Strings> orders;
    // One run cannot show shuffling. Three children have 6 orders, so if these are equally likely,
    // twelve runs agree by chance once in 6^11, or about 360 million.
    for (int run = 0; run < 12; ++run) {
        GraphJournal().clear();
        GraphOwner& owner = Tree(R"({"node": "RandomSelector", "children": [)" + Probe("a", false, false) + "," +
                                 Probe("b", false, false) + "," + Probe("c", false, false) + "]}");
        EXPECT_EQ(owner.status(), Status::Failure);
        Strings executed;
        for (const std::string& line : GraphJournal())
            if (line.ends_with(".execute")) executed.push_back(line);
        // The sorted copy shows that no child was skipped or repeated; the unsorted list is what
        // counts as an order.
        Strings sorted = executed;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Strings{"a.execute", "b.execute", "c.execute"}));
        orders.insert(executed);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(BehaviourTreeTest, PausedWaitDoesNotCountThePause) {
    GraphOwner& owner = Tree(R"({"node": "Wait", "seconds": 0.1})");
    StepFrames(2); // 0.07 s
    owner.PauseGraph();
    // Ten paused frames come to 0.35 s, well past the 0.1 s wait, so Running below means they were
    // left out. One further frame brings the counted time to 0.105 s.
    StepFrames(10);
    owner.ResumeGraph();
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Running);
    StepFrames(1);
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Success);
}

TEST_F(BehaviourTreeTest, RepeatRunsTheChildOncePerTickUntilItsCount) {
    // Making the tree does the first run and two ticks do the others: 3 runs of execute and stop
    // give 6 lines.
    GraphOwner& owner = Tree(R"({"node": "Repeat", "mode": "Times", "count": 3, "child": )" + Probe("a") + "}");
    EXPECT_EQ(owner.status(), Status::Running);
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Running);
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Success);
    EXPECT_EQ(GraphJournal().size(), 6u);
}

TEST_F(BehaviourTreeTest, RepeatUntilFailureSucceedsWhenTheChildFails) {
    // Inverted, the condition succeeds while flag is false and the repeat goes on; setting flag
    // makes it fail, which this mode turns into success.
    GraphOwner& owner = Tree(R"({"node": "Repeat", "mode": "UntilFailure", "child":
        {"node": "Condition", "task": "Flag", "params": {"value": {"var": "flag"}}, "invert": true}})");
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Running);
    owner.activeBlackboard()->Set("flag", true);
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Success);
}

TEST_F(BehaviourTreeTest, DynamicSelectorHaltsTheRunningBranchWhenAnEarlierOneSucceeds) {
    // Being dynamic, the selector tests the condition again on later ticks although patrol is
    // running. Without that it would stay with patrol and miss the change of flag.
    GraphOwner& owner = Tree(R"({"node": "Selector", "dynamic": true, "children": [
        {"node": "Condition", "task": "Flag", "params": {"value": {"var": "flag"}}},)" +
                             Probe("patrol", true) + "]}");
    EXPECT_EQ(TakeJournal(), (Strings{"patrol.execute"}));
    owner.Tick();
    EXPECT_EQ(TakeJournal(), (Strings{"patrol.update"}));
    owner.activeBlackboard()->Set("flag", true);
    owner.Tick();
    EXPECT_EQ(TakeJournal(), (Strings{"patrol.interrupted"}));
    EXPECT_EQ(owner.status(), Status::Success);
}

TEST_F(BehaviourTreeTest, InterruptorHaltsItsChildWhenTheConditionHolds) {
    GraphOwner& owner =
        Tree(R"({"node": "Interruptor", "condition": {"task": "Flag", "params": {"value": {"var": "flag"}}},
        "child": )" +
             Probe("work", true) + "}");
    owner.activeBlackboard()->Set("flag", true);
    // The condition is tested before the child is ticked, so work is interrupted with no update
    // line in between.
    owner.Tick();
    EXPECT_EQ(TakeJournal(), (Strings{"work.execute", "work.interrupted"}));
    EXPECT_EQ(owner.status(), Status::Failure);
}

TEST_F(BehaviourTreeTest, WaitTimeoutAndCooldownCountGameTime) {
    GraphOwner& wait = Tree(R"({"node": "Wait", "seconds": 0.1})");
    GraphOwner& timeout = Tree(R"({"node": "Timeout", "seconds": 0.1, "child": )" + Probe("slow", true) + "}");
    // Half speed separates the two clocks: real time passes 0.1 s on the third frame, game time on
    // the sixth, at 0.105 s.
    world().SetTimeScale(0.5f);
    StepFrames(5, 0.035f); // 0.0875 s of game time
    wait.Tick();
    timeout.Tick();
    EXPECT_EQ(wait.status(), Status::Running);
    EXPECT_EQ(timeout.status(), Status::Running);
    StepFrames(1, 0.035f);
    wait.Tick();
    timeout.Tick();
    EXPECT_EQ(wait.status(), Status::Success);
    EXPECT_EQ(timeout.status(), Status::Failure);

    GraphJournal().clear();
    // The repeat key is left out here, where Tree would write false: the last tick needs the root
    // to run again after it has finished.
    GraphOwner& cool = MakeOwner(R"({"version": 1, "type": "Tree", "root":
        {"node": "Cooldown", "seconds": 1, "child": )" +
                                     Probe("shout") + "}}",
                                 UpdateMode::Manual);
    for (int i = 0; i < 3; ++i) cool.Tick();
    EXPECT_EQ(GraphJournal().size(), 2u); // one run, then cooling down
    StepSeconds(2.1f);                    // 1.05 s of game time at half speed
    cool.Tick();
    EXPECT_EQ(GraphJournal().size(), 4u);
}

TEST_F(BehaviourTreeTest, RepeatingTreeStartsOverAfterItsRootFinishes) {
    GraphOwner& owner = Tree(Probe("loop"), true);
    owner.Tick();
    owner.Tick();
    // Creation and two ticks make three runs. The status stays Running because the tree begins
    // again instead of ending with its root's result.
    EXPECT_EQ(GraphJournal(),
              (Strings{"loop.execute", "loop.stop", "loop.execute", "loop.stop", "loop.execute", "loop.stop"}));
    EXPECT_EQ(owner.status(), Status::Running);
}

TEST_F(BehaviourTreeTest, SubGraphRunsANestedMachineAndReportsItsState) {
    GraphOwner& owner = Tree(R"({"node": "SubGraph", "graph": {"type": "StateMachine", "states": [
        {"name": "Lurk", "transitions": [{"to": "Pounce", "event": "Seen"}]},
        {"name": "Pounce", "transitions": [{"to": "End"}]},
        {"name": "End", "type": "Exit"}]}})");
    // The owner reports the nested machine's state name and passes events down to it.
    EXPECT_EQ(owner.currentStateName(), "Lurk");
    EXPECT_TRUE(owner.SendEvent("Seen"));
    EXPECT_EQ(owner.currentStateName(), "Pounce");
    // Pounce leaves without an event, so ticks alone bring it to the exit state, which ends the
    // tree with success.
    owner.Tick();
    owner.Tick();
    EXPECT_EQ(owner.status(), Status::Success);
}

} // namespace
} // namespace nh::test
