/*
 * The watchdog is checked by hand after fixed time steps while the test decides the status of the
 * machine's only state. A finished status lets the watchdog's timer grow until it reports at 20 s,
 * and a working one sets it back to 0. Return values show the reports, and the captured log shows
 * what was written on the way. The timer carries over between calls of Checks within a test.
 */
#include "characters/watchdog/NullStateCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/graph/BehaviourTree.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/StateMachineGraph.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using GraphTasks::NullStateCheck;

// A state whose status the test sets.
class HeldState : public State {
public:
    // Entering overwrites the status, so Hold only has an effect once the graph has been started.
    void Enter() override { status_ = Status::Running; }
    Status Update() override { return status_; }
    void Exit() override { status_ = Status::Resting; }
    void Hold(Status status) { status_ = status; }
};

// A guard on its own object with a one-state machine ("Guard", one bool and one int variable), and the
// watchdog checked once after each step of 1/16 s.
class NullStateCheckTest : public WorldFixture {
protected:
    // A step of 1/16 s adds up exactly: 320 of them are 20 s.
    static constexpr float Sixteenth = 0.0625f;

    // The guard stays inactive until its blackboard and graph are in place, so nothing is enabled
    // half built. The graph is then started explicitly, since startOnEnable is off.
    NullStateCheckTest() {
        GameObject& guard = Make("Guard");
        guard.SetActive(false);
        board = &guard.AddComponent<Blackboard>();
        board->Add("isAlert", VarType{VarKind::Bool}, true);
        board->Add("laps", VarType{VarKind::Int}, 2);
        owner = &guard.AddComponent<GraphOwner>();
        owner->startOnEnable = false;
        auto machine = std::make_unique<StateMachineGraph>();
        auto held = std::make_unique<HeldState>();
        held->name = "Watching";
        // The pointer is taken before ownership moves to the machine, and is usable only while
        // that graph stays set.
        state = held.get();
        machine->states.push_back(std::move(held));
        owner->SetGraph(std::move(machine));
        guard.SetActive(true);
        owner->StartGraph();
        context.owner = owner;
        context.agent = &guard;
        context.blackboard = board;
        watchdog.SetContext(&context);
    }
    // The answers of `checks` checks, one after each step.
    std::vector<bool> Checks(int checks) {
        std::vector<bool> answers;
        for (int i = 0; i < checks; ++i) {
            // The step comes first because the check adds the time of the current step to its
            // timer.
            Step(Sixteenth);
            answers.push_back(watchdog.Check());
        }
        return answers;
    }
    static int Count(const std::vector<bool>& answers) { return int(std::count(answers.begin(), answers.end(), true)); }
    int Lines(std::string_view text) const {
        int n = 0;
        for (const LogLine& line : log.lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }

    // Matches the end of a line, because a search for "Stuck: 15" anywhere would also find "Stuck:
    // 15.0625".
    int Ending(std::string_view text) const {
        int n = 0;
        for (const LogLine& line : log.lines()) n += line.text.ends_with(text);
        return n;
    }

    Blackboard* board = nullptr;
    GraphOwner* owner = nullptr;
    HeldState* state = nullptr;
    GraphContext context;
    NullStateCheck watchdog;
};

TEST_F(NullStateCheckTest, AStateFinishedForTwentySecondsIsReportedAndCountedAgain) {
    for (const Status finished : {Status::Success, Status::Failure, Status::Error}) {
        state->Hold(finished);
        log.Clear();
        const std::vector<bool> first = Checks(320);
        EXPECT_EQ(Count(first), 1) << StatusName(finished);
        EXPECT_TRUE(first.back()) << "true at the check that reaches 20 s: " << StatusName(finished);
        // The report puts the timer back to 0, so the next 320 checks, and the next status in the
        // loop, count a full 20 s again.
        EXPECT_EQ(watchdog.timer, 0);
        EXPECT_TRUE(log.Contains("Guard Watching was stuck, but we reset. "));
        const std::vector<bool> second = Checks(320);
        EXPECT_EQ(Count(second), 1) << "a graph that stays stuck is reported every 20 s";
        EXPECT_TRUE(second.back());
    }
}

TEST_F(NullStateCheckTest, AWorkingStateIsNeverStuckAndStartsTheCountAgain) {
    for (const Status working : {Status::Running, Status::Resting, Status::Optional}) {
        state->Hold(working);
        // 400 checks are 25 s, well past the limit for a finished state.
        EXPECT_EQ(Count(Checks(400)), 0) << StatusName(working);
    }
    // 19 s finished, then working for one check: the count starts from 0 and no report is made.
    state->Hold(Status::Success);
    log.Clear();
    EXPECT_EQ(Count(Checks(304)), 0);
    state->Hold(Status::Running);
    EXPECT_EQ(Count(Checks(1)), 0);
    EXPECT_EQ(watchdog.timer, 0);
    // The flag is cleared together with the timer, which lets the next stall list the variables
    // again.
    EXPECT_FALSE(watchdog.displayFullInfo);
    state->Hold(Status::Success);
    // Without the restart, the 304 earlier checks (19 s) would have brought the report after only
    // 16 more.
    EXPECT_EQ(Count(Checks(319)), 0) << "19 15/16 s of the new stall";
    EXPECT_EQ(Count(Checks(1)), 1);
    EXPECT_EQ(Lines("was stuck"), 1);
}

TEST_F(NullStateCheckTest, TheBoolVariablesAreLoggedOncePerStallAndTheStallLineAroundFifteenSeconds) {
    state->Hold(Status::Success);
    Checks(49); // the timer stood at 3 before the 49th: not above it
    EXPECT_EQ(Lines("Guard@@@ isAlert ~ True"), 0);
    Checks(1);
    EXPECT_EQ(Lines("Guard@@@ isAlert ~ True"), 1) << "above 3 s";
    // The 50th check begins with 49/16 = 3.0625 s and writes that value before adding its own
    // step.
    EXPECT_EQ(Ending("Guard Watching Stuck: 3.0625"), 1);
    EXPECT_TRUE(log.Contains("Guard blackboard variables: 2"));
    EXPECT_EQ(Lines("laps"), 0) << "only bools are listed";
    // This completes 320 checks, so the stall ends in a report and the following 50 checks belong
    // to a new one.
    Checks(270);
    EXPECT_EQ(Lines("Guard@@@ isAlert ~ True"), 1) << "once in the stall";
    // Every check from 15 s to 16 s, both included: 17 of them, besides the one with the variables.
    EXPECT_EQ(Lines("Guard Watching Stuck: "), 18);
    EXPECT_EQ(Ending("Stuck: 15"), 1);
    EXPECT_EQ(Ending("Stuck: 16"), 1);
    EXPECT_EQ(Ending("Stuck: 14.9375"), 0);
    EXPECT_EQ(Ending("Stuck: 16.0625"), 0);
    Checks(50);
    EXPECT_EQ(Lines("Guard@@@ isAlert ~ True"), 2) << "again in the next stall";
}

// Three cases lead to the same answer: a stopped machine, a graph that is not a state machine, and
// a context without an owner. The answer comes at once, without waiting 20 s.
TEST_F(NullStateCheckTest, WithoutAStateMachineOrACurrentStateEveryCheckIsTrueAndSilent) {
    owner->StopGraph(); // no current state
    log.Clear();
    EXPECT_EQ(Count(Checks(3)), 3);
    owner->SetGraph(std::make_unique<BehaviourTree>());
    owner->StartGraph();
    EXPECT_EQ(Count(Checks(3)), 3);
    GraphContext alone;
    alone.agent = &Make("NoGraph");
    NullStateCheck lonely;
    lonely.SetContext(&alone);
    EXPECT_TRUE(lonely.Check());
    EXPECT_EQ(Lines("Stuck"), 0);
    // Both spellings are searched because the progress line has a capital S and the report does
    // not.
    EXPECT_EQ(Lines("stuck"), 0);
}

} // namespace
} // namespace nh::test
