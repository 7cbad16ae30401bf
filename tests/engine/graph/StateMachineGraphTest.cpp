#include "tests/engine/graph/GraphTestSupport.h"

#include "engine/graph/StateMachineGraph.h"
#include "engine/time/Routine.h"

namespace nh::test {
namespace {

using Strings = std::vector<std::string>;

// Idle --"Save"--> Saving (writes "saved" on entry) --finished--> Idle; Idle --flag "alert"--> Chase.
const char* SaveMachine = R"({
  "version": 1, "type": "StateMachine", "start": "Idle",
  "variables": [
    {"name": "saved", "type": "Bool", "value": false},
    {"name": "alert", "type": "Bool", "value": false},
    {"name": "Level", "type": "Int", "value": 0}
  ],
  "states": [
    {"name": "Idle", "actions": [{"task": "Probe", "params": {"label": "idle", "hold": true}}],
     "transitions": [
       {"to": "Saving", "event": "Save"},
       {"to": "Chase", "condition": {"task": "Flag", "params": {"value": {"var": "alert"}, "label": "alertFlag"}}},
       {"to": "Chase", "event": "Level", "storeValueIn": "Level"}
     ]},
    {"name": "Saving", "actions": [
       {"task": "SetBool", "params": {"variable": {"var": "saved"}, "value": true}},
       {"task": "Probe", "params": {"label": "saving"}}],
     "transitions": [{"to": "Idle"}]},
    {"name": "Chase", "actions": [{"task": "Probe", "params": {"label": "chase", "hold": true}}]}
  ]
})";

class StateMachineGraphTest : public GraphFixture {};

TEST_F(StateMachineGraphTest, EventIsHandledInsideTheSendAndEntryWritesAreVisibleAtOnce) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    ASSERT_EQ(owner.currentStateName(), "Idle");
    TakeJournal();

    EXPECT_TRUE(owner.SendEvent("Save"));
    EXPECT_TRUE(owner.activeBlackboard()->Get<bool>("saved"));
    EXPECT_EQ(owner.currentStateName(), "Saving");
    EXPECT_EQ(TakeJournal(), (Strings{"idle.interrupted", "alertFlag.disable", "saving.execute", "saving.stop"}));

    // The finished state leaves by its plain transition at the next tick.
    Step();
    EXPECT_EQ(owner.currentStateName(), "Idle");
}

TEST_F(StateMachineGraphTest, EventNoStateHandlesIsIgnored) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    TakeJournal();
    EXPECT_FALSE(owner.SendEvent("Nobody"));
    EXPECT_EQ(owner.currentStateName(), "Idle");
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(StateMachineGraphTest, EventValueCanBeStoredInAVariable) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    owner.SendEvent("Level", 3);
    EXPECT_EQ(owner.currentStateName(), "Chase");
    EXPECT_EQ(owner.activeBlackboard()->Get<int>("Level"), 3);
}

TEST_F(StateMachineGraphTest, ManualModeAdvancesOnlyWhenTickedOneTickPerCall) {
    GraphOwner& owner = MakeOwner(SaveMachine, UpdateMode::Manual);
    owner.activeBlackboard()->Set("alert", true);
    StepFrames(3);
    EXPECT_EQ(owner.currentStateName(), "Idle"); // frozen between manual ticks

    owner.Tick();
    EXPECT_EQ(owner.currentStateName(), "Chase");

    TakeJournal();
    owner.Tick();
    owner.Tick();
    EXPECT_EQ(TakeJournal(), (Strings{"chase.update", "chase.update"}));
}

TEST_F(StateMachineGraphTest, NormalModeTicksOncePerFrame) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    TakeJournal();
    StepFrames(2);
    EXPECT_EQ(TakeJournal(), (Strings{"idle.update", "idle.update"}));
    owner.activeBlackboard()->Set("alert", true);
    Step();
    EXPECT_EQ(owner.currentStateName(), "Chase");
}

TEST_F(StateMachineGraphTest, TransitionsAreTriedInListOrderWithAnyStateFirst) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "anyState": [{"to": "Dead", "event": "Death"}],
      "states": [
        {"name": "A", "actions": [{"task": "Probe", "params": {"label": "a", "hold": true}}],
         "transitions": [
           {"to": "B", "condition": {"task": "Flag", "params": {"value": true}}},
           {"to": "C", "condition": {"task": "Flag", "params": {"value": true}}},
           {"to": "C", "event": "Death"}]},
        {"name": "B", "actions": [{"task": "Probe", "params": {"label": "b", "hold": true}}]},
        {"name": "C"},
        {"name": "Dead", "type": "Exit", "success": false}
      ]})");
    EXPECT_EQ(owner.currentStateName(), "A");
    EXPECT_EQ(owner.status(), Status::Running);
    owner.SendEvent("Death");
    EXPECT_EQ(owner.currentStateName(), "Dead");
    EXPECT_EQ(owner.status(), Status::Failure);
    EXPECT_FALSE(owner.isRunning());

    owner.RestartGraph();
    EXPECT_EQ(owner.currentStateName(), "A");
    Step();
    EXPECT_EQ(owner.currentStateName(), "B");
}

const char* Nested = R"({
  "version": 1, "type": "StateMachine",
  "states": [
    {"name": "Outer", "type": "StateMachine",
     "graph": {"type": "StateMachine", "states": [
        {"name": "InnerA", "transitions": [{"to": "InnerB", "event": "Next"}]},
        {"name": "InnerB", "actions": [{"task": "Probe", "params": {"label": "innerB", "hold": true}}],
         "transitions": [{"to": "Done", "event": "Finish"}]},
        {"name": "Done", "type": "Exit"}]},
     "transitions": [{"to": "After"}, {"to": "Other", "event": "Leave"}]},
    {"name": "After"},
    {"name": "Other"}
  ]})";

TEST_F(StateMachineGraphTest, AConditionWhoseEventSwitchesTheStateKeepsThatSwitch) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine", "start": "A",
      "states": [
        {"name": "A", "actions": [{"task": "Probe", "params": {"label": "a", "hold": true}}],
         "transitions": [
           {"to": "C", "condition": {"task": "Flag", "params": {"value": true, "sends": "GoB"}}},
           {"to": "C", "condition": {"task": "Flag", "params": {"value": true}}},
           {"to": "B", "event": "GoB"}]},
        {"name": "B", "actions": [{"task": "Probe", "params": {"label": "b", "hold": true}}]},
        {"name": "C", "actions": [{"task": "Probe", "params": {"label": "c", "hold": true}}]}]})");
    Step();
    EXPECT_EQ(owner.currentStateName(), "B");
    EXPECT_EQ(TakeJournal(), (Strings{"a.execute", "a.interrupted", "b.execute"}));
}

TEST_F(StateMachineGraphTest, SetComponentCopiesAReferenceBetweenVariablesOfItsType) {
    Transform& marker = Make("Marker").transform();
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "variables": [
        {"name": "From", "type": "Component", "typeName": "Transform", "value": null},
        {"name": "To", "type": "Component", "typeName": "Transform", "value": null}],
      "states": [{"name": "Copy", "actions": [{"task": "Probe", "params": {"label": "wait", "hold": true}},
                                               {"task": "SetComponent", "params": {"variable": {"var": "To"}, "value": {"var": "From"}}}]}]})",
                                  UpdateMode::Normal);
    owner.activeBlackboard()->Set("From", Ref<Transform>(&marker));
    ProbeAction::Running().at("wait")->EndAction(true);
    Step();
    EXPECT_EQ(owner.activeBlackboard()->Get<Ref<Transform>>("To").Get(), &marker);
}

TEST_F(StateMachineGraphTest, StateNameDescendsIntoNestedMachinesAndEventsReachThem) {
    GraphOwner& owner = MakeOwner(Nested);
    EXPECT_EQ(owner.currentStateName(), "InnerA");
    EXPECT_TRUE(owner.SendEvent("Next"));
    EXPECT_EQ(owner.currentStateName(), "InnerB");

    // The outer machine's own transitions come first and stop the nested one.
    TakeJournal();
    owner.SendEvent("Leave");
    EXPECT_EQ(owner.currentStateName(), "Other");
    EXPECT_EQ(TakeJournal(), (Strings{"innerB.interrupted"}));
}

TEST_F(StateMachineGraphTest, NestedMachineFinishingTakesTheOuterFinishTransition) {
    GraphOwner& owner = MakeOwner(Nested);
    owner.SendEvent("Next");
    owner.SendEvent("Finish");
    EXPECT_EQ(owner.currentStateName(), "Done");
    Step();
    EXPECT_EQ(owner.currentStateName(), "After");
}

TEST_F(StateMachineGraphTest, StopInterruptsRunningActionsAndDisablesConditions) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    TakeJournal();
    owner.StopGraph();
    EXPECT_EQ(TakeJournal(), (Strings{"idle.interrupted", "alertFlag.disable"}));
    EXPECT_EQ(owner.status(), Status::Resting);
    EXPECT_EQ(owner.currentStateName(), "");
    EXPECT_FALSE(owner.SendEvent("Save"));
}

TEST_F(StateMachineGraphTest, PausedGraphNeitherTicksNorTakesEventsUntilResumed) {
    GraphOwner& owner = MakeOwner(SaveMachine);
    TakeJournal();
    owner.PauseGraph();
    EXPECT_TRUE(owner.isPaused());
    Step();
    EXPECT_FALSE(owner.SendEvent("Save"));
    EXPECT_EQ(TakeJournal(), (Strings{"idle.pause"}));
    owner.ResumeGraph();
    Step();
    EXPECT_EQ(TakeJournal(), (Strings{"idle.update"}));
}

TEST_F(StateMachineGraphTest, ActionStateRunsListInParallelAndRepeats) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [{"name": "Loop", "parallel": true, "repeat": true, "actions": [
          {"task": "Probe", "params": {"label": "x"}},
          {"task": "Wait", "params": {"seconds": 0.05}}]}]})");
    EXPECT_EQ(TakeJournal(), (Strings{"x.execute", "x.stop"}));
    Step(0.03f); // the wait still runs; x is done for this round
    EXPECT_TRUE(TakeJournal().empty());
    Step(0.03f); // wait ends: the round is over
    Step(0.03f); // and the list starts over
    EXPECT_EQ(TakeJournal(), (Strings{"x.execute", "x.stop"}));
    EXPECT_EQ(owner.status(), Status::Running);
}

TEST_F(StateMachineGraphTest, FailedActionInSequenceSkipsTheRestAndFinishesWithFailure) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [{"name": "S", "actions": [
          {"task": "Probe", "params": {"label": "first", "succeed": false}},
          {"task": "Probe", "params": {"label": "second"}}]}]})");
    EXPECT_EQ(TakeJournal(), (Strings{"first.execute", "first.stop"}));
    auto* machine = dynamic_cast<StateMachineGraph*>(owner.graph());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->currentState()->status(), Status::Failure);
}

Routine EndLater(std::string label) {
    co_await WaitSeconds(0.1f);
    if (ProbeAction* p = ProbeAction::Running()[label]) p->EndAction(true);
}

TEST_F(StateMachineGraphTest, ActionEndedFromARoutineFinishesTheStateAndLateEndsDoNothing) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [
        {"name": "Hold", "actions": [{"task": "Probe", "params": {"label": "held", "hold": true}}],
         "transitions": [{"to": "Next"}]},
        {"name": "Next"}]})");
    ProbeAction* held = ProbeAction::Running()["held"];
    ASSERT_NE(held, nullptr);
    owner.StartRoutine(EndLater("held"));
    StepSeconds(0.2f);
    EXPECT_EQ(owner.currentStateName(), "Next");
    TakeJournal();
    held->EndAction(false); // not running any more
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(held->status(), Status::Resting); // reset when its state was left, not failed
}

TEST_F(StateMachineGraphTest, MissingAgentIsAnErrorNamingTheTaskAndItsType) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [{"name": "Light", "actions": [{"task": "LanternAction"}]}]})");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "node 'Light' task 'LanternAction': agent of type 'Lantern' missing on 'Agent'"));
    EXPECT_TRUE(GraphJournal().empty());
    auto* machine = dynamic_cast<StateMachineGraph*>(owner.graph());
    EXPECT_EQ(machine->currentState()->status(), Status::Failure);

    GraphOwner& lit = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [{"name": "Light", "actions": [{"task": "LanternAction"}]}]})",
                                UpdateMode::Normal, false, "Lamp");
    lit.gameObject().AddComponent<Lantern>();
    lit.StartGraph();
    EXPECT_EQ(TakeJournal(), (Strings{"lantern.execute"}));
}

TEST_F(StateMachineGraphTest, EntriesThatSwitchInALoopAreStoppedWithAnError) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [
        {"name": "Ping", "actions": [{"task": "SendEvent", "params": {"event": "go"}}], "transitions": [{"to": "Pong", "event": "go"}]},
        {"name": "Pong", "actions": [{"task": "SendEvent", "params": {"event": "go"}}], "transitions": [{"to": "Ping", "event": "go"}]}
      ]})");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "state switches nest deeper"));
    EXPECT_TRUE(owner.isRunning());
}

TEST_F(StateMachineGraphTest, CheckEventConditionLatchesAnEventOnceWhileEnabled) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [
        {"name": "Wait", "transitions": [{"to": "Heard", "condition": {"task": "CheckEvent", "params": {"event": "Noise"}}}]},
        {"name": "Heard"}]})");
    EXPECT_TRUE(owner.SendEvent("Noise")); // heard by the condition, reported at the next tick
    EXPECT_EQ(owner.currentStateName(), "Wait");
    Step();
    EXPECT_EQ(owner.currentStateName(), "Heard");
}

TEST_F(StateMachineGraphTest, GraphFreedByItsOwnTaskStaysValidUntilTheCallReturns) {
    GraphOwner& owner = MakeOwner(R"({
      "version": 1, "type": "StateMachine",
      "states": [
        {"name": "Idle", "transitions": [{"to": "Gone", "event": "Clean"}]},
        {"name": "Gone", "actions": [{"task": "CleanUpSelf"}, {"task": "Probe", "params": {"label": "after"}}]}]})");
    owner.SendEvent("Clean");
    EXPECT_EQ(owner.graph(), nullptr);
    EXPECT_EQ(owner.status(), Status::Resting);
    EXPECT_TRUE(GraphJournal().empty()); // the rest of the list did not run on the stopped graph
}

TEST_F(StateMachineGraphTest, SharedBlackboardIsUsedByEveryOwnerThatNamesIt) {
    GameObject& store = Make("Store");
    Blackboard& shared = store.AddComponent<Blackboard>();
    GameObject& go = Make("Agent");
    go.SetActive(false);
    GraphOwner& owner = go.AddComponent<GraphOwner>();
    owner.blackboard = Ref<Blackboard>(&shared);
    owner.SetGraph(LoadGraphText(SaveMachine, "test.json").graph);
    go.SetActive(true);
    owner.SendEvent("Save");
    EXPECT_TRUE(shared.Get<bool>("saved"));
    EXPECT_EQ(go.GetComponent<Blackboard>(), nullptr);
}

} // namespace
} // namespace nh::test
